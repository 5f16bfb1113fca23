#include "HistoryColumns.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

QVariant TimeValue(const HistoryRecord &record) {
    return HistoryTimeText(record.Time);
}
void SetTime(HistoryRecord &record, const QVariant &value) {
    record.Time = HistoryTimeFromText(value.toString());
}
QJsonValue TimeJson(const HistoryRecord &record) {
    return HistoryTimeText(record.Time);
}
QString TimeCsv(const HistoryRecord &record) {
    return HistoryTimeText(record.Time);
}

QVariant SequenceValue(const HistoryRecord &record) {
    return record.Sequence;
}
void SetSequence(HistoryRecord &record, const QVariant &value) {
    record.Sequence = value.toInt();
}

// A print record is of no block: its block is an empty text, stored and shown, which a reader
// that knows blocks alone takes for a block it does not know.
QString BlockText(const HistoryRecord &record) {
    return HistoryHasBlock(record) ? BlockKey(record.Block) : QStringLiteral("");
}
QVariant BlockValue(const HistoryRecord &record) {
    return BlockText(record);
}
void SetBlock(HistoryRecord &record, const QVariant &value) {
    record.Block = BlockFromKey(value.toString()).value_or(BlockId::Encoder);
}
QJsonValue BlockJson(const HistoryRecord &record) {
    return BlockText(record);
}
QString BlockCsv(const HistoryRecord &record) {
    return BlockText(record);
}

QVariant ActionValue(const HistoryRecord &record) {
    return HistoryActionName(record.Action);
}
void SetAction(HistoryRecord &record, const QVariant &value) {
    record.Action = HistoryActionFromName(value.toString()).value_or(HistoryAction::Read);
}
QJsonValue ActionJson(const HistoryRecord &record) {
    return HistoryActionName(record.Action);
}
QString ActionCsv(const HistoryRecord &record) {
    return HistoryActionName(record.Action);
}

QVariant OutcomeValue(const HistoryRecord &record) {
    return HistoryOutcomeName(record.Outcome);
}
void SetOutcome(HistoryRecord &record, const QVariant &value) {
    record.Outcome = HistoryOutcomeFromName(value.toString()).value_or(HistoryOutcome::Failed);
}
QJsonValue OutcomeJson(const HistoryRecord &record) {
    return HistoryOutcomeName(record.Outcome);
}
QString OutcomeCsv(const HistoryRecord &record) {
    return HistoryOutcomeName(record.Outcome);
}

// A CSV is read by people: the reason in the reader's language. The run's own words are in the
// JSON and in `history show`.
QString ReasonCsv(const HistoryRecord &record) {
    return HistoryReasonShown(record);
}

QVariant ChangedValue(const HistoryRecord &record) {
    return QString::fromUtf8(HistoryChangesJson(record.Changed));
}
void SetChanged(HistoryRecord &record, const QVariant &value) {
    // A batch's records repeat a few texts of changes: each is read once, not once a record. A
    // store lives on one thread, and so does what it has read.
    thread_local QHash<QString, QList<HistoryChange>> known;
    const QString changed = value.toString();
    if (const auto found = known.constFind(changed); found != known.cend()) {
        record.Changed = *found;
        return;
    }
    record.Changed = HistoryChangesFromJson(changed.toUtf8());
    if (known.size() >= 256) {
        known.clear();
    }
    known.insert(changed, record.Changed);
}
QJsonValue ChangedJson(const HistoryRecord &record) {
    return QJsonDocument::fromJson(HistoryChangesJson(record.Changed)).array();
}
QString ChangedCsv(const HistoryRecord &record) {
    return HistoryChangesText(record.Changed);
}

// A configuration is stored by the hash of its text, whatever hash the record came with.
QVariant BeforeShaValue(const HistoryRecord &record) {
    return HistorySha256(record.Before);
}
QVariant AfterShaValue(const HistoryRecord &record) {
    return HistorySha256(record.After);
}

QVariant BeforeValue(const HistoryRecord &record) {
    return QString::fromUtf8(record.Before);
}
void SetBefore(HistoryRecord &record, const QVariant &value) {
    record.Before = value.toString().toUtf8();
}
QVariant AfterValue(const HistoryRecord &record) {
    return QString::fromUtf8(record.After);
}
void SetAfter(HistoryRecord &record, const QVariant &value) {
    record.After = value.toString().toUtf8();
}

