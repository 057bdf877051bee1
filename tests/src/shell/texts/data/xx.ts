<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name></name>
    <message id="dorvale-0">
        <source>x</source>
        <translation>Projekt</translation>
    </message>
    <message id="dorvale-3">
        <source>x</source>
        <translation>Aufwecken</translation>
    </message>
    <message id="dorvale-8">
        <source>x</source>
        <translation>Hinzu</translation>
    </message>
    <message id="dorvale-17">
        <source>x</source>
        <translation><byte value="x1b"/>bGerätename</translation>
    </message>
    <message id="dorvale-20">
        <source>x</source>
        <translation>_Neu</translation>
    </message>
    <message id="dorvale-22">
        <source>x</source>
        <translation>Abbrechen</translation>
    </message>
    <message id="dorvale-23">
        <source>x</source>
        <translation>Abbrechen, zurück.</translation>
    </message>
    <message id="dorvale-27">
        <source>x</source>
        <translation>MAC-Adresse</translation>
    </message>
</context>
</TS>
