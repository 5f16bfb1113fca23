<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="pl_PL">
<context>
    <name>Station</name>
    <message>
        <source>Nie można odczytać pliku zadania (%1).</source>
        <translation>The job file cannot be read (%1).</translation>
    </message>
    <message>
        <source>Plik zadania nie jest poprawnym plikiem JSON (wiersz %1).</source>
        <translation>The job file is not valid JSON (line %1).</translation>
    </message>
    <message>
        <source>Nieznany klucz „%1”.</source>
        <translation>Unknown key &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Brak wartości „%1”.</source>
        <translation>&quot;%1&quot; is missing.</translation>
    </message>
    <message>
        <source>Niewłaściwy rodzaj wartości „%1”.</source>
        <translation>&quot;%1&quot; holds the wrong kind of value.</translation>
    </message>
    <message>
        <source>Zadanie nie ma ani jednego gniazda.</source>
        <translation>The job has no slot.</translation>
    </message>
    <message>
        <source>Dwa gniazda mają tę samą nazwę „%1”.</source>
        <translation>Two slots share the label &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Dwa gniazda wskazują ten sam port %1.</source>
        <translation>Two slots name the same port %1.</translation>
    </message>
    <message>
        <source>Gniazdo %1: </source>
        <translation>Slot %1: </translation>
    </message>
    <message>
        <source>Etykieta: %1</source>
        <translation>Label: %1</translation>
    </message>
    <message>
        <source>enkoder</source>
        <translation>encoder</translation>
    </message>
    <message>
        <source>master</source>
        <translation>master</translation>
    </message>
    <message>
        <source>slave</source>
        <translation>slave</translation>
    </message>
    <message>
        <source>Zatrzymano przed końcem programowania.</source>
        <translation>Stopped before programming was done.</translation>
    </message>
    <message>
        <source>odczyt po zapisie różni się: %1</source>
        <translation>reads back differently: %1</translation>
    </message>
    <message>
        <source>Blok %1: %2</source>
        <translation>Block %1: %2</translation>
    </message>
    <message>
        <source>Nie wszystkie bloki zostały zweryfikowane.</source>
        <translation>Not every block was verified.</translation>
    </message>
    <message>
        <source>Brak wiersza dla tego gniazda w pliku %1; nic nie wysłano.</source>
        <translation>%1 has no row for this slot; nothing was sent.</translation>
    </message>
    <message>
        <source>Zeskanuj kod urządzenia</source>
        <translation>Scan the unit&apos;s code</translation>
    </message>
    <message>
        <source>Czeka na urządzenie</source>
        <translation>Waiting for a device</translation>
    </message>
    <message>
        <source>Brak portu</source>
        <translation>No port</translation>
    </message>
    <message>
        <source>Programowanie</source>
        <translation>Programming</translation>
    </message>
    <message>
        <source>Etykieta w drodze do drukarki…</source>
        <translation>Label on its way to the printer…</translation>
    </message>
    <message>
        <source>Etykieta czeka… (%1)</source>
        <translation>Label waiting… (%1)</translation>
    </message>
    <message>
        <source>Etykieta wydrukowana</source>
        <translation>Label printed</translation>
    </message>
    <message>
        <source>Etykiety nie wydrukowano: %1</source>
        <translation>Label not printed: %1</translation>
    </message>
    <message>
        <source>Drukuj ponownie</source>
        <translation>Print again</translation>
    </message>
    <message>
        <source>Gniazdo %1</source>
        <translation>Slot %1</translation>
    </message>
    <message>
        <source>Kod: %1</source>
        <translation>Code: %1</translation>
    </message>
    <message>
        <source>Telefon: %1</source>
        <translation>Phone: %1</translation>
    </message>
    <message>
        <source>Czas: %1 s</source>
        <translation>Time: %1 s</translation>
    </message>
    <message>
        <source>Stanowisko produkcyjne – %1</source>
        <translation>Production station – %1</translation>
    </message>
    <message>
        <source>Profil: %1</source>
        <translation>Profile: %1</translation>
    </message>
    <message>
        <source>Kod urządzenia:</source>
        <translation>Unit code:</translation>
    </message>
    <message>
        <source>zeskanuj kod</source>
        <translation>scan a code</translation>
    </message>
    <message>
        <source>Historia: %1 Zapisy czekają w lokalnej kolejce.</source>
        <translation>History: %1 The records wait in the local spool.</translation>
    </message>
    <message>
        <source>Dobre: %1</source>
        <translation>Passed: %1</translation>
    </message>
    <message>
        <source>Błędne: %1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>Razem dziś: %1</source>
        <translation>Total today: %1</translation>
    </message>
    <message>
        <source>Na godzinę: %1</source>
        <translation>Per hour: %1</translation>
    </message>
    <message>
        <source>Żadne gniazdo nie czeka na kod.</source>
        <translation>No slot is waiting for a code.</translation>
    </message>
    <message>
        <source>Następny kod trafi do gniazda %1.</source>
        <translation>The next code goes to slot %1.</translation>
    </message>
    <message>
        <source>Tak</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nie</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Kod %1 jest już przypisany do gniazda %2.</source>
        <translation>The code %1 is already given to slot %2.</translation>
    </message>
    <message>
        <source>Kodu %1 nie ma w pliku %2. Nic nie zostało wysłane.</source>
        <translation>The code %1 is not in %2. Nothing was sent.</translation>
    </message>
    <message>
        <source>Żadne gniazdo nie czeka na kod. Wyjmij zaprogramowane urządzenie i zeskanuj kod ponownie.</source>
        <translation>No slot is waiting for a code. Take a programmed device out and scan the code again.</translation>
    </message>
    <message>
        <source>Urządzenie %1 zostało już poprawnie zaprogramowane (%2). Programować je ponownie?</source>
        <translation>The unit %1 has passed before (%2). Program it again?</translation>
    </message>
    <message>
        <source>Trwa programowanie (gniazd: %1). Zatrzymać je po bieżącym kroku i zamknąć okno?</source>
        <translation>Programming is under way (slots: %1). Stop after the step under way and close the window?</translation>
    </message>
    <message>
        <source>Okno zamknięto, zanim etykieta została wydrukowana.</source>
        <translation>The window was closed before the label was printed.</translation>
    </message>
    <message>
        <source>Etykiety czekają na drukarkę (%1). Zamknąć mimo to? Nie zostaną wydrukowane.</source>
        <translation>Labels are waiting for the printer (%1). Close anyway? They will not be printed.</translation>
    </message>
    <message>
        <source>Stanowisko produkcyjne</source>
        <translation>Production station</translation>
    </message>
    <message>
        <source>Stanowisko produkcyjne: programuje urządzenia w gniazdach według pliku zadania, weryfikuje je odczytem i drukuje etykietę każdego dobrego.</source>
        <translation>Production station: programs the devices in a job&apos;s slots, verifies them by reading back, and prints a label for each one that passed.</translation>
    </message>
    <message>
        <source>Plik zadania (JSON); przykład zapisuje programator-cli station-job --init PLIK.</source>
        <translation>The job file (JSON); programator-cli station-job --init FILE writes an example.</translation>
    </message>
    <message>
        <source>Podaj jeden plik zadania.</source>
        <translation>Give one job file.</translation>
    </message>
    <message>
        <source>Zadanie %1 nie może być wykonane:
%2</source>
        <translation>The job %1 cannot be run:
%2</translation>
    </message>
</context>
</TS>
