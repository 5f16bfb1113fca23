#pragma once

// What a front end hands its records to, and what every record of one process shares. The
// writer (HistoryWriter) is the one implementation; the recorder and the windows hold only this
// side, which needs no database library.

#include "HistoryRecord.h"

#include <QString>

#include <functional>

// What every record of one process shares.
struct HistoryRun {
    QString Station;     // host name
    QString Operator;    // login name
    QString ToolVersion; // e.g. "3.4"
    QString Frontend;    // "window" or "cli"
    QString Run;         // a UUID, one per process

    // This process: the host's name, the user's login name and a new run id.
    static HistoryRun ForThisProcess(const QString &frontend, const QString &toolVersion);
};

// How the writing went, for the one line a front end shows.
struct HistoryWriterSummary {
    // Why records were not stored, as data: a front end says it in its own words.
    enum class ProblemKind {
        None,
        // The store could not be opened or reached; it may work later.
        Unreachable,
        // The store is not one this program may use (foreign, damaged, a newer schema).
        Refused,
        // The store was open but did not take the records.
        NotTaken,
        // Not even the spool took them.
        SpoolFailed,
    };

    int Stored = 0;  // newly stored by the store
    int Spooled = 0; // put in the spool because the store did not take them
    int Lost = 0;    // neither the store nor the spool took them
    int Resent = 0;  // spooled earlier, now newly stored by the store
    // Records waiting in this store's spool, of any process: when the writer ended, or when a
    // Notify callback is called; -1 when it cannot say.
    qint64 Waiting = 0;
    // The first problem met, and its text (the store's own message, naming it).
    ProblemKind Kind = ProblemKind::None;
    QString Problem;
    // This store's spool file.
    QString SpoolPath;
};

// The writer as the front ends use it; HistoryWriter says what each call does.
class HistorySink {
public:
    HistorySink() = default;
    virtual ~HistorySink() = default;
    HistorySink(const HistorySink &) = delete;
    HistorySink &operator=(const HistorySink &) = delete;

    virtual const HistoryRun &Run() const = 0;
    virtual void SetProblemHandler(std::function<void(const QString &)> handler) = 0;
    virtual void Start() = 0;
    virtual void Record(HistoryRecord record) = 0;
    virtual void Flush() = 0;
    virtual void Notify(std::function<void(const HistoryWriterSummary &)> done) = 0;
    virtual HistoryWriterSummary Finish() = 0;
};

// A new record or run id: a UUID without braces.
QString NewHistoryId();
