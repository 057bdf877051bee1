#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader finds in Dorvale, read and driven through AT-SPI as Orca does.

Starts an X server, a session bus and the accessibility bus of its own, runs the whole program
on a temporary program folder with three devices (accessible_instance, which wakes nothing but
the recording stand-in), and checks through pyatspi:
  * the roles of the windows: the main window a frame, the Add, Edit, About, settings and help
    windows dialogs;
  * the names, descriptions and label relations of the list, the buttons and the seven fields;
  * that text put into the fields through EditableText counts as typed: Add confirms with it,
    and the list file gets it;
  * that a row selected through the Selection interface is the one the Edit window shows, and
    that the list takes no selection while that window is open;
  * what is heard as keys are pressed: after each key of the list (the first Down, Ctrl+Up and
    Ctrl+Down, Delete, a drag, Remove) the focus event names the device selected on the screen,
    Selection returns it and rows whose entry moved are told by their new names; a refused Add
    or Edit names the field that has the focus, an accepted one the device added or changed;
  * the help text's links through Hypertext and Hyperlink, and Tab from link to link, each
    heard by its words.
Every daemon it starts ends with it, whatever the outcome. Exit status 77: skipped, with the
reason on standard output.

Every wait is for a condition, polled until a deadline.
"""
import argparse
import ctypes
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
XDOTOOL = "xdotool"
# Long enough for any machine; a condition not met by then is a failure.
DEADLINE = 30.0

libc = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def wait_for(probe, what, deadline=DEADLINE):
    """The first true value of probe(), asked again until the deadline."""
    end = time.monotonic() + deadline
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except Exception as error:  # an object that went away while it was read
            last_error = error
        if time.monotonic() > end:
            raise Failure("timed out waiting for %s%s" %
                          (what, " (%s)" % last_error if last_error else ""))
        time.sleep(0.02)


# Outlives this process: told each process group as it starts, it ends them all, and removes
# the test's folder, when this process ends without saying "done", even killed outright.
WATCHDOG = """
import os, shutil, signal, sys
groups = []
for line in sys.stdin:
    if line.strip() == "done":
        sys.exit(0)
    groups.append(int(line))
for group in groups:
    try:
        os.killpg(group, signal.SIGKILL)
    except OSError:
        pass
shutil.rmtree(sys.argv[1], ignore_errors=True)
"""


class Daemons:
    """The processes of the test. Each starts in a process group of its own, which a watchdog
    ends should this process die; whatever they start (the accessibility bus, the registry) is
    this process's to reap when its parent goes, and ends at stop() too."""

    def __init__(self, folder):
        self.started = []
        libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        self.watchdog = subprocess.Popen([sys.executable, "-c", WATCHDOG, folder],
                                         stdin=subprocess.PIPE, start_new_session=True)

    def start(self, command, env, **options):
        def in_child():
            libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
        process = subprocess.Popen(command, env=env, start_new_session=True,
                                   preexec_fn=in_child, **options)
        self.started.append(process)
        self.watchdog.stdin.write(b"%d\n" % process.pid)
        self.watchdog.stdin.flush()
        return process

    @staticmethod
    def descendants():
        parents = {}
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/stat" % entry) as stat:
                        fields = stat.read().rsplit(")", 1)[1].split()
                    parents.setdefault(int(fields[1]), []).append(int(entry))
                except (OSError, IndexError):
                    pass
        found, todo = [], [os.getpid()]
        while todo:
            for child in parents.get(todo.pop(), []):
                found.append(child)
                todo.append(child)
        return found

    def stop(self):
        for process in reversed(self.started):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        end = time.monotonic() + 10
        while True:
            for process in self.started:
                process.poll()
            while True:  # the orphans this process took over
                try:
                    pid, _ = os.waitpid(-1, os.WNOHANG)
                except ChildProcessError:
                    break
                if pid == 0:
                    break
            left = [pid for pid in self.descendants() if pid != self.watchdog.pid]
            if not left:
                self.watchdog.stdin.write(b"done\n")
                self.watchdog.stdin.close()
                self.watchdog.wait()
                return
            late = time.monotonic() > end
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL if late else signal.SIGTERM)
                except ProcessLookupError:
                    pass
            time.sleep(0.02)


