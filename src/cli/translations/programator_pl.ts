<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl" sourcelanguage="en">
<context>
    <name>CliOptions</name>
    <message>
        <source>%1 must be exactly 8 hexadecimal digits.</source>
        <translation>%1 musi mieć dokładnie 8 cyfr szesnastkowych.</translation>
    </message>
    <message>
        <source>%1: cannot be read (%2).</source>
        <translation>%1: nie można odczytać (%2).</translation>
    </message>
    <message>
        <source>%1: not UTF-8 text.</source>
        <translation>%1: to nie jest tekst UTF-8.</translation>
    </message>
    <message>
        <source>%1: lists no port.</source>
        <translation>%1: nie wymienia żadnego portu.</translation>
    </message>
    <message>
        <source>Serial port device, e.g. /dev/ttyUSB0.</source>
        <translation>Urządzenie portu szeregowego, np. /dev/ttyUSB0.</translation>
    </message>
    <message>
        <source>Only this block: encoder, master or slave (may be repeated).</source>
        <translation>Tylko ten blok: encoder, master albo slave (można powtórzyć).</translation>
    </message>
    <message>
        <source>read: write the profile to FILE; into a directory, one new file per device, named after its port and the UTC time of the read.</source>
        <translation>read: zapisz profil w pliku FILE; w katalogu jeden nowy plik na urządzenie, nazwany od jego portu i czasu odczytu (UTC).</translation>
    </message>
    <message>
        <source>read: also write the GPRS password and SIM PIN to the profile.</source>
        <translation>read: zapisz w profilu także hasło GPRS i PIN karty SIM.</translation>
    </message>
    <message>
        <source>write: only read and show the changes.</source>
        <translation>write: tylko odczytaj i pokaż zmiany.</translation>
    </message>
    <message>
        <source>write: do not read the written blocks back.</source>
        <translation>write: nie odczytuj zapisanych bloków do weryfikacji.</translation>
    </message>
    <message>
        <source>write: write every block, also those the device already holds.</source>
        <translation>write: zapisz każdy blok, także te, które urządzenie już ma.</translation>
    </message>
    <message>
        <source>Print one JSON result object per device.</source>
        <translation>Wypisz jeden obiekt JSON z wynikiem na urządzenie.</translation>
    </message>
    <message>
        <source>Write every byte on the line, decoded, to FILE (secrets masked).</source>
        <translation>Zapisz każdy bajt na łączu, rozkodowany, w pliku FILE (sekrety zamaskowane).</translation>
    </message>
    <message>
        <source>Also the serial ports listed in FILE, one path per line.</source>
        <translation>Także porty szeregowe wymienione w pliku FILE, jedna ścieżka w wierszu.</translation>
    </message>
    <message>
        <source>write, verify: per-device values from a CSV file (see above).</source>
        <translation>write, verify: wartości każdego urządzenia z pliku CSV (zob. wyżej).</translation>
    </message>
    <message>
        <source>Keep running; handle every new port matching GLOB. Ctrl-C ends.</source>
        <translation>Działaj dalej; obsłuż każdy nowy port pasujący do GLOB. Ctrl-C kończy.</translation>
    </message>
    <message>
        <source>Write one row per device to FILE (.csv or .json).</source>
        <translation>Zapisz w pliku FILE (.csv albo .json) jeden wiersz na urządzenie.</translation>
    </message>
    <message>
        <source>command</source>
        <translation>polecenie</translation>
    </message>
    <message>
        <source>files</source>
        <translation>pliki</translation>
    </message>
    <message>
        <source>The profile (write, verify) or two (diff).</source>
        <translation>Profil (write, verify) albo dwa profile (diff).</translation>
    </message>
    <message>
        <source>[files...]</source>
        <translation>[pliki...]</translation>
    </message>
    <message>
        <source>No command given; see --help.</source>
        <translation>Nie podano polecenia; zobacz --help.</translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;; see --help.</source>
        <translation>Nieznane polecenie &apos;%1&apos;; zobacz --help.</translation>
    </message>
    <message>
        <source>Unknown block &apos;%1&apos;: encoder, master or slave.</source>
        <translation>Nieznany blok &apos;%1&apos;: encoder, master albo slave.</translation>
    </message>
    <message>
        <source>--%1 is only for %2.</source>
        <translation>--%1 jest tylko dla %2.</translation>
    </message>
    <message>
        <source>read, write and verify</source>
        <translation>read, write i verify</translation>
    </message>
    <message>
        <source>write and verify</source>
        <translation>write i verify</translation>
    </message>
    <message>
        <source>--report needs a file ending in .csv or .json.</source>
        <translation>--report wymaga pliku z rozszerzeniem .csv albo .json.</translation>
    </message>
    <message>
        <source>--watch finds its ports itself; give no --port or --ports-from.</source>
        <translation>--watch sam znajduje porty; nie podawaj --port ani --ports-from.</translation>
    </message>
    <message>
        <source>%1 needs --port DEV.</source>
        <translation>%1 wymaga --port DEV.</translation>
    </message>
    <message>
        <source>read from several ports, or with --watch, writes one profile per device: give -o DIR.</source>
        <translation>read z kilku portów albo z --watch zapisuje jeden profil na urządzenie: podaj -o DIR.</translation>
    </message>
    <message>
        <source>Two ports named %1 would share one file; give each port once, by paths of different names.</source>
        <translation>Dwa porty o nazwie %1 miałyby wspólny plik; podaj każdy port raz, ścieżkami o różnych nazwach.</translation>
    </message>
    <message>
        <source>%1 takes no file.</source>
        <translation>%1 nie przyjmuje pliku.</translation>
    </message>
    <message numerus="yes">
        <source>%1 takes %n file(s).</source>
        <translation>
            <numerusform>%1 przyjmuje %n plik.</numerusform>
            <numerusform>%1 przyjmuje %n pliki.</numerusform>
            <numerusform>%1 przyjmuje %n plików.</numerusform>
        </translation>
    </message>
    <message>
        <source>ports, read, write, verify, diff, history or restore.</source>
        <translation>ports, read, write, verify, diff, history albo restore.</translation>
    </message>
    <message>
        <source>read, write, verify and history</source>
        <translation>read, write, verify i history</translation>
    </message>
    <message>
        <source>read, write, verify, restore and history</source>
        <translation>read, write, verify, restore i history</translation>
    </message>
    <message>
        <source>No port %1: neither %2 nor %3 exists.</source>
        <translation>Brak portu %1: nie istnieje ani %2, ani %3.</translation>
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
        <translation>Odczytuje, zapisuje i sprawdza konfigurację urządzeń lokalizujących przez łącze szeregowe.

Polecenia:
  ports                       wypisuje porty szeregowe tego komputera
  read --port DEV             odczytuje bloki do profilu (standardowe wyjście albo -o)
  write --port DEV PROFIL     zapisuje bloki profilu, potem odczytuje je do weryfikacji
  verify --port DEV PROFIL    porównuje urządzenie z profilem
  diff A.json B.json          porównuje dwa profile
  history                     wypisuje zapisane operacje (filtry: --port, --phone,
                              --device-code, --unit, --since, --until, --outcome, --last)
  history show ID [--after]   konfiguracja sprzed wpisu (po nim) jako profil
  history --sync              wysyła do historii wpisy czekające w lokalnej kolejce
  restore --port DEV --from ID  zapisuje konfigurację, którą urządzenie miało przed wpisem ID
  station-job --init PLIK     zapisuje przykładowy plik zadania programator-station

