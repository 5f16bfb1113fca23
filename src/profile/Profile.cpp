/*
 * Turns settings records of the encoder, master and slave into a JSON profile and back, lays a
 * profile over a record and lists what differs between two records. Each block has a table of
 * field rows, and one set of templates walks those rows to read, check, write, overlay and
 * compare, so a new field mostly means a new row. Reading converts a cell and then tries it
 * against the block's own codec inside an otherwise acceptable record. A block carries values plus
 * the list of keys it holds, and only listed keys are written or overlaid. Refusals leave as
 * ProfileError naming the key.
 */
#include "Profile.h"

#include <QSaveFile>

#include "encoder/EncoderCodec.h"
#include "link/TextHelpers.h"
#include "master/MasterCodec.h"
#include "slave/SlaveCodec.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

namespace {

// The strings are the top-level keys of the file, and the block names also begin every full key in
// messages. Changing one makes profiles already saved unreadable.
const QString kVersionKey = QStringLiteral("programator-profile");
const QString kEncoderBlock = QStringLiteral("encoder");
const QString kMasterBlock = QStringLiteral("master");
const QString kSlaveBlock = QStringLiteral("slave");

// Has to match the array length in the records: a member pointer to an array of another length
// does not fit the variant below. A table in the file must have exactly this many values too.
constexpr int kTableSize = 8;

// How a field looks in the file. A Number lives in the record as a decimal text and in the
// file as a JSON number; a Choice is a dialog's item index.
enum class ValueKind { Text, Number, Flag, Choice };

// The alternative held tells a plain member from a table, so a row needs no separate mark for it.
// There is no table of choices.
template <typename S>
using Member = std::variant<QString S::*, int S::*, bool S::*, std::array<QString, kTableSize> S::*,
                            std::array<bool, kTableSize> S::*>;

// What a write in one slave layout does with a field.
constexpr int kNotCarried = -1;
// Zero means "do not cut", not "keep nothing": WholeBlock shortens a text only when the number is
// above zero.
constexpr int kWhole = 0;

// One row of a block's table. Rows are filled by position in braces, so a new member belongs at
// the end, with a default, or the existing rows shift.
template <typename S> struct FieldSpec {
    const char *Name;
    Member<S> Where;
    // Must agree with the type held in Where: Text and Number need a QString, Flag a bool, Choice
    // an int. Otherwise the cell accessor gives null, and most callers dereference it unchecked.
    ValueKind Kind;
    // Choices: the item indices a record can hold. -1 is "no item chosen", which a read
    // gives for a code the dialog has no item for.
    int Lowest = 0;
    int Highest = 0;
    // Slave texts: the longest text the device holds and gives back whole.
    int Limit = -1;
    // Kept out of the written file unless the caller asks for secrets. Such a field is still
    // compared, and its difference is marked.
    bool Secret = false;
    // Slave bytes that belong to the device read, not to its configuration.
    bool DeviceOwn = false;
    // Slave: kNotCarried, kWhole, or the number of characters a write in that layout keeps.
    int Basic = kWhole;
    // Encoder and master rows leave both layout members at kWhole, so they count as carried
    // whichever layout is asked for.
    int Odometer = kWhole;
    // Numbers the device keeps in four unsigned bytes: they go on past signed 32 bits up to
    // 4294967295, so whatever a device holds can be kept and written back.
    bool Unsigned32 = false;
};

// Decides whether a field is a JSON array in the file and whether its cells are numbered 0 to 7 or
// addressed by -1.
template <typename S> bool IsTable(const FieldSpec<S> &field) {
    return std::holds_alternative<std::array<QString, kTableSize> S::*>(field.Where) ||
           std::holds_alternative<std::array<bool, kTableSize> S::*>(field.Where);
}

// Cell access: `index` is -1 for a plain member, the table position otherwise. Rec may be
// const, so one accessor serves reading and writing.
template <typename Rec, typename S>
auto *TextCell(Rec &record, const FieldSpec<S> &field, int index) {
    using Result = decltype(&(record.*std::declval<QString S::*>()));
    // get_if gives a pointer to the stored member pointer, or null when another alternative is
    // held; hence the two stars, one to reach the member pointer and one to apply it.
    if (const auto *member = std::get_if<QString S::*>(&field.Where)) {
        return &(record.**member);
    }
    if (const auto *table = std::get_if<std::array<QString, kTableSize> S::*>(&field.Where)) {
        // The clamp keeps an index of -1 from turning into a huge size_t. A table asked for with
        // -1 therefore yields its first cell.
        return &(record.**table)[static_cast<size_t>(std::max(index, 0))];
    }
    // The null needs the exact pointer type, const or not as Rec is, because every return in a
    // function with a deduced type must agree.
    return Result{nullptr};
}

// Works as TextCell does, for bool members and bool tables; it gives null for a row of another
// type.
template <typename Rec, typename S>
auto *FlagCell(Rec &record, const FieldSpec<S> &field, int index) {
    using Result = decltype(&(record.*std::declval<bool S::*>()));
    if (const auto *member = std::get_if<bool S::*>(&field.Where)) {
        return &(record.**member);
    }
    if (const auto *table = std::get_if<std::array<bool, kTableSize> S::*>(&field.Where)) {
        return &(record.**table)[static_cast<size_t>(std::max(index, 0))];
    }
    return Result{nullptr};
}

// The index is taken only so that all three accessors are called alike; choices are plain members.
template <typename Rec, typename S>
auto *ChoiceCell(Rec &record, const FieldSpec<S> &field, int /*index*/) {
    using Result = decltype(&(record.*std::declval<int S::*>()));
    if (const auto *member = std::get_if<int S::*>(&field.Where)) {
        return &(record.**member);
    }
    return Result{nullptr};
}

// Copies one cell between two records of the same type without checking the value, so a text the
// codec would refuse is copied as well. Both sides use the same row and index.
template <typename S> void CopyCell(S &to, const S &from, const FieldSpec<S> &field, int index) {
    switch (field.Kind) {
    case ValueKind::Text:
    case ValueKind::Number:
        *TextCell(to, field, index) = *TextCell(from, field, index);
        break;
    case ValueKind::Flag:
        *FlagCell(to, field, index) = *FlagCell(from, field, index);
        break;
    case ValueKind::Choice:
        *ChoiceCell(to, field, index) = *ChoiceCell(from, field, index);
        break;
    }
}

// Lets callers run one loop for both shapes: a plain member gives the single index -1, a table
// gives 0 to 7.
template <typename S> QList<int> CellIndices(const FieldSpec<S> &field) {
    if (!IsTable(field)) {
        return {-1};
    }
    QList<int> indices;
    for (int i = 0; i < kTableSize; ++i) {
        indices.append(i);
    }
    return indices;
}

// Index 3 of RoutePort gives "RoutePort[3]"; any negative index gives the bare name.
QString CellName(const char *name, int index) {
    const QString member = QString::fromLatin1(name);
    return index < 0 ? member : QStringLiteral("%1[%2]").arg(member).arg(index);
}

// The value as a profile holds it, for listings.
template <typename S> QString CellText(const S &record, const FieldSpec<S> &field, int index) {
    switch (field.Kind) {
    case ValueKind::Text:
    case ValueKind::Number:
        // A Number comes back as the record's text, unparsed, so a listing can show even a value
        // that is not a valid number.
        return *TextCell(record, field, index);
    case ValueKind::Flag:
        return *FlagCell(record, field, index) ? QStringLiteral("true") : QStringLiteral("false");
    case ValueKind::Choice:
        return QString::number(*ChoiceCell(record, field, index));
    }
    // Reached only by a Kind outside the enumerators; each of them returns above.
    return {};
}

// ---- The three blocks -----------------------------------------------------------------------

template <typename S> struct Block;

// Each specialisation offers the same four members, Name, Fields, Baseline and Encode, and the
// templates below rely on nothing else. The order of the rows is the order of keys in a written
// file and of entries in a comparison.
template <> struct Block<EncoderSettings> {
    using S = EncoderSettings;
    static const QString &Name() { return kEncoderBlock; }
    static const std::vector<FieldSpec<S>> &Fields() {
        // Built once, on the first call, and kept until the program ends, so pointers to rows
        // handed out by FindField stay valid.
        static const std::vector<FieldSpec<S>> fields = {
            {"Base1Address", &S::Base1Address, ValueKind::Text},
            {"Base1InputRepeats", &S::Base1InputRepeats, ValueKind::Number},
            {"Base1TestRepeats", &S::Base1TestRepeats, ValueKind::Number},
            {"Base1RepeatInterval", &S::Base1RepeatInterval, ValueKind::Number},
            {"Base2Address", &S::Base2Address, ValueKind::Text},
            {"Base2InputRepeats", &S::Base2InputRepeats, ValueKind::Number},
            {"Base2TestRepeats", &S::Base2TestRepeats, ValueKind::Number},
            {"Base2RepeatInterval", &S::Base2RepeatInterval, ValueKind::Number},
            // "Dane z GPS", "Dane z kodera", "Dane z GPS i kodera".
            {"Base1MessageContent", &S::Base1MessageContent, ValueKind::Choice, -1, 2},
            {"Base2MessageContent", &S::Base2MessageContent, ValueKind::Choice, -1, 2},
            // "Wyłącz", "Włącz"; 2 is the device's fourth code, which a read gives and a
            // write sends back, so a profile of such a device must be able to hold it.
            {"GpsMode", &S::GpsMode, ValueKind::Choice, -1, 2},
            {"GpsPowerOnTime", &S::GpsPowerOnTime, ValueKind::Number},
            {"InputUsed", &S::InputUsed, ValueKind::Flag},
            {"InputNormallyOpen", &S::InputNormallyOpen, ValueKind::Flag},
            {"Output1PowerOnState", &S::Output1PowerOnState, ValueKind::Flag},
            {"Output2PowerOnState", &S::Output2PowerOnState, ValueKind::Flag},
            {"InfoIntervalEngineOn", &S::InfoIntervalEngineOn, ValueKind::Number},
            {"InfoIntervalEngineOff", &S::InfoIntervalEngineOff, ValueKind::Number},
        };
        return fields;
    }
    // A record every codec rule accepts, so that a value set into it is checked on its own.
    static S Baseline() {
        // Fields not set here keep what a default record gives them. When a field is added whose
        // default the codec refuses, it needs a value here; without it every CellBytes call for
        // this block would throw, whichever cell was being tried.
        S settings;
        settings.Base1Address = settings.Base2Address = QStringLiteral("0x00");
        settings.Base1InputRepeats = settings.Base1TestRepeats = settings.Base1RepeatInterval =
            QStringLiteral("0");
        settings.Base2InputRepeats = settings.Base2TestRepeats = settings.Base2RepeatInterval =
            QStringLiteral("0");
        settings.GpsPowerOnTime = settings.InfoIntervalEngineOn = settings.InfoIntervalEngineOff =
            QStringLiteral("0");
        return settings;
    }
    // The encoder has one layout, so the flag is ignored; it is there for the shared templates,
    // which pass it to every block.
    static QString Encode(const S &settings, bool /*odometerLayout*/) {
        return BuildEncoderPayload(settings);
    }
};

template <> struct Block<MasterSettings> {
    using S = MasterSettings;
    static const QString &Name() { return kMasterBlock; }
    static const std::vector<FieldSpec<S>> &Fields() {
        static const std::vector<FieldSpec<S>> fields = {
            {"NetTestInterval", &S::NetTestInterval, ValueKind::Number},
            {"NetTestAddress", &S::NetTestAddress, ValueKind::Text},
            {"RouteAddress", &S::RouteAddress, ValueKind::Text},
            {"RoutePort", &S::RoutePort, ValueKind::Number},
        };
        return fields;
    }
    // All eight routes are filled, because the codec is given the whole block even when a single
    // cell is being tried.
    static S Baseline() {
        S settings;
        settings.NetTestInterval = QStringLiteral("0");
        settings.NetTestAddress = QStringLiteral("0.0.0.0");
        settings.RouteAddress.fill(QStringLiteral("0.0.0.0"));
        settings.RoutePort.fill(QStringLiteral("0"));
        return settings;
    }
    static QString Encode(const S &settings, bool /*odometerLayout*/) {
        return BuildMasterPayload(settings);
    }
};

template <> struct Block<SlaveSettings> {
    using S = SlaveSettings;
    static const QString &Name() { return kSlaveBlock; }
    // `limit` is tested when a file is read, while `basic` and `odometer` cut the text when a
    // block is made from a record. GprsPassword, with 16, 16 and 1, may have 16 characters in a
    // file, but a block made for the odometer layout holds just the first.
    static FieldSpec<S> Text(const char *name, QString S::*member, int limit, int basic,
                             int odometer, bool secret = false) {
        FieldSpec<S> field{name, member, ValueKind::Text};
        field.Limit = limit;
        field.Basic = basic;
        field.Odometer = odometer;
        field.Secret = secret;
        return field;
    }
    // Only Basic is changed; Odometer stays at kWhole, so LayoutsCarrying gives the odometer
    // layout alone.
    static FieldSpec<S> OdometerNumber(const char *name, QString S::*member,
                                       bool unsigned32 = false) {
        FieldSpec<S> field{name, member, ValueKind::Number};
        field.Basic = kNotCarried;
        field.Unsigned32 = unsigned32;
        return field;
    }
    // The row exists although a profile refuses the field: with it, a file naming the key gets a
    // message saying why, and not the one for an unknown key.
    static FieldSpec<S> DeviceOwn(const char *name, QString S::*member) {
        FieldSpec<S> field{name, member, ValueKind::Text};
        field.DeviceOwn = true;
        field.Basic = kNotCarried;
        return field;
    }
    static const std::vector<FieldSpec<S>> &Fields() {
        // Limits: the written width, or less where a read gives back less (the IP's read
        // window is 16 bytes). The password keeps one byte in the odometer layout.
        static const std::vector<FieldSpec<S>> fields = {
            Text("GprsApn", &S::GprsApn, 32, 32, 32),
            Text("GprsIp", &S::GprsIp, 16, 20, 20),
            Text("SimPin", &S::SimPin, 6, 6, 6, true),
            Text("PhoneNumber", &S::PhoneNumber, 16, 16, 16),
            Text("GprsUser", &S::GprsUser, 16, 16, 16),
            Text("GprsPassword", &S::GprsPassword, 16, 16, 1, true),
            OdometerNumber("DriftLength", &S::DriftLength),
            OdometerNumber("DriftWidth", &S::DriftWidth),
            OdometerNumber("AutosaveTime", &S::AutosaveTime),
            OdometerNumber("Odometer", &S::Odometer, true),
            // Bytes 109-113 are the device's own: the version and device code are its
            // identity, and the two spare bytes have no known meaning, so the odometer write
            // sends them back as the device's own read gave them. A profile never carries
            // them, and a comparison leaves them out, so it lists only what a profile can
            // change: two devices written from one profile compare equal.
            DeviceOwn("PreservedBytes", &S::PreservedBytes),
            DeviceOwn("EncoderVersion", &S::EncoderVersion),
            DeviceOwn("DeviceCode", &S::DeviceCode),
        };
        return fields;
    }
    // The device's own three fields are set although they are never tried themselves, since the
    // block is encoded as a whole.
    static S Baseline() {
        S settings;
        settings.DriftLength = settings.DriftWidth = settings.AutosaveTime = settings.Odometer =
            QStringLiteral("0");
        settings.PreservedBytes = settings.DeviceCode = QStringLiteral("0000");
        settings.EncoderVersion = QStringLiteral("FF");
        return settings;
    }
    static QString Encode(const S &settings, bool odometerLayout) {
        return BuildSlaveBlock(settings, odometerLayout);
    }
};

// Matches the exact name, case included, and without a table index. Null means the block has no
// such field.
template <typename S> const FieldSpec<S> *FindField(const QString &name) {
    for (const FieldSpec<S> &field : Block<S>::Fields()) {
        if (name == QLatin1String(field.Name)) {
            return &field;
        }
    }
    return nullptr;
}

// Gives for example "master.RoutePort[3]"; with -1 on a table it names the whole table,
// "master.RoutePort".
template <typename S> QString FullKey(const FieldSpec<S> &field, int index) {
    return Block<S>::Name() + QLatin1Char('.') + CellName(field.Name, index);
}

// The layouts whose write carries the field: the encoder and master blocks have one layout.
template <typename S> QList<bool> LayoutsCarrying(const FieldSpec<S> &field) {
    // The basic layout comes first, which decides whose refusal CheckCell reports. DriftLength
    // gives the odometer layout only, GprsApn both, and encoder and master fields both as well,
    // though their Encode ignores the difference.
    QList<bool> layouts;
    if (field.Basic != kNotCarried) {
        layouts.append(false);
    }
    if (field.Odometer != kNotCarried) {
        layouts.append(true);
    }
    return layouts;
}

// Tests a single layout, where LayoutsCarrying lists them all; both rest on the same kNotCarried
// mark.
template <typename S> bool Carried(const FieldSpec<S> &field, bool odometerLayout) {
    return (odometerLayout ? field.Odometer : field.Basic) != kNotCarried;
}

// The block's bytes with only this cell taken from `record`: the codecs encode every field on
// its own, so two records give the same bytes here exactly when a write sends this field alike.
// Throws ConversionError when the codec refuses the value.
template <typename S>
QString CellBytes(const S &record, const FieldSpec<S> &field, int index, bool odometerLayout) {
    // Starting from the baseline means a refusal can only be about the copied cell, not about some
    // other bad value in `record`. Copying into a fresh record also leaves the caller's untouched.
    S probe = Block<S>::Baseline();
    CopyCell(probe, record, field, index);
    return Block<S>::Encode(probe, odometerLayout);
}

// ---- Reading --------------------------------------------------------------------------------

QString JsonTypeName(const QJsonValue &value) {
    // The words are in the accusative, to follow "a plik podaje" in WrongType; a translation has
    // to fit that sentence.
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QCoreApplication::translate("Profile", "wartość logiczną");
    case QJsonValue::Double:
        return QCoreApplication::translate("Profile", "liczbę");
    case QJsonValue::String:
        return QCoreApplication::translate("Profile", "tekst");
    case QJsonValue::Array:
        return QCoreApplication::translate("Profile", "tablicę");
    case QJsonValue::Object:
        return QCoreApplication::translate("Profile", "obiekt");
    case QJsonValue::Undefined:
        break;
    }
    return QCoreApplication::translate("Profile", "nic");
}

