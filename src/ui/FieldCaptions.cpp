#include "FieldCaptions.h"

namespace {

struct Caption {
    const char *name;
    const char *caption;
};

// Fields without a table index, block by block, with the captions of their dialogs.
const Caption kEncoderCaptions[] = {
    {"Base1Address", "Baza nr 1 – Adres (RS485)"},
    {"Base1InputRepeats", "Baza nr 1 – Pobudzenie wejść"},
    {"Base1TestRepeats", "Baza nr 1 – Komunikat testowy"},
    {"Base1RepeatInterval", "Baza nr 1 – Powtarzanie co"},
    {"Base1MessageContent", "Baza nr 1 – Zawartość komunikatu"},
    {"Base2Address", "Baza nr 2 – Adres (RS485)"},
    {"Base2InputRepeats", "Baza nr 2 – Pobudzenie wejść"},
    {"Base2TestRepeats", "Baza nr 2 – Komunikat testowy"},
    {"Base2RepeatInterval", "Baza nr 2 – Powtarzanie co"},
    {"Base2MessageContent", "Baza nr 2 – Zawartość komunikatu"},
    {"GpsMode", "GPS"},
    {"GpsPowerOnTime", "GPS – czas włączenia"},
    {"Output1PowerOnState", "Wejścia i wyjścia – Stan po właczeniu zasilania: wyjście 1"},
    {"Output2PowerOnState", "Wejścia i wyjścia – Stan po właczeniu zasilania: wyjście 2"},
    {"InfoIntervalEngineOn", "Pakiet informacyjny – gdy silnik właczony co"},
    {"InfoIntervalEngineOff", "Pakiet informacyjny – gdy silnik wyłaczony co"},
    {"CurrentCode", "Aktualny kod dostępu (Koder / GPS)"},
    {"NewCode", "Nowy kod dostępu (Koder / GPS)"},
};

const Caption kMasterCaptions[] = {
    {"NetTestInterval", "Test sieci GPRS: Wykonaj co"},
    {"NetTestAddress", "Test sieci GPRS: Adres IP"},
    // One code field of the programming window serves the master and the slave writes.
    {"CurrentCode", "Aktualny kod dostępu (Master / Slave)"},
    {"NewCode", "Nowy kod dostępu (Master)"},
};

const Caption kSlaveCaptions[] = {
    {"GprsApn", "Sieć GPRS: APN"},
    {"GprsIp", "Sieć GPRS: IP"},
    {"SimPin", "Sieć GPRS: PIN"},
    {"PhoneNumber", "Sieć GPRS: Telefon"},
    {"GprsUser", "Sieć GPRS: Użytkownik"},
    {"GprsPassword", "Sieć GPRS: Hasło"},
    {"DriftLength", "Licznik km: Dryft - długość (* 1,2m)"},
    {"DriftWidth", "Licznik km: Dryft - szerokość (* 1,8m)"},
    {"AutosaveTime", "Licznik km: Czas automatycznego zapisu [*1/4s]"},
    {"Odometer", "Licznik km: Licznik kilometrów [*1/8m]"},
    // No dialog shows these: they come back from the last read unchanged.
    {"PreservedBytes", "Odczyt slave: bajty zachowane (109-110)"},
    {"EncoderVersion", "Odczyt slave: wersja"},
    {"DeviceCode", "Odczyt slave: kod urządzenia"},
    {"CurrentCode", "Aktualny kod dostępu (Master / Slave)"},
};

template <size_t N> QString Find(const Caption (&captions)[N], const QString &name) {
    for (const Caption &entry : captions) {
        if (name == QLatin1String(entry.name)) {
            return QString::fromUtf8(entry.caption);
        }
    }
    return QString();
}

// Bits 6 down to 1 are inputs "1" to "6"; bits 7 and 0 belong to no input on screen.
QString InputCaption(const char *column, int bit) {
    const QString where = bit >= 1 && bit <= 6 ? QStringLiteral("wejście %1").arg(7 - bit)
                                               : QStringLiteral("bit %1").arg(bit);
    return QStringLiteral("Wejścia i wyjścia – %1: %2").arg(QString::fromUtf8(column), where);
}

QString IndexedCaption(const FieldId &field) {
    if (field.Index < 0 || field.Index > 7) {
        return QString();
    }
    if (field.Block == BlockId::Master) {
        const QString row = QStringLiteral("0x0%1 <---> ").arg(field.Index);
        if (field.Name == QLatin1String("RouteAddress")) {
            return row + QStringLiteral("Adres IP");
        }
        if (field.Name == QLatin1String("RoutePort")) {
            return row + QStringLiteral("Port");
        }
    }
    if (field.Block == BlockId::Encoder) {
        if (field.Name == QLatin1String("InputUsed")) {
            return InputCaption("Używane", field.Index);
        }
        if (field.Name == QLatin1String("InputNormallyOpen")) {
            return InputCaption("Typ NO", field.Index);
        }
    }
    return QString();
}

} // namespace

QString FieldCaption(const FieldId &field) {
    QString caption;
    if (field.Index >= 0) {
        caption = IndexedCaption(field);
    } else if (field.Block == BlockId::Encoder) {
        caption = Find(kEncoderCaptions, field.Name);
    } else if (field.Block == BlockId::Master) {
        caption = Find(kMasterCaptions, field.Name);
    } else if (field.Block == BlockId::Slave) {
        caption = Find(kSlaveCaptions, field.Name);
    }
    return caption.isEmpty() ? FieldKey(field) : caption;
}

QString ErrorBoxText(const ConversionError &error) {
    if (!error.Field().has_value()) {
        return error.Reason();
    }
    const FieldId &field = *error.Field();
    if (error.IsDamagedReply()) {
        return QStringLiteral("%1: odpowiedź urządzenia jest uszkodzona w polu %2 (%3).")
            .arg(ReadCommand(field.Block), FieldCaption(field), error.Reason());
    }
    return FieldCaption(field) + QStringLiteral(": ") + error.Reason();
}

QString ReadCommand(BlockId block) {
    switch (block) {
    case BlockId::Encoder:
        return QStringLiteral("Odczyt");
    case BlockId::Master:
        return QStringLiteral("Odczyt master");
    case BlockId::Slave:
        return QStringLiteral("Odczyt slave");
    }
    return QString();
}

QString BlockWords(BlockId block) {
    switch (block) {
    case BlockId::Encoder:
        return QStringLiteral("GPS");
    case BlockId::Master:
        return QStringLiteral("Master");
    case BlockId::Slave:
        break;
    }
    return QStringLiteral("Slave");
}
