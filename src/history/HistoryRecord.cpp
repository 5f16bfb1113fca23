/*
 * Turns the parts of a history record into the texts the history keeps and shows, and back again.
 * Actions, outcomes and reasons go through tables of stable names searched in both directions, so
 * a stored word does not depend on the numbers of an enum. A command's result is reduced to one
 * reason, and a configuration to a profile text with its hash. Times and changes have a writer and
 * a reader here, and the two of a pair must keep to the same form. The JSON of a whole record is
 * driven by the column table instead of naming members.
 */
#include "HistoryRecord.h"

#include "HistoryColumns.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <utility>

namespace {

// Read in both directions, so a name is spelt once. The array's size is written out: a new action
// needs a row here and a higher count, otherwise its name comes out empty and cannot be read back.
const std::array<std::pair<HistoryAction, const char *>, 5> kActions = {{
    {HistoryAction::Read, "read"},
    {HistoryAction::Write, "write"},
    {HistoryAction::Verify, "verify"},
    {HistoryAction::Restore, "restore"},
    {HistoryAction::Print, "print"},
}};

// "read" is also an action's name, and "differs" and "stopped" are also reasons. Separate tables
// keep them apart, so a word has a meaning only together with the column it came from.
const std::array<std::pair<HistoryOutcome, const char *>, 9> kOutcomes = {{
    {HistoryOutcome::Read, "read"},
    {HistoryOutcome::Verified, "verified"},
    {HistoryOutcome::Written, "written"},
    {HistoryOutcome::Unchanged, "unchanged"},
    {HistoryOutcome::Differs, "differs"},
    {HistoryOutcome::Failed, "failed"},
    {HistoryOutcome::Refused, "refused"},
    {HistoryOutcome::Stopped, "stopped"},
    {HistoryOutcome::Printed, "printed"},
}};

// These words go into ReasonCode and are looked up again when a reason is shown. Renaming one
// makes records that hold the old word fall back to their stored text.
const std::array<std::pair<HistoryReason, const char *>, 16> kReasons = {{
    {HistoryReason::PortMissing, "port-missing"},
    {HistoryReason::PortDenied, "port-denied"},
    {HistoryReason::PortBusy, "port-busy"},
    {HistoryReason::PortFailed, "port-failed"},
    {HistoryReason::NoReply, "no-reply"},
    {HistoryReason::CorruptReply, "corrupt-reply"},
    {HistoryReason::LineLost, "line-lost"},
    {HistoryReason::SendFailed, "send-failed"},
    {HistoryReason::OtherVersion, "other-version"},
    {HistoryReason::CodeRefused, "code-refused"},
    {HistoryReason::ValueRefused, "value-refused"},
    {HistoryReason::Differs, "differs"},
    {HistoryReason::OtherDevice, "other-device"},
    {HistoryReason::NotReadBack, "not-read-back"},
    {HistoryReason::Stopped, "stopped"},
    {HistoryReason::PrinterFailed, "printer-failed"},
}};

// The same mark for the old and the new value, whatever their length, so nothing of either can be
// told from it.
const QString kSecretShown = QStringLiteral("***");

} // namespace

QString HistoryActionName(HistoryAction action) {
    for (const auto &[value, name] : kActions) {
        if (value == action) {
            return QLatin1String(name);
        }
    }
    return {};
}

// The match is exact, case included: "read" is found, while "Read" or an empty text gives nothing.
std::optional<HistoryAction> HistoryActionFromName(const QString &name) {
    for (const auto &[value, text] : kActions) {
        if (name == QLatin1String(text)) {
            return value;
        }
    }
    return std::nullopt;
}

QString HistoryOutcomeName(HistoryOutcome outcome) {
    for (const auto &[value, name] : kOutcomes) {
        if (value == outcome) {
            return QLatin1String(name);
        }
    }
    return {};
}

std::optional<HistoryOutcome> HistoryOutcomeFromName(const QString &name) {
    for (const auto &[value, text] : kOutcomes) {
        if (name == QLatin1String(text)) {
            return value;
        }
    }
    return std::nullopt;
}

QString HistoryReasonName(HistoryReason reason) {
    for (const auto &[value, name] : kReasons) {
        if (value == reason) {
            return QLatin1String(name);
        }
    }
    return {};
}

std::optional<HistoryReason> HistoryReasonFromName(const QString &name) {
    for (const auto &[value, text] : kReasons) {
        if (name == QLatin1String(text)) {
            return value;
        }
    }
    return std::nullopt;
}