// Returns the error and leaves the throw to the caller. `expected` is in the genitive, after
// "oczekiwano". A number given for the access point reads "slave.GprsApn: oczekiwano tekstu, a
// plik podaje liczbę."
ProfileError WrongType(const QString &key, const QString &expected, const QJsonValue &value) {
    return ProfileError(key,
                        QCoreApplication::translate("Profile", "oczekiwano %1, a plik podaje %2.")
                            .arg(expected, JsonTypeName(value)));
}

// A JSON number that is a whole number within 32 bits, as IntegerFromText would take it, or
// up to `highest` (WideIntegerFromText's 4294967295 for a four-byte count).
bool WholeNumber(const QJsonValue &value, qint64 &result,
                 qint64 highest = std::numeric_limits<qint32>::max()) {
    // On any refusal `result` is left as it was, so callers look at the return value first.
    if (!value.isDouble()) {
        return false;
    }
    // Qt hands the number over as a double, which holds every 32-bit whole number exactly, so
    // these comparisons lose nothing. 5.0 passes as 5, 5.5 does not.
    const double number = value.toDouble();
    // The range is tested before the cast, because casting a double that does not fit the integer
    // type is undefined. The lower bound is -2147483648 even for an unsigned field; whether a
    // negative count is acceptable is left to the codec in CheckCell.
    if (std::trunc(number) != number || number < std::numeric_limits<qint32>::min() ||
        number > static_cast<double>(highest)) {
        return false;
    }
    result = static_cast<qint64>(number);
    return true;
}