def read_line(fd, what):
    """One line from a descriptor, within the deadline."""
    end = time.monotonic() + DEADLINE
    text = b""
    while not text.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
        if not ready:
            raise Failure("no %s in time" % what)
        chunk = os.read(fd, 1)
        if not chunk:
            raise Failure("no %s: the process ended" % what)
        text += chunk
    return text.decode().strip()


BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start_session(daemons, options, folder):
    """Xvfb, a session bus without any service to start on demand, and the accessibility bus
    launcher on it. Returns the environment for the program and for pyatspi."""
    display_read, display_write = os.pipe()
    daemons.start([options.xvfb, "-displayfd", str(display_write), "-nolisten", "tcp",
                   "-screen", "0", "1024x768x24"], os.environ.copy(),
                  pass_fds=(display_write,), stdout=subprocess.DEVNULL,
                  stderr=subprocess.DEVNULL)
    os.close(display_write)
    display = ":" + read_line(display_read, "display number from Xvfb")
    os.close(display_read)

    config = os.path.join(folder, "session.conf")
    with open(config, "w") as out:
        out.write(BUS_CONFIG % folder)
    address_read, address_write = os.pipe()
    daemons.start([options.dbus_daemon, "--config-file=" + config, "--nofork", "--nopidfile",
                   "--print-address=%d" % address_write], os.environ.copy(),
                  pass_fds=(address_write,))
    os.close(address_write)
    address = read_line(address_read, "address of the session bus")
    os.close(address_read)

    env = os.environ.copy()
    # The accessibility bus keeps its socket in the runtime folder: the test's own.
    env.update({"DISPLAY": display, "DBUS_SESSION_BUS_ADDRESS": address,
                "GSETTINGS_BACKEND": "memory", "XDG_RUNTIME_DIR": folder})
    env.pop("AT_SPI_BUS_ADDRESS", None)
    daemons.start([options.bus_launcher, "--launch-immediately", "--a11y=1"], env,
                  stdout=subprocess.DEVNULL)

    from gi.repository import Gio, GLib
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def a11y_address():
        reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                              None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 2000, None)
        return reply.unpack()[0]
    env["AT_SPI_BUS_ADDRESS"] = wait_for(a11y_address, "the accessibility bus")
    bus.close_sync(None)
    return env


class Walk:
    """The program's accessible tree as pyatspi reads it."""

    def __init__(self, pyatspi, Atspi, pid):
        self.pyatspi = pyatspi
        self.Atspi = Atspi

        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and app.get_process_id() == pid:
                    return app
            return None
        self.app = wait_for(application, "Dorvale on the accessibility bus")
        # Every question goes to the program: names and children change under the test.
        self.app.set_cache_mask(Atspi.Cache.NONE)

    @staticmethod
    def nodes(root):
        todo = [root]
        while todo:
            node = todo.pop(0)
            yield node
            for index in range(node.childCount):
                child = node.getChildAtIndex(index)
                if child is not None:
                    todo.append(child)

    def find(self, role, name=None, root=None, showing=False):
        for node in self.nodes(root if root is not None else self.app):
            if node.getRole() == role and (name is None or node.name == name) and \
                    (not showing or node.getState().contains(self.pyatspi.STATE_SHOWING)):
                return node
        return None

    def window(self, role, name):
        """A top-level window of the program that is on the screen."""
        for index in range(self.app.childCount):
            node = self.app.getChildAtIndex(index)
            if node is not None and node.getRole() == role and node.name == name and \
                    node.getState().contains(self.pyatspi.STATE_SHOWING):
                return node
        return None

    def wait_window(self, role, name):
        return wait_for(lambda: self.window(role, name),
                        "a window %r with the role %s" % (name, role))

    def gone(self, role, name):
        return wait_for(lambda: self.window(role, name) is None, "%r to close" % name)

    @staticmethod
    def text(node):
        return node.queryText().getText(0, -1)

    def labelled_by(self, node):
        names = []
        for relation in node.getRelationSet():
            if relation.getRelationType() == self.pyatspi.RELATION_LABELLED_BY:
                names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
        return names

    @staticmethod
    def press(node):
        action = node.queryAction()
        check(action.nActions > 0, "%r has no action" % node.name)
        action.doAction(0)

    def dump(self, root=None, depth=0):
        root = root if root is not None else self.app
        print("  " * depth + "%s %r %r" % (root.getRoleName(), root.name, root.description))
        for index in range(root.childCount):
            child = root.getChildAtIndex(index)
            if child is not None:
                self.dump(child, depth + 1)