Wiele urządzeń naraz: podaj kilka razy --port albo --ports-from FILE, albo --watch ze
wzorcem takim jak &apos;/dev/ttyUSB*&apos;, by obsłużyć każde urządzenie zaraz po podłączeniu.
--vars FILE.csv daje każdemu urządzeniu jego własne wartości: wiersz nagłówka, pierwsza
kolumna port (ścieżka), serial (numer seryjny adaptera USB), slot (gniazdo USB: jego
nazwa w /dev/serial/by-path) albo unit (kod sztuki: write --unit KOD bierze jej
wiersz), potem klucze profilu, takie jak slave.PhoneNumber albo master.RoutePort[3],
code / new_code z kodami dostępu urządzenia oraz unit z tożsamością sztuki. Port
można wskazać dowolną ścieżką, która do niego prowadzi.

Etykiety: write --label SZABLON --printer CEL drukuje jedną etykietę dla każdej
sztuki, której wszystkie bloki zostały zapisane i zweryfikowane (nigdy dla próby
na sucho, błędu ani zatrzymania). Wyłączona drukarka nie zmienia wyniku sztuki;
jej etykieta jest ponawiana przez minutę, a przebieg czeka na nią przed końcem.

Kody wyjścia:
  0    gotowe i wszystko się zgadza
  1    urządzenie albo plik się różni, albo odczyt kontrolny po zapisie się różni
  2    błędne użycie, błędny profil albo plik do zapisania, którego nie da się zapisać;
       nic nie zostało wysłane
  3    nie udało się otworzyć portu, urządzenie nie odpowiedziało albo odpowiedziało
       z błędami
  4    każde urządzenie przeszło, ale nie udało się wydrukować etykiety (podana jest
       jej sztuka)
  130  zatrzymane przez Ctrl-C albo SIGTERM; dla jednego urządzenia (--json, --report):
       zatrzymane przed końcem, np. blok zapisany i jeszcze nie odczytany
Przy wielu urządzeniach kod wyjścia jest najgorszym z ich kodów.

Zmienne środowiska:
  PROGRAMATOR_CODE          bieżący kod dostępu urządzenia (domyślnie kod fabryczny)
  PROGRAMATOR_NEW_CODE      kod, który zapisy bloków encoder i master nadają urządzeniu
                            (domyślnie bieżący); gdy jest inny, oba bloki są zapisywane,
                            a kodu nie da się odczytać: wysłany, niezweryfikowany
  PROGRAMATOR_FACTORY_CODE  kod fabryczny, 8 cyfr szesnastkowych (domyślnie 52617384)
  PROGRAMATOR_HISTORY       gdzie zapisywane są odczyty, zapisy, weryfikacje i przywrócenia:
                            plik, postgresql://user@host[:port]/dbname (hasło z ~/.pgpass
                            albo PGPASSWORD) albo off (domyślnie history.sqlite w folderze
                            danych aplikacji)

Kody dostępu są brane wyłącznie ze środowiska, nigdy z wiersza poleceń: inni
użytkownicy mogą odczytać argumenty procesu.</translation>
    </message>
    <message>
        <source>write: print a label from TEMPLATE (.zpl or a .json layout) for each unit whose blocks were all written and verified.</source>
        <translation>write: drukuje etykietę z SZABLONU (.zpl albo układ .json) dla każdej sztuki, której wszystkie bloki zostały zapisane i zweryfikowane.</translation>
    </message>
    <message>
        <source>write: where labels go: file:PATH (a file, or a folder for one file each), socket://HOST:PORT or cups:QUEUE.</source>
        <translation>write: dokąd idą etykiety: file:ŚCIEŻKA (plik albo folder na osobny plik dla każdej), socket://HOST:PORT albo cups:KOLEJKA.</translation>
    </message>
    <message>
        <source>write: the unit&apos;s identity (its scanned code), recorded in the history and put on its label; one device only. history: the records of one unit.</source>
        <translation>write: tożsamość sztuki (jej zeskanowany kod), zapisywana w historii i drukowana na etykiecie; tylko dla jednego urządzenia. history: wpisy jednej sztuki.</translation>
    </message>
    <message>
        <source>write and history</source>
        <translation>write i history</translation>
    </message>
    <message>
        <source>--unit needs the unit&apos;s code.</source>
        <translation>--unit wymaga kodu sztuki.</translation>
    </message>
    <message>
        <source>--label and --printer go together: give both.</source>
        <translation>--label i --printer idą w parze: podaj obie.</translation>
    </message>
    <message>
        <source>--label needs a template and --printer a destination.</source>
        <translation>--label wymaga szablonu, a --printer celu.</translation>
    </message>
    <message>
        <source>--unit names one unit: give one --port, or a vars file with a unit column for many devices.</source>
        <translation>--unit wskazuje jedną sztukę: podaj jeden --port albo, dla wielu urządzeń, plik wartości z kolumną unit.</translation>
    </message>
    <message>
        <source>station-job: write a commented example job to FILE.</source>
        <translation>station-job: zapisuje do PLIKU przykładowe zadanie z komentarzami.</translation>
    </message>
    <message>
        <source>station-job needs --init FILE.</source>
        <translation>station-job wymaga --init PLIK.</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>Cannot read standard input.</source>
        <translation>Nie można odczytać standardowego wejścia.</translation>
    </message>
    <message>
        <source>%1: no such file.</source>
        <translation>%1: nie ma takiego pliku.</translation>
    </message>
    <message>
        <source>%1: cannot be read (%2).</source>
        <translation>%1: nie można odczytać (%2).</translation>
    </message>
    <message>
        <source>%1: the profile holds no %2 block.</source>
        <translation>%1: profil nie zawiera bloku %2.</translation>
    </message>
    <message>
        <source>%1: the profile holds no block.</source>
        <translation>%1: profil nie zawiera żadnego bloku.</translation>
    </message>
    <message>
        <source>No serial port detected.</source>
        <translation>Nie wykryto żadnego portu szeregowego.</translation>
    </message>
    <message>
        <source>%1: row %2 names %3, not a port of this run.</source>
        <translation>%1: wiersz %2 wskazuje %3, który nie jest portem tego uruchomienia.</translation>
    </message>
    <message>
        <source>%1: no row for %2.</source>
        <translation>%1: brak wiersza dla %2.</translation>
    </message>
    <message>
        <source>%1: cannot be written (%2).</source>
        <translation>%1: nie można zapisać (%2).</translation>
    </message>
    <message>
        <source>Reading several ports, or watching for them, needs -o DIR, an existing directory: one profile per device.</source>
        <translation>Odczyt z kilku portów albo z portów obserwowanych przez --watch wymaga -o DIR, istniejącego katalogu: jeden profil na urządzenie.</translation>
    </message>
    <message>
        <source>A new access code travels only in the encoder and master writes, and this run writes neither.</source>
        <translation>Nowy kod dostępu jest przesyłany tylko przy zapisie bloków encoder i master, a to uruchomienie nie zapisuje żadnego z nich.</translation>
    </message>
    <message>
        <source>%1 has no row for this device</source>
        <translation>%1 nie ma wiersza dla tego urządzenia</translation>
    </message>
    <message>
        <source>Stopping: no new step starts; the steps under way finish first.</source>
        <translation>Zatrzymywanie: żaden nowy krok się nie zacznie; najpierw skończą się kroki w toku.</translation>
    </message>
    <message>
        <source>A slave write cannot be stopped between its two frames; it ends in a moment.</source>
        <translation>Zapisu slave nie można przerwać między jego dwiema ramkami; zaraz się skończy.</translation>
    </message>
    <message>
        <source>Still finishing the steps under way.</source>
        <translation>Kroki w toku jeszcze się kończą.</translation>
    </message>
    <message>
        <source>Watching %1 for devices; Ctrl-C ends.</source>
        <translation>Oczekiwanie na urządzenia w %1; Ctrl-C kończy.</translation>
    </message>
    <message>
        <source>(absent)</source>
        <translation>(brak)</translation>
    </message>
    <message>
        <source>%1 exists already; it is left as it is.</source>
        <translation>%1 już istnieje; zostaje bez zmian.</translation>
    </message>
    <message>
        <source>%1 written: an example job for programator-station; edit it.</source>
        <translation>Zapisano %1: przykładowe zadanie dla programator-station; zmień je według potrzeb.</translation>
    </message>
    <message>
        <source>%1 (unit %2)</source>
        <translation>%1 (sztuka %2)</translation>
    </message>
    <message>
        <source>%1 label: waiting for the printer</source>
        <translation>%1 etykieta: czeka na drukarkę</translation>
    </message>
    <message numerus="yes">
        <source>%1: the label waits for the printer (%2); it is tried again for %n second(s).</source>
        <translation>
            <numerusform>%1: etykieta czeka na drukarkę (%2); będzie ponawiana przez %n sekundę.</numerusform>
            <numerusform>%1: etykieta czeka na drukarkę (%2); będzie ponawiana przez %n sekundy.</numerusform>
            <numerusform>%1: etykieta czeka na drukarkę (%2); będzie ponawiana przez %n sekund.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: label printed.</source>
        <translation>%1: etykieta wydrukowana.</translation>
    </message>
    <message>
        <source>%1: the label could not be printed (%2).</source>
        <translation>%1: nie udało się wydrukować etykiety (%2).</translation>
    </message>
    <message>
        <source>the run was stopped before it was printed</source>
        <translation>przebieg zatrzymano, zanim ją wydrukowano</translation>
    </message>
    <message numerus="yes">
        <source>Waiting for %n label(s) of units that passed; Ctrl-C again gives them up.</source>
        <translation>
            <numerusform>Czekam na %n etykietę sztuk, które przeszły; ponowne Ctrl-C z niej rezygnuje.</numerusform>
            <numerusform>Czekam na %n etykiety sztuk, które przeszły; ponowne Ctrl-C z nich rezygnuje.</numerusform>
            <numerusform>Czekam na %n etykiet sztuk, które przeszły; ponowne Ctrl-C z nich rezygnuje.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: the rows are keyed by unit; write --unit CODE --port DEV picks the row of one unit.</source>
        <translation>%1: wiersze są według sztuki; write --unit KOD --port DEV wybiera wiersz jednej sztuki.</translation>
    </message>
    <message>
        <source>%1: no row for the unit %2.</source>
        <translation>%1: brak wiersza dla sztuki %2.</translation>
    </message>
    <message>
        <source>%1: row %2 gives the device the unit %3, and --unit names %4.</source>
        <translation>%1: wiersz %2 nadaje urządzeniu sztukę %3, a --unit wskazuje %4.</translation>
    </message>
    <message>
        <source>%1: the rows are keyed by unit, and a watch cannot tell which unit a device is.</source>
        <translation>%1: wiersze są według sztuki, a --watch nie wie, którą sztuką jest urządzenie.</translation>
    </message>