QVariant CodeSentValue(const HistoryRecord &record) {
    return record.CodeSent ? 1 : 0;
}
void SetCodeSent(HistoryRecord &record, const QVariant &value) {
    record.CodeSent = value.toInt() != 0;
}
QJsonValue CodeSentJson(const HistoryRecord &record) {
    return record.CodeSent;
}
QString CodeSentCsv(const HistoryRecord &record) {
    return record.CodeSent ? QStringLiteral("true") : QStringLiteral("false");
}

constexpr const char *kText = "TEXT NOT NULL";
constexpr const char *kInteger = "INTEGER NOT NULL";
// A column added to a table that holds records already.
constexpr const char *kTextEmpty = "TEXT NOT NULL DEFAULT ''";

// A column kept as it is by a text member of the record.
constexpr HistoryColumn TextColumn(const char *name, HistoryHome home, int place,
                                   QString HistoryRecord::*member, const char *script,
                                   int scriptPlace) {
    return {name,    home,    nullptr, place,       kText,  home != HistoryHome::Entry,
            1,       true,    script,  scriptPlace, member, nullptr,
            nullptr, nullptr, nullptr};
}

// A column whose value is made and read by functions.
constexpr HistoryColumn MadeColumn(const char *name, HistoryHome home, int place, const char *type,
                                   QVariant (*get)(const HistoryRecord &),
                                   void (*set)(HistoryRecord &, const QVariant &),
                                   const char *script, int scriptPlace,
                                   QJsonValue (*json)(const HistoryRecord &),
                                   QString (*csv)(const HistoryRecord &)) {
    return {name,   home,        nullptr, place, type, false, 1,  true,
            script, scriptPlace, nullptr, get,   set,  json,  csv};
}

constexpr HistoryColumn Configuration(HistoryColumn column, const char *stored, bool key) {
    column.Stored = stored;
    column.Key = key;
    column.Listed = key;
    return column;
}

constexpr HistoryColumn Typed(HistoryColumn column, const char *type) {
    column.Type = type;
    return column;
}

// A column that came with a later schema version.
constexpr HistoryColumn Since(HistoryColumn column, int version) {
    column.Since = version;
    return column;
}

// A text member whose stored value is made from other members.
constexpr HistoryColumn StoredFrom(HistoryColumn column, QVariant (*get)(const HistoryRecord &)) {
    column.Get = get;
    return column;
}

constexpr HistoryColumn ShownAs(HistoryColumn column, QString (*csv)(const HistoryRecord &)) {
    column.Csv = csv;
    return column;
}

using H = HistoryHome;
using R = HistoryRecord;

