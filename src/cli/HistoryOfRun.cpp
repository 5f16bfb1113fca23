/*
 * Ties the life of a history writer to one run: the location is settled first, a writer is started
 * for it, and finishing drains that writer and turns its summary into at most one warning. A null
 * writer stands for a history that is off, and the finish accepts it, so callers need no check of
 * their own.
 */
#include "HistoryOfRun.h"

#include "Output.h"

#include <QCoreApplication>

HistoryLocation HistoryLocationFor(const QString &store) {
    return HistoryLocationFromEnvironment(store);
}

std::unique_ptr<HistoryWriter> StartHistoryWriter(const HistoryLocation &location) {
    if (location.IsOff()) {
        return nullptr;
    }
    auto writer = std::make_unique<HistoryWriter>(
        location, DefaultSpoolFolder(),
        HistoryRun::ForThisProcess(QStringLiteral("cli"), QCoreApplication::applicationVersion()));
    writer->Start();
    return writer;
}

void FinishHistoryWriter(std::unique_ptr<HistoryWriter> &writer) {
    if (!writer) {
        return;
    }
    // The summary is held by value, so it stays readable after the writer is destroyed on the next
    // line.
    const HistoryWriterSummary summary = writer->Finish();
    writer.reset();
    if (summary.Spooled == 0 && summary.Lost == 0) {
        return;
    }
    // One line, whatever happened: the run itself went on.
    QString line = QCoreApplication::translate("HistoryCommand", "History: ");
    // translate() puts the count into %n, and arg() then fills %1 in this piece alone, not in the
    // text already in the line. simplified() folds line breaks in the problem into spaces, which
    // keeps the warning on one line.
    if (summary.Spooled > 0) {
        line += QCoreApplication::translate("HistoryCommand",
                                            "%n record(s) of this run could not be stored (%1);",
                                            nullptr, summary.Spooled)
                    .arg(summary.Problem.simplified());
        // The verb agrees with its own count, not with the run's.
        const int waiting = static_cast<int>(summary.Waiting);
        // A negative count selects the sentence without a number: 3 gives "3 record(s) wait in the
        // spool", -1 gives "they wait in the spool".
        line += waiting >= 0 ? QCoreApplication::translate(
                                   "HistoryCommand",
                                   " %n record(s) wait in the spool %1 for that store, and "
                                   "programator-cli history --sync sends them.",
                                   nullptr, waiting)
                                   .arg(summary.SpoolPath)
                             : QCoreApplication::translate(
                                   "HistoryCommand",
                                   " they wait in the spool %1 for that store, and programator-cli "
                                   "history --sync sends them.")
                                   .arg(summary.SpoolPath);
    }
    if (summary.Lost > 0) {
        // The space is needed only when the sentence about spooled records came before; otherwise
        // the line already ends in the one after "History:".
        line += (summary.Spooled > 0 ? QStringLiteral(" ") : QString()) +
                QCoreApplication::translate("HistoryCommand",
                                            "%n record(s) could not be kept, not even in the "
                                            "spool (%1).",
                                            nullptr, summary.Lost)
                    .arg(summary.Problem.simplified());
    }
    PrintErr(line);
}
