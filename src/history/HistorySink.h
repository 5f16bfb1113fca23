#pragma once

// What a front end hands its records to, and what every record of one process shares. The
// writer (HistoryWriter) is the one implementation; the window program gets it from a library
// it loads once its first window is on the screen, so this side needs no database library.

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
    int Stored = 0;  // taken by the store
    int Spooled = 0; // put in the spool because the store did not take them
    int Lost = 0;    // neither the store nor the spool took them
    int Resent = 0;  // spooled earlier, now delivered to the store
    // Records in the spool when the writer ended, of any process; -1 when it cannot say.
    qint64 Waiting = 0;
    // Why the store did not take records, when it did not.
    QString Problem;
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
    virtual HistoryWriterSummary Finish() = 0;
};

// A new record or run id: a UUID without braces.
QString NewHistoryId();
