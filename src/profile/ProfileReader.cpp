/*
 * Turns the bytes of a JSON file into a Profile, or throws ProfileError at the first problem
 * found. ProfileFromJson settles the file as a whole first: syntax, root object, version, block
 * names. BlockFromJson then refuses keys a block may not have before it reads any value, and takes
 * each cell through CellFromJson, which checks the JSON type and stores the value, and CheckCell,
 * which tries the stored value on the codec. ShapeOfProfileKey answers from the same field rows
 * without a file.
 */
#include "ProfileReader.h"

#include "ProfileCells.h"
#include "link/FieldError.h"
#include "session/AllBlocks.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <limits>
#include <optional>

using namespace ProfileCells;

namespace {

QString JsonTypeName(const QJsonValue &value) {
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

// `expected` must come in the genitive, as "oczekiwano" needs ("tekstu"). The message names only
// the type found, never the value, so it can serve GprsPassword and SimPin too.
ProfileError WrongType(const QString &key, const QString &expected, const QJsonValue &value) {
    return ProfileError(key,
                        QCoreApplication::translate("Profile", "oczekiwano %1, a plik podaje %2.")
                            .arg(expected, JsonTypeName(value)),
                        RefusalKind::WrongType);
}

// A JSON number that is a whole number within 32 bits, as IntegerFromText would take it, or
// up to `highest` (WideIntegerFromText's 4294967295 for a four-byte count).
bool WholeNumber(const QJsonValue &value, qint64 &result,
                 qint64 highest = std::numeric_limits<qint32>::max()) {
    if (!value.isDouble()) {
        return false;
    }
    // A double holds every integer of this size exactly, so the tests and the cast lose nothing.
    // 10.0 passes as 10, 2.5 fails at trunc, and `result` is left alone on failure.
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < std::numeric_limits<qint32>::min() ||
        number > static_cast<double>(highest)) {
        return false;
    }
    result = static_cast<qint64>(number);
    return true;
}

// Stores one JSON value in its cell after checking the type. Nothing is converted between types:
// "10" in quotes is refused for a number field, and 1 for a check box.
template <typename S>
void CellFromJson(S &record, const FieldRow<S> &field, int index, const QJsonValue &value,
                  const QString &key) {
    switch (field.Kind) {
    case FieldKind::Text:
        if (!value.isString()) {
            throw WrongType(key, QCoreApplication::translate("Profile", "tekstu"), value);
        }
        *TextCell(record, field, index) = value.toString();
        return;
    // The record keeps numbers as text, so 10.0 and 1e1 in the file both end up as "10".
    case FieldKind::Number: {
        qint64 number = 0;
        // Unsigned32 widens the upper limit only: 3000000000 passes just for such a field, while
        // -1 passes here for either sort and is left to the codec in CheckCell.
        const qint64 highest = field.Unsigned32 ? std::numeric_limits<quint32>::max()
                                                : std::numeric_limits<qint32>::max();
        if (!WholeNumber(value, number, highest)) {
            // A fraction is no integer at all; a whole number beyond 32 bits is out of range.
            throw value.isDouble()
                ? ProfileError(key,
                               QCoreApplication::translate(
                                   "Profile", "oczekiwano liczby całkowitej w zakresie 32 bitów."),
                               std::trunc(value.toDouble()) == value.toDouble()
                                   ? RefusalKind::OutOfRange
                                   : RefusalKind::NotANumber)
                : WrongType(key, QCoreApplication::translate("Profile", "liczby całkowitej"),
                            value);
        }
        *TextCell(record, field, index) = QString::number(number);
        return;
    }
    case FieldKind::Flag:
        if (!value.isBool()) {
            throw WrongType(key, QCoreApplication::translate("Profile", "true albo false"), value);
        }
        *FlagCell(record, field, index) = value.toBool();
        return;
    case FieldKind::Choice: {
        qint64 number = 0;
        // Fractions and numbers beyond 32 bits stop here as WrongType. OutOfRange is for a whole
        // number outside the row's inclusive limits: with 0..3, 4 is OutOfRange and 1.5 is
        // WrongType.
        if (!WholeNumber(value, number)) {
            throw WrongType(
                key, QCoreApplication::translate("Profile", "numeru pozycji (liczby całkowitej)"),
                value);
        }
        if (number < field.Lowest || number > field.Highest) {
            throw ProfileError(key,
                               QCoreApplication::translate(
                                   "Profile", "numer pozycji %1 jest poza zakresem %2..%3.")
                                   .arg(number)
                                   .arg(field.Lowest)
                                   .arg(field.Highest),
                               RefusalKind::OutOfRange);
        }
        *ChoiceCell(record, field, index) = static_cast<int>(number);
        return;
    }
    }
}

// Everything a write would refuse, or would not give back whole, for this one cell.
template <typename S>
void CheckCell(const S &record, const FieldRow<S> &field, int index, const QString &key) {
    // A negative Limit means no length check. A row with a Limit must have a text member, since
    // TextCell returns null for the other kinds. The length counts UTF-16 units, and exactly Limit
    // of them pass.
    if (field.Limit >= 0 && TextCell(record, field, index)->size() > field.Limit) {
        throw ProfileError(key,
                           QCoreApplication::translate(
                               "Profile", "tekst może mieć najwyżej %1 znaków; dłuższego "
                                          "urządzenie nie przechowa albo nie odda w całości.")
                               .arg(field.Limit),
                           RefusalKind::TooLong);
    }
    // The file does not know which layout the device it is written to has: a value one layout
    // carries is good for the file, and a device of the other layout refuses it at the write,
    // naming the field, before anything is sent (a password longer than the one character an
    // odometer device keeps, say).
    std::optional<ConversionError> refusal;
    // One layout that encodes the value is enough. If every layout carrying the field refuses, the
    // first refusal is reported, which is the basic layout's where both carry it.
    for (const bool odometerLayout : LayoutsCarrying(field)) {
        try {
            CellBytes(record, field, index, odometerLayout);
            return;
        } catch (const ConversionError &error) {
            if (!refusal) {
                refusal = error;
            }
        }
    }
    if (refusal) {
        throw ProfileError(key, refusal->Reason(), refusal->Kind());
    }
}

// Reads one block's object. Members the file omits stay out of Keys, which is what tells them from
// values really given; an empty object gives a block that is present but overlays nothing.
template <typename S> ProfileBlock<S> BlockFromJson(const QJsonValue &value) {
    const QString blockName = BlockName<S>();
    if (!value.isObject()) {
        throw WrongType(blockName,
                        QCoreApplication::translate("Profile", "obiektu z ustawieniami bloku"),
                        value);
    }
    const QJsonObject object = value.toObject();
    // This pass goes over the file's keys, the next over the field rows. The second looks up only
    // known names, so without this one a misspelt key would be dropped silently.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const FieldRow<S> *field = FindRow<S>(it.key());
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
    // Going by rows puts Keys in the record's member order, however the file orders them.
    for (const FieldRow<S> &field : Rows<S>()) {
        const QString name = QString::fromLatin1(field.Key);
        if (!object.contains(name)) {
            continue;
        }
        const QJsonValue fieldValue = object.value(name);
        if (IsTableRow(field)) {
            if (!fieldValue.isArray() || fieldValue.toArray().size() != kFieldTableSize) {
                throw ProfileError(
                    FullKey(field, -1),
                    QCoreApplication::translate("Profile", "oczekiwano tablicy %1 wartości.")
                        .arg(kFieldTableSize),
                    RefusalKind::WrongType);
            }
        }
        // For a plain field toArray() gives an empty array, which is not touched because the index
        // is -1. For a table the size check above makes each at(index) valid, and a bad fourth
        // port is reported as "master.RoutePort[3]".
        const QJsonArray table = fieldValue.toArray();
        for (const int index : CellIndices(field)) {
            const QString key = FullKey(field, index);
            CellFromJson(block.Values, field, index, index < 0 ? fieldValue : table.at(index), key);
            CheckCell(block.Values, field, index, key);
        }
        block.Keys.append(name);
    }
    return block;
}

// Device-owned members answer None just as unknown ones do, matching the two refusals in
// BlockFromJson.
template <typename S> ProfileKeyShape ShapeIn(const QString &member) {
    const FieldRow<S> *field = FindRow<S>(member);
    if (field == nullptr || field->DeviceOwn) {
        return ProfileKeyShape::None;
    }
    return IsTableRow(*field) ? ProfileKeyShape::Table : ProfileKeyShape::Value;
}

} // namespace