def run(options, folder):
    daemons = Daemons(folder)
    instance = None
    try:
        env = start_session(daemons, options, folder)
        os.environ.update({key: env[key] for key in
                           ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")})
        # Qt finds the accessibility bus as on a desktop, through the session bus: given the
        # address outright, this Qt connects before its bridge listens and never registers.
        program_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           QT_ACCESSIBILITY="1")
        program_env.pop("AT_SPI_BUS_ADDRESS")
        instance = daemons.start([options.instance], program_env, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE)
        check(read_line(instance.stdout.fileno(), "ready from the program") == "ready",
              "the program did not start")

        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        import pyatspi
        walk = Walk(pyatspi, Atspi, instance.pid)
        if options.dump:
            wait_for(lambda: walk.window(pyatspi.ROLE_FRAME, "Dorvale"), "the main window")
            walk.dump()
            return 0
        checks(walk, pyatspi, instance)
        return 0
    finally:
        if instance is not None and instance.poll() is None:
            instance.kill()
        daemons.stop()


def say(instance, command):
    instance.stdin.write((command + "\n").encode())
    instance.stdin.flush()


def checks(walk, pyatspi, instance):
    main = walk.wait_window(pyatspi.ROLE_FRAME, "Dorvale")

    # The list and the buttons: names and the helps on what takes the focus.
    devices = walk.find(pyatspi.ROLE_LIST, root=main)
    check(devices is not None, "no list in the main window")
    check(devices.name == "Devices", "the list is named %r" % devices.name)
    check(devices.description == "Address list.",
          "the list's description is %r" % devices.description)
    rows = [devices.getChildAtIndex(i).name for i in range(devices.childCount)]
    check(rows == ["NAS, 00:00:5e:00:53:01", "Printer, 00:00:5e:00:53:02",
                   "Media player, 00:00:5e:00:53:03"], "the rows read %r" % rows)
    for name, help_text in (("Add", "Add new device."), ("Edit", "Edit device."),
                            ("Remove", "Remove device."),
                            ("Wake up", "Wake up selected device.")):
        button = walk.find(pyatspi.ROLE_PUSH_BUTTON, name, root=main)
        check(button is not None, "no button %r" % name)
        check(button.description == help_text,
              "the button %r is described as %r" % (name, button.description))

    # Add: seven fields a listener tells apart, filled through EditableText only.
    walk.press(walk.find(pyatspi.ROLE_PUSH_BUTTON, "Add", root=main))
    add = walk.wait_window(pyatspi.ROLE_DIALOG, "Add device")
    fields = fields_of(walk, pyatspi, add, "Add device")
    fields[0].queryEditableText().setTextContents("Studio|NAS")
    check(wait_for(lambda: walk.text(fields[0]) == "StudioNAS", "the refused bar to go"),
          "the name field kept a bar")
    fields[0].queryEditableText().insertText(6, " ", 1)
    for number, field in enumerate(fields[1:], start=1):
        editable = field.queryEditableText()
        if number % 2:
            editable.setTextContents("0%d" % number)
        else:
            editable.insertText(0, "0%d" % number, 2)
    wait_for(lambda: [walk.text(f) for f in fields] ==
             ["Studio NAS", "01", "02", "03", "04", "05", "06"], "the texts in the fields")
    walk.press(walk.find(pyatspi.ROLE_PUSH_BUTTON, "Add", root=add))
    walk.gone(pyatspi.ROLE_DIALOG, "Add device")
    wait_for(lambda: devices.childCount == 4 and
             devices.getChildAtIndex(3).name == "Studio NAS, 01:02:03:04:05:06",
             "the added device in the list")

    # Selection: the row a screen reader selects is the one that Edit shows.
    selection = devices.querySelection()
    check(selection.selectChild(1), "the list refused to select its second row")
    check(selection.nSelectedChildren == 1, "%d rows selected" % selection.nSelectedChildren)
    check(selection.getSelectedChild(0).name == "Printer, 00:00:5e:00:53:02",
          "the selected row is %r" % selection.getSelectedChild(0).name)
    check(selection.isChildSelected(1) and not selection.isChildSelected(0),
          "the selection is on the wrong row")
    check(devices.getChildAtIndex(1).getState().contains(pyatspi.STATE_SELECTED),
          "the row does not say that it is selected")
    walk.press(walk.find(pyatspi.ROLE_PUSH_BUTTON, "Edit", root=main))
    edit = walk.wait_window(pyatspi.ROLE_DIALOG, "Edit device")
    fields = fields_of(walk, pyatspi, edit, "Edit device")
    wait_for(lambda: [walk.text(f) for f in fields] ==
             ["Printer", "00", "00", "5e", "00", "53", "02"], "the Edit window to show Printer")
    # The main window sleeps while Edit is open: its list takes no selection.
    check(not selection.selectChild(0), "the sleeping list took a selection")
    check(selection.isChildSelected(1), "the selection moved while Edit was open")
    walk.press(walk.find(pyatspi.ROLE_PUSH_BUTTON, "Cancel", root=edit))
    walk.gone(pyatspi.ROLE_DIALOG, "Edit device")
    check(selection.clearSelection() and selection.nSelectedChildren == 0,
          "the selection was not cleared")

    heard = Heard(pyatspi)
    spoken_keys(walk, pyatspi, heard, main, devices)

    # The other windows are dialogs too.
    for item, title in (("About...", "About Dorvale"), ("MUI Settings...", "Toolkit settings")):
        menu_item = walk.find(pyatspi.ROLE_MENU_ITEM, item, root=main)
        check(menu_item is not None, "no menu item %r" % item)
        walk.press(menu_item)
        walk.wait_window(pyatspi.ROLE_DIALOG, title)
    say(instance, "help")
    help_window = wait_for(lambda: walk.window(pyatspi.ROLE_DIALOG, "Help: Dorvale"),
                           "the help viewer as a dialog")
    help_links(walk, pyatspi, heard, help_window)

    say(instance, "quit")
    check(read_line(instance.stdout.fileno(), "the end of the program") == "saved",
          "the program did not save")
    saved = instance.stdout.read().decode()
    check("Studio NAS| 01:02:03:04:05:06\n" in saved and "Pantry| 02:00:00:00:53:09\n" in saved
          and "Printer|" not in saved and "Media player|" not in saved,
          "the list file holds %r" % saved)
    check(instance.wait(DEADLINE) == 0, "the program ended with %r" % instance.returncode)


class Heard:
    """The events a screen reader hears: focus moves and changes of names, in their order."""

    KINDS = ("focus:", "object:property-change:accessible-name")

    def __init__(self, pyatspi):
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.events = []
        for kind in self.KINDS:
            pyatspi.Registry.registerEventListener(self.heard, kind)

    def heard(self, event):
        try:
            self.events.append((event.type, event.source.getRoleName(), event.source.name))
        except Exception as error:  # an object gone before its name was read
            self.events.append((event.type, "gone", str(error)))

    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def focused(self):
        """The name of the object that the last focus event named."""
        self.pump()
        names = [name for kind, _, name in self.events if kind.startswith("focus")]
        return names[-1] if names else None

    def renamed(self):
        self.pump()
        return [name for kind, _, name in self.events if kind.endswith("accessible-name")]

    def key(self, key):
        """Presses a key as the user does and forgets what was heard before it."""
        self.pump()
        self.events = []
        subprocess.run([XDOTOOL, "key", "--clearmodifiers", key], check=True)


def spoken_keys(walk, pyatspi, heard, main, devices):
    """The keys of the list and of Add, each followed by what a screen reader hears: the
    device that is selected on the screen, by name, and the rows whose entry moved."""
    selection = devices.querySelection()

    def selected():
        return [selection.getSelectedChild(i).name for i in range(selection.nSelectedChildren)]

    def after(key, name, renamed=(), selected_now=None):
        heard.key(key)
        wait_for(lambda: heard.focused() == name,
                 "%s to name %r (heard %r)" % (key, name, heard.events))
        for row in renamed:
            wait_for(lambda: row in heard.renamed(),
                     "%s to rename a row %r (heard %r)" % (key, row, heard.events))
        wanted = [name] if selected_now is None else selected_now
        check(selected() == wanted, "after %s the selection is %r" % (key, selected()))

    rows = [devices.getChildAtIndex(i).name for i in range(devices.childCount)]
    check(rows[:3] == ["NAS, 00:00:5e:00:53:01", "Printer, 00:00:5e:00:53:02",
                       "Media player, 00:00:5e:00:53:03"], "the rows read %r" % rows)
    check(devices.queryComponent().grabFocus(), "the list did not take the focus")
    wait_for(lambda: devices.getState().contains(pyatspi.STATE_FOCUSED), "the list's focus")
    after("Down", "NAS, 00:00:5e:00:53:01")  # the first Down selects entry 0
    after("Down", "Printer, 00:00:5e:00:53:02")
    after("ctrl+Down", "Printer, 00:00:5e:00:53:02", renamed=["Media player, 00:00:5e:00:53:03"])
    check(devices.getChildAtIndex(2).name == "Printer, 00:00:5e:00:53:02",
          "Ctrl+Down left %r" % devices.getChildAtIndex(2).name)
    after("ctrl+Up", "Printer, 00:00:5e:00:53:02", renamed=["Printer, 00:00:5e:00:53:02"])
    # Delete: the entry below takes the selection, and the rows below move up.
    after("Delete", "Media player, 00:00:5e:00:53:03", renamed=["Media player, 00:00:5e:00:53:03"])
    check(devices.childCount == len(rows) - 1, "%d rows after Delete" % devices.childCount)

    # A drag of the selected entry below the last one, with the pointer as the user drags.
    def extents(row):
        return devices.getChildAtIndex(row).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    start, last = extents(1), extents(devices.childCount - 1)
    x, y = start.x + start.width // 2, start.y + start.height // 2
    to = last.y + last.height * 3 // 4
    heard.key("shift")  # forgets what was heard
    subprocess.run([XDOTOOL, "mousemove", str(x), str(y), "mousedown", "1"], check=True)
    for step in range(1, 11):
        subprocess.run([XDOTOOL, "mousemove", str(x), str(y + (to - y) * step // 10)], check=True)
    subprocess.run([XDOTOOL, "mouseup", "1"], check=True)
    wait_for(lambda: devices.getChildAtIndex(devices.childCount - 1).name ==
             "Media player, 00:00:5e:00:53:03", "the drag to move the entry to the end")
    wait_for(lambda: heard.focused() == "Media player, 00:00:5e:00:53:03",
             "the drag to name the entry dragged (heard %r)" % heard.events)
    wait_for(lambda: devices.getChildAtIndex(1).name in heard.renamed(),
             "the drag to rename the row below (heard %r)" % heard.events)
    check(selected() == ["Media player, 00:00:5e:00:53:03"],
          "after the drag the selection is %r" % selected())

    # Remove, pressed through the screen reader: the entry above takes the selection.
    heard.key("shift")
    walk.press(walk.find(pyatspi.ROLE_PUSH_BUTTON, "Remove", root=main))
    wait_for(lambda: heard.focused() == "Studio NAS, 01:02:03:04:05:06",
             "Remove to name the entry selected now (heard %r)" % heard.events)
    check(selected() == ["Studio NAS, 01:02:03:04:05:06"],
          "after Remove the selection is %r" % selected())

    # Add, refused while a MAC part is missing, then accepted: the field that takes the focus,
    # then the device added, are heard.
    heard.key("Tab")
    wait_for(lambda: heard.focused() == "Add", "the Add button's focus")
    heard.key("space")
    add = walk.wait_window(pyatspi.ROLE_DIALOG, "Add device")
    fields = fields_of(walk, pyatspi, add, "Add device")
    wait_for(lambda: heard.focused() == "Name", "the Add window's name field")
    for field, text in zip(fields, ["Kitchen", "02", "00", "", "00", "53", "09"]):
        field.queryEditableText().setTextContents(text)
    heard.key("shift+Tab")
    heard.key("shift+Tab")
    wait_for(lambda: heard.focused() == "Add", "the Add window's Add button")
    after("space", "MAC address, part 3 of 6", selected_now=["Studio NAS, 01:02:03:04:05:06"])
    # Pressed through the screen reader, the focus in that field already: told again.
    heard.key("shift")
    walk.press(walk.find(pyatspi.ROLE_PUSH_BUTTON, "Add", root=add))
    wait_for(lambda: heard.focused() == "MAC address, part 3 of 6",
             "a refusal to name the field that keeps the focus (heard %r)" % heard.events)
    fields[3].queryEditableText().setTextContents("00")
    for _ in range(4):
        heard.key("Tab")
    wait_for(lambda: heard.focused() == "Add", "the Add window's Add button again")
    after("space", "Kitchen, 02:00:00:00:53:09", selected_now=[])
    walk.gone(pyatspi.ROLE_DIALOG, "Add device")
    check(devices.getChildAtIndex(devices.childCount - 1).name == "Kitchen, 02:00:00:00:53:09",
          "the last row is %r" % devices.getChildAtIndex(devices.childCount - 1).name)

    # Edit, refused for an empty name: the name field, which has the focus, is heard.
    after("Up", "Kitchen, 02:00:00:00:53:09")  # the first Up selects the last entry
    heard.key("Tab")
    heard.key("Tab")
    wait_for(lambda: heard.focused() == "Edit", "the Edit button's focus")
    heard.key("space")
    edit = walk.wait_window(pyatspi.ROLE_DIALOG, "Edit device")
    fields = fields_of(walk, pyatspi, edit, "Edit device")
    wait_for(lambda: heard.focused() == "Name", "the Edit window's name field")
    fields[0].queryEditableText().setTextContents("")
    heard.key("shift")
    walk.press(walk.find(pyatspi.ROLE_PUSH_BUTTON, "Edit", root=edit))
    wait_for(lambda: heard.focused() == "Name",
             "the refused Edit to name the name field (heard %r)" % heard.events)
    # Accepted: the list has the focus on the device changed, at its place, none selected.
    fields[0].queryEditableText().setTextContents("Pantry")
    heard.key("shift")
    walk.press(walk.find(pyatspi.ROLE_PUSH_BUTTON, "Edit", root=edit))
    walk.gone(pyatspi.ROLE_DIALOG, "Edit device")
    wait_for(lambda: heard.focused() == "Pantry, 02:00:00:00:53:09",
             "the accepted Edit to name the device changed (heard %r)" % heard.events)
    check(selected() == [], "after Edit the selection is %r" % selected())


def help_links(walk, pyatspi, heard, window):
    """The help text offers its links as Hypertext, each a link object with its words as its
    name and its target as its URI, and Tab moves from link to link, each heard by name."""
    text = wait_for(lambda: next((node for node in walk.nodes(window)
                                  if "Hypertext" in node.get_interfaces()), None),
                    "a help text with links")
    check(text.name == "Dorvale", "the help text is named %r, not by its page" % text.name)
    words = walk.text(text)
    hypertext = text.queryHypertext()
    check(hypertext.getNLinks() >= 3, "the help text has %d links" % hypertext.getNLinks())
    links = []
    for index in range(3):
        link = hypertext.getLink(index)
        target = link.getObject(0)
        check(target.getRole() == pyatspi.ROLE_LINK,
              "link %d is a %s" % (index, target.getRoleName()))
        check(words[link.startIndex:link.endIndex] == target.name,
              "link %d reads %r in the text, %r as a link" %
              (index, words[link.startIndex:link.endIndex], target.name))
        check(link.getURI(0).startswith("node:"), "link %d leads to %r" % (index, link.getURI(0)))
        check(hypertext.getLinkIndex(link.startIndex) == index, "the link at %d" % link.startIndex)
        links.append(target.name)
    check(text.queryComponent().grabFocus(), "the help text did not take the focus")
    wait_for(lambda: text.getState().contains(pyatspi.STATE_FOCUSED), "the help text's focus")
    for name in links:
        heard.key("Tab")
        wait_for(lambda: heard.focused() == name,
                 "Tab to name the link %r (heard %r)" % (name, heard.events))


def fields_of(walk, pyatspi, window, title):
    """The name field and the six MAC fields of a device window, their names, their labels."""
    names = ["Name"] + ["MAC address, part %d of 6" % i for i in range(1, 7)]
    fields = []
    for name in names:
        field = walk.find(pyatspi.ROLE_TEXT, name, root=window)
        check(field is not None, "%s: no field named %r" % (title, name))
        fields.append(field)
    check(walk.labelled_by(fields[0]) == ["Name"],
          "%s: the name field is labelled by %r" % (title, walk.labelled_by(fields[0])))
    check(walk.labelled_by(fields[1]) == ["Address"],
          "%s: the first MAC field is labelled by %r" % (title, walk.labelled_by(fields[1])))
    check(fields[0].description == "Device name." and fields[1].description == "MAC address.",
          "%s: the fields are described as %r and %r" %
          (title, fields[0].description, fields[1].description))
    return fields


def missing(options):
    if not options.bus_launcher or not os.access(options.bus_launcher, os.X_OK):
        return "no at-spi-bus-launcher (Debian: at-spi2-core)"
    if not os.path.exists("/usr/share/dbus-1/accessibility-services/"
                          "org.a11y.atspi.Registry.service"):
        return "no at-spi2-registryd (Debian: at-spi2-core)"
    # Found, not imported: the library reaches for a bus as soon as it is used.
    import importlib.util
    if importlib.util.find_spec("pyatspi") is None or importlib.util.find_spec("gi") is None:
        return "no pyatspi for %s (Debian: python3-pyatspi)" % sys.executable
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--instance", required=True)
    parser.add_argument("--xvfb", required=True)
    parser.add_argument("--dbus-daemon", required=True)
    parser.add_argument("--bus-launcher", default="")
    parser.add_argument("--xdotool", default="xdotool")
    parser.add_argument("--dump", action="store_true", help="print the tree and end")
    options = parser.parse_args()
    global XDOTOOL
    XDOTOOL = options.xdotool
    reason = missing(options)
    if reason:
        print("skipped:", reason)
        return SKIP
    # An end asked for from outside still stops every daemon.
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="dorvale-a11y-") as folder:
        try:
            return run(options, folder)
        except Failure as failure:
            print("FAILED:", failure)
            return 1


if __name__ == "__main__":
    sys.exit(main())