// Takes the most specific cause first: a refusal before anything else, then the line's failure,
// then another version, then an undecodable reply. The order matters where a result carries
// several of these at once.
std::optional<HistoryReason> HistoryReasonOf(const CommandResult &result) {
    switch (result.Outcome) {
    case CommandResult::Status::Success:
        return std::nullopt;
    case CommandResult::Status::Refusal: {
        // The access codes a write carries are fields of their own block by name.
        const bool code = result.Error && result.Error->Field() &&
                          (result.Error->Field()->Name == QLatin1String("CurrentCode") ||
                           result.Error->Field()->Name == QLatin1String("NewCode"));
        // A refusal that names no error or no field counts as a refused value; the code reason
        // needs one of the two fields above.
        return code ? HistoryReason::CodeRefused : HistoryReason::ValueRefused;
    }
    case CommandResult::Status::Failure:
        break;
    }
    switch (result.LineFailure) {
    case ExchangeFailure::PortMissing:
        return HistoryReason::PortMissing;
    case ExchangeFailure::PortDenied:
        return HistoryReason::PortDenied;
    case ExchangeFailure::PortBusy:
        return HistoryReason::PortBusy;
    case ExchangeFailure::PortFailed:
        return HistoryReason::PortFailed;
    case ExchangeFailure::NoReply:
        return HistoryReason::NoReply;
    case ExchangeFailure::CorruptReply:
        return HistoryReason::CorruptReply;
    case ExchangeFailure::LineLost:
        return HistoryReason::LineLost;
    case ExchangeFailure::SendFailed:
        return HistoryReason::SendFailed;
    // The exchange itself did not fail, so the cause is looked for in the reply, below.
    case ExchangeFailure::None:
        break;
    }
    // Asked before Error: a reply of another version that also failed to decode is reported as the
    // version, not as corrupt.
    if (result.OtherVersion) {
        return HistoryReason::OtherVersion;
    }
    // An intact reply whose fields could not be decoded.
    if (result.Error) {
        return HistoryReason::CorruptReply;
    }
    // A failure with no known cause gives nothing, just as a success does. A caller must tell the
    // two apart by the result's Outcome, not by this value.
    return std::nullopt;
}

// The Polish texts are also the keys by which translations are found, under the context
// "HistoryReason". Changing a text here loses its translation until the catalogue is changed with
// it.
QString HistoryReasonText(HistoryReason reason) {
    // Written in Polish as the window shows them; the command line translates them.
    switch (reason) {
    case HistoryReason::PortMissing:
        return QCoreApplication::translate("HistoryReason", "port nie istnieje");
    case HistoryReason::PortDenied:
        return QCoreApplication::translate("HistoryReason", "brak uprawnień do portu");
    case HistoryReason::PortBusy:
        return QCoreApplication::translate("HistoryReason", "port jest używany przez inny program");
    case HistoryReason::PortFailed:
        return QCoreApplication::translate("HistoryReason", "nie można otworzyć portu");
    case HistoryReason::NoReply:
        return QCoreApplication::translate("HistoryReason", "urządzenie nie odpowiedziało");
    case HistoryReason::CorruptReply:
        return QCoreApplication::translate("HistoryReason", "odpowiedź urządzenia jest uszkodzona");
    case HistoryReason::LineLost:
        return QCoreApplication::translate("HistoryReason",
                                           "połączenie z urządzeniem zostało przerwane");
    case HistoryReason::SendFailed:
        return QCoreApplication::translate("HistoryReason",
                                           "nie udało się wysłać danych do urządzenia");
    case HistoryReason::OtherVersion:
        return QCoreApplication::translate("HistoryReason", "błędna wersja kodera");
    case HistoryReason::CodeRefused:
        return QCoreApplication::translate("HistoryReason",
                                           "niepoprawny kod dostępu; nic nie wysłano");
    case HistoryReason::ValueRefused:
        return QCoreApplication::translate(
            "HistoryReason", "wartości nie można zapisać w urządzeniu; nic nie wysłano");
    case HistoryReason::Differs:
        return QCoreApplication::translate("HistoryReason",
                                           "odczyt kontrolny pokazał inne wartości");
    case HistoryReason::OtherDevice:
        return QCoreApplication::translate(
            "HistoryReason", "w urządzeniu jest inny nadajnik niż w rekordzie; nic nie wysłano");
    case HistoryReason::NotReadBack:
        return QCoreApplication::translate(
            "HistoryReason", "zapis nie został odczytany ponownie: przebieg przerwano");
    case HistoryReason::Stopped:
        return QCoreApplication::translate("HistoryReason", "przebieg przerwano przed tym blokiem");
    case HistoryReason::PrinterFailed:
        return QCoreApplication::translate("HistoryReason", "nie udało się wydrukować etykiety");
    }
    return {};
}