</context>
<context>
    <name>DeviceJob</name>
    <message>
        <source>failed: %1</source>
        <translation>błąd: %1</translation>
    </message>
    <message>
        <source>done</source>
        <translation>gotowe</translation>
    </message>
    <message>
        <source>row %1: %2</source>
        <translation>wiersz %1: %2</translation>
    </message>
    <message numerus="yes">
        <source>done, %n field(s) changed, new access code sent</source>
        <translation>
            <numerusform>gotowe, zmieniono %n pole, wysłano nowy kod dostępu</numerusform>
            <numerusform>gotowe, zmieniono %n pola, wysłano nowy kod dostępu</numerusform>
            <numerusform>gotowe, zmieniono %n pól, wysłano nowy kod dostępu</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>done, %n field(s) changed</source>
        <translation>
            <numerusform>gotowe, zmieniono %n pole</numerusform>
            <numerusform>gotowe, zmieniono %n pola</numerusform>
            <numerusform>gotowe, zmieniono %n pól</numerusform>
        </translation>
    </message>
    <message>
        <source>not run, the run was stopped</source>
        <translation>nie wykonano, uruchomienie zostało zatrzymane</translation>
    </message>
    <message>
        <source>device code %1</source>
        <translation>kod urządzenia %1</translation>
    </message>
    <message>
        <source>no telephone number or device code</source>
        <translation>bez numeru telefonu i kodu urządzenia</translation>
    </message>
    <message>
        <source>%1 is the tracker %2, and record %3 (%4) was made on the tracker %5; nothing was written. restore --force writes it all the same.</source>
        <translation>%1 to nadajnik %2, a rekord %3 (%4) powstał na nadajniku %5; nic nie zapisano. restore --force zapisze go mimo to.</translation>
    </message>