// Checks the JSON type, and for numbers the range, before touching the cell, so a throw leaves the
// cell as it was. Whether the device can take the value is CheckCell's question, asked right
// after.
template <typename S>
void CellFromJson(S &record, const FieldSpec<S> &field, int index, const QJsonValue &value,
                  const QString &key) {
    switch (field.Kind) {
    case ValueKind::Text:
        if (!value.isString()) {
            throw WrongType(key, QCoreApplication::translate("Profile", "tekstu"), value);
        }
        *TextCell(record, field, index) = value.toString();
        return;
    case ValueKind::Number: {
        // The number is stored as plain decimal text, so 1000 and 1e3 in a file both end as "1000"
        // in the record.
        qint64 number = 0;
        // The two limits meet as unsigned 32-bit values before widening to qint64: 2147483647 and
        // 4294967295 both fit, so neither changes.
        const qint64 highest = field.Unsigned32 ? std::numeric_limits<quint32>::max()
                                                : std::numeric_limits<qint32>::max();
        if (!WholeNumber(value, number, highest)) {
            // Two different mistakes get two messages: 1.5 or 5000000000 is a number but not a
            // usable one, while "12" in quotes is a text.
            throw value.isDouble()
                ? ProfileError(key, QCoreApplication::translate(
                                        "Profile", "oczekiwano liczby całkowitej w zakresie 32 "
                                                   "bitów."))
                : WrongType(key, QCoreApplication::translate("Profile", "liczby całkowitej"),
                            value);
        }
        *TextCell(record, field, index) = QString::number(number);
        return;
    }
    case ValueKind::Flag:
        if (!value.isBool()) {
            throw WrongType(key, QCoreApplication::translate("Profile", "true albo false"), value);
        }
        *FlagCell(record, field, index) = value.toBool();
        return;
    case ValueKind::Choice: {
        qint64 number = 0;
        // Called without an upper limit, so the default 2147483647 applies and the later cast to
        // int cannot overflow.
        if (!WholeNumber(value, number)) {
            throw WrongType(
                key, QCoreApplication::translate("Profile", "numeru pozycji (liczby całkowitej)"),
                value);
        }
        // GpsMode allows -1 to 2, so 3 is refused with "numer pozycji 3 jest poza zakresem -1..2."
        if (number < field.Lowest || number > field.Highest) {
            throw ProfileError(key, QCoreApplication::translate(
                                        "Profile", "numer pozycji %1 jest poza zakresem %2..%3.")
                                        .arg(number)
                                        .arg(field.Lowest)
                                        .arg(field.Highest));
        }
        *ChoiceCell(record, field, index) = static_cast<int>(number);
        return;
    }
    }
}