// A known code wins over the stored text, so an old record is shown in the language of the present
// reader. The stored text serves where the code is empty or not in the table.
QString HistoryReasonShown(const HistoryRecord &record) {
    const std::optional<HistoryReason> reason = HistoryReasonFromName(record.ReasonCode);
    return reason ? HistoryReasonText(*reason) : record.Reason;
}

bool HistoryHasBlock(const HistoryRecord &record) {
    return record.Action != HistoryAction::Print;
}

// Builds the record of a label's printing from the record it belongs to. Station, run, port,
// device, job and attempt are copied so that the two can be matched; the time is the printing's
// own. Configurations and changes are not copied, since a print has no block.
HistoryRecord HistoryPrintRecord(const HistoryRecord &of, const QDateTime &time, bool printed,
                                 const QString &reason) {
    HistoryRecord record;
    record.Time = time;
    record.Station = of.Station;
    record.Operator = of.Operator;
    record.ToolVersion = of.ToolVersion;
    record.Frontend = of.Frontend;
    record.Run = of.Run;
    record.Port = of.Port;
    record.PortName = of.PortName;
    record.AdapterSerial = of.AdapterSerial;
    record.Phone = of.Phone;
    record.DeviceCode = of.DeviceCode;
    record.VersionByte = of.VersionByte;
    record.Unit = of.Unit;
    record.Job = of.Job;
    record.Attempt = of.Attempt;
    record.Action = HistoryAction::Print;
    record.Outcome = printed ? HistoryOutcome::Printed : HistoryOutcome::Failed;
    // On success the `reason` passed in is ignored. On failure the caller's text is kept in
    // Reason, but HistoryReasonShown still gives the general text, because the code is known.
    if (!printed) {
        record.ReasonCode = HistoryReasonName(HistoryReason::PrinterFailed);
        record.Reason = reason.isEmpty() ? HistoryReasonText(HistoryReason::PrinterFailed) : reason;
    }
    return record;
}

QList<HistoryChange> HistoryChanges(const QList<FieldDifference> &differences) {
    QList<HistoryChange> changes;
    for (const FieldDifference &difference : differences) {
        // The key stays, so the record still tells that a secret field differed, without either
        // value.
        if (difference.Secret) {
            changes.append({difference.Key, kSecretShown, kSecretShown});
        } else {
            changes.append({difference.Key, difference.Old, difference.New});
        }
    }
    return changes;
}

// Puts the one block into an otherwise empty profile and writes that as text. A state that cannot
// be written as a profile gives an empty text, which the rest of the history takes as a
// configuration not known.
QByteArray BlockProfileText(BlockId block, const ProgramState &state, bool odometerLayout) {
    Profile profile;
    PutStateBlock(block, state, odometerLayout, profile);
    try {
        // Never with secrets: the history keeps no PIN and no password.
        return ProfileToJson(profile, false);
    } catch (const ProfileError &) {
        return {};
    }
}