ProfileKeyShape ShapeOfProfileKey(const QString &block, const QString &member) {
    const std::optional<BlockId> known = BlockFromKey(block);
    if (!known) {
        return ProfileKeyShape::None;
    }
    return ForBlock(*known,
                    [&member](auto tag) { return ShapeIn<SettingsOf<decltype(tag)>>(member); });
}

Profile ProfileFromJson(const QByteArray &utf8) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw ProfileError(QString(), QCoreApplication::translate(
                                          "Profile", "plik nie jest poprawnym JSON (%1, bajt %2).")
                                          .arg(parseError.errorString())
                                          .arg(parseError.offset));
    }
    if (!document.isObject()) {
        throw ProfileError(QString(), QCoreApplication::translate(
                                          "Profile", "profil musi być jednym obiektem JSON."));
    }
    const QJsonObject root = document.object();
    // The version is checked before the block names, so a file of another format version is
    // refused for its version and not for a block this program does not know.
    if (!root.contains(kVersionKey)) {
        throw ProfileError(kVersionKey, QCoreApplication::translate(
                                            "Profile", "brak wersji formatu; ten program czyta "
                                                       "wersję %1.")
                                            .arg(kProfileVersion));
    }
    qint64 version = 0;
    // 1.0 counts as version 1, the string "1" does not.
    if (!WholeNumber(root.value(kVersionKey), version) || version != kProfileVersion) {
        throw ProfileError(kVersionKey,
                           QCoreApplication::translate(
                               "Profile", "nieobsługiwana wersja formatu; ten program czyta "
                                          "wersję %1.")
                               .arg(kProfileVersion));
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString &key = it.key();
        if (key != kVersionKey && !BlockFromKey(key)) {
            throw ProfileError(key, QCoreApplication::translate(
                                        "Profile", "nieznany blok; znane są encoder, master i "
                                                   "slave."));
        }
    }

    Profile profile;
    ForEachBlock([&root, &profile](auto tag) {
        using S = SettingsOf<decltype(tag)>;
        const QString name = BlockName<S>();
        // A block given as null is still present, so it reaches BlockFromJson and is refused as
        // the wrong type; only a missing key leaves the optional empty.
        if (root.contains(name)) {
            Get<S>(profile) = BlockFromJson<S>(root.value(name));
        }
    });
    return profile;
}
