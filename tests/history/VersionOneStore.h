#pragma once

// A history store as the first schema left it, made the way that program made it: one table
// holding every record with its configurations' texts, and the schema version 1. The tests of
// the migration make one of these on SQLite and on PostgreSQL, open it with today's store, and
// compare what comes back with what went in.

#include "history/HistoryRecord.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

inline const QStringList &VersionOneSchema() {
    static const QStringList statements = {
        QStringLiteral("CREATE TABLE history_schema (version INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO history_schema (version) VALUES (1)"),
        QStringLiteral("CREATE TABLE history_records (id TEXT NOT NULL PRIMARY KEY, "
                       "recorded_at TEXT NOT NULL, seq INTEGER NOT NULL, station TEXT NOT NULL, "
                       "operator_name TEXT NOT NULL, tool_version TEXT NOT NULL, "
                       "frontend TEXT NOT NULL, run TEXT NOT NULL, port TEXT NOT NULL, "
                       "port_name TEXT NOT NULL, adapter_serial TEXT NOT NULL, "
                       "phone TEXT NOT NULL, device_code TEXT NOT NULL, "
                       "version_byte TEXT NOT NULL, block TEXT NOT NULL, action TEXT NOT NULL, "
                       "outcome TEXT NOT NULL, reason TEXT NOT NULL, changed TEXT NOT NULL, "
                       "before_profile TEXT NOT NULL, after_profile TEXT NOT NULL, "
                       "before_sha256 TEXT NOT NULL, after_sha256 TEXT NOT NULL, "
                       "code_sent INTEGER NOT NULL)"),
        QStringLiteral(
            "CREATE INDEX history_records_phone ON history_records (phone, recorded_at)"),
        QStringLiteral("CREATE INDEX history_records_port ON history_records (port, recorded_at)"),
        QStringLiteral("CREATE INDEX history_records_time ON history_records (recorded_at)"),
    };
    return statements;
}

// Makes the schema of version 1 in `db` (open, empty) and stores the records in it as that
// program did, each field as it is in the record (its hashes too, even when missing). Returns
// the error, empty when all went in.
inline QString MakeVersionOneStore(QSqlDatabase &db, const QList<HistoryRecord> &records) {
    QSqlQuery query(db);
    for (const QString &statement : VersionOneSchema()) {
        if (!query.exec(statement)) {
            return statement + QStringLiteral(": ") + query.lastError().text();
        }
    }
    for (const HistoryRecord &record : records) {
        query.prepare(QStringLiteral("INSERT INTO history_records VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QVariantList values = {
            record.Id,
            HistoryTimeText(record.Time),
            record.Sequence,
            record.Station,
            record.Operator,
            record.ToolVersion,
            record.Frontend,
            record.Run,
            record.Port,
            record.PortName,
            record.AdapterSerial,
            record.Phone,
            record.DeviceCode,
            record.VersionByte,
            BlockKey(record.Block),
            HistoryActionName(record.Action),
            HistoryOutcomeName(record.Outcome),
            record.Reason,
            QString::fromUtf8(HistoryChangesJson(record.Changed)),
            QString::fromUtf8(record.Before),
            QString::fromUtf8(record.After),
            record.BeforeSha256,
            record.AfterSha256,
            record.CodeSent ? 1 : 0,
        };
        for (const QVariant &value : values) {
            const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
            query.addBindValue(nullText ? QVariant(QStringLiteral("")) : value);
        }
        if (!query.exec()) {
            return query.lastError().text();
        }
    }
    return {};
}

// Records as a workshop's version-1 store holds them: two configurations written back and
// forth on two trackers through two ports in two runs, a failed read with none, texts full of
// quotes and Polish letters, and one record whose configuration came without its hash.
inline QList<HistoryRecord> VersionOneRecords() {
    const QByteArray first = QByteArrayLiteral(
        "{\n    \"programator-profile\": 1,\n    \"master\": {\n        \"NetTestInterval\": 15,\n"
        "        \"NetTestAddress\": \"10.0.0.1\"\n    }\n}\n");
    const QByteArray second =
        QStringLiteral(
            "{\"programator-profile\": 1, \"slave\": {\"GprsApn\": \"zażółć.gęślą's\"}}\n")
            .toUtf8();
    const QByteArray third = QByteArrayLiteral("{\"programator-profile\": 1, \"encoder\": {}}\n");
    const auto make = [](int n, const QByteArray &before, const QByteArray &after) {
        HistoryRecord record;
        record.Id = QStringLiteral("0e0e0e0e-0000-4000-8000-00000000000%1").arg(n);
        record.Time = QDateTime::fromString(QStringLiteral("2024-03-05T10:11:1%1.345Z").arg(n),
                                            Qt::ISODateWithMs);
        record.Sequence = n;
        record.Station = n / 2 == 1 ? QStringLiteral("stan-2") : QStringLiteral("o'brien's");
        record.Operator = QStringLiteral("anna");
        record.ToolVersion = QStringLiteral("3.4");
        record.Frontend = n / 2 < 2 ? QStringLiteral("cli") : QStringLiteral("window");
        record.Run = QStringLiteral("run-%1").arg(n / 2);
        record.Port = QStringLiteral("/dev/ttyUSB%1").arg(n % 2);
        record.PortName =
            n % 2 == 0 ? QStringLiteral("/dev/serial/by-id/usb-FTDI-A5\"0") : QString();
        record.AdapterSerial = n % 2 == 0 ? QStringLiteral("A50") : QString();
        record.Phone = QStringLiteral("+4860010020%1").arg(n % 2);
        record.DeviceCode = QStringLiteral("567%1").arg(n % 2);
        record.VersionByte = QStringLiteral("FF");
        record.Block = BlockId::Master;
        record.Action = HistoryAction::Write;
        record.Outcome = HistoryOutcome::Verified;
        record.Changed = {
            {QStringLiteral("master.NetTestInterval"), QStringLiteral("15"), QStringLiteral("42")}};
        record.Before = before;
        record.After = after;
        HashConfigurations(record);
        record.CodeSent = n % 2 == 1;
        return record;
    };
    HistoryRecord failed = make(4, {}, {});
    failed.Action = HistoryAction::Read;
    failed.Outcome = HistoryOutcome::Failed;
    failed.Reason = QStringLiteral("no reply\nfrom \"the\" device");
    failed.Changed.clear();
    HistoryRecord unhashed = make(5, third, first);
    unhashed.BeforeSha256.clear();
    return {make(1, first, second), make(2, second, first), make(3, first, first), failed,
            unhashed};
}
