<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name></name>
    <message id="dorvale-0">
        <source>Project</source>
        <extracomment>Menu title: the menu of the main window that holds the program's commands.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-1">
        <source>About...</source>
        <extracomment>Menu item in the Project menu: opens the window about Dorvale.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-2">
        <source>About MUI...</source>
        <extracomment>Menu item in the Project menu: opens the window about the user interface toolkit.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-3">
        <source>Wake up</source>
        <extracomment>Menu item in the Project menu and button label in the main window: wakes the selected device.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-4">
        <source>Hide</source>
        <extracomment>Menu item in the Project menu: hides the main window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-5">
        <source>Quit</source>
        <extracomment>Menu item in the Project menu: saves the device list and quits.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-6">
        <source>MUI Settings...</source>
        <extracomment>Menu item in the MUI menu: opens the settings of the user interface toolkit.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-7">
        <source>Address list.</source>
        <extracomment>Tooltip of the device list in the main window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-8">
        <source>_Add</source>
        <extracomment>Button label in the main window; the letter after _ is the keyboard key that presses it.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-9">
        <source>Add new device.</source>
        <extracomment>Tooltip of the Add button in the main window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-10">
        <source>_Edit</source>
        <extracomment>Button label in the main window; the letter after _ is the keyboard key that presses it.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-11">
        <source>Edit device.</source>
        <extracomment>Tooltip of the Edit button in the main window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-12">
        <source>_Remove</source>
        <extracomment>Button label in the main window; the letter after _ is the keyboard key that presses it.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-13">
        <source>Remove device.</source>
        <extracomment>Tooltip of the Remove button in the main window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-14">
        <source>Wake up selected device.</source>
        <extracomment>Tooltip of the Wake up button in the main window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-15">
        <source>Add device</source>
        <extracomment>Window title of the window that adds a device.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-16">
        <source>Device name.</source>
        <extracomment>Tooltip of the device name field in the device window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-17">
        <source><byte value="x1b"/>bName</source>
        <extracomment>List column title of the device names in the main window and label of the name field in the device window. ESC b at the start makes the text bold: keep it.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-18">
        <source>MAC address.</source>
        <extracomment>Tooltip of the MAC address field in the device window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-19">
        <source><byte value="x1b"/>bAddress</source>
        <extracomment>Label of the MAC address field in the device window. ESC b at the start makes the text bold: keep it.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-20">
        <source>Add</source>
        <extracomment>Button label in the Add device window: adds the device.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-21">
        <source>Add device name and MAC address.</source>
        <extracomment>Tooltip of the Add button in the Add device window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-22">
        <source>Cancel</source>
        <extracomment>Button label in the device window: closes it without a change.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-23">
        <source>Cancel, go back.</source>
        <extracomment>Tooltip of the Cancel button in the device window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-24">
        <source>Edit device</source>
        <extracomment>Window title of the window that edits a device.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-25">
        <source>Edit</source>
        <extracomment>Button label in the Edit device window: stores the change.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-26">
        <source>Edit device name and MAC address.</source>
        <extracomment>Tooltip of the Edit button in the Edit device window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-27">
        <source><byte value="x1b"/>bMAC address</source>
        <extracomment>List column title of the MAC addresses in the main window. ESC b at the start makes the text bold: keep it.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-28">
        <source>About %1</source>
        <extracomment>Window title of the About window; %1 is the program's name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-29">
        <source>Written by %1</source>
        <extracomment>Line of the About window under the copyright; %1 names the authors.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-30">
        <source>About the toolkit</source>
        <extracomment>Window title of the window opened by About MUI... in the Project menu.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-31">
        <source>Dorvale's toolkit layer</source>
        <extracomment>Heading, in bold, of the window about the user interface toolkit.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-32">
        <source>Windows, lists and gadgets on Qt %1 (built with Qt %2), platform &quot;%3&quot;.</source>
        <extracomment>Line of the window about the user interface toolkit; %1 and %2 are Qt version numbers, %3 the name of the display platform.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-33">
        <source>Qt is a C++ toolkit for cross-platform applications, available under the GNU LGPL version 3.</source>
        <extracomment>Last line of the window about the user interface toolkit.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-34">
        <source>Toolkit settings</source>
        <extracomment>Window title of the settings window opened by MUI Settings... in the MUI menu.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-35">
        <source>Widget &amp;style:</source>
        <extracomment>Label of the widget style chooser in the settings window; the letter after &amp; is the key that reaches the chooser with Alt.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-36">
        <source>&amp;Font:</source>
        <extracomment>Label of the font button in the settings window; the letter after &amp; is the key that reaches the button with Alt.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-37">
        <source>%1, %2 pt</source>
        <extracomment>Text of the font button in the settings window: %1 is the font's family, %2 its size in points.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-38">
        <source>Forget &amp;window positions</source>
        <extracomment>Button in the settings window: the windows open at their first places again. The letter after &amp; is the key that presses it with Alt.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-39">
        <source>&amp;Back</source>
        <extracomment>Button of the help viewer: goes back to the page shown before. The letter after &amp; is the key that presses it with Alt.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-40">
        <source>&amp;Contents</source>
        <extracomment>Button of the help viewer: shows the contents page. The letter after &amp; is the key that presses it with Alt.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-41">
        <source>The help file %1 could not be opened: %2.</source>
        <extracomment>Note in the help viewer: %1 is the help file's path, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-42">
        <source>The help file %1 is damaged: it has no pages to show.</source>
        <extracomment>Note in the help viewer: %1 is the help file's path.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-43">
        <source>The help file has no page named &quot;%1&quot;.</source>
        <extracomment>Note in the help viewer: %1 is the name of the page asked for.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-44">
        <source>Help</source>
        <extracomment>Window title of the help viewer while it shows a note instead of a page.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-45">
        <source>Help: %1</source>
        <extracomment>Window title of the help viewer; %1 is the title of the page shown.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-46">
        <source>Ctrl</source>
        <extracomment>Name of the Ctrl key, shown with the keyboard shortcuts of the menu items, as in Ctrl+Q.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-47">
        <source>Cannot open %1: %2</source>
        <extracomment>Reason why the device list file could not be read, filled into the notice at start and the question at quit about the unreadable list. %1 is the file's path, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-48">
        <source>Cannot look up %1: %2</source>
        <extracomment>Reason why the device list file could not be read or saved: its details could not be looked up. Filled into the questions and notices about the list file. %1 is the file's path, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-49">
        <source>Cannot read %1: %2</source>
        <extracomment>Reason why the device list file could not be read, filled into the notice at start and the question at quit about the unreadable list. %1 is the file's path, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-50">
        <source>Cannot read %1: it is a folder</source>
        <extracomment>Reason why the device list file could not be read, filled into the notice at start and the question at quit about the unreadable list. %1 is the path, which names a folder.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-51">
        <source>Cannot read %1: it is a named pipe (FIFO), not a regular file</source>
        <extracomment>Reason why the device list file could not be read, filled into the notice at start and the question at quit about the unreadable list. %1 is the path, which names a named pipe.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-52">
        <source>Cannot read %1: it is a socket, not a regular file</source>
        <extracomment>Reason why the device list file could not be read, filled into the notice at start and the question at quit about the unreadable list. %1 is the path, which names a socket.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-53">
        <source>Cannot read %1: it is a device, not a regular file</source>
        <extracomment>Reason why the device list file could not be read, filled into the notice at start and the question at quit about the unreadable list. %1 is the path, which names a device file.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-54">
        <source>Cannot read %1: it is not a regular file</source>
        <extracomment>Reason why the device list file could not be read, filled into the notice at start and the question at quit about the unreadable list. %1 is the path, which names some other kind of special file.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-55">
        <source>Cannot follow %1: %2</source>
        <extracomment>Reason why the device list could not be saved, filled into the question at quit about the failed save (or the message on standard error when it could not be saved beside the list file either). %1 is a symbolic link at the list file's place, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-56">
        <source>Cannot save to %1: %2</source>
        <extracomment>Reason why the device list could not be saved, filled into the question at quit about the failed save (or the message on standard error when it could not be saved beside the list file either). %1 is the path, which does not name a file, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-57">
        <source>Cannot create a temporary file in %1: %2</source>
        <extracomment>Reason why the device list could not be saved, filled into the question at quit about the failed save (or the message on standard error when it could not be saved beside the list file either). %1 is the folder of the list file, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-58">
        <source>Cannot keep the permissions of %1: %2</source>
        <extracomment>Reason why the device list could not be saved, filled into the question at quit about the failed save (or the message on standard error when it could not be saved beside the list file either). %1 is the list file, whose permissions the new file takes, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-59">
        <source>Cannot write %1: %2</source>
        <extracomment>Reason why the device list could not be saved, filled into the question at quit about the failed save (or the message on standard error when it could not be saved beside the list file either). %1 is the file's path, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-60">
        <source>Cannot flush %1 to disk: %2</source>
        <extracomment>Reason why the device list could not be saved, filled into the question at quit about the failed save (or the message on standard error when it could not be saved beside the list file either). %1 is the file's path, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-61">
        <source>Cannot finish writing %1: %2</source>
        <extracomment>Reason why the device list could not be saved, filled into the question at quit about the failed save (or the message on standard error when it could not be saved beside the list file either). %1 is the file's path, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-62">
        <source>Cannot replace %1: %2</source>
        <extracomment>Reason why the device list could not be saved, filled into the question at quit about the failed save (or the message on standard error when it could not be saved beside the list file either). %1 is the list file that the new one was to replace, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-63">
        <source>Saved %1, but cannot flush its directory to disk: %2</source>
        <extracomment>Reason filled into the question at quit when the device list was saved but its folder could not be flushed to disk. %1 is the list file, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-64">
        <source>Another program changed %1 since it was read</source>
        <extracomment>Reason why the device list was not saved: another program changed the list file after Dorvale read it. %1 is the list file.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-70">
        <source>Show</source>
        <extracomment>Item of the tray icon's menu, while the windows are hidden: shows Dorvale's windows again.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-71">
        <source>Hide</source>
        <extracomment>Item of the tray icon's menu, while the windows are shown: hides them to the tray icon.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-72">
        <source>Quit</source>
        <extracomment>Item of the tray icon's menu: saves the device list and quits, as Quit in the Project menu does.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-73">
        <source>The device list could not be saved.

