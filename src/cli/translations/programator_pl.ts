<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl" sourcelanguage="en">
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
    <name>WireTrace</name>
    <message>
        <source>cannot open the trace file %1: %2</source>
        <translation>nie można otworzyć pliku zapisu transmisji %1: %2</translation>
    </message>
</context>
</TS>