</context>
<context>
    <name>DeviceSession</name>
    <message>
        <source>Błędna wersja kodera</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EncoderCodec</name>
    <message>
        <source>adres &apos;%1&apos; musi mieć postać 0x i dwie cyfry szesnastkowe (np. 0x05).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Exchange</name>
    <message>
        <source>Połączenie z urządzeniem zostało przerwane.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Odpowiedź urządzenia jest uszkodzona.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Urządzenie nie odpowiedziało w ciągu %1 ms.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nie udało się wysłać danych do urządzenia.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryCommand</name>
    <message>
        <source>--%1 needs a date (2024-03-05) or a time (2024-03-05T10:00, 2024-03-05T10:00:00Z); &apos;%2&apos; is neither.</source>
        <translation>--%1 wymaga daty (2024-03-05) albo chwili (2024-03-05T10:00, 2024-03-05T10:00:00Z); &apos;%2&apos; nie jest żadną z nich.</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>CZAS</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>STATION</source>
        <translation>STANOWISKO</translation>
    </message>
    <message>
        <source>OPERATOR</source>
        <translation>OPERATOR</translation>
    </message>
    <message>
        <source>PORT</source>
        <translation>PORT</translation>
    </message>
    <message>
        <source>PHONE</source>
        <translation>TELEFON</translation>
    </message>
    <message>
        <source>BLOCK</source>
        <translation>BLOK</translation>
    </message>
    <message>
        <source>ACTION</source>
        <translation>CZYNNOŚĆ</translation>
    </message>
    <message>
        <source>OUTCOME</source>
        <translation>WYNIK</translation>
    </message>
    <message>
        <source>CHANGES</source>
        <translation>ZMIANY</translation>
    </message>
    <message>
        <source>REASON</source>
        <translation>PRZYCZYNA</translation>
    </message>
    <message>
        <source>The spool %1 cannot be read.</source>
        <translation>Nie można odczytać lokalnej kolejki %1.</translation>
    </message>
    <message>
        <source>History: %1</source>
        <translation>Historia: %1</translation>
    </message>
    <message>
        <source>History: %1.</source>
        <translation>Historia: %1.</translation>
    </message>
    <message>
        <source>no record %1</source>
        <translation>brak wpisu %1</translation>
    </message>
    <message>
        <source>History: record %1 holds no configuration after it (%2 %3: %4).</source>
        <translation>Historia: wpis %1 nie ma konfiguracji po nim (%2 %3: %4).</translation>
    </message>
    <message>
        <source>History: record %1 holds no configuration before it (%2 %3: %4).</source>
        <translation>Historia: wpis %1 nie ma konfiguracji sprzed niego (%2 %3: %4).</translation>
    </message>
    <message>
        <source>The history store: a file, postgresql://user@host[:port]/dbname, or off (wins over PROGRAMATOR_HISTORY).</source>
        <translation>Historia programowania: plik, postgresql://user@host[:port]/dbname albo off (ma pierwszeństwo przed PROGRAMATOR_HISTORY).</translation>
    </message>
    <message>
        <source>history: the device&apos;s telephone number.</source>
        <translation>history: numer telefonu urządzenia.</translation>
    </message>
    <message>
        <source>history: the device&apos;s code.</source>
        <translation>history: kod urządzenia.</translation>
    </message>
    <message>
        <source>history: from this date or time on.</source>
        <translation>history: od tej daty albo chwili.</translation>
    </message>
    <message>
        <source>history: before this time (a date: to its end).</source>
        <translation>history: przed tą chwilą (data: do jej końca).</translation>
    </message>
    <message>
        <source>history: read, verified, written, unchanged, differs, failed, refused, stopped or printed.</source>
        <translation>history: read, verified, written, unchanged, differs, failed, refused, stopped albo printed.</translation>
    </message>
    <message>
        <source>history: only the newest N records.</source>
        <translation>history: tylko N najnowszych wpisów.</translation>
    </message>
    <message>
        <source>history: print CSV.</source>
        <translation>history: wypisz CSV.</translation>
    </message>
    <message>
        <source>history: send the records waiting in the spool.</source>
        <translation>history: wyślij wpisy czekające w lokalnej kolejce.</translation>
    </message>
    <message>
        <source>history show: the configuration after the record, not before.</source>
        <translation>history show: konfiguracja po wpisie, nie sprzed niego.</translation>
    </message>
    <message>
        <source>restore: the record whose configuration before it is written (one per block; may be repeated).</source>
        <translation>restore: wpis, którego konfiguracja sprzed niego zostanie zapisana (jeden na blok; można powtarzać).</translation>
    </message>
    <message>
        <source>restore needs --from ID, the record to go back before.</source>
        <translation>restore wymaga --from ID, wpisu, sprzed którego przywrócić konfigurację.</translation>
    </message>
    <message>
        <source>--vars is only for write and verify.</source>
        <translation>--vars jest tylko dla write i verify.</translation>
    </message>
    <message>
        <source>restore --include-secrets needs the profile holding them.</source>
        <translation>restore --include-secrets wymaga profilu, który je zawiera.</translation>
    </message>
    <message>
        <source>restore takes a profile only with --include-secrets: the history keeps no secrets.</source>
        <translation>restore przyjmuje profil tylko z --include-secrets: historia programowania nie przechowuje haseł ani kodów PIN.</translation>
    </message>
    <message>
        <source>history takes one --port.</source>
        <translation>history przyjmuje jeden --port.</translation>
    </message>
    <message>
        <source>Unknown outcome &apos;%1&apos;: read, verified, written, unchanged, differs, failed, refused, stopped or printed.</source>
        <translation>Nieznany wynik &apos;%1&apos;: read, verified, written, unchanged, differs, failed, refused, stopped albo printed.</translation>
    </message>
    <message>
        <source>--last needs a number of records, 1 or more.</source>
        <translation>--last wymaga liczby wpisów, 1 lub więcej.</translation>
    </message>
    <message>
        <source>--json and --csv are two forms of one answer; give one.</source>
        <translation>--json i --csv to dwie postacie tej samej odpowiedzi; podaj jedną.</translation>
    </message>
    <message>
        <source>history show needs one record id.</source>
        <translation>history show wymaga jednego identyfikatora wpisu.</translation>
    </message>
    <message>
        <source>history takes no &apos;%1&apos;; see --help.</source>
        <translation>history nie przyjmuje &apos;%1&apos;; zobacz --help.</translation>
    </message>
    <message>
        <source>--after is only for history show.</source>
        <translation>--after jest tylko dla history show.</translation>
    </message>
    <message>
        <source>history show and --sync are two commands; give one.</source>
        <translation>history show i --sync to dwa polecenia; podaj jedno.</translation>
    </message>
    <message>
        <source>History: </source>
        <translation>Historia: </translation>
    </message>
    <message numerus="yes">
        <source>%n record(s) could not be kept, not even in the spool (%1).</source>
        <translation>
            <numerusform>nie udało się zachować %n wpisu, nawet w lokalnej kolejce (%1).</numerusform>
            <numerusform>nie udało się zachować %n wpisów, nawet w lokalnej kolejce (%1).</numerusform>
            <numerusform>nie udało się zachować %n wpisów, nawet w lokalnej kolejce (%1).</numerusform>
        </translation>
    </message>
    <message>
        <source>History: the history is off (PROGRAMATOR_HISTORY or --history is &apos;off&apos;); there is nothing to show.</source>
        <translation>Historia: historia programowania jest wyłączona (PROGRAMATOR_HISTORY albo --history to &apos;off&apos;); nie ma czego pokazać.</translation>
    </message>
    <message>
        <source>restore takes its configuration from the history, and the history is off.</source>
        <translation>restore bierze konfigurację z historii programowania, a ta jest wyłączona.</translation>
    </message>
    <message>
        <source>History: record %1: %2</source>
        <translation>Historia: wpis %1: %2</translation>
    </message>
    <message>
        <source>History: two records of the %1 block; give one record per block.</source>
        <translation>Historia: dwa wpisy bloku %1; podaj jeden wpis na blok.</translation>
    </message>
    <message>
        <source>%1: cannot be read (%2).</source>
        <translation>%1: nie można odczytać (%2).</translation>
    </message>
    <message>
        <source>%1: holds neither slave.SimPin nor slave.GprsPassword.</source>
        <translation>%1: nie zawiera ani slave.SimPin, ani slave.GprsPassword.</translation>
    </message>
    <message>
        <source>--include-secrets: no record of a slave block is restored, and the secrets belong to it.</source>
        <translation>--include-secrets: nie jest przywracany żaden wpis bloku slave, a hasło i PIN należą do niego.</translation>
    </message>
    <message numerus="yes">
        <source>History: %n record(s) of an earlier version wait in the spool %1, which does not say for which store; programator-cli history --sync sends them to the store it is given.</source>
        <translation>
            <numerusform>Historia: %n wpis wcześniejszej wersji czeka w lokalnej kolejce %1, która nie mówi, do jakiej bazy; programator-cli history --sync wyśle go do bazy, którą mu się poda.</numerusform>
            <numerusform>Historia: %n wpisy wcześniejszej wersji czekają w lokalnej kolejce %1, która nie mówi, do jakiej bazy; programator-cli history --sync wyśle je do bazy, którą mu się poda.</numerusform>
            <numerusform>Historia: %n wpisów wcześniejszej wersji czeka w lokalnej kolejce %1, która nie mówi, do jakiej bazy; programator-cli history --sync wyśle je do bazy, którą mu się poda.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>History: %n record(s) wait in the spool for this store; programator-cli history --sync sends them.</source>
        <translation>
            <numerusform>Historia: %n wpis czeka w lokalnej kolejce na tę bazę; wyśle go programator-cli history --sync.</numerusform>
            <numerusform>Historia: %n wpisy czekają w lokalnej kolejce na tę bazę; wyśle je programator-cli history --sync.</numerusform>
            <numerusform>Historia: %n wpisów czeka w lokalnej kolejce na tę bazę; wyśle je programator-cli history --sync.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>History: %n record(s) wait in the spool for another store, %1; programator-cli history --sync --history %1 sends them.</source>
        <translation>
            <numerusform>Historia: %n wpis czeka w lokalnej kolejce na inną bazę, %1; wyśle go programator-cli history --sync --history %1.</numerusform>
            <numerusform>Historia: %n wpisy czekają w lokalnej kolejce na inną bazę, %1; wyśle je programator-cli history --sync --history %1.</numerusform>
            <numerusform>Historia: %n wpisów czeka w lokalnej kolejce na inną bazę, %1; wyśle je programator-cli history --sync --history %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>History: nothing waits in the spool for %1.</source>
        <translation>Historia: w lokalnej kolejce nic nie czeka na %1.</translation>
    </message>
    <message numerus="yes">
        <source>History: %n record(s) sent to %1</source>
        <translation>
            <numerusform>Historia: wysłano %n wpis do %1</numerusform>
            <numerusform>Historia: wysłano %n wpisy do %1</numerusform>
            <numerusform>Historia: wysłano %n wpisów do %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> (%n of them from the spool of an earlier version, which did not say for which store)</source>
        <translation>
            <numerusform> (w tym %n z kolejki wcześniejszej wersji, która nie mówiła, do jakiej bazy)</numerusform>
            <numerusform> (w tym %n z kolejki wcześniejszej wersji, która nie mówiła, do jakiej bazy)</numerusform>
            <numerusform> (w tym %n z kolejki wcześniejszej wersji, która nie mówiła, do jakiej bazy)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n record(s) still wait for it%1.</source>
        <translation>
            <numerusform>; nadal czeka na nią %n wpis%1.</numerusform>
            <numerusform>; nadal czekają na nią %n wpisy%1.</numerusform>
            <numerusform>; nadal czeka na nią %n wpisów%1.</numerusform>
        </translation>
    </message>
    <message>
        <source>; none waits for it.</source>
        <translation>; nic już na nią nie czeka.</translation>
    </message>
    <message numerus="yes">
        <source>%n record(s) of this run could not be stored (%1);</source>
        <translation>
            <numerusform>nie udało się zapisać %n wpisu z tego uruchomienia (%1);</numerusform>
            <numerusform>nie udało się zapisać %n wpisów z tego uruchomienia (%1);</numerusform>
            <numerusform>nie udało się zapisać %n wpisów z tego uruchomienia (%1);</numerusform>
        </translation>
    </message>
    <message>
        <source> they wait in the spool %1 for that store, and programator-cli history --sync sends them.</source>
        <translation> czekają na tę bazę w lokalnej kolejce %1, a wyśle je programator-cli history --sync.</translation>
    </message>
    <message numerus="yes">
        <source>History: %1; %n record(s) still wait in the spool for it.</source>
        <translation>
            <numerusform>Historia: %1; w lokalnej kolejce nadal czeka na nią %n wpis.</numerusform>
            <numerusform>Historia: %1; w lokalnej kolejce nadal czekają na nią %n wpisy.</numerusform>
            <numerusform>Historia: %1; w lokalnej kolejce nadal czeka na nią %n wpisów.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n record(s) wait in the spool %1 for that store, and programator-cli history --sync sends them.</source>
        <translation>
            <numerusform> na tę bazę w lokalnej kolejce %1 czeka %n wpis, a wyśle go programator-cli history --sync.</numerusform>
            <numerusform> na tę bazę w lokalnej kolejce %1 czekają %n wpisy, a wyśle je programator-cli history --sync.</numerusform>
            <numerusform> na tę bazę w lokalnej kolejce %1 czeka %n wpisów, a wyśle je programator-cli history --sync.</numerusform>
        </translation>
    </message>
    <message>
        <source>record %1 holds the %2 block</source>
        <translation>rekord %1 zawiera blok %2</translation>
    </message>
    <message>
        <source>History: %1, not %2.</source>
        <translation>Historia: %1, nie %2.</translation>
    </message>
    <message>
        <source>History: record %1 is a label printed (%2), not a block&apos;s configuration; restore takes a record of a block.</source>
        <translation>Historia: wpis %1 to wydruk etykiety (%2), nie konfiguracja bloku; restore przyjmuje wpis bloku.</translation>
    </message>
    <message>
        <source>History: record %1 is a label printed (%2); it holds no configuration.</source>
        <translation>Historia: wpis %1 to wydruk etykiety (%2); nie ma w nim konfiguracji.</translation>
    </message>
