// Each block's read, from the command's start to its result logged and decoded, less the time
// of the request and the reply on the line.

#include "Measurements.h"

#include "Statistics.h"
#include "WindowCommands.h"

#include "app/Application.h"
#include "app/Unit1.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// These reads are left out of the samples, but they must succeed like the others and the first of
// them sets the expected reply length.
constexpr int kWarmUpReads = 3;

struct ReadFigures {
    bool ok = false;
    int wireBytes = 0;
    Summary raw;
    Summary overhead;
};

// Runs warmUp + count reads in a row. The first failure ends the run with ok still false and the
// summaries empty, so samples already taken are dropped and callers must check ok first.
ReadFigures MeasureReads(Programator &programator, const ReadBlock &block, int count, int warmUp) {
    TForm1 &form = programator.Form1();
    ReadFigures figures;
    std::vector<double> raw;
    std::vector<double> overhead;
    for (int i = 0; i < warmUp + count; ++i) {
        // A short idle gap, as between two clicks, so each read starts on a quiet line.
        QTest::qWait(10);
        QElapsedTimer timer;
        timer.start();
        (form.*block.command)();
        // Taken before the result is checked, so the checks below add nothing to the sample.
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (!ReadSucceeded(form)) {
            Err() << block.name << " read " << i + 1 << " failed: " << LastLogLine(form) << '\n';
            return figures;
        }
        const int bytes = ReplyWireBytes(form.Link().ReplyBuffer[block.kind]);
        // Zero means no reply has been seen yet. Later replies must match the first in length,
        // because the table states a single reply size and line time for the whole block.
        if (figures.wireBytes != 0 && bytes != figures.wireBytes) {
            Err() << block.name << " reply changed length: " << bytes << " after "
                  << figures.wireBytes << " bytes\n";
            return figures;
        }
        figures.wireBytes = bytes;
        if (i >= warmUp) {
            raw.push_back(ms);
            // Both directions count as line time: a 10-byte request with a 40-byte reply would
            // take 50 * kMsPerByte off the raw time.
            overhead.push_back(ms - (RequestWireBytes(block.kind) + bytes) * kMsPerByte);
        }
    }
    figures.raw = Summarise(raw);
    figures.overhead = Summarise(overhead);
    figures.ok = true;
    return figures;
}

} // namespace

// A block that fails gets a row saying so and makes the result false, but the remaining blocks are
// still measured.
bool MeasureReadLatency(Programator &programator, int reads, std::vector<Row> *rows) {
    bool measured = true;
    for (const ReadBlock &block : kReadBlocks) {
        const ReadFigures figures = MeasureReads(programator, block, reads, kWarmUpReads);
        const QString name = QString::fromLatin1(block.name);
        if (!figures.ok) {
            rows->push_back({name + QStringLiteral(" whole read command over wire time"),
                             QStringLiteral("median <= 5 ms"), QStringLiteral("failed"),
                             QStringLiteral("see the errors above")});
            measured = false;
            continue;
        }
        // The budget's text is written out here and in the failure row, while the verdict compares
        // with kReadOverheadBudgetMs; a new budget has to change all of them. The verdict uses the
        // unrounded median.
        rows->push_back(
            {QStringLiteral("%1 whole read command over wire time (%2 reads, request %3 B + "
                            "reply %4 B = %5)")
                 .arg(name)
                 .arg(figures.overhead.count)
                 .arg(RequestWireBytes(block.kind))
                 .arg(figures.wireBytes)
                 .arg(Ms((RequestWireBytes(block.kind) + figures.wireBytes) * kMsPerByte)),
             QStringLiteral("median <= 5 ms"),
             QStringLiteral("median %1, p95 %2 (raw median %3, max %4)")
                 .arg(Ms(figures.overhead.median), Ms(figures.overhead.p95), Ms(figures.raw.median),
                      Ms(figures.raw.max)),
             YesNo(figures.overhead.median <= kReadOverheadBudgetMs)});
    }
    return measured;
}