%1

The list file on disk is unchanged.</source>
        <extracomment>Question when quitting and the device list file cannot be written. %1 is the system's reason, naming the file.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-74">
        <source>The device list was saved, but may not be safe on disk yet.

%1</source>
        <extracomment>Question when quitting: the list was written, but its folder could not be flushed to disk. %1 is the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-75">
        <source>Retry</source>
        <extracomment>Answer of the question when the device list cannot be saved: tries the save again.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-76">
        <source>Quit without saving</source>
        <extracomment>Answer of the questions at quit: ends Dorvale and leaves the device list file on disk as it is.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-77">
        <source>Cancel</source>
        <extracomment>Answer of the question when the device list cannot be saved: calls the quit off and goes back to the main window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-78">
        <source>%1

The list shown did not come from that file. Saving it would replace the file.</source>
        <extracomment>Question when quitting while the device list file could not be read at start. %1 is the system's reason, naming the file.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-79">
        <source>Replace the file</source>
        <extracomment>Answer of the question at quit about a device list file that could not be read: replaces it with the list shown.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-80">
        <source>The device list %1 could not be read.

%2

The list shown is empty. The file is kept as it is, unless you choose to replace it when you quit.</source>
        <extracomment>Notice shown over the main window at start when the device list file exists but cannot be read. %1 is the file, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-81">
        <source>Another program changed the device list %1 after Dorvale read it.

