// Where a read's time goes, with a clock on the link itself: from the request handed to the
// driver to the result line in the log, and the steps in between.

#include "Measurements.h"

#include "Statistics.h"
#include "TracingLink.h"
#include "WindowCommands.h"

#include "app/Application.h"
#include "app/Unit1.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

namespace {

// Where a read's time goes, step by step, from the traced link's clock. Medians in ms.
struct Breakdown {
    bool ok = false;
    int reads = 0;
    int wireBytes = 0;
    Summary sentToLogged; // request sent to the result line logged, less the line time of the
                          // request and the reply
    Summary beforeSend;   // command start to the request handed to the driver
    Summary open;         // of which opening the port
    Summary firstByte;    // request sent to the reply's first byte received
    Summary replyOnLine;  // reply's first byte to its CR received
    Summary afterReply;   // reply's CR to the command's return
    Summary close;        // of which closing the port
};

Breakdown MeasureBreakdown(const ReadBlock &block, int count) {
    QElapsedTimer clock;
    clock.start();
    auto owned = std::make_unique<TracingLink>(clock);
    TracingLink &link = *owned;
    Programator programator(std::move(owned));
    TForm1 &form = programator.Form1();
    // When the result line appears in the log.
    qint64 logged = -1;
    auto *memo = form.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    if (memo == nullptr) {
        Err() << "the programming window has no log\n";
        return Breakdown();
    }
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [&] {
        if (logged < 0 && memo->toPlainText().contains(QStringLiteral("Poprawnie odczytane"))) {
            logged = clock.nsecsElapsed();
        }
    });
    std::vector<double> sentToLogged, beforeSend, open, firstByte, replyOnLine, afterReply, close;
    Breakdown result;
    for (int i = 0; i < count + 1; ++i) {
        QTest::qWait(10);
        link.Events().clear();
        logged = -1;
        const qint64 start = clock.nsecsElapsed();
        (form.*block.command)();
        const qint64 end = clock.nsecsElapsed();
        if (!ReadSucceeded(form)) {
            Err() << block.name << " traced read failed: " << LastLogLine(form) << '\n';
            return result;
        }
        qint64 openBegin = -1, openEnd = -1, sent = -1, first = -1, last = -1;
        qint64 closeBegin = -1, closeEnd = -1;
        int lineEnds = 0;
        for (const TracingLink::Event &event : link.Events()) {
            switch (event.step) {
            case TracingLink::Step::OpenBegin:
                openBegin = event.ns;
                break;
            case TracingLink::Step::OpenEnd:
                openEnd = event.ns;
                break;
            case TracingLink::Step::SendEnd:
                if (sent < 0) {
                    sent = event.ns;
                }
                break;
            case TracingLink::Step::Arrival:
                // The first line is the request's echo; the reply starts after its CR.
                for (char byte : event.bytes) {
                    if (lineEnds == 1 && first < 0) {
                        first = event.ns;
                    }
                    if (byte == '\r' && ++lineEnds == 2) {
                        last = event.ns;
                    }
                }
                break;
            case TracingLink::Step::CloseBegin:
                closeBegin = event.ns;
                break;
            case TracingLink::Step::CloseEnd:
                closeEnd = event.ns;
                break;
            case TracingLink::Step::SendBegin:
            case TracingLink::Step::DrainBegin:
            case TracingLink::Step::DrainEnd:
                break;
            }
        }
        if (openBegin < 0 || sent < 0 || first < 0 || last < 0 || closeEnd < last ||
            logged < last) {
            Err() << block.name << " traced read: steps missing from the trace\n";
            return result;
        }
        if (i == 0) {
            continue; // warm-up
        }
        const auto ms = [](qint64 ns) { return static_cast<double>(ns) / 1e6; };
        const int bytes = ReplyWireBytes(form.Link().ReplyBuffer[block.kind]);
        sentToLogged.push_back(ms(logged - sent) -
                               (RequestWireBytes(block.kind) + bytes) * kMsPerByte);
        beforeSend.push_back(ms(sent - start));
        open.push_back(ms(openEnd - openBegin));
        firstByte.push_back(ms(first - sent));
        replyOnLine.push_back(ms(last - first));
        afterReply.push_back(ms(end - last));
        close.push_back(ms(closeEnd - closeBegin));
    }
    result.reads = count;
    result.wireBytes = ReplyWireBytes(form.Link().ReplyBuffer[block.kind]);
    result.sentToLogged = Summarise(sentToLogged);
    result.beforeSend = Summarise(beforeSend);
    result.open = Summarise(open);
    result.firstByte = Summarise(firstByte);
    result.replyOnLine = Summarise(replyOnLine);
    result.afterReply = Summarise(afterReply);
    result.close = Summarise(close);
    result.ok = true;
    return result;
}

} // namespace

bool MeasureReadSteps(int reads, std::vector<Row> *rows, std::vector<Row> *steps) {
    bool measured = true;
    // Where the time over the wire goes, with a clock on the link itself.
    for (const ReadBlock &block : kReadBlocks) {
        const Breakdown b = MeasureBreakdown(block, reads);
        const QString name = QString::fromLatin1(block.name);
        if (!b.ok) {
            steps->push_back({name, QString(), QStringLiteral("failed"), QString()});
            rows->push_back(
                {name + QStringLiteral(" request sent to result logged, over wire time"),
                 QStringLiteral("median <= 5 ms"), QStringLiteral("failed"),
                 QStringLiteral("see the errors above")});
            measured = false;
            continue;
        }
        rows->push_back(
            {QStringLiteral("%1 request sent to result logged, over wire time (%2 "
                            "reads, traced link)")
                 .arg(name)
                 .arg(b.reads),
             QStringLiteral("median <= 5 ms"),
             QStringLiteral("median %1, p95 %2, max %3")
                 .arg(Ms(b.sentToLogged.median), Ms(b.sentToLogged.p95), Ms(b.sentToLogged.max)),
             YesNo(b.sentToLogged.median <= kReadOverheadBudgetMs)});
        const auto cell = [](const Summary &s) {
            return QStringLiteral("%1 (p95 %2)").arg(Ms(s.median), Ms(s.p95));
        };
        steps->push_back({name, QStringLiteral("start to request sent"), cell(b.beforeSend),
                          QStringLiteral("of which opening the port ") + cell(b.open)});
        steps->push_back({name, QStringLiteral("request sent to reply's first byte"),
                          cell(b.firstByte),
                          QStringLiteral("the request needs %1 on the line, then one byte %2")
                              .arg(Ms(RequestWireBytes(block.kind) * kMsPerByte), Ms(kMsPerByte))});
        steps->push_back({name, QStringLiteral("reply's first byte to its CR"), cell(b.replyOnLine),
                          QStringLiteral("the line needs %1 after the first byte")
                              .arg(Ms((b.wireBytes - 1) * kMsPerByte))});
        steps->push_back({name, QStringLiteral("reply's CR to result logged and decoded"),
                          cell(b.afterReply),
                          QStringLiteral("of which closing the port ") + cell(b.close)});
    }

    return measured;
}