// Everything a write would refuse, or would not give back whole, for this one cell.
template <typename S>
void CheckCell(const S &record, const FieldSpec<S> &field, int index, const QString &key) {
    // Only slave texts have a limit, so TextCell cannot be null here. size() counts UTF-16 units.
    // GprsApn passes with 32 and is refused with 33.
    if (field.Limit >= 0 && TextCell(record, field, index)->size() > field.Limit) {
        throw ProfileError(key, QCoreApplication::translate(
                                    "Profile", "tekst może mieć najwyżej %1 znaków; dłuższego "
                                               "urządzenie nie przechowa albo nie odda w całości.")
                                    .arg(field.Limit));
    }
    // The file does not know which layout the device it is written to has: a value one layout
    // carries is good for the file, and a device of the other layout refuses it at the write,
    // naming the field, before anything is sent (a password longer than the one character an
    // odometer device keeps, say).
    std::optional<ConversionError> refusal;
    // One accepting layout is enough, and the function returns at once. A five-character password
    // is refused only if both layouts refuse it; an odometer number is tried in the odometer
    // layout alone.
    for (const bool odometerLayout : LayoutsCarrying(field)) {
        try {
            CellBytes(record, field, index, odometerLayout);
            return;
        } catch (const ConversionError &error) {
            // The first refusal is kept, so when both layouts refuse a value the message is the
            // basic layout's.
            if (!refusal) {
                refusal = error;
            }
        }
    }
    // Empty only when no layout carries the field, in which case nothing was tried and the value
    // passes.
    if (refusal) {
        throw ProfileError(key, refusal->Reason());
    }
}