</context>
<context>
    <name>HistoryLocation</name>
    <message>
        <source>PROGRAMATOR_HISTORY: a server&apos;s URL must not carry a password; libpq&apos;s password file (~/.pgpass) or PGPASSWORD supplies it.</source>
        <translation>PROGRAMATOR_HISTORY: adres URL serwera nie może zawierać hasła; hasło podaje plik haseł libpq (~/.pgpass) albo PGPASSWORD.</translation>
    </message>
    <message>
        <source>PROGRAMATOR_HISTORY: a server is named postgresql://user@host[:port]/dbname.</source>
        <translation>PROGRAMATOR_HISTORY: serwer podaje się jako postgresql://user@host[:port]/dbname.</translation>
    </message>
</context>
<context>
    <name>HistoryReason</name>
    <message>
        <source>port nie istnieje</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>brak uprawnień do portu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>port jest używany przez inny program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nie można otworzyć portu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>urządzenie nie odpowiedziało</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>odpowiedź urządzenia jest uszkodzona</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>połączenie z urządzeniem zostało przerwane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nie udało się wysłać danych do urządzenia</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>błędna wersja kodera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>niepoprawny kod dostępu; nic nie wysłano</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wartości nie można zapisać w urządzeniu; nic nie wysłano</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>odczyt kontrolny pokazał inne wartości</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>w urządzeniu jest inny nadajnik niż w rekordzie; nic nie wysłano</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>zapis nie został odczytany ponownie: przebieg przerwano</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>przebieg przerwano przed tym blokiem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nie udało się wydrukować etykiety</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryStore</name>
    <message>
        <source>cannot make the folder %1</source>
        <translation>nie można utworzyć folderu %1</translation>
    </message>
    <message>
        <source>%1: %2 failed (%3)</source>
        <translation>%1: %2 nie powiodło się (%3)</translation>
    </message>
    <message>
        <source>the history is off</source>
        <translation>historia programowania jest wyłączona</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1: nie ma takiego pliku</translation>
    </message>
    <message>
        <source>cannot be created (%1)</source>
        <translation>nie można utworzyć (%1)</translation>
    </message>
    <message>
        <source>the Qt SQL driver for it is not installed</source>
        <translation>nie zainstalowano potrzebnego do niej sterownika Qt SQL</translation>
    </message>
    <message>
        <source>not a history store (not an SQLite database, or damaged); left as it is</source>
        <translation>to nie jest historia programowania (nie jest bazą SQLite albo jest uszkodzona); pozostawiono bez zmian</translation>
    </message>
    <message>
        <source>; left as it is</source>
        <translation>; pozostawiono bez zmian</translation>
    </message>
    <message>
        <source>not a history store (damaged: %1)</source>
        <translation>to nie jest historia programowania (uszkodzona: %1)</translation>
    </message>
    <message>
        <source>not a history store (its schema version cannot be read)</source>
        <translation>to nie jest historia programowania (nie można odczytać wersji jej schematu)</translation>
    </message>
    <message>
        <source>not a history store (its schema version is damaged)</source>
        <translation>to nie jest historia programowania (wersja jej schematu jest uszkodzona)</translation>
    </message>
    <message>
        <source>holds history schema version %1, newer than this program&apos;s %2; update the program</source>
        <translation>zawiera historię programowania w wersji schematu %1, nowszej niż wersja %2 tego programu; zaktualizuj program</translation>
    </message>
    <message>
        <source>not a history store (its records table is missing)</source>
        <translation>to nie jest historia programowania (brak tabeli wpisów)</translation>
    </message>
    <message>
        <source>the schema cannot be made (%1)</source>
        <translation>nie można utworzyć schematu (%1)</translation>
    </message>
    <message>
        <source>%1: not open</source>
        <translation>%1: nie jest otwarta</translation>
    </message>
    <message>
        <source>storing a record</source>
        <translation>zapisywanie wpisu</translation>
    </message>
    <message>
        <source>removing a record</source>
        <translation>usuwanie wpisu</translation>
    </message>
    <message>
        <source>listing the records</source>
        <translation>wypisywanie wpisów</translation>
    </message>
    <message>
        <source>no record %1</source>
        <translation>brak wpisu %1</translation>
    </message>
    <message>
        <source>finding the record</source>
        <translation>wyszukiwanie wpisu</translation>
    </message>
    <message>
        <source>more than one record begins with %1; give more of the id</source>
        <translation>więcej niż jeden wpis zaczyna się od %1; podaj dłuższy początek identyfikatora</translation>
    </message>
    <message>
        <source>not a history store (it holds %1)</source>
        <translation>to nie jest historia programowania (zawiera %1)</translation>
    </message>
    <message>
        <source>its permissions cannot be made owner-only</source>
        <translation>nie można ograniczyć jego uprawnień do właściciela</translation>
    </message>
    <message>
        <source>counting the units</source>
        <translation>liczenie sztuk</translation>
    </message>
    <message>
        <source>finding the unit&apos;s last pass</source>
        <translation>wyszukiwanie ostatniego udanego programowania sztuki</translation>
    </message>