QString HistorySha256(const QByteArray &text) {
    // Even no bytes have a SHA-256 of 64 digits, which would look like a real configuration. An
    // empty hash keeps "not known" distinct.
    if (text.isEmpty()) {
        return {};
    }
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

// To be called after Before and After have their final texts, and again if either changes: nothing
// here renews the hashes by itself.
void HashConfigurations(HistoryRecord &record) {
    record.BeforeSha256 = HistorySha256(record.Before);
    record.AfterSha256 = HistorySha256(record.After);
}

// Both ways by hand: a listing of a million records turns a million times each way, and the
// general date parser and formatter of Qt take several times as long for this one fixed form.
QString HistoryTimeText(const QDateTime &time) {
    // An invalid time is an empty text, and HistoryTimeFromText turns that back into an invalid
    // time.
    if (!time.isValid()) {
        return {};
    }
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    // The form below has room for four digits of a year: 10000 would be written as "0000", and a
    // negative year would give characters that are not digits.
    if (date.year() < 0 || date.year() > 9999) {
        return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    }
    // Exactly the 24 characters of the form, with no terminating zero, so the length has to be
    // passed when the string is made.
    char16_t text[24];
    // Fills from the last digit backwards, which gives the leading zeros: put(20, 45, 3) writes 5
    // at 22, 4 at 21 and 0 at 20, hence "045".
    const auto put = [&text](int at, int value, int digits) {
        for (int d = digits - 1; d >= 0; --d) {
            text[at + d] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        }
    };
    put(0, date.year(), 4);
    text[4] = u'-';
    put(5, date.month(), 2);
    text[7] = u'-';
    put(8, date.day(), 2);
    text[10] = u'T';
    put(11, clock.hour(), 2);
    text[13] = u':';
    put(14, clock.minute(), 2);
    text[16] = u':';
    put(17, clock.second(), 2);
    text[19] = u'.';
    put(20, clock.msec(), 3);
    text[23] = u'Z';
    // The string copies the characters, so the local array may go out of scope.
    return QString(reinterpret_cast<const QChar *>(text), 24);
}

QDateTime HistoryTimeFromText(const QString &text) {
    // "2024-03-05T10:11:12.345Z", as the store keeps every time.
    static constexpr char16_t kForm[] = u"0000-00-00T00:00:00.000Z";
    // A '0' in the form stands for any ASCII digit, and other characters must match as they are.
    // The length is checked first, so no position past the end is read.
    bool fixed = text.size() == 24;
    for (qsizetype i = 0; fixed && i < 24; ++i) {
        const char16_t c = text.at(i).unicode();
        fixed = kForm[i] == u'0' ? (c >= u'0' && c <= u'9') : c == kForm[i];
    }
    if (fixed) {
        // Relies on the check above that these places hold digits. For "345" at 20 the value grows
        // 3, 34, 345.
        const auto number = [&text](qsizetype at, int digits) {
            int value = 0;
            for (int d = 0; d < digits; ++d) {
                value = value * 10 + (text.at(at + d).unicode() - u'0');
            }
            return value;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        const QTime clock(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
        // Digits in the right places may still name no real moment, such as 2024-02-30 or an hour
        // of 24. Those are left to the general parser below.
        if (date.isValid() && clock.isValid()) {
            return QDateTime(date, clock, Qt::UTC);
        }
    }
    // For texts of other shapes. One with an offset is converted, so 10:00+01:00 becomes 09:00
    // UTC; one without a zone is taken as local time; an unreadable one stays invalid.
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.toUTC();
}

// The member names must stay those that HistoryChangesFromJson asks for. No changes give "[]", not
// an empty text.
QByteArray HistoryChangesJson(const QList<HistoryChange> &changes) {
    QJsonArray array;
    for (const HistoryChange &change : changes) {
        array.append(QJsonObject{{QStringLiteral("key"), change.Key},
                                 {QStringLiteral("old"), change.Old},
                                 {QStringLiteral("new"), change.New}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Lenient by design of the Qt calls: text that is not a JSON array gives an empty list, and a
// missing or non-text member becomes an empty string, without an error.
QList<HistoryChange> HistoryChangesFromJson(const QByteArray &json) {
    QList<HistoryChange> changes;
    const QJsonArray array = QJsonDocument::fromJson(json).array();
    for (const QJsonValue &value : array) {
        const QJsonObject entry = value.toObject();
        changes.append({entry.value(QStringLiteral("key")).toString(),
                        entry.value(QStringLiteral("old")).toString(),
                        entry.value(QStringLiteral("new")).toString()});
    }
    return changes;
}

QString HistoryChangesText(const QList<HistoryChange> &changes) {
    QStringList parts;
    for (const HistoryChange &change : changes) {
        // The three values are filled in by one call, so a "%1" or "%2" inside a value is left as
        // it is; chained calls would replace it.
        parts.append(QStringLiteral("%1: %2 → %3").arg(change.Key, change.Old, change.New));
    }
    return parts.join(QStringLiteral("; "));
}

// A column added to the table for scripts appears here without a change. QJsonObject sorts its
// members by name, so the scripts' column order does not show in the JSON.
QJsonObject HistoryRecordJson(const HistoryRecord &record) {
    QJsonObject json;
    for (const HistoryColumn *column : HistoryScriptColumns()) {
        json.insert(QLatin1String(column->Script), column->JsonValue(record));
    }
    return json;
}