// Throws at the first problem, so a block is returned only when every key and value in the object
// was accepted.
template <typename S> ProfileBlock<S> BlockFromJson(const QJsonValue &value) {
    const QString &blockName = Block<S>::Name();
    if (!value.isObject()) {
        throw WrongType(blockName,
                        QCoreApplication::translate("Profile", "obiektu z ustawieniami bloku"),
                        value);
    }
    const QJsonObject object = value.toObject();
    // All keys are checked before any value is read. The loop further down walks the field table
    // and would pass over a misspelt key in silence.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const FieldSpec<S> *field = FindField<S>(it.key());
        const QString key = blockName + QLatin1Char('.') + it.key();
        if (field == nullptr) {
            throw ProfileError(key, QCoreApplication::translate("Profile", "nieznany klucz."));
        }
        if (field->DeviceOwn) {
            throw ProfileError(key, QCoreApplication::translate(
                                        "Profile", "należy do urządzenia, z którego go odczytano; "
                                                   "profil go nie przenosi."));
        }
    }

    ProfileBlock<S> block;
    // Walking the table and not the object gives Keys the order of the rows. A field the file
    // leaves out keeps its default in Values and is not listed in Keys, so it counts as not held.
    for (const FieldSpec<S> &field : Block<S>::Fields()) {
        const QString name = QString::fromLatin1(field.Name);
        if (!object.contains(name)) {
            continue;
        }
        const QJsonValue fieldValue = object.value(name);
        if (IsTable(field)) {
            // A table is given whole or not at all: seven or nine values are refused, and the
            // message names the table without an index.
            if (!fieldValue.isArray() || fieldValue.toArray().size() != kTableSize) {
                throw ProfileError(
                    FullKey(field, -1),
                    QCoreApplication::translate("Profile", "oczekiwano tablicy %1 wartości.")
                        .arg(kTableSize));
            }
        }
        // For a plain field this is an empty array that nobody reads, since index -1 takes
        // `fieldValue` itself.
        const QJsonArray table = fieldValue.toArray();
        for (const int index : CellIndices(field)) {
            const QString key = FullKey(field, index);
            CellFromJson(block.Values, field, index, index < 0 ? fieldValue : table.at(index), key);
            // Has to follow CellFromJson, as it examines the value already stored in the block.
            CheckCell(block.Values, field, index, key);
        }
        // Added once per field, after all its cells have passed.
        block.Keys.append(name);
    }
    return block;
}

