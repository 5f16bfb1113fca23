<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Commands</name>
    <message>
        <source>Cannot read standard input.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no such file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: cannot be read (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the profile holds no %2 block.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the profile holds no block.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No serial port detected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: row %2 names %3, not a port of this run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no row for %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: cannot be written (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading several ports, or watching for them, needs -o DIR, an existing directory: one profile per device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A new access code travels only in the encoder and master writes, and this run writes neither.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has no row for this device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopping: no new step starts; the steps under way finish first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A slave write cannot be stopped between its two frames; it ends in a moment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Still finishing the steps under way.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watching %1 for devices; Ctrl-C ends.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(absent)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceJob</name>
    <message>
        <source>failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>row %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>done, %n field(s) changed, new access code sent</source>
        <translation>
            <numerusform>done, %n field changed, new access code sent</numerusform>
            <numerusform>done, %n fields changed, new access code sent</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>done, %n field(s) changed</source>
        <translation>
            <numerusform>done, %n field changed</numerusform>
            <numerusform>done, %n fields changed</numerusform>
        </translation>
    </message>
    <message>
        <source>not run, the run was stopped</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Output</name>
    <message>
        <source>read</source>
        <comment>status of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unchanged</source>
        <comment>status of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>would-write</source>
        <comment>status of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>written</source>
        <comment>status of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>verified</source>
        <comment>status of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>matches</source>
        <comment>status of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>differs</source>
        <comment>status of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refused</source>
        <comment>status of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed</source>
        <comment>status of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>skipped</source>
        <comment>status of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stopped</source>
        <comment>status of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unverified</source>
        <comment>status of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ok</source>
        <comment>result of a device</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>differs</source>
        <comment>result of a device</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refused</source>
        <comment>result of a device</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed</source>
        <comment>result of a device</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stopped</source>
        <comment>result of a device</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read</source>
        <comment>step of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write</source>
        <comment>step of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>verify</source>
        <comment>step of a block</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>written, but the device reads back differently</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>differs from the profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>written, not verified: the run was stopped before the read-back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>new access code sent, not verified (a code cannot be read back)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a new access code would be sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  %1: written %2, reads back %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  %1: device %2, profile %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: profile saved in %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OutputFiles</name>
    <message>
        <source>the file could not be synced to disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no free name for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no such directory</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Usage: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[options]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays help including Qt specific options.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QJsonParseError</name>
    <message>
        <source>no error occurred</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unterminated object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>missing name separator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unterminated array</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>missing value separator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>illegal value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>invalid termination by number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>illegal number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>invalid escape sequence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>invalid UTF8 string</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unterminated string</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>object is missing after a comma</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>too deeply nested document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>too large document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>garbage at the end of the document</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Summary</name>
    <message>
        <source>PORT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RESULT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BLOCKS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FIELDS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TIME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REASON</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