Replace it with the list shown in this window, or quit and keep the other program's list? The list that is not kept is saved beside it.</source>
        <extracomment>Question when quitting and another program (or another Dorvale) has changed the device list file since this window read it. %1 is the file.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-82">
        <source>Replace with this list</source>
        <extracomment>Answer of the question about a device list changed by another program: saves the list of this window in its place.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-83">
        <source>Quit and keep the other</source>
        <extracomment>Answer of the question about a device list changed by another program: leaves the other program's list in place. The default answer.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-84">
        <source>The device list %1 was left as it is. The list of this window was saved as %2.</source>
        <extracomment>Message on standard error at the end: the list file had been changed by another program, so this run's list went to a file beside it. %1 is the list file, %2 the new file.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-85">
        <source>The list that another program had saved in %1 was kept as %2.</source>
        <extracomment>Message on standard error after replacing a device list changed by another program: where its version was kept. %1 is the list file, %2 the file with the other version.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-86">
        <source>The device list %1 was left as it is. The list of this window could not be saved beside it either: %2</source>
        <extracomment>Message on standard error at the end when neither the list file nor a file beside it could take this run's list. %1 is the list file, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-87">
        <source>The device list %1, which could not be read, was kept as %2.</source>
        <extracomment>Message on standard error at the end, after the user chose to replace a device list file that could not be read: the file was renamed, not removed. %1 is the list file, %2 the name it has now.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-88">
        <source>The device list %1 could not be read and was left as it is.</source>
        <extracomment>Message on standard error at the end when the list file could not be read at start and no one could be asked whether to replace it. %1 is the list file.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-89">
        <source>The device list could not be saved, and the list file on disk is unchanged: %1</source>
        <extracomment>Message on standard error at the end when the save failed and no one could be asked to retry. %1 is the reason, as the list file texts give it.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-90">
        <source>The device list was saved, but may not be safe on disk yet: %1</source>
        <extracomment>Message on standard error at the end when the new list is in place but its folder could not be flushed to disk, and no one could be asked. %1 is the reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-91">
        <source>Window positions forgotten</source>
        <extracomment>The button &quot;Forget window positions&quot; of the settings window once it has been pressed: the windows open at their first places at the next start.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-92">
        <source>Devices</source>
        <extracomment>Name that screen readers read for the list of devices in the main window; it is not shown on the screen.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-93">
        <source>MAC address, part %1 of %2</source>
        <extracomment>Name that screen readers read for one of the six two-character fields of the MAC address in the Add and Edit windows; it is not shown on the screen. %1 is the field's number from the left, %2 the number of fields (6).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-100">
        <source>Will not follow %1: the link belongs to another user</source>
        <extracomment>Reason why the device list was not saved: the list file's place is a symbolic link that another user made, which could lead anywhere. Filled into the question at quit about the failed save. %1 is the link.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-101">
        <source>Will not create a file through %1: the link leads to no file</source>
        <extracomment>Reason why the device list was not saved: the list file's place is a symbolic link to a file that does not exist, which the save does not create. Filled into the question at quit about the failed save. %1 is the link.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-102">
        <source>Will not replace %1: the file belongs to another user</source>
        <extracomment>Reason why the device list was not saved: the list file is owned by another user. Filled into the question at quit about the failed save. %1 is the file.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-103">
        <source>Will not save in %1: other users can change files in that folder</source>
        <extracomment>Reason why the device list was not saved or read: users other than this one may write in the list's folder, so they could read or swap the list. Filled into the question at quit about the failed save and the notice at start. %1 is the folder.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-104">
        <source>Will not use %1: the folder belongs to another user</source>
        <extracomment>Reason why the device list was not saved or read: the list's folder is owned by another user. Filled into the question at quit about the failed save and the notice at start. %1 is the folder.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-105">
        <source>Cannot save to %1: the file is write-protected</source>
        <extracomment>Reason why the device list was not saved: the list file has no write permission. Filled into the question at quit about the failed save. %1 is the file.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-106">
        <source>Cannot read %1: it is larger than the memory Dorvale may use (%2)</source>
        <extracomment>Reason why the device list file could not be read: it would not fit in memory. Filled into the notice at start and the question at quit about the unreadable list. %1 is the file, %2 the system's reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-107">
        <source>The help file %1 is not a regular file.</source>
        <extracomment>Shown in the help viewer when the help file is a named pipe, a folder or a device instead of a file. %1 is the help file's path.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-120">
        <source>After a wake, tell me whether the device comes up</source>
        <extracomment>Check box of the settings window, off at first. When on, Dorvale watches for the woken device and tells in a desktop notification whether it came up.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-121">
        <source>%1 is up (after %2 s)</source>
        <extracomment>Desktop notification after a wake, when the device came up. %1 is the device's name, %2 the seconds since the wake.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-122">
        <source>%1 did not come up within 2 minutes</source>
        <extracomment>Desktop notification after a wake, when the device did not come up in the two minutes it was watched. %1 is the device's name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-123">
        <source>%1 was not woken: %2</source>
        <extracomment>Desktop notification after a wake, when the wake command failed. %1 is the device's name, %2 the command's own reason, in the language of the command.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-124">
        <source>%1 was woken, but there is no address to watch: %2</source>
        <extracomment>Desktop notification after a wake, when the wake was sent but no address of the device is known to watch whether it comes up. %1 is the device's name, %2 the command's own reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-125">
        <source>the command WakeOnLAN could not be started</source>
        <extracomment>Reason filled into &quot;%1 was not woken: %2&quot; when the wake command is not found or cannot be run.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-126">
        <source>Wake</source>
        <extracomment>Item of the tray icon's menu: opens the menu of devices to wake.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-127">
        <source>More…</source>
        <extracomment>Last item of the tray icon's Wake menu when the list holds more devices than it shows: shows the main window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-128">
        <source>WakeOnLAN ended with status %1</source>
        <extracomment>Reason filled into &quot;%1 was not woken: %2&quot; when the wake command failed without saying why. %1 is its exit status, a number.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-165">
        <source>P</source>
        <extracomment>The key that opens the Project menu with Alt: one letter or digit, best one of the menu's title, where it is underlined; a key that is not in the title is shown after it in brackets. Neither the MUI menu nor a button of the main window may have the same key.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message id="dorvale-166">
        <source>M</source>
        <extracomment>The key that opens the MUI menu with Alt: one letter or digit, best one of &quot;MUI&quot;, where it is underlined; a key that is not in the title is shown after it in brackets. Neither the Project menu nor a button of the main window may have the same key.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