// ---- Writing --------------------------------------------------------------------------------

// A JSON string literal; everything but quotes, backslashes and control characters stays as
// it is, so Polish letters stay readable in the file.
QString JsonString(const QString &text) {
    // Used for keys as well as values. Characters are taken as UTF-16 units, and both halves of a
    // surrogate pair fall to the default branch, so the pair stays together.
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\b':
            out += QStringLiteral("\\b");
            break;
        case '\f':
            out += QStringLiteral("\\f");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    return out + QLatin1Char('"');
}

template <typename S> QString CellJson(const S &record, const FieldSpec<S> &field, int index) {
    switch (field.Kind) {
    case ValueKind::Text:
        return JsonString(*TextCell(record, field, index));
    case ValueKind::Number: {
        // The text is parsed and printed again, not copied, because a record can hold text that is
        // no valid JSON number. A text that does not parse stops the whole write with the field's
        // key.
        qint64 number = 0;
        try {
            const QString &text = *TextCell(record, field, index);
            // A count such as 3000000000 is past signed 32 bits, so four-byte fields need the wide
            // parser, matching the wider limit used in reading.
            number = field.Unsigned32 ? WideIntegerFromText(text) : IntegerFromText(text);
        } catch (const ConversionError &error) {
            throw ProfileError(FullKey(field, index), error.Reason());
        }
        return QString::number(number);
    }
    case ValueKind::Flag:
    case ValueKind::Choice:
        // "true", "false" and a bare item index are already valid JSON, so the listing text serves
        // unchanged.
        return CellText(record, field, index);
    }
    return {};
}

template <typename S>
void AppendBlockJson(QString &out, const ProfileBlock<S> &block, bool includeSecrets) {
    QStringList members;
    for (const FieldSpec<S> &field : Block<S>::Fields()) {
        // A secret that is left out leaves no key behind. Read back, the profile does not hold it,
        // and an overlay keeps the value already in the record instead of clearing it.
        if (!block.Holds(QString::fromLatin1(field.Name)) || field.DeviceOwn ||
            (field.Secret && !includeSecrets)) {
            continue;
        }
        QString value;
        if (IsTable(field)) {
            QStringList cells;
            for (const int index : CellIndices(field)) {
                cells.append(CellJson(block.Values, field, index));
            }
            value = QLatin1Char('[') + cells.join(QStringLiteral(", ")) + QLatin1Char(']');
        } else {
            value = CellJson(block.Values, field, -1);
        }
        members.append(QStringLiteral("        ") + JsonString(QString::fromLatin1(field.Name)) +
                       QStringLiteral(": ") + value);
    }
    // The leading comma is right only because ProfileToJson has already written the version member
    // before any block.
    out += QStringLiteral(",\n    ") + JsonString(Block<S>::Name()) + QStringLiteral(": ");
    // A block that is present but has nothing to write still appears, as {}. Reading it gives a
    // block without keys, which differs from no block at all.
    if (members.isEmpty()) {
        out += QStringLiteral("{}");
    } else {
        out +=
            QStringLiteral("{\n") + members.join(QStringLiteral(",\n")) + QStringLiteral("\n    }");
    }
}

// ---- Blocks from records, overlay, comparison -------------------------------------------------

