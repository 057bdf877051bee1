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
</context>
</TS>
