#include "FieldCaptions.h"

#include "session/AllBlocks.h"

namespace {

// A field's caption, keyed by the member its row names.
template <typename S> struct Caption {
    FieldMember<S> member;
    const char *caption;
};

// Fields without a table index, block by block, with the captions of their dialogs.
const Caption<EncoderSettings> kEncoderCaptions[] = {
    {&EncoderSettings::Base1Address, "Baza nr 1 – Adres (RS485)"},
    {&EncoderSettings::Base1InputRepeats, "Baza nr 1 – Pobudzenie wejść"},
    {&EncoderSettings::Base1TestRepeats, "Baza nr 1 – Komunikat testowy"},
    {&EncoderSettings::Base1RepeatInterval, "Baza nr 1 – Powtarzanie co"},
    {&EncoderSettings::Base1MessageContent, "Baza nr 1 – Zawartość komunikatu"},
    {&EncoderSettings::Base2Address, "Baza nr 2 – Adres (RS485)"},
    {&EncoderSettings::Base2InputRepeats, "Baza nr 2 – Pobudzenie wejść"},
    {&EncoderSettings::Base2TestRepeats, "Baza nr 2 – Komunikat testowy"},
    {&EncoderSettings::Base2RepeatInterval, "Baza nr 2 – Powtarzanie co"},
    {&EncoderSettings::Base2MessageContent, "Baza nr 2 – Zawartość komunikatu"},
    {&EncoderSettings::GpsMode, "GPS"},
    {&EncoderSettings::GpsPowerOnTime, "GPS – czas włączenia"},
    {&EncoderSettings::Output1PowerOnState,
     "Wejścia i wyjścia – Stan po właczeniu zasilania: wyjście 1"},
    {&EncoderSettings::Output2PowerOnState,
     "Wejścia i wyjścia – Stan po właczeniu zasilania: wyjście 2"},
    {&EncoderSettings::InfoIntervalEngineOn, "Pakiet informacyjny – gdy silnik właczony co"},
    {&EncoderSettings::InfoIntervalEngineOff, "Pakiet informacyjny – gdy silnik wyłaczony co"},
};

const Caption<MasterSettings> kMasterCaptions[] = {
    {&MasterSettings::NetTestInterval, "Test sieci GPRS: Wykonaj co"},
    {&MasterSettings::NetTestAddress, "Test sieci GPRS: Adres IP"},
};

const Caption<SlaveSettings> kSlaveCaptions[] = {
    {&SlaveSettings::GprsApn, "Sieć GPRS: APN"},
    {&SlaveSettings::GprsIp, "Sieć GPRS: IP"},
    {&SlaveSettings::SimPin, "Sieć GPRS: PIN"},
    {&SlaveSettings::PhoneNumber, "Sieć GPRS: Telefon"},
    {&SlaveSettings::GprsUser, "Sieć GPRS: Użytkownik"},
    {&SlaveSettings::GprsPassword, "Sieć GPRS: Hasło"},
    {&SlaveSettings::DriftLength, "Licznik km: Dryft - długość (* 1,2m)"},
    {&SlaveSettings::DriftWidth, "Licznik km: Dryft - szerokość (* 1,8m)"},
    {&SlaveSettings::AutosaveTime, "Licznik km: Czas automatycznego zapisu [*1/4s]"},
    {&SlaveSettings::Odometer, "Licznik km: Licznik kilometrów [*1/8m]"},
    // No dialog shows these: they come back from the last read unchanged.
    {&SlaveSettings::PreservedBytes, "Odczyt slave: bajty zachowane (109-110)"},
    {&SlaveSettings::EncoderVersion, "Odczyt slave: wersja"},
    {&SlaveSettings::DeviceCode, "Odczyt slave: kod urządzenia"},
};

template <typename S> struct Captions;
template <> struct Captions<EncoderSettings> {
    static const auto &Plain() { return kEncoderCaptions; }
};
template <> struct Captions<MasterSettings> {
    static const auto &Plain() { return kMasterCaptions; }
};
template <> struct Captions<SlaveSettings> {
    static const auto &Plain() { return kSlaveCaptions; }
};

// The access codes belong to no record: they are the code fields of the programming window.
QString AccessCodeCaption(const FieldId &field) {
    const bool current = field.Name == QLatin1String("CurrentCode");
    switch (field.Block) {
    case BlockId::Encoder:
        return current ? QStringLiteral("Aktualny kod dostępu (Koder / GPS)")
                       : QStringLiteral("Nowy kod dostępu (Koder / GPS)");
    case BlockId::Master:
        // One code field of the programming window serves the master and the slave writes.
        return current ? QStringLiteral("Aktualny kod dostępu (Master / Slave)")
                       : QStringLiteral("Nowy kod dostępu (Master)");
    case BlockId::Slave:
        // The slave write carries no new code.
        return current ? QStringLiteral("Aktualny kod dostępu (Master / Slave)") : QString();
    }
    return QString();
}

// Bits 6 down to 1 are inputs "1" to "6"; bits 7 and 0 belong to no input on screen.
QString InputCaption(const char *column, int bit) {
    const QString where = bit >= 1 && bit <= 6 ? QStringLiteral("wejście %1").arg(7 - bit)
                                               : QStringLiteral("bit %1").arg(bit);
    return QStringLiteral("Wejścia i wyjścia – %1: %2").arg(QString::fromUtf8(column), where);
}

// Entry `index` of a table: a row of the routing dialog, or a check box of an input.
QString EntryCaption(const FieldMember<EncoderSettings> &member, int index) {
    if (member == FieldMember<EncoderSettings>(&EncoderSettings::InputUsed)) {
        return InputCaption("Używane", index);
    }
    if (member == FieldMember<EncoderSettings>(&EncoderSettings::InputNormallyOpen)) {
        return InputCaption("Typ NO", index);
    }
    return QString();
}

QString EntryCaption(const FieldMember<MasterSettings> &member, int index) {
    const QString row = QStringLiteral("0x0%1 <---> ").arg(index);
    if (member == FieldMember<MasterSettings>(&MasterSettings::RouteAddress)) {
        return row + QStringLiteral("Adres IP");
    }
    if (member == FieldMember<MasterSettings>(&MasterSettings::RoutePort)) {
        return row + QStringLiteral("Port");
    }
    return QString();
}

QString EntryCaption(const FieldMember<SlaveSettings> & /*member*/, int /*index*/) {
    return QString();
}

template <typename S> QString RowCaption(const FieldRow<S> &row, int index) {
    if (index >= 0) {
        return IsTableRow(row) && index < kFieldTableSize ? EntryCaption(row.Member, index)
                                                          : QString();
    }
    for (const Caption<S> &entry : Captions<S>::Plain()) {
        if (entry.member == row.Member) {
            return QString::fromUtf8(entry.caption);
        }
    }
    return QString();
}

} // namespace

QString FieldCaption(const FieldId &field) {
    QString caption;
    if (IsAccessCodeField(field)) {
        caption = field.Index < 0 ? AccessCodeCaption(field) : QString();
    } else {
        caption = ForBlock(field.Block, [&field](auto tag) {
            using S = typename decltype(tag)::Settings;
            const FieldRow<S> *row = FindRow<S>(field.Name);
            return row != nullptr ? RowCaption(*row, field.Index) : QString();
        });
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