template <typename S> ProfileBlock<S> WholeBlock(const S &settings, std::optional<bool> layout) {
    ProfileBlock<S> block;
    // The whole record is copied, including device-own and uncarried fields. Keys alone decides
    // what the profile holds, so code reading Values has to consult it first.
    block.Values = settings;
    for (const FieldSpec<S> &field : Block<S>::Fields()) {
        // `layout` by itself asks whether a layout was given; `*layout` says which. A given basic
        // layout is a present optional holding false.
        if (field.DeviceOwn || (layout && !Carried(field, *layout))) {
            continue;
        }
        const int keep = layout ? (*layout ? field.Odometer : field.Basic) : kWhole;
        // Only the slave's text rows have a positive number, and they are plain members, so
        // TextCell with -1 finds the text. A password "abcd" becomes "a" for the odometer layout.
        if (keep > 0) {
            QString *text = TextCell(block.Values, field, -1);
            *text = text->left(keep);
        }
        block.Keys.append(QString::fromLatin1(field.Name));
    }
    return block;
}

// Fields the profile does not hold keep their value in `settings`, and without a block nothing
// changes. Values are copied as they are; a write still has to encode the result.
template <typename S> void OverlayBlock(const std::optional<ProfileBlock<S>> &block, S &settings) {
    if (!block) {
        return;
    }
    for (const FieldSpec<S> &field : Block<S>::Fields()) {
        if (!block->Holds(QString::fromLatin1(field.Name))) {
            continue;
        }
        for (const int index : CellIndices(field)) {
            CopyCell(settings, block->Values, field, index);
        }
    }
}

template <typename S>
QList<FieldDifference> CompareBlocks(const S &before, const S &after, bool odometerLayout) {
    QList<FieldDifference> differences;
    for (const FieldSpec<S> &field : Block<S>::Fields()) {
        // A field the layout does not send cannot differ on the device, so it is not listed
        // however much the records disagree.
        if (field.DeviceOwn || !Carried(field, odometerLayout)) {
            continue;
        }
        for (const int index : CellIndices(field)) {
            const QString beforeText = CellText(before, field, index);
            const QString afterText = CellText(after, field, index);
            bool same = false;
            try {
                // Bytes are compared, not texts, so two spellings the codec encodes alike are no
                // difference. If either side is refused, the exception abandons both encodings and
                // the texts decide.
                same = CellBytes(before, field, index, odometerLayout) ==
                       CellBytes(after, field, index, odometerLayout);
            } catch (const ConversionError &) {
                // A value the write would refuse has no bytes; its text is all there is.
                same = beforeText == afterText;
            }
            if (!same) {
                // Tables are listed cell by cell, for example "master.RoutePort[3]". Both texts go
                // in as they are even for a secret; the last value tells the caller which ones
                // those are.
                differences.append({FullKey(field, index), beforeText, afterText, field.Secret});
            }
        }
    }
    return differences;
}

} // namespace

// The message is built from the two members set before it. Members are initialised in the order
// the class declares them, so m_utf8 has to be declared after m_key and m_reason.
ProfileError::ProfileError(QString key, QString reason)
    : m_key(std::move(key)), m_reason(std::move(reason)), m_utf8(Message().toUtf8()) {}

// The key is empty for errors about the file as a whole, such as broken JSON; the reason then
// stands without a prefix.
QString ProfileError::Message() const {
    return m_key.isEmpty() ? m_reason : m_key + QStringLiteral(": ") + m_reason;
}

// One layout only, so none is passed and no text is cut.
ProfileBlock<EncoderSettings> EncoderProfileBlock(const EncoderSettings &settings) {
    return WholeBlock(settings, std::nullopt);
}

ProfileBlock<MasterSettings> MasterProfileBlock(const MasterSettings &settings) {
    return WholeBlock(settings, std::nullopt);
}

// `odometerLayout` is the layout of the device the record belongs to. In the basic layout the
// drift, autosave and odometer fields are left out of the block.
ProfileBlock<SlaveSettings> SlaveProfileBlock(const SlaveSettings &settings, bool odometerLayout) {
    return WholeBlock(settings, std::optional<bool>(odometerLayout));
}

namespace {

// Device-own fields get the same answer as unknown names, since a profile refuses both. The name
// is matched without an index, so "RoutePort[3]" gives None.
template <typename S> ProfileKeyShape ShapeIn(const QString &member) {
    const FieldSpec<S> *field = FindField<S>(member);
    if (field == nullptr || field->DeviceOwn) {
        return ProfileKeyShape::None;
    }
    return IsTable(*field) ? ProfileKeyShape::Table : ProfileKeyShape::Value;
}

} // namespace

// `block` and `member` are the two halves of a key without the dot: "master" and "RoutePort" give
// Table, "master" and "NetTestInterval" give Value. An unknown block gives None and does not
// throw.
ProfileKeyShape ShapeOfProfileKey(const QString &block, const QString &member) {
    if (block == kEncoderBlock) {
        return ShapeIn<EncoderSettings>(member);
    }
    if (block == kMasterBlock) {
        return ShapeIn<MasterSettings>(member);
    }
    if (block == kSlaveBlock) {
        return ShapeIn<SlaveSettings>(member);
    }
    return ProfileKeyShape::None;
}

