<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="xx">
<context>
    <name></name>
    <message id="dorvale-9">
        <source>x</source>
        <translation>&lt;b&gt;Add&lt;/b&gt; &amp;amp; new</translation>
    </message>
    <message id="dorvale-15">
        <source>x</source>
        <translation>Add &lt;b&gt;device&lt;/b&gt; [*]</translation>
    </message>
    <message id="dorvale-17">
        <source>x</source>
        <translation><byte value="x1b"/>b&lt;i&gt;Name&lt;/i&gt; &amp;amp;</translation>
    </message>
    <message id="dorvale-35">
        <source>x</source>
        <translation>&lt;b&gt;&amp;Style&lt;/b&gt;:</translation>
    </message>
    <message id="dorvale-76">
        <source>x</source>
        <translation>Quit &amp; &lt;b&gt;leave&lt;/b&gt;</translation>
    </message>
    <message id="dorvale-78">
        <source>x</source>
        <translation>%1

&lt;b&gt;Saving&lt;/b&gt; &amp;amp; replacing</translation>
    </message>
    <message id="dorvale-80">
        <source>x</source>
        <translation>&lt;b&gt;%1&lt;/b&gt; &amp;amp;

%2</translation>
    </message>
</context>
</TS>
