#pragma once

// The history's columns, each described once: its name in the view history_records, where the
// store keeps it, its SQL type, how a HistoryRecord member becomes the stored value and back,
// and its name and value for scripts (`history --json` and `--csv`). The schema, the insert,
// the listings, the JSON of a record and the CSV of the command line all read this table; none
// spells a column again.
//
// From schema version 2 on a record's own values are in its row of history_entries, and what
// many records repeat is kept once, in a row that the record refers to by number: its run's
// identity, its port's names, and each of its two configurations (a profile text by its
// SHA-256). The view history_records joins them back into one row per record.

#include "HistoryRecord.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstddef>

// Where a column's value is kept.
enum class HistoryHome {
    Entry,  // the record's own row of history_entries
    Run,    // the row of history_runs it refers to
    Port,   // the row of history_ports it refers to
    Before, // the row of history_configurations holding its configuration before
    After,  // the row of history_configurations holding its configuration after
};

// A table whose rows records share, and how a record refers to one of them.
struct HistoryHomeTable {
    HistoryHome Home;
    const char *Table;
    // Its letter in the view's joins.
    const char *Alias;
    // The column of history_entries holding the row's number, and its place among the columns
    // of history_entries.
    const char *Reference;
    int Place;
    // A record may have none (a configuration that is not known): the reference is NULL then.
    bool Optional;
    // The view carries the reference too: a listing of one port asks for it by its index.
    bool InView;
};

struct HistoryColumn {
    // In the view history_records, in listings and in questions asked in SQL.
    const char *Name;
    HistoryHome Home;
    // Its name in its home table, where that differs from Name (a configuration's "sha256").
    const char *Stored;
    // Its place among the columns of its home table.
    int Place;
    // Its SQL type and constraints, the same for SQLite and PostgreSQL.
    const char *Type;
    // Part of the identity of its home's row: a run, a port, a configuration is stored once.
    bool Key;
    // The schema version that first had it.
    int Since;
    // A listing reads it; false for what only a whole record holds (a configuration's text).
    bool Listed;
    // Its name for scripts, and its place in their columns; nullptr and -1 where scripts do
    // not see it.
    const char *Script;
    int ScriptPlace;
    // The record's text member that the column holds as it is. Each function below, where
    // given, does its part instead: a column without a member gives all it needs.
    QString HistoryRecord::*Text;
    // The value stored, and back into the record.
    QVariant (*Get)(const HistoryRecord &);
    void (*Set)(HistoryRecord &, const QVariant &);
    // The value scripts see, in JSON and as a CSV cell.
    QJsonValue (*Json)(const HistoryRecord &);
    QString (*Csv)(const HistoryRecord &);

    QString NameText() const { return QLatin1String(Name); }
    // Its name in its home table.
    QString StoredName() const { return QLatin1String(Stored != nullptr ? Stored : Name); }
    // The value as stored: never NULL, every column being NOT NULL (a text not known is empty).
    QVariant Value(const HistoryRecord &record) const;
    void Read(HistoryRecord &record, const QVariant &value) const;
    QJsonValue JsonValue(const HistoryRecord &record) const;
    QString CsvText(const HistoryRecord &record) const;
};

// Every column, in the order of the view history_records.
struct HistoryColumnList {
    const HistoryColumn *First;
    std::size_t Size;
    const HistoryColumn *begin() const { return First; }
    const HistoryColumn *end() const { return First + Size; }
};
HistoryColumnList HistoryColumnTable();

// The tables records share, in the order they are made.
struct HistoryHomeList {
    const HistoryHomeTable *First;
    std::size_t Size;
    const HistoryHomeTable *begin() const { return First; }
    const HistoryHomeTable *end() const { return First + Size; }
};
HistoryHomeList HistoryHomeTables();
const HistoryHomeTable &HistoryHomeOf(HistoryHome home);

// The columns of a listing, in the view's order; a whole record's, with the configurations'
// texts too.
const QList<const HistoryColumn *> &HistoryListedColumns();
const QList<const HistoryColumn *> &HistoryWholeColumns();
// The columns scripts see, in their order.
const QList<const HistoryColumn *> &HistoryScriptColumns();
// The columns of a table records share, in their order there.
const QList<const HistoryColumn *> &HistoryHomeColumns(HistoryHome home);