// In the order of the view. Place: among the columns of its home table; the references of
// history_entries take places 3, 4, 14 and 15 (see kHomes). ScriptPlace: in --csv.
constexpr HistoryColumn kColumns[] = {
    Typed(TextColumn("id", H::Entry, 0, &R::Id, "id", 0), "TEXT NOT NULL PRIMARY KEY"),
    MadeColumn("recorded_at", H::Entry, 1, kText, TimeValue, SetTime, "time", 1, TimeJson, TimeCsv),
    MadeColumn("seq", H::Entry, 2, kInteger, SequenceValue, SetSequence, nullptr, -1, nullptr,
               nullptr),
    // The run's own identity comes first in its table.
    TextColumn("station", H::Run, 1, &R::Station, "station", 2),
    TextColumn("operator_name", H::Run, 2, &R::Operator, "operator", 3),
    TextColumn("tool_version", H::Run, 3, &R::ToolVersion, "tool_version", 4),
    TextColumn("frontend", H::Run, 4, &R::Frontend, "frontend", 5),
    TextColumn("run", H::Run, 0, &R::Run, "run", 6),
    TextColumn("port", H::Port, 0, &R::Port, "port", 7),
    TextColumn("port_name", H::Port, 1, &R::PortName, "port_name", 8),
    TextColumn("adapter_serial", H::Port, 2, &R::AdapterSerial, "adapter_serial", 9),
    TextColumn("phone", H::Entry, 5, &R::Phone, "phone", 16),
    TextColumn("device_code", H::Entry, 6, &R::DeviceCode, "device_code", 17),
    TextColumn("version_byte", H::Entry, 7, &R::VersionByte, "version_byte", 18),
    MadeColumn("block", H::Entry, 8, kText, BlockValue, SetBlock, "block", 11, BlockJson, BlockCsv),
    MadeColumn("action", H::Entry, 9, kText, ActionValue, SetAction, "action", 10, ActionJson,
               ActionCsv),
    MadeColumn("outcome", H::Entry, 10, kText, OutcomeValue, SetOutcome, "outcome", 12, OutcomeJson,
               OutcomeCsv),
    ShownAs(TextColumn("reason", H::Entry, 11, &R::Reason, "reason", 13), ReasonCsv),
    // Records of version 1 had no code: theirs is empty.
    Since(Typed(TextColumn("reason_code", H::Entry, 12, &R::ReasonCode, "reason_code", 14),
                kTextEmpty),
          2),
    MadeColumn("changed", H::Entry, 13, kText, ChangedValue, SetChanged, "changed", 15, ChangedJson,
               ChangedCsv),
    // A configuration's hash is its identity. The view shows "" for a record without one.
    Configuration(
        StoredFrom(TextColumn("before_sha256", H::Before, 0, &R::BeforeSha256, "before_sha256", 19),
                   BeforeShaValue),
        "sha256", true),
    Configuration(
        StoredFrom(TextColumn("after_sha256", H::After, 0, &R::AfterSha256, "after_sha256", 20),
                   AfterShaValue),
        "sha256", true),
    Configuration(MadeColumn("before_profile", H::Before, 1, kText, BeforeValue, SetBefore, nullptr,
                             -1, nullptr, nullptr),
                  "profile", false),
    Configuration(MadeColumn("after_profile", H::After, 1, kText, AfterValue, SetAfter, nullptr, -1,
                             nullptr, nullptr),
                  "profile", false),
    MadeColumn("code_sent", H::Entry, 16, kInteger, CodeSentValue, SetCodeSent, "code_sent", 21,
               CodeSentJson, CodeSentCsv),
    // A production line's: the unit scanned, the job, and the attempt at the unit. Records made
    // before version 3 had none: theirs are empty. Scripts find them after the older columns.
    Since(Typed(TextColumn("unit", H::Entry, 17, &R::Unit, "unit", 22), kTextEmpty), 3),
    Since(Typed(TextColumn("job", H::Entry, 18, &R::Job, "job", 23), kTextEmpty), 3),
    Since(Typed(TextColumn("attempt", H::Entry, 19, &R::Attempt, "attempt", 24), kTextEmpty), 3),
};

// In the order they are made. A run and a port are always known; a configuration may not be.
constexpr HistoryHomeTable kHomes[] = {
    {H::Before, "history_configurations", "b", "before_id", 14, true, false},
    {H::After, "history_configurations", "a", "after_id", 15, true, false},
    {H::Run, "history_runs", "r", "run_id", 3, false, false},
    {H::Port, "history_ports", "p", "port_id", 4, false, true},
};

