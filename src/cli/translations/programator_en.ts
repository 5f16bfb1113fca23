<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CliOptions</name>
    <message>
        <source>%1 must be exactly 8 hexadecimal digits.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: cannot be read (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not UTF-8 text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: lists no port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial port device, e.g. /dev/ttyUSB0.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only this block: encoder, master or slave (may be repeated).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read: write the profile to FILE; into a directory, one new file per device, named after its port and the UTC time of the read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read: also write the GPRS password and SIM PIN to the profile.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write: only read and show the changes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write: do not read the written blocks back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write: write every block, also those the device already holds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print one JSON result object per device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write every byte on the line, decoded, to FILE (secrets masked).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also the serial ports listed in FILE, one path per line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write, verify: per-device values from a CSV file (see above).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep running; handle every new port matching GLOB. Ctrl-C ends.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write one row per device to FILE (.csv or .json).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The profile (write, verify) or two (diff).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[files...]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No command given; see --help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;; see --help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown block &apos;%1&apos;: encoder, master or slave.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1 is only for %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read, write and verify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write and verify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--report needs a file ending in .csv or .json.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--watch finds its ports itself; give no --port or --ports-from.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 needs --port DEV.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read from several ports, or with --watch, writes one profile per device: give -o DIR.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Two ports named %1 would share one file; give each port once, by paths of different names.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 takes no file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 takes %n file(s).</source>
        <translation>
            <numerusform>%1 takes %n file.</numerusform>
            <numerusform>%1 takes %n files.</numerusform>
        </translation>
    </message>
    <message>
        <source>ports, read, write, verify, diff, history or restore.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read, write, verify and history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read, write, verify, restore and history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No port %1: neither %2 nor %3 exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reads, writes and checks the configuration of tracking devices over a serial line.

Commands:
  ports                       list the serial ports of this machine
  read --port DEV             read the blocks into a profile (standard output or -o)
  write --port DEV PROFILE    write a profile&apos;s blocks, then read them back to verify
  verify --port DEV PROFILE   compare the device with a profile
  diff A.json B.json          compare two profiles
  history                     list the recorded operations (filters: --port, --phone,
                              --device-code, --unit, --since, --until, --outcome, --last)
  history show ID [--after]   the configuration before (after) a record, as a profile
  history --sync              send the records waiting in the spool to the store
  restore --port DEV --from ID  write the configuration the device had before record ID
  station-job --init FILE     write a commented example job for programator-station

Many devices at once: give --port several times or --ports-from FILE, or --watch a
pattern such as &apos;/dev/ttyUSB*&apos; to handle each device as it is plugged in. --vars FILE.csv
gives each device its own values: a header row, first column port (a path), serial (the
USB adapter&apos;s serial number), slot (the USB socket: its name in /dev/serial/by-path) or
unit (a unit&apos;s code: write --unit CODE takes its row), then profile keys such as
slave.PhoneNumber or master.RoutePort[3], code / new_code for the device&apos;s access codes,
and unit for the device&apos;s unit identity. A port may be named by any path that leads to
it.

Labels: write --label TEMPLATE --printer DEST prints one label for each unit whose blocks
were all written and verified (never for a dry run, a failure or a stop). A printer that
is off keeps the unit&apos;s result; its label is tried again for a minute, and the run waits
for it before it ends.

Exit status:
  0    done, and everything matches
  1    the device or file differs, or a read-back after a write differs
  2    bad usage, a bad profile, or a file the run is to write that cannot be written;
       nothing was sent
  3    the port could not be opened, or the device did not answer or answered corrupt
  4    every device passed, but a label could not be printed (its unit is named)
  130  stopped by Ctrl-C or SIGTERM; for one device (--json, --report): stopped before
       it was done, such as a block written and not yet read back
Over many devices the status is the worst of theirs.

Environment:
  PROGRAMATOR_CODE          the device&apos;s current access code (default: the factory code)
  PROGRAMATOR_NEW_CODE      the code the encoder and master writes give the device
                            (default: the current one); when it differs, both are
                            written, and a code cannot be read back: sent, not verified
  PROGRAMATOR_FACTORY_CODE  the factory code, 8 hex digits (default 52617384)
  PROGRAMATOR_HISTORY       where reads, writes, verifies and restores are recorded: a
                            file, postgresql://user@host[:port]/dbname (the password
                            from ~/.pgpass or PGPASSWORD) or off (default: history.sqlite
                            in the application data folder)

