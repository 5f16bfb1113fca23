// The receive handler fed arbitrary line noise in arbitrary pieces. After every piece the
// exchange state stays within its bounds, only the expected block's reply buffer can change,
// it changes only to an intact reply, and the lines that end the first line and the reply are
// the ones a plain reading of the byte stream says they are.
//
// Input: byte 0 sets the starting state (bits 0-1 ReplyKind, bit 2 LinkState 0 or 1); byte 1
// gives the number n (1..8) of piece-size bytes that follow; piece i then takes size byte
// i % n: bits 0-6 are the size - 1, bit 7 feeds the piece 16 times over (long streams without
// long inputs). The rest of the input is the bytes on the line.

#include "FuzzChecks.h"

#include "FakeSerialLink.h"
#include "link/Exchange.h"
#include "link/Frames.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using fuzz::Fail;
using fuzz::RequireEqual;

class RecordingReporter : public ExchangeReporter {
public:
    void ClearLog() override { lines.clear(); }
    void AddLogLine(const QString &line) override { lines.append(line); }
    void PortBusy(const QString &reason) override { lines.append(reason); }
    QStringList lines;
};

// What the byte stream alone says should happen: the CRs that move LinkState on and the reply
// line the second of them completes.
struct StreamModel {
    int linkState = 0;
    int transitions = 0;
    QByteArray line;        // bytes since the last CR
    bool lineCut = false;   // the current line outgrew the engine's limit
    bool replyKnown = true; // false once a reply line outgrew it: its tail is then undefined
};

// What each ReplyBuffer holds before the bytes arrive: an earlier read's reply.
const QString &Sentinel(int kind) {
    static const QString sentinels[4] = {
        QStringLiteral("earlier reply 0\r"), QStringLiteral("earlier reply 1\r"),
        QStringLiteral("earlier reply 2\r"), QStringLiteral("earlier reply 3\r")};
    return sentinels[kind];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const int replyKind = data[0] & 3;
    const int startState = (data[0] >> 2) & 1;
    const size_t sizeCount = 1 + data[1] % 8;
    if (size < 2 + sizeCount) {
        return 0;
    }
    const uint8_t *sizes = data + 2;
    const char *stream = reinterpret_cast<const char *>(data + 2 + sizeCount);
    const qsizetype streamLength = static_cast<qsizetype>(size - 2 - sizeCount);

    FakeSerialLink link;
    RecordingReporter reporter;
    Exchange exchange(link, reporter);
    link.Open(QStringLiteral("fuzz"), nullptr);
    exchange.ReplyKind = replyKind;
    exchange.LinkState = startState;
    exchange.WaitFlag = true;
    for (int k = 0; k < 4; ++k) {
        exchange.ReplyBuffer[k] = Sentinel(k);
    }
    QList<QPair<int, QString>> stored;
    QObject::connect(&exchange, &Exchange::ReplyStored, &exchange,
                     [&stored](int kind, const QString &text) {
                         stored.append({kind, text});
                     });

    StreamModel model;
    model.linkState = startState;
    QString expectedBuffer = Sentinel(replyKind);

    qsizetype at = 0;
    for (size_t piece = 0; at < streamLength; ++piece) {
        const uint8_t sizeByte = sizes[piece % sizeCount];
        const qsizetype pieceLength = std::min<qsizetype>((sizeByte & 0x7F) + 1, streamLength - at);
        const QByteArray bytes(stream + at, pieceLength);
        at += pieceLength;
        const int repeats = (sizeByte & 0x80) != 0 ? 16 : 1;

        for (int r = 0; r < repeats; ++r) {
            stored.clear();
            link.Feed(bytes);

            // The model follows the same bytes.
            for (char byte : bytes) {
                if (replyKind != 0 && byte == '\r' && model.linkState < 2) {
                    ++model.transitions;
                    if (model.linkState == 1 && model.lineCut) {
                        model.replyKnown = false;
                    } else if (model.linkState == 1) {
                        const QString reply =
                            QString::fromLatin1(model.line.mid(1)) + QLatin1Char('\r');
                        if (CheckReplyIntegrity(reply, replyKind)) {
                            expectedBuffer = reply;
                        }
                    }
                    ++model.linkState;
                    model.line.clear();
                    model.lineCut = false;
                } else if (byte == '\r') {
                    model.line.clear();
                    model.lineCut = false;
                } else {
                    model.line.append(byte);
                    if (model.line.size() >= Exchange::kMaxLineLength) {
                        model.lineCut = true;
                    }
                }
            }

            FUZZ_REQUIRE(exchange.RxAccumulator.size() <= Exchange::kMaxLineLength,
                         QStringLiteral("RxAccumulator holds %1 bytes, more than the limit of %2")
                             .arg(exchange.RxAccumulator.size())
                             .arg(Exchange::kMaxLineLength));
            FUZZ_REQUIRE(exchange.LinkState >= 0 && exchange.LinkState <= 2,
                         QStringLiteral("LinkState %1").arg(exchange.LinkState));
            FUZZ_REQUIRE(
                exchange.ReplyKind == replyKind,
                QStringLiteral("receiving changed ReplyKind to %1").arg(exchange.ReplyKind));
            FUZZ_REQUIRE(exchange.LinkState == model.linkState,
                         QStringLiteral("LinkState %1, the stream says %2")
                             .arg(exchange.LinkState)
                             .arg(model.linkState));
            // The wait ends with the reply line and only then.
            FUZZ_REQUIRE(exchange.WaitFlag == (exchange.LinkState != 2),
                         QStringLiteral("WaitFlag %1 with LinkState %2")
                             .arg(exchange.WaitFlag)
                             .arg(exchange.LinkState));
            for (int k = 0; k < 4; ++k) {
                if (k != replyKind) {
                    RequireEqual(exchange.ReplyBuffer[k], Sentinel(k),
                                 "ReplyBuffer of another block");
                }
            }
            const QString &buffer = exchange.ReplyBuffer[replyKind];
            if (buffer != Sentinel(replyKind)) {
                FUZZ_REQUIRE(CheckReplyIntegrity(buffer, replyKind),
                             QStringLiteral("stored reply '%1' is not intact").arg(buffer));
            }
            if (model.replyKnown) {
                RequireEqual(buffer, expectedBuffer, "stored reply");
            }
            for (const auto &[kind, text] : stored) {
                FUZZ_REQUIRE(kind == replyKind && text == buffer,
                             QStringLiteral("ReplyStored(%1, '%2') does not match the buffer")
                                 .arg(kind)
                                 .arg(text));
            }
            // Each line end that moves LinkState on raises RTS.
            FUZZ_REQUIRE(link.rts.size() == model.transitions && !link.rts.contains(false),
                         QStringLiteral("%1 RTS changes for %2 line ends")
                             .arg(link.rts.size())
                             .arg(model.transitions));
        }
    }
    FUZZ_REQUIRE(reporter.lines.isEmpty(), QStringLiteral("receiving wrote to the log"));
    return 0;
}