</context>
<context>
    <name>Labels</name>
    <message>
        <source>%1: cannot be read (%2).</source>
        <translation>%1: nie da się odczytać (%2).</translation>
    </message>
    <message>
        <source>%1: a label template is a .zpl or a .json file.</source>
        <translation>%1: szablon etykiety to plik .zpl albo .json.</translation>
    </message>
    <message>
        <source>%1: the label template is not UTF-8 text.</source>
        <translation>%1: szablon etykiety nie jest tekstem UTF-8.</translation>
    </message>
    <message>
        <source>%1: too large for a label template.</source>
        <translation>%1: za duży na szablon etykiety.</translation>
    </message>
    <message>
        <source>%1: unknown placeholder {%2}; a label knows %3.</source>
        <translation>%1: nieznane pole {%2}; etykieta zna %3.</translation>
    </message>
    <message>
        <source>%1: a brace without its pair at &quot;%2&quot; (a brace itself is written {{ or }}).</source>
        <translation>%1: nawias klamrowy bez pary przy „%2” (sam nawias zapisuje się {{ albo }}).</translation>
    </message>
    <message>
        <source>%1: not a label layout, which is a JSON object (%2).</source>
        <translation>%1: to nie układ etykiety, który jest obiektem JSON (%2).</translation>
    </message>
    <message>
        <source>%1: the layout&apos;s %2 is missing, unknown or of the wrong type.</source>
        <translation>%1: w układzie brak %2, jest nieznane albo złego typu.</translation>
    </message>
    <message>
        <source>%1: the layout&apos;s %2 is out of range or off the page.</source>
        <translation>%1: %2 układu jest poza zakresem albo poza stroną.</translation>
    </message>
    <message>
        <source>%1: a label layout holds at most one QR code (%2).</source>
        <translation>%1: układ etykiety ma najwyżej jeden kod QR (%2).</translation>
    </message>
    <message>
        <source>The label&apos;s QR code text is too long.</source>
        <translation>Tekst kodu QR etykiety jest za długi.</translation>
    </message>
    <message>
        <source>A PDF label cannot be drawn: the program has not started Qt GUI.</source>
        <translation>Nie da się narysować etykiety PDF: program nie uruchomił Qt GUI.</translation>
    </message>
    <message>
        <source>%1: not a printer; a printer is file:PATH, socket://HOST:PORT or cups:QUEUE.</source>
        <translation>%1: to nie drukarka; drukarka to file:ŚCIEŻKA, socket://HOST:PORT albo cups:KOLEJKA.</translation>
    </message>
    <message>
        <source>%1: a network printer is socket://HOST:PORT, with a port from 1 to 65535.</source>
        <translation>%1: drukarka sieciowa to socket://HOST:PORT, z portem od 1 do 65535.</translation>
    </message>
    <message>
        <source>%1: a print queue&apos;s name is letters, digits, &apos;_&apos;, &apos;.&apos; and &apos;-&apos; (not first).</source>
        <translation>%1: nazwa kolejki wydruku to litery, cyfry, &apos;_&apos;, &apos;.&apos; i &apos;-&apos; (nie na początku).</translation>
    </message>
    <message>
        <source>the printer did not answer in time</source>
        <translation>drukarka nie odpowiedziała na czas</translation>
    </message>
    <message>
        <source>no free file name in %1</source>
        <translation>brak wolnej nazwy pliku w %1</translation>
    </message>
    <message>
        <source>the printer closed the connection before the whole label was sent</source>
        <translation>drukarka zamknęła połączenie, zanim wysłano całą etykietę</translation>
    </message>
    <message>
        <source>lp ended with status %1: %2</source>
        <translation>lp zakończył się kodem %1: %2</translation>
    </message>