// Either returns a complete profile or throws; a profile read in part never reaches the caller.
Profile ProfileFromJson(const QByteArray &utf8) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw ProfileError(QString(), QCoreApplication::translate(
                                          "Profile", "plik nie jest poprawnym JSON (%1, bajt %2).")
                                          .arg(parseError.errorString())
                                          .arg(parseError.offset));
    }
    // An array is valid JSON at the top level too, so it passes the parser and has to be refused
    // here.
    if (!document.isObject()) {
        throw ProfileError(QString(), QCoreApplication::translate(
                                          "Profile", "profil musi być jednym obiektem JSON."));
    }
    const QJsonObject root = document.object();
    // The version is settled before any block name is looked at, so a file of another format is
    // reported as such and not as having an unknown block.
    if (!root.contains(kVersionKey)) {
        throw ProfileError(kVersionKey, QCoreApplication::translate(
                                            "Profile", "brak wersji formatu; ten program czyta "
                                                       "wersję %1.")
                                            .arg(kProfileVersion));
    }
    qint64 version = 0;
    // A version that is a text or a fraction gets the same message as a wrong number, because
    // WholeNumber fails before the comparison is made.
    if (!WholeNumber(root.value(kVersionKey), version) || version != kProfileVersion) {
        throw ProfileError(kVersionKey,
                           QCoreApplication::translate(
                               "Profile", "nieobsługiwana wersja formatu; ten program czyta "
                                          "wersję %1.")
                               .arg(kProfileVersion));
    }
    // Unknown names are refused, not skipped, so a misspelt block cannot be lost unnoticed.
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString &key = it.key();
        if (key != kVersionKey && key != kEncoderBlock && key != kMasterBlock &&
            key != kSlaveBlock) {
            throw ProfileError(key, QCoreApplication::translate(
                                        "Profile", "nieznany blok; znane są encoder, master i "
                                                   "slave."));
        }
    }

    // A block missing from the file stays an empty optional, which Overlay takes as "leave the
    // record alone".
    Profile profile;
    if (root.contains(kEncoderBlock)) {
        profile.Encoder = BlockFromJson<EncoderSettings>(root.value(kEncoderBlock));
    }
    if (root.contains(kMasterBlock)) {
        profile.Master = BlockFromJson<MasterSettings>(root.value(kMasterBlock));
    }
    if (root.contains(kSlaveBlock)) {
        profile.Slave = BlockFromJson<SlaveSettings>(root.value(kSlaveBlock));
    }
    return profile;
}

// Blocks and fields go out in a fixed order, so equal profiles give equal bytes. Throws
// ProfileError when a held number's text does not parse.
QByteArray ProfileToJson(const Profile &profile, bool includeSecrets) {
    QString out = QStringLiteral("{\n    ") + JsonString(kVersionKey) + QStringLiteral(": ") +
                  QString::number(kProfileVersion);
    if (profile.Encoder) {
        AppendBlockJson(out, *profile.Encoder, includeSecrets);
    }
    if (profile.Master) {
        AppendBlockJson(out, *profile.Master, includeSecrets);
    }
    if (profile.Slave) {
        AppendBlockJson(out, *profile.Slave, includeSecrets);
    }
    // Closes the root object; members are separated by commas written in front of them, so none is
    // left hanging here.
    out += QStringLiteral("\n}\n");
    return out.toUtf8();
}

// The type of the record picks the overload and with it the block; the profile's other two blocks
// are not looked at.
void Overlay(const Profile &profile, EncoderSettings &settings) {
    OverlayBlock(profile.Encoder, settings);
}

void Overlay(const Profile &profile, MasterSettings &settings) {
    OverlayBlock(profile.Master, settings);
}

void Overlay(const Profile &profile, SlaveSettings &settings) {
    OverlayBlock(profile.Slave, settings);
}

// The layout passed makes no difference here: encoder rows are carried in both, and Encode ignores
// the flag.
QList<FieldDifference> Compare(const EncoderSettings &before, const EncoderSettings &after) {
    return CompareBlocks(before, after, false);
}

QList<FieldDifference> Compare(const MasterSettings &before, const MasterSettings &after) {
    return CompareBlocks(before, after, false);
}

// Pass the layout the write will use: with the basic one, changed drift, autosave and odometer
// values are not reported.
QList<FieldDifference> Compare(const SlaveSettings &before, const SlaveSettings &after,
                               bool odometerLayout) {
    return CompareBlocks(before, after, odometerLayout);
}

// QSaveFile writes to a temporary file and replaces `path` only at commit, so a failure leaves an
// existing profile intact. `error` must not be null and is set only when the result is false.
bool SaveProfileFile(const QString &path, const QByteArray &bytes, bool secrets, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // Access is narrowed to the owner before the first byte is written, so the secrets are not
    // exposed even briefly. If that fails, nothing is saved.
    if (secrets && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // A short write skips commit because of the ||, and the temporary file is dropped when `file`
    // is destroyed. Commit is tested as well, since buffered data may fail only at that point.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
