// Each simple write, from the command's start to its result logged, against its frame's time
// on the line: a write waits for its bytes to leave before it closes the port.

#include "Measurements.h"

#include "Statistics.h"
#include "TracingLink.h"
#include "WindowCommands.h"

#include "app/Application.h"
#include "app/Unit1.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace {

struct WriteBlock {
    const char *name;
    void (TForm1::*read)();
    void (TForm1::*write)();
};

const WriteBlock kWrites[] = {
    {"encoder/GPS", &TForm1::Button1Click, &TForm1::Button2Click},
    {"master", &TForm1::Button8Click, &TForm1::Button9Click},
};

struct WriteFigures {
    bool ok = false;
    int writes = 0;
    int wireBytes = 0; // the frame and its CR
    Summary command;   // command start to its return
    Summary overWire;  // the same less the frame's time on the line
    Summary drain;     // of which waiting for the bytes to leave
};

// A write used to return as soon as its bytes were handed to the driver, well before they
// were on the line; now it waits for them. This is what that costs over the line time.
WriteFigures MeasureWrites(const WriteBlock &block, int count) {
    QElapsedTimer clock;
    clock.start();
    auto owned = std::make_unique<TracingLink>(clock);
    TracingLink &link = *owned;
    Programator programator(std::move(owned));
    TForm1 &form = programator.Form1();
    WriteFigures result;
    // The write encodes what a read brought in.
    (form.*block.read)();
    if (!ReadSucceeded(form)) {
        Err() << block.name << " read before the writes failed: " << LastLogLine(form) << '\n';
        return result;
    }
    std::vector<double> command, overWire, drain;
    for (int i = 0; i < count + 1; ++i) {
        QTest::qWait(10);
        link.Events().clear();
        const qint64 start = clock.nsecsElapsed();
        (form.*block.write)();
        const qint64 end = clock.nsecsElapsed();
        if (!LastLogLine(form).startsWith(QStringLiteral("Poprawnie zapisane"))) {
            Err() << block.name << " write " << i + 1 << " failed: " << LastLogLine(form) << '\n';
            return result;
        }
        int bytes = 0;
        qint64 drainBegin = -1;
        qint64 drainNs = 0;
        for (const TracingLink::Event &event : link.Events()) {
            if (event.step == TracingLink::Step::SendBegin) {
                bytes += static_cast<int>(event.bytes.size());
            } else if (event.step == TracingLink::Step::DrainBegin) {
                drainBegin = event.ns;
            } else if (event.step == TracingLink::Step::DrainEnd && drainBegin >= 0) {
                drainNs += event.ns - drainBegin;
                drainBegin = -1;
            }
        }
        result.wireBytes = bytes;
        if (i == 0) {
            continue; // warm-up
        }
        const double ms = static_cast<double>(end - start) / 1e6;
        command.push_back(ms);
        overWire.push_back(ms - bytes * kMsPerByte);
        drain.push_back(static_cast<double>(drainNs) / 1e6);
    }
    result.writes = count;
    result.command = Summarise(command);
    result.overWire = Summarise(overWire);
    result.drain = Summarise(drain);
    result.ok = true;
    return result;
}

} // namespace

bool MeasureWriteLatency(int writes, std::vector<Row> *rows) {
    bool measured = true;
    for (const WriteBlock &block : kWrites) {
        const WriteFigures w = MeasureWrites(block, writes);
        const QString name = QString::fromLatin1(block.name);
        const QString figure = QStringLiteral("%1 write command over wire time (%2 writes, frame "
                                              "%3 B = %4, traced link)")
                                   .arg(name)
                                   .arg(w.writes)
                                   .arg(w.wireBytes)
                                   .arg(Ms(w.wireBytes * kMsPerByte));
        if (!w.ok) {
            rows->push_back({figure, QStringLiteral("reported"), QStringLiteral("failed"),
                             QStringLiteral("see the errors above")});
            measured = false;
            continue;
        }
        // No budget: the wait is what a sound close costs, up to 128 bytes an adapter may
        // still hold after the line time.
        rows->push_back({figure, QStringLiteral("reported"),
                         QStringLiteral("median %1, p95 %2 (command median %3, of which "
                                        "waiting for the bytes to leave %4)")
                             .arg(Ms(w.overWire.median), Ms(w.overWire.p95), Ms(w.command.median),
                                  Ms(w.drain.median)),
                         QStringLiteral("no budget")});
    }

    return measured;
}