</context>
<context>
    <name>Output</name>
    <message>
        <source>read</source>
        <comment>status of a block</comment>
        <translation>odczytany</translation>
    </message>
    <message>
        <source>unchanged</source>
        <comment>status of a block</comment>
        <translation>bez zmian</translation>
    </message>
    <message>
        <source>would-write</source>
        <comment>status of a block</comment>
        <translation>zostałby zapisany</translation>
    </message>
    <message>
        <source>written</source>
        <comment>status of a block</comment>
        <translation>zapisany</translation>
    </message>
    <message>
        <source>verified</source>
        <comment>status of a block</comment>
        <translation>zweryfikowany</translation>
    </message>
    <message>
        <source>matches</source>
        <comment>status of a block</comment>
        <translation>zgodny z profilem</translation>
    </message>
    <message>
        <source>differs</source>
        <comment>status of a block</comment>
        <translation>różni się</translation>
    </message>
    <message>
        <source>refused</source>
        <comment>status of a block</comment>
        <translation>odrzucony</translation>
    </message>
    <message>
        <source>failed</source>
        <comment>status of a block</comment>
        <translation>błąd</translation>
    </message>
    <message>
        <source>skipped</source>
        <comment>status of a block</comment>
        <translation>pominięty</translation>
    </message>
    <message>
        <source>stopped</source>
        <comment>status of a block</comment>
        <translation>zatrzymany</translation>
    </message>
    <message>
        <source>unverified</source>
        <comment>status of a block</comment>
        <translation>niezweryfikowany</translation>
    </message>
    <message>
        <source>ok</source>
        <comment>result of a device</comment>
        <translation>gotowe</translation>
    </message>
    <message>
        <source>differs</source>
        <comment>result of a device</comment>
        <translation>różni się</translation>
    </message>
    <message>
        <source>refused</source>
        <comment>result of a device</comment>
        <translation>odrzucone</translation>
    </message>
    <message>
        <source>failed</source>
        <comment>result of a device</comment>
        <translation>błąd</translation>
    </message>
    <message>
        <source>stopped</source>
        <comment>result of a device</comment>
        <translation>zatrzymane</translation>
    </message>
    <message>
        <source>read</source>
        <comment>step of a block</comment>
        <translation>odczyt</translation>
    </message>
    <message>
        <source>write</source>
        <comment>step of a block</comment>
        <translation>zapis</translation>
    </message>
    <message>
        <source>verify</source>
        <comment>step of a block</comment>
        <translation>weryfikacja</translation>
    </message>
    <message>
        <source>written, but the device reads back differently</source>
        <translation>zapisany, ale odczyt kontrolny z urządzenia się różni</translation>
    </message>
    <message>
        <source>differs from the profile</source>
        <translation>różni się od profilu</translation>
    </message>
    <message>
        <source>written, not verified: the run was stopped before the read-back</source>
        <translation>zapisany, niezweryfikowany: uruchomienie zatrzymano przed odczytem kontrolnym</translation>
    </message>
    <message>
        <source>new access code sent, not verified (a code cannot be read back)</source>
        <translation>nowy kod dostępu wysłany, niezweryfikowany (kodu nie da się odczytać)</translation>
    </message>
    <message>
        <source>a new access code would be sent</source>
        <translation>zostałby wysłany nowy kod dostępu</translation>
    </message>
    <message>
        <source>  %1: written %2, reads back %3</source>
        <translation>  %1: zapisano %2, odczytano %3</translation>
    </message>
    <message>
        <source>  %1: device %2, profile %3</source>
        <translation>  %1: urządzenie %2, profil %3</translation>
    </message>
    <message>
        <source>%1: profile saved in %2</source>
        <translation>%1: profil zapisano w %2</translation>
    </message>
</context>
<context>
    <name>OutputFiles</name>
    <message>
        <source>the file could not be synced to disk</source>
        <translation>nie udało się utrwalić pliku na dysku</translation>
    </message>
    <message>
        <source>no free name for %1</source>
        <translation>brak wolnej nazwy dla %1</translation>
    </message>
    <message>
        <source>it is a directory</source>
        <translation>to jest katalog</translation>
    </message>
    <message>
        <source>not a directory</source>
        <translation>to nie jest katalog</translation>
    </message>
    <message>
        <source>no such directory</source>
        <translation>nie ma takiego katalogu</translation>
    </message>