Access codes are taken from the environment only, never from the command line: other
users can read a process&apos;s arguments.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write: print a label from TEMPLATE (.zpl or a .json layout) for each unit whose blocks were all written and verified.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write: where labels go: file:PATH (a file, or a folder for one file each), socket://HOST:PORT or cups:QUEUE.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write: the unit&apos;s identity (its scanned code), recorded in the history and put on its label; one device only. history: the records of one unit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write and history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--unit needs the unit&apos;s code.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--label and --printer go together: give both.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--label needs a template and --printer a destination.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--unit names one unit: give one --port, or a vars file with a unit column for many devices.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>station-job: write a commented example job to FILE.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>station-job needs --init FILE.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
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
    <message>
        <source>%1 exists already; it is left as it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 written: an example job for programator-station; edit it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (unit %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 label: waiting for the printer</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1: the label waits for the printer (%2); it is tried again for %n second(s).</source>
        <translation>
            <numerusform>%1: the label waits for the printer (%2); it is tried again for %n second.</numerusform>
            <numerusform>%1: the label waits for the printer (%2); it is tried again for %n seconds.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: label printed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the label could not be printed (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the run was stopped before it was printed</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Waiting for %n label(s) of units that passed; Ctrl-C again gives them up.</source>
        <translation>
            <numerusform>Waiting for %n label of a unit that passed; Ctrl-C again gives it up.</numerusform>
            <numerusform>Waiting for %n labels of units that passed; Ctrl-C again gives them up.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: the rows are keyed by unit; write --unit CODE --port DEV picks the row of one unit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no row for the unit %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: row %2 gives the device the unit %3, and --unit names %4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the rows are keyed by unit, and a watch cannot tell which unit a device is.</source>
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
    <message>
        <source>device code %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no telephone number or device code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is the tracker %2, and record %3 (%4) was made on the tracker %5; nothing was written. restore --force writes it all the same.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceSession</name>
    <message>
        <source>Błędna wersja kodera</source>
        <translation>Wrong encoder version</translation>
    </message>
</context>
<context>
    <name>EncoderCodec</name>
    <message>
        <source>adres &apos;%1&apos; musi mieć postać 0x i dwie cyfry szesnastkowe (np. 0x05).</source>
        <translation>the address &apos;%1&apos; must be 0x and two hexadecimal digits (e.g. 0x05).</translation>
    </message>
</context>
<context>
    <name>Exchange</name>
    <message>
        <source>Połączenie z urządzeniem zostało przerwane.</source>
        <translation>The connection to the device was lost.</translation>
    </message>
    <message>
        <source>Odpowiedź urządzenia jest uszkodzona.</source>
        <translation>The device&apos;s reply is damaged.</translation>
    </message>
    <message>
        <source>Urządzenie nie odpowiedziało w ciągu %1 ms.</source>
        <translation>The device did not answer within %1 ms.</translation>
    </message>
    <message>
        <source>Nie udało się wysłać danych do urządzenia.</source>
        <translation>The data could not be sent to the device.</translation>
    </message>
</context>
<context>
    <name>HistoryCommand</name>
    <message>
        <source>--%1 needs a date (2024-03-05) or a time (2024-03-05T10:00, 2024-03-05T10:00:00Z); &apos;%2&apos; is neither.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TIME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATION</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OPERATOR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PORT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PHONE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BLOCK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ACTION</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OUTCOME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CHANGES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REASON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The spool %1 cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no record %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History: record %1 holds no configuration after it (%2 %3: %4).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History: record %1 holds no configuration before it (%2 %3: %4).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history store: a file, postgresql://user@host[:port]/dbname, or off (wins over PROGRAMATOR_HISTORY).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history: the device&apos;s telephone number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history: the device&apos;s code.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history: from this date or time on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history: before this time (a date: to its end).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history: read, verified, written, unchanged, differs, failed, refused, stopped or printed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history: only the newest N records.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history: print CSV.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history: send the records waiting in the spool.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history show: the configuration after the record, not before.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restore: the record whose configuration before it is written (one per block; may be repeated).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restore needs --from ID, the record to go back before.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--vars is only for write and verify.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restore --include-secrets needs the profile holding them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restore takes a profile only with --include-secrets: the history keeps no secrets.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history takes one --port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown outcome &apos;%1&apos;: read, verified, written, unchanged, differs, failed, refused, stopped or printed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--last needs a number of records, 1 or more.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--json and --csv are two forms of one answer; give one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history show needs one record id.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history takes no &apos;%1&apos;; see --help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--after is only for history show.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history show and --sync are two commands; give one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History: </source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n record(s) could not be kept, not even in the spool (%1).</source>
        <translation>
            <numerusform>%n record could not be kept, not even in the spool (%1).</numerusform>
            <numerusform>%n records could not be kept, not even in the spool (%1).</numerusform>
        </translation>
    </message>
    <message>
        <source>History: the history is off (PROGRAMATOR_HISTORY or --history is &apos;off&apos;); there is nothing to show.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>restore takes its configuration from the history, and the history is off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History: record %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History: two records of the %1 block; give one record per block.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: cannot be read (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: holds neither slave.SimPin nor slave.GprsPassword.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--include-secrets: no record of a slave block is restored, and the secrets belong to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>History: %n record(s) of an earlier version wait in the spool %1, which does not say for which store; programator-cli history --sync sends them to the store it is given.</source>
        <translation>
            <numerusform>History: %n record of an earlier version waits in the spool %1, which does not say for which store; programator-cli history --sync sends it to the store it is given.</numerusform>
            <numerusform>History: %n records of an earlier version wait in the spool %1, which does not say for which store; programator-cli history --sync sends them to the store it is given.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>History: %n record(s) wait in the spool for this store; programator-cli history --sync sends them.</source>
        <translation>
            <numerusform>History: %n record waits in the spool for this store; programator-cli history --sync sends it.</numerusform>
            <numerusform>History: %n records wait in the spool for this store; programator-cli history --sync sends them.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>History: %n record(s) wait in the spool for another store, %1; programator-cli history --sync --history %1 sends them.</source>
        <translation>
            <numerusform>History: %n record waits in the spool for another store, %1; programator-cli history --sync --history %1 sends it.</numerusform>
            <numerusform>History: %n records wait in the spool for another store, %1; programator-cli history --sync --history %1 sends them.</numerusform>
        </translation>
    </message>
    <message>
        <source>History: nothing waits in the spool for %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>History: %n record(s) sent to %1</source>
        <translation>
            <numerusform>History: %n record sent to %1</numerusform>
            <numerusform>History: %n records sent to %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> (%n of them from the spool of an earlier version, which did not say for which store)</source>
        <translation>
            <numerusform> (%n of them from the spool of an earlier version, which did not say for which store)</numerusform>
            <numerusform> (%n of them from the spool of an earlier version, which did not say for which store)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n record(s) still wait for it%1.</source>
        <translation>
            <numerusform>; %n record still waits for it%1.</numerusform>
            <numerusform>; %n records still wait for it%1.</numerusform>
        </translation>
    </message>
    <message>
        <source>; none waits for it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n record(s) of this run could not be stored (%1);</source>
        <translation>
            <numerusform>%n record of this run could not be stored (%1);</numerusform>
            <numerusform>%n records of this run could not be stored (%1);</numerusform>
        </translation>
    </message>
    <message>
        <source> they wait in the spool %1 for that store, and programator-cli history --sync sends them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>History: %1; %n record(s) still wait in the spool for it.</source>
        <translation>
            <numerusform>History: %1; %n record still waits in the spool for it.</numerusform>
            <numerusform>History: %1; %n records still wait in the spool for it.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n record(s) wait in the spool %1 for that store, and programator-cli history --sync sends them.</source>
        <translation>
            <numerusform> %n record waits in the spool %1 for that store, and programator-cli history --sync sends it.</numerusform>
            <numerusform> %n records wait in the spool %1 for that store, and programator-cli history --sync sends them.</numerusform>
        </translation>
    </message>
    <message>
        <source>record %1 holds the %2 block</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History: %1, not %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History: record %1 is a label printed (%2), not a block&apos;s configuration; restore takes a record of a block.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History: record %1 is a label printed (%2); it holds no configuration.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryLocation</name>
    <message>
        <source>PROGRAMATOR_HISTORY: a server&apos;s URL must not carry a password; libpq&apos;s password file (~/.pgpass) or PGPASSWORD supplies it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PROGRAMATOR_HISTORY: a server is named postgresql://user@host[:port]/dbname.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryReason</name>
    <message>
        <source>port nie istnieje</source>
        <translation>the port does not exist</translation>
    </message>
    <message>
        <source>brak uprawnień do portu</source>
        <translation>no permission to use the port</translation>
    </message>
    <message>
        <source>port jest używany przez inny program</source>
        <translation>the port is in use by another program</translation>
    </message>
    <message>
        <source>nie można otworzyć portu</source>
        <translation>the port cannot be opened</translation>
    </message>
    <message>
        <source>urządzenie nie odpowiedziało</source>
        <translation>the device did not answer</translation>
    </message>
    <message>
        <source>odpowiedź urządzenia jest uszkodzona</source>
        <translation>the device&apos;s reply is corrupt</translation>
    </message>
    <message>
        <source>połączenie z urządzeniem zostało przerwane</source>
        <translation>the connection to the device was lost</translation>
    </message>
    <message>
        <source>nie udało się wysłać danych do urządzenia</source>
        <translation>the data could not be sent to the device</translation>
    </message>
    <message>
        <source>błędna wersja kodera</source>
        <translation>wrong encoder version</translation>
    </message>
    <message>
        <source>niepoprawny kod dostępu; nic nie wysłano</source>
        <translation>the access code is not valid; nothing was sent</translation>
    </message>
    <message>
        <source>wartości nie można zapisać w urządzeniu; nic nie wysłano</source>
        <translation>a value cannot go to the device; nothing was sent</translation>
    </message>
    <message>
        <source>odczyt kontrolny pokazał inne wartości</source>
        <translation>reads back differently</translation>
    </message>
    <message>
        <source>w urządzeniu jest inny nadajnik niż w rekordzie; nic nie wysłano</source>
        <translation>another tracker than the record&apos;s; nothing was sent</translation>
    </message>
    <message>
        <source>zapis nie został odczytany ponownie: przebieg przerwano</source>
        <translation>not read back: the run was stopped</translation>
    </message>
    <message>
        <source>przebieg przerwano przed tym blokiem</source>
        <translation>the run was stopped before this block</translation>
    </message>
    <message>
        <source>nie udało się wydrukować etykiety</source>
        <translation>the label could not be printed</translation>
    </message>
</context>
<context>
    <name>HistoryStore</name>
    <message>
        <source>cannot make the folder %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 failed (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the history is off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot be created (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the Qt SQL driver for it is not installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a history store (not an SQLite database, or damaged); left as it is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; left as it is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a history store (damaged: %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a history store (its schema version cannot be read)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a history store (its schema version is damaged)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>holds history schema version %1, newer than this program&apos;s %2; update the program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a history store (its records table is missing)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the schema cannot be made (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>storing a record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>removing a record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>listing the records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no record %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>finding the record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>more than one record begins with %1; give more of the id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a history store (it holds %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its permissions cannot be made owner-only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>counting the units</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>finding the unit&apos;s last pass</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Labels</name>
    <message>
        <source>%1: cannot be read (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: a label template is a .zpl or a .json file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the label template is not UTF-8 text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: too large for a label template.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: unknown placeholder {%2}; a label knows %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: a brace without its pair at &quot;%2&quot; (a brace itself is written {{ or }}).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not a label layout, which is a JSON object (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the layout&apos;s %2 is missing, unknown or of the wrong type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the layout&apos;s %2 is out of range or off the page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: a label layout holds at most one QR code (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The label&apos;s QR code text is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A PDF label cannot be drawn: the program has not started Qt GUI.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not a printer; a printer is file:PATH, socket://HOST:PORT or cups:QUEUE.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: a network printer is socket://HOST:PORT, with a port from 1 to 65535.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: a print queue&apos;s name is letters, digits, &apos;_&apos;, &apos;.&apos; and &apos;-&apos; (not first).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the printer did not answer in time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no free file name in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the printer closed the connection before the whole label was sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>lp ended with status %1: %2</source>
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
    <name>Profile</name>
    <message>
        <source>wartość logiczną</source>
        <translation>a boolean</translation>
    </message>
    <message>
        <source>liczbę</source>
        <translation>a number</translation>
    </message>
    <message>
        <source>tekst</source>
        <translation>a text</translation>
    </message>
    <message>
        <source>tablicę</source>
        <translation>an array</translation>
    </message>
    <message>
        <source>obiekt</source>
        <translation>an object</translation>
    </message>
    <message>
        <source>nic</source>
        <translation>nothing</translation>
    </message>
    <message>
        <source>oczekiwano %1, a plik podaje %2.</source>
        <translation>expected %1, and the file gives %2.</translation>
    </message>
    <message>
        <source>tekstu</source>
        <translation>a text</translation>
    </message>
    <message>
        <source>oczekiwano liczby całkowitej w zakresie 32 bitów.</source>
        <translation>expected an integer within 32 bits.</translation>
    </message>
    <message>
        <source>liczby całkowitej</source>
        <translation>an integer</translation>
    </message>
    <message>
        <source>true albo false</source>
        <translation>true or false</translation>
    </message>
    <message>
        <source>numeru pozycji (liczby całkowitej)</source>
        <translation>a position number (an integer)</translation>
    </message>
    <message>
        <source>numer pozycji %1 jest poza zakresem %2..%3.</source>
        <translation>the position number %1 is outside the range %2..%3.</translation>
    </message>
    <message>
        <source>tekst może mieć najwyżej %1 znaków; dłuższego urządzenie nie przechowa albo nie odda w całości.</source>
        <translation>the text may have at most %1 characters; the device would not keep a longer one, or not give it back whole.</translation>
    </message>
    <message>
        <source>obiektu z ustawieniami bloku</source>
        <translation>an object with the block&apos;s settings</translation>
    </message>
    <message>
        <source>nieznany klucz.</source>
        <translation>unknown key.</translation>
    </message>
    <message>
        <source>należy do urządzenia, z którego go odczytano; profil go nie przenosi.</source>
        <translation>belongs to the device it was read from; a profile does not carry it.</translation>
    </message>
    <message>
        <source>oczekiwano tablicy %1 wartości.</source>
        <translation>expected an array of %1 values.</translation>
    </message>
    <message>
        <source>plik nie jest poprawnym JSON (%1, bajt %2).</source>
        <translation>the file is not valid JSON (%1, byte %2).</translation>
    </message>
    <message>
        <source>profil musi być jednym obiektem JSON.</source>
        <translation>a profile must be one JSON object.</translation>
    </message>
    <message>
        <source>brak wersji formatu; ten program czyta wersję %1.</source>
        <translation>no format version; this program reads version %1.</translation>
    </message>
    <message>
        <source>nieobsługiwana wersja formatu; ten program czyta wersję %1.</source>
        <translation>unsupported format version; this program reads version %1.</translation>
    </message>
    <message>
        <source>nieznany blok; znane są encoder, master i slave.</source>
        <translation>unknown block; the known ones are encoder, master and slave.</translation>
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
    <name>QSerialPort</name>
    <message>
        <source>Failed to create a lock file for opening the device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Permission error while creating lock file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Permission error while locking the device</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QtSerialLink</name>
    <message>
        <source>Urządzenie %1 nie istnieje (%2).</source>
        <translation>The device %1 does not exist (%2).</translation>
    </message>
    <message>
        <source>Brak uprawnień do %1 (%2). Użytkownik musi mieć prawo do portów szeregowych, np. należeć do grupy dialout w Debianie.</source>
        <translation>No permission for %1 (%2). The user needs access to serial ports, for example as a member of the dialout group on Debian.</translation>
    </message>
    <message>
        <source>Port %1 jest używany przez inny program (%2).</source>
        <translation>The port %1 is in use by another program (%2).</translation>
    </message>
    <message>
        <source>Nie można otworzyć %1 (%2).</source>
        <translation>Cannot open %1 (%2).</translation>
    </message>
</context>
<context>
    <name>SlaveCodec</name>
    <message>
        <source>1 znak</source>
        <translation>1 character</translation>
    </message>
    <message>
        <source>%1 znaki</source>
        <translation>%1 characters</translation>
    </message>
    <message>
        <source>%1 znaków</source>
        <translation>%1 characters</translation>
    </message>
    <message>
        <source>urządzenie</source>
        <translation>the device</translation>
    </message>
    <message>
        <source>%1 przyjmuje najwyżej %2.</source>
        <translation>%1 takes at most %2.</translation>
    </message>
    <message>
        <source>tekst jest za długi, </source>
        <translation>the text is too long, </translation>
    </message>
    <message>
        <source>tekst ma %1, </source>
        <translation>the text has %1, </translation>
    </message>
    <message>
        <source>&apos;%1&apos; nie jest liczbą szesnastkową o %2 cyfrach. Odczytaj dane slave ponownie.</source>
        <translation>&apos;%1&apos; is not a hexadecimal number of %2 digits. Read the slave block again.</translation>
    </message>
    <message>
        <source>znaku na pozycji %1</source>
        <translation>the character at position %1</translation>
    </message>
    <message>
        <source>znaku &apos;%1&apos; (pozycja %2)</source>
        <translation>the character &apos;%1&apos; (position %2)</translation>
    </message>
    <message>
        <source>%1 nie da się zapisać w urządzeniu. Dozwolone są znaki strony kodowej 1250: litery łacińskie, w tym polskie, cyfry i zwykłe znaki przestankowe.</source>
        <translation>%1 cannot be stored in the device. Allowed are the characters of code page 1250: Latin letters, Polish ones included, digits and common punctuation.</translation>
    </message>
    <message>
        <source>to nie jest liczba całkowita</source>
        <translation>it is not an integer</translation>
    </message>
    <message>
        <source>%1. Dozwolona jest liczba całkowita od 0 do %2.</source>
        <translation>%1. An integer from 0 to %2 is allowed.</translation>
    </message>
    <message>
        <source>wartość &apos;%1&apos;</source>
        <translation>the value &apos;%1&apos;</translation>
    </message>
    <message>
        <source>wartość</source>
        <translation>the value</translation>
    </message>
    <message>
        <source>%1 jest poza zakresem 0..%2.</source>
        <translation>%1 is outside the range 0..%2.</translation>
    </message>
    <message>
        <source>urządzenie w wersji FF</source>
        <translation>a device of version FF</translation>
    </message>
    <message>
        <source>Blok slave ma tylko ramki 1 i 2.</source>
        <translation>The slave block has only frames 1 and 2.</translation>
    </message>
    <message>
        <source>Blok slave musi mieć 256 cyfr szesnastkowych.</source>
        <translation>The slave block must have 256 hexadecimal digits.</translation>
    </message>
    <message>
        <source>znak NUL (pozycja %1) urządzenie bierze za koniec tekstu, więc odczyt nie oddałby tekstu w całości.</source>
        <translation>the device takes the NUL character (position %1) for the end of the text, so a read would not give the text back whole.</translation>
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
<context>
    <name>TextHelpers</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>to nie jest liczba całkowita</source>
        <translation>it is not an integer</translation>
    </message>
    <message>
        <source>wartość &apos;%1&apos;</source>
        <translation>the value &apos;%1&apos;</translation>
    </message>
    <message>
        <source>wartość</source>
        <translation>the value</translation>
    </message>
    <message>
        <source>%1 jest poza zakresem %2..%3.</source>
        <translation>%1 is outside the range %2..%3.</translation>
    </message>
    <message>
        <source>kod dostępu musi mieć dokładnie 8 cyfr szesnastkowych (0-9, A-F).</source>
        <translation>an access code must be exactly 8 hexadecimal digits (0-9, A-F).</translation>
    </message>
</context>
<context>
    <name>Vars</name>
    <message>
        <source>row %1, column %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is not UTF-8 text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file has no header row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: the column is given twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: a table has the entries [0] to [%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>row %1: %2 cells, the header has %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: the device is named by row %1 as well</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: must be exactly 8 hexadecimal digits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: no connected adapter has the serial number %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>row %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>text after the closing quote of a cell; quote the whole cell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a quote inside a cell that does not begin with one; quote the whole cell and double the quote</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a quoted cell is never closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: a table; a column names one entry, %1[0] to %1[%2]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: not a table, so it takes no [i]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: %1 is not a name in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: the serial number %1 is shared by the ports %2 of this run; a slot column (the name in /dev/serial/by-path) tells them apart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: no adapter is plugged into the slot %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>row 1: the first column must be &quot;port&quot;, &quot;serial&quot;, &quot;slot&quot; or &quot;unit&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: not a profile key (block.Field or block.Field[i]), code, new_code or unit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: the unit %1 is named by row %2 as well</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WireTrace</name>
    <message>
        <source>cannot open the trace file %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