constexpr bool SameText(const char *a, const char *b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Each table's columns hold the places 0 to n-1 once each (history_entries with its references).
constexpr bool PlacesAreWhole() {
    for (const HistoryHomeTable &home : kHomes) {
        int columns = 0;
        for (const HistoryColumn &column : kColumns) {
            columns += column.Home == home.Home ? 1 : 0;
        }
        for (int place = 0; place < columns; ++place) {
            int found = 0;
            for (const HistoryColumn &column : kColumns) {
                found += column.Home == home.Home && column.Place == place ? 1 : 0;
            }
            if (found != 1) {
                return false;
            }
        }
    }
    int entryColumns = static_cast<int>(std::size(kHomes));
    for (const HistoryColumn &column : kColumns) {
        entryColumns += column.Home == HistoryHome::Entry ? 1 : 0;
    }
    for (int place = 0; place < entryColumns; ++place) {
        int found = 0;
        for (const HistoryColumn &column : kColumns) {
            found += column.Home == HistoryHome::Entry && column.Place == place ? 1 : 0;
        }
        for (const HistoryHomeTable &home : kHomes) {
            found += home.Place == place ? 1 : 0;
        }
        if (found != 1) {
            return false;
        }
    }
    return true;
}

// The columns scripts see hold the places 0 to n-1 once each, under names of their own.
constexpr bool ScriptPlacesAreWhole() {
    int shown = 0;
    for (const HistoryColumn &column : kColumns) {
        shown += column.Script != nullptr ? 1 : 0;
        if ((column.Script != nullptr) != (column.ScriptPlace >= 0)) {
            return false;
        }
    }
    for (int place = 0; place < shown; ++place) {
        int found = 0;
        for (const HistoryColumn &column : kColumns) {
            found += column.ScriptPlace == place ? 1 : 0;
        }
        if (found != 1) {
            return false;
        }
    }
    for (const HistoryColumn &a : kColumns) {
        for (const HistoryColumn &b : kColumns) {
            if (&a != &b &&
                (SameText(a.Name, b.Name) ||
                 (a.Script != nullptr && b.Script != nullptr && SameText(a.Script, b.Script)))) {
                return false;
            }
        }
    }
    return true;
}

// Each column is stored and read back, and shown to scripts where they see it, by its text
// member or by functions of its own.
constexpr bool AccessIsWhole() {
    for (const HistoryColumn &column : kColumns) {
        const bool member = column.Text != nullptr;
        if (!member && (column.Get == nullptr || column.Set == nullptr)) {
            return false;
        }
        if (column.Script != nullptr && !member &&
            (column.Json == nullptr || column.Csv == nullptr)) {
            return false;
        }
    }
    return true;
}

static_assert(PlacesAreWhole(), "every table's columns need places 0 to n-1, each once");
static_assert(ScriptPlacesAreWhole(), "the scripts' columns need places 0 to n-1 and own names");
static_assert(AccessIsWhole(), "every column needs one way to be read and written");

QList<const HistoryColumn *> ColumnsWhere(bool (*keep)(const HistoryColumn &)) {
    QList<const HistoryColumn *> columns;
    for (const HistoryColumn &column : kColumns) {
        if (keep(column)) {
            columns.append(&column);
        }
    }
    return columns;
}

} // namespace

QVariant HistoryColumn::Value(const HistoryRecord &record) const {
    if (Get != nullptr) {
        return Get(record);
    }
    const QString &text = record.*Text;
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

void HistoryColumn::Read(HistoryRecord &record, const QVariant &value) const {
    if (Set != nullptr) {
        Set(record, value);
    } else {
        record.*Text = value.toString();
    }
}

QJsonValue HistoryColumn::JsonValue(const HistoryRecord &record) const {
    return Json != nullptr ? Json(record) : QJsonValue(record.*Text);
}

QString HistoryColumn::CsvText(const HistoryRecord &record) const {
    return Csv != nullptr ? Csv(record) : record.*Text;
}

HistoryColumnList HistoryColumnTable() {
    return {kColumns, std::size(kColumns)};
}

HistoryHomeList HistoryHomeTables() {
    return {kHomes, std::size(kHomes)};
}

const HistoryHomeTable &HistoryHomeOf(HistoryHome home) {
    return *std::find_if(std::begin(kHomes), std::end(kHomes),
                         [home](const HistoryHomeTable &table) { return table.Home == home; });
}

const QList<const HistoryColumn *> &HistoryListedColumns() {
    static const QList<const HistoryColumn *> columns =
        ColumnsWhere([](const HistoryColumn &column) { return column.Listed; });
    return columns;
}

const QList<const HistoryColumn *> &HistoryWholeColumns() {
    static const QList<const HistoryColumn *> columns =
        HistoryListedColumns() +
        ColumnsWhere([](const HistoryColumn &column) { return !column.Listed; });
    return columns;
}

const QList<const HistoryColumn *> &HistoryScriptColumns() {
    static const QList<const HistoryColumn *> columns = [] {
        QList<const HistoryColumn *> shown =
            ColumnsWhere([](const HistoryColumn &column) { return column.Script != nullptr; });
        std::sort(shown.begin(), shown.end(), [](const HistoryColumn *a, const HistoryColumn *b) {
            return a->ScriptPlace < b->ScriptPlace;
        });
        return shown;
    }();
    return columns;
}

const QList<const HistoryColumn *> &HistoryHomeColumns(HistoryHome home) {
    static const auto homes = [] {
        std::array<QList<const HistoryColumn *>, 5> lists;
        for (const HistoryColumn &column : kColumns) {
            lists.at(static_cast<std::size_t>(column.Home)).append(&column);
        }
        for (QList<const HistoryColumn *> &list : lists) {
            std::sort(list.begin(), list.end(), [](const HistoryColumn *a, const HistoryColumn *b) {
                return a->Place < b->Place;
            });
        }
        return lists;
    }();
    return homes.at(static_cast<std::size_t>(home));
}