</context>
<context>
    <name>Profile</name>
    <message>
        <source>wartość logiczną</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>liczbę</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tekst</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tablicę</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>obiekt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>oczekiwano %1, a plik podaje %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tekstu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>oczekiwano liczby całkowitej w zakresie 32 bitów.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>liczby całkowitej</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>true albo false</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>numeru pozycji (liczby całkowitej)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>numer pozycji %1 jest poza zakresem %2..%3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tekst może mieć najwyżej %1 znaków; dłuższego urządzenie nie przechowa albo nie odda w całości.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>obiektu z ustawieniami bloku</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nieznany klucz.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>należy do urządzenia, z którego go odczytano; profil go nie przenosi.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>oczekiwano tablicy %1 wartości.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>plik nie jest poprawnym JSON (%1, bajt %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>profil musi być jednym obiektem JSON.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>brak wersji formatu; ten program czyta wersję %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nieobsługiwana wersja formatu; ten program czyta wersję %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nieznany blok; znane są encoder, master i slave.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Usage: %1</source>
        <translation>Użycie: %1</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Opcje:</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>Argumenty:</translation>
    </message>
    <message>
        <source>[options]</source>
        <translation>[opcje]</translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Wyświetla pomoc o opcjach wiersza poleceń.</translation>
    </message>
    <message>
        <source>Displays help including Qt specific options.</source>
        <translation>Wyświetla pomoc, także o opcjach samego Qt.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Wyświetla informację o wersji.</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Nieznana opcja &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>Nieznane opcje: %1.</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation>Brak wartości po &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>Nieoczekiwana wartość po &apos;%1&apos;.</translation>
    </message>
</context>
<context>
    <name>QJsonParseError</name>
    <message>
        <source>no error occurred</source>
        <translation>nie wystąpił błąd</translation>
    </message>
    <message>
        <source>unterminated object</source>
        <translation>niezakończony obiekt</translation>
    </message>
    <message>
        <source>missing name separator</source>
        <translation>brak dwukropka po nazwie</translation>
    </message>
    <message>
        <source>unterminated array</source>
        <translation>niezakończona tablica</translation>
    </message>
    <message>
        <source>missing value separator</source>
        <translation>brak przecinka między wartościami</translation>
    </message>
    <message>
        <source>illegal value</source>
        <translation>niedozwolona wartość</translation>
    </message>
    <message>
        <source>invalid termination by number</source>
        <translation>niedozwolone zakończenie liczbą</translation>
    </message>
    <message>
        <source>illegal number</source>
        <translation>niedozwolona liczba</translation>
    </message>
    <message>
        <source>invalid escape sequence</source>
        <translation>niedozwolona sekwencja ucieczki</translation>
    </message>
    <message>
        <source>invalid UTF8 string</source>
        <translation>tekst nie jest poprawnym UTF-8</translation>
    </message>
    <message>
        <source>unterminated string</source>
        <translation>niezakończony tekst</translation>
    </message>
    <message>
        <source>object is missing after a comma</source>
        <translation>brak obiektu po przecinku</translation>
    </message>
    <message>
        <source>too deeply nested document</source>
        <translation>za głęboko zagnieżdżony dokument</translation>
    </message>
    <message>
        <source>too large document</source>
        <translation>za duży dokument</translation>
    </message>
    <message>
        <source>garbage at the end of the document</source>
        <translation>zbędne dane na końcu dokumentu</translation>
    </message>
</context>
<context>
    <name>QSerialPort</name>
    <message>
        <source>Failed to create a lock file for opening the device</source>
        <translation>nie udało się utworzyć pliku blokady do otwarcia urządzenia</translation>
    </message>
    <message>
        <source>Permission error while creating lock file</source>
        <translation>błąd uprawnień przy tworzeniu pliku blokady</translation>
    </message>
    <message>
        <source>Permission error while locking the device</source>
        <translation>błąd uprawnień przy blokowaniu urządzenia</translation>
    </message>
</context>
<context>
    <name>QtSerialLink</name>
    <message>
        <source>Urządzenie %1 nie istnieje (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brak uprawnień do %1 (%2). Użytkownik musi mieć prawo do portów szeregowych, np. należeć do grupy dialout w Debianie.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 jest używany przez inny program (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nie można otworzyć %1 (%2).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SlaveCodec</name>
    <message>
        <source>1 znak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 znaki</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 znaków</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>urządzenie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 przyjmuje najwyżej %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tekst jest za długi, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tekst ma %1, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; nie jest liczbą szesnastkową o %2 cyfrach. Odczytaj dane slave ponownie.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>znaku na pozycji %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>znaku &apos;%1&apos; (pozycja %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 nie da się zapisać w urządzeniu. Dozwolone są znaki strony kodowej 1250: litery łacińskie, w tym polskie, cyfry i zwykłe znaki przestankowe.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>to nie jest liczba całkowita</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1. Dozwolona jest liczba całkowita od 0 do %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wartość &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wartość</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 jest poza zakresem 0..%2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>urządzenie w wersji FF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blok slave ma tylko ramki 1 i 2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blok slave musi mieć 256 cyfr szesnastkowych.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>znak NUL (pozycja %1) urządzenie bierze za koniec tekstu, więc odczyt nie oddałby tekstu w całości.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Summary</name>
    <message>
        <source>PORT</source>
        <translation>PORT</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>NR SERYJNY</translation>
    </message>
    <message>
        <source>RESULT</source>
        <translation>WYNIK</translation>
    </message>
    <message>
        <source>BLOCKS</source>
        <translation>BLOKI</translation>
    </message>
    <message>
        <source>FIELDS</source>
        <translation>POLA</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>CZAS</translation>
    </message>
    <message>
        <source>REASON</source>
        <translation>PRZYCZYNA</translation>
    </message>
</context>
<context>
    <name>TextHelpers</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; nie jest poprawną liczbą całkowitą</translation>
    </message>
    <message>
        <source>to nie jest liczba całkowita</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wartość &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wartość</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 jest poza zakresem %2..%3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kod dostępu musi mieć dokładnie 8 cyfr szesnastkowych (0-9, A-F).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Vars</name>
    <message>
        <source>row %1, column %2</source>
        <translation>wiersz %1, kolumna %2</translation>
    </message>
    <message>
        <source>the file is not UTF-8 text</source>
        <translation>plik nie jest tekstem UTF-8</translation>
    </message>
    <message>
        <source>the file has no header row</source>
        <translation>plik nie ma wiersza nagłówka</translation>
    </message>
    <message>
        <source>: the column is given twice</source>
        <translation>: kolumna jest podana dwa razy</translation>
    </message>
    <message>
        <source>: a table has the entries [0] to [%1]</source>
        <translation>: tablica ma pozycje od [0] do [%1]</translation>
    </message>
    <message>
        <source>row %1: %2 cells, the header has %3</source>
        <translation>wiersz %1: liczba komórek %2, a w nagłówku %3</translation>
    </message>
    <message>
        <source>: empty</source>
        <translation>: pusta komórka</translation>
    </message>
    <message>
        <source>: the device is named by row %1 as well</source>
        <translation>: to samo urządzenie wskazuje także wiersz %1</translation>
    </message>
    <message>
        <source>: must be exactly 8 hexadecimal digits</source>
        <translation>: musi mieć dokładnie 8 cyfr szesnastkowych</translation>
    </message>
    <message>
        <source>: no connected adapter has the serial number %1</source>
        <translation>: żaden podłączony adapter nie ma numeru seryjnego %1</translation>
    </message>
    <message>
        <source>row %1: %2</source>
        <translation>wiersz %1: %2</translation>
    </message>
    <message>
        <source>text after the closing quote of a cell; quote the whole cell</source>
        <translation>tekst po cudzysłowie zamykającym komórkę; ujmij w cudzysłów całą komórkę</translation>
    </message>
    <message>
        <source>a quote inside a cell that does not begin with one; quote the whole cell and double the quote</source>
        <translation>cudzysłów wewnątrz komórki, która się od niego nie zaczyna; ujmij w cudzysłów całą komórkę i podwój ten cudzysłów</translation>
    </message>
    <message>
        <source>a quoted cell is never closed</source>
        <translation>komórka w cudzysłowie nie jest zamknięta</translation>
    </message>
    <message>
        <source>: a table; a column names one entry, %1[0] to %1[%2]</source>
        <translation>: to tablica; kolumna wskazuje jedną pozycję, od %1[0] do %1[%2]</translation>
    </message>
    <message>
        <source>: not a table, so it takes no [i]</source>
        <translation>: to nie jest tablica, więc nie przyjmuje [i]</translation>
    </message>
    <message>
        <source>: %1 is not a name in %2</source>
        <translation>: %1 nie jest nazwą w %2</translation>
    </message>
    <message>
        <source>: the serial number %1 is shared by the ports %2 of this run; a slot column (the name in /dev/serial/by-path) tells them apart</source>
        <translation>: numer seryjny %1 mają wspólny porty %2 tego uruchomienia; rozróżnia je kolumna slot (nazwa w /dev/serial/by-path)</translation>
    </message>
    <message>
        <source>: no adapter is plugged into the slot %1</source>
        <translation>: do gniazda %1 nie jest podłączony żaden adapter</translation>
    </message>
    <message>
        <source>row 1: the first column must be &quot;port&quot;, &quot;serial&quot;, &quot;slot&quot; or &quot;unit&quot;</source>
        <translation>wiersz 1: pierwsza kolumna musi być „port”, „serial”, „slot” albo „unit”</translation>
    </message>
    <message>
        <source>: not a profile key (block.Field or block.Field[i]), code, new_code or unit</source>
        <translation>: to nie klucz profilu (blok.Pole albo blok.Pole[i]), code, new_code ani unit</translation>
    </message>
    <message>
        <source>: the unit %1 is named by row %2 as well</source>
        <translation>: sztuka %1 jest wskazana także w wierszu %2</translation>
    </message>
</context>
<context>
    <name>WireTrace</name>
    <message>
        <source>cannot open the trace file %1: %2</source>
        <translation>nie można otworzyć pliku zapisu transmisji %1: %2</translation>
    </message>
</context>
</TS>
