#include "WireTrace.h"

#include "AllBlocks.h"
#include "link/Frames.h"
#include "link/TextHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// A line as the trace reads it, parsed once: its characters without the CR, and each body byte
// (body byte k stands at characters 2k+1 and 2k+2; character 0 is the ':'), or none where
// those two characters are not hex digits.
struct ParsedLine {
    QByteArray text;
    std::vector<std::optional<quint8>> body;
    // ':' and a header of three bytes.
    bool framed = false;
    // The header as uppercase hex digits, when framed.
    QByteArray header;
};

ParsedLine Parse(const QByteArray &line) {
    ParsedLine parsed;
    parsed.text = line;
    if (parsed.text.endsWith('\r')) {
        parsed.text.chop(1);
    }
    const QByteArray &text = parsed.text;
    // The line's digits become bytes where every line does; a lone last digit is no byte here.
    const LineBytes bytes = LineBytes::FromDigits(QString::fromLatin1(text.mid(1)));
    const qsizetype pairs = text.isEmpty() ? 0 : (text.size() - 1) / 2;
    for (qsizetype k = 0; k < pairs; ++k) {
        if (bytes.Intact(k)) {
            parsed.body.emplace_back(static_cast<quint8>(bytes.Bytes().at(k)));
        } else {
            parsed.body.emplace_back(std::nullopt);
        }
    }
    parsed.framed = text.size() >= 7 && text.at(0) == ':' &&
                    std::all_of(parsed.body.begin(), parsed.body.begin() + 3,
                                [](const std::optional<quint8> &byte) { return byte.has_value(); });
    if (parsed.framed) {
        QByteArray header;
        for (int k = 0; k < 3; ++k) {
            header.append(static_cast<char>(*parsed.body[static_cast<size_t>(k)]));
        }
        parsed.header = header.toHex().toUpper();
    }
    return parsed;
}

// Body bytes [first, first + count) of a frame.
struct ByteRange {
    int first;
    int count;
};

// A line whose layout is known: which bytes to mask and how its check is made.
struct Layout {
    QString what;
    std::vector<ByteRange> masked;
    QString maskedNames;
    // Body bytes [checkFirst, end) must add up to 0 modulo 256; end -1 means the whole line.
    int checkFirst = 0;
    int checkEnd = -1;
    QString checkName = QStringLiteral("check");
};

// Characters of a line, ':' included and CR not, whose body has `bytes` bytes.
int LineLength(int bytes) {
    return 1 + 2 * bytes;
}

// The block's unit as the trace names it: "encoder/GPS", "master", "slave".
QString UnitName(BlockId block) {
    return QLatin1String(ForBlock(block, [](auto tag) {
        return BlockFields<typename decltype(tag)::Settings>::Info().Unit;
    }));
}

// Body bytes of a slave write frame before its part of the block: header, code, the number of
// block bytes and the offset of the first.
constexpr int kSlaveFrameBlockFirstByte = 3 + kAccessCodeBytes + 2;

// Whether body bytes [first, end) add up to 0; false when a digit in them is not hex.
bool ChecksOut(const ParsedLine &line, int first, int end) {
    QByteArray bytes;
    for (int k = first; k < end; ++k) {
        const std::optional<quint8> &byte = line.body[static_cast<size_t>(k)];
        if (!byte) {
            return false;
        }
        bytes.append(static_cast<char>(*byte));
    }
    return Lrc(bytes) == 0;
}

QString Render(const QByteArray &line, const QByteArray &mask) {
    QString shown;
    shown.reserve(line.size() + 8);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line.at(i));
        if (mask.at(i) != 0) {
            shown += QLatin1Char('*');
        } else if (c == '\r') {
            shown += QStringLiteral("\\r");
        } else if (c == '\n') {
            shown += QStringLiteral("\\n");
        } else if (c == '\\') {
            shown += QStringLiteral("\\\\");
        } else if (c >= 0x20 && c < 0x7F) {
            shown += QLatin1Char(static_cast<char>(c));
        } else {
            shown += QStringLiteral("\\x") +
                     QString::number(c, 16).rightJustified(2, QLatin1Char('0')).toUpper();
        }
    }
    return shown;
}

// The layout of a slave reply: the PIN's and the password's whole places are masked (in the
// odometer layout only byte 96 is the password; the rest are its numbers and version, but
// telling the layouts apart would mean trusting byte 111, which in the basic layout is a
// character of the password). The check covers both.
std::vector<ByteRange> SlaveReplyMasked() {
    const BlockFrames &frames = FramesOf(BlockId::Slave);
    const int first = frames.ReplyBlockFirstByte;
    const FieldRow<SlaveSettings> &pin = RowOf(&SlaveSettings::SimPin);
    const FieldRow<SlaveSettings> &password = RowOf(&SlaveSettings::GprsPassword);
    return {{first + pin.Place, pin.Width},
            {first + password.Place, password.Width},
            {frames.ReplyMinimumBytes() - 1, 1}};
}

// A slave write frame's layout: the code, the secret its half of the block holds, and both
// checks. The closing check is made from the factory access code, the inner check from the
// PIN or the password.
Layout SlaveWriteLayout(int frameNumber) {
    const BlockFrames &frames = FramesOf(BlockId::Slave);
    const int half = frames.BlockBytes / 2;
    const FieldRow<SlaveSettings> &secret =
        RowOf(frameNumber == 1 ? &SlaveSettings::SimPin : &SlaveSettings::GprsPassword);
    const int blockOffset = frameNumber == 1 ? 0 : half;
    return {QStringLiteral("slave write frame %1/2").arg(frameNumber),
            {{3, kAccessCodeBytes},
             {kSlaveFrameBlockFirstByte + secret.Place - blockOffset, secret.Width},
             {frames.WriteBytes - 2, 2}},
            frameNumber == 1 ? QStringLiteral("access code, PIN, inner and closing check")
                             : QStringLiteral("access code, password, inner and closing check"),
            3 + kAccessCodeBytes,
            frames.WriteBytes - 1,
            QStringLiteral("inner check")};
}

// The layout a complete frame of this header and length has, if the program knows it. Only
// exact lengths are recognised: a frame of another length has its fields elsewhere, so
// masking by the known places could show a secret.
bool FindLayout(const ParsedLine &line, Layout *layout) {
    const qsizetype length = line.text.size();
    if (const std::optional<BlockId> block = BlockOfReadHeader(line.header)) {
        const BlockFrames &frames = FramesOf(*block);
        if (length == LineLength(kReadRequestBytes)) {
            // The check is masked with the code: it is made from the code's bytes, and the
            // other bytes of the request are known, so it would give the code's sum away.
            *layout = {UnitName(*block) + QStringLiteral(" read request"),
                       {{3, kAccessCodeBytes}, {kReadRequestBytes - 1, 1}},
                       QStringLiteral("factory access code, check")};
            return true;
        }
        if (length >= LineLength(frames.ReplyMinimumBytes()) &&
            length <= LineLength(frames.ReplyFullBytes) && length % 2 == 1) {
            *layout = {UnitName(*block) + QStringLiteral(" reply"), {}, QString()};
            if (*block == BlockId::Slave) {
                layout->masked = SlaveReplyMasked();
                layout->maskedNames = QStringLiteral("PIN, password, check");
            }
            return true;
        }
        return false;
    }
    const std::optional<BlockId> block = BlockOfWriteHeader(line.header);
    if (!block || length != LineLength(FramesOf(*block).WriteBytes)) {
        return false;
    }
    const BlockFrames &frames = FramesOf(*block);
    if (*block != BlockId::Slave) {
        // Header, current code, payload, new code, check.
        *layout = {UnitName(*block) + QStringLiteral(" write"),
                   {{3, kAccessCodeBytes},
                    {frames.WriteBytes - 1 - kAccessCodeBytes, kAccessCodeBytes},
                    {frames.WriteBytes - 1, 1}},
                   QStringLiteral("current and new access code, check")};
        return true;
    }
    // Body bytes 7-8 say which half of the block the frame carries: 40 00 or 40 40.
    const std::optional<quint8> count = line.body[7];
    const std::optional<quint8> offset = line.body[8];
    if (count == 0x40 && offset == 0x00) {
        *layout = SlaveWriteLayout(1);
        return true;
    }
    if (count == 0x40 && offset == 0x40) {
        *layout = SlaveWriteLayout(2);
        return true;
    }
    return false;
}

// What a line with a request or write header is when its length does not fit, for the
// meaning line; empty for any other header.
QString KnownHeaderName(const QByteArray &header) {
    if (const std::optional<BlockId> block = BlockOfReadHeader(header)) {
        return UnitName(*block) + QStringLiteral(" read request or reply");
    }
    if (const std::optional<BlockId> block = BlockOfWriteHeader(header)) {
        return UnitName(*block) + QStringLiteral(" write");
    }
    return QString();
}

bool FlushDevice(QIODevice &device) {
    if (auto *file = qobject_cast<QFileDevice *>(&device)) {
        return file->flush();
    }
    return true;
}

} // namespace

TracedLine DescribeWireLine(const QByteArray &line, WireDirection direction) {
    const ParsedLine parsed = Parse(line);
    const QByteArray &text = parsed.text;
    QByteArray mask(line.size(), 0);

    Layout layout;
    QString meaning;
    if (parsed.framed && FindLayout(parsed, &layout)) {
        for (const ByteRange &range : layout.masked) {
            for (int k = range.first; k < range.first + range.count; ++k) {
                mask[1 + 2 * k] = 1;
                mask[2 + 2 * k] = 1;
            }
        }
        const bool request = !layout.what.endsWith(QStringLiteral(" reply"));
        meaning = (request && direction == WireDirection::Received ? QStringLiteral("echo of ")
                                                                   : QString()) +
                  layout.what;
        const int end =
            layout.checkEnd < 0 ? static_cast<int>(parsed.body.size()) : layout.checkEnd;
        meaning += QStringLiteral("; %1 %2").arg(
            layout.checkName, ChecksOut(parsed, layout.checkFirst, end) ? QStringLiteral("ok")
                                                                        : QStringLiteral("wrong"));
        if (!layout.maskedNames.isEmpty()) {
            meaning += QStringLiteral("; masked: ") + layout.maskedNames;
        }
    } else if (text.isEmpty()) {
        meaning = QStringLiteral("empty line");
    } else {
        // Not a layout the program knows. Secrets travel only as hex digits, and where they
        // would stand in a damaged or unknown frame cannot be told, so every hex digit is
        // masked; only a header the program knows, and bytes that are not hex digits (line
        // noise), stay visible. An unknown "header" may be the first digits of a code whose
        // frame lost its start on the line.
        const QString known = parsed.framed ? KnownHeaderName(parsed.header) : QString();
        for (qsizetype i = known.isEmpty() ? 0 : 7; i < text.size(); ++i) {
            if (IsHexDigit(QLatin1Char(text.at(i)))) {
                mask[i] = 1;
            }
        }
        if (known.isEmpty()) {
            meaning = QStringLiteral("unrecognised line of %1 characters").arg(text.size());
        } else {
            meaning = QStringLiteral("%1 of unexpected length (%2 characters)")
                          .arg(known)
                          .arg(text.size());
        }
        meaning += known.isEmpty() ? QStringLiteral("; masked: every hex digit")
                                   : QStringLiteral("; masked: every hex digit after the header");
    }
    return {Render(line, mask), meaning};
}

WireTrace::WireTrace(std::unique_ptr<SerialLink> inner, std::unique_ptr<QIODevice> out,
                     QObject *parent)
    : SerialLink(parent), m_inner(std::move(inner)), m_out(std::move(out)),
      m_clock([] { return QDateTime::currentDateTime(); }) {
    connect(m_inner.get(), &SerialLink::Received, this, &WireTrace::OnReceived);
    connect(m_inner.get(), &SerialLink::Lost, this, &WireTrace::OnLost);
}

WireTrace::~WireTrace() {
    FlushUnfinished("trace ended");
}

bool WireTrace::Open(const QString &device, QString *reason) {
    QString why;
    const bool ok = m_inner->Open(device, &why);
    if (ok) {
        m_device = device;
        WriteEvent(QStringLiteral("open ") + device);
    } else {
        WriteEvent(QStringLiteral("open %1 failed: %2").arg(device, why));
    }
    if (reason != nullptr) {
        *reason = why;
    }
    return ok;
}

void WireTrace::Close() {
    // The engine closes before every open; only a port that was open is worth a line.
    if (m_inner->IsOpen()) {
        FlushUnfinished("port closed");
        WriteEvent(QStringLiteral("close ") + m_device);
    }
    m_inner->Close();
}

bool WireTrace::IsOpen() const {
    return m_inner->IsOpen();
}

bool WireTrace::Send(const QByteArray &bytes) {
    // Traced before it goes, so that an echo arriving while the send blocks follows it.
    Take(m_sent, bytes, WireDirection::Sent);
    const bool ok = m_inner->Send(bytes);
    if (!ok) {
        WriteEvent(QStringLiteral("send of %1 bytes failed on %2").arg(bytes.size()).arg(m_device));
    }
    return ok;
}

bool WireTrace::Drain(QDeadlineTimer deadline) {
    const bool ok = m_inner->Drain(deadline);
    if (!ok) {
        WriteEvent(QStringLiteral("output did not drain on %1").arg(m_device));
    }
    return ok;
}

void WireTrace::DiscardInput() {
    // Bytes dropped unread never crossed into the program; a line cut short by it ends here.
    if (m_inner->IsOpen() && !m_received.bytes.isEmpty()) {
        WriteLine(m_received, WireDirection::Received, "input discarded");
        m_received.bytes.clear();
    }
    m_inner->DiscardInput();
}

void WireTrace::SetRts(bool on) {
    m_inner->SetRts(on);
}

void WireTrace::OnReceived(const QByteArray &bytes) {
    Take(m_received, bytes, WireDirection::Received);
    Q_EMIT Received(bytes);
}

void WireTrace::OnLost() {
    FlushUnfinished("port lost");
    WriteEvent(QStringLiteral("lost ") + m_device);
    Q_EMIT Lost();
}

void WireTrace::Take(PendingLine &pending, const QByteArray &bytes, WireDirection direction) {
    for (char byte : bytes) {
        if (pending.bytes.isEmpty()) {
            pending.started = m_clock();
        }
        pending.bytes.append(byte);
        if (byte == '\r') {
            WriteLine(pending, direction, nullptr);
            pending.bytes.clear();
        } else if (pending.bytes.size() >= kMaxLineLength) {
            WriteLine(pending, direction, "continues on the next line");
            pending.bytes.clear();
        }
    }
}

void WireTrace::FlushUnfinished(const char *why) {
    if (!m_sent.bytes.isEmpty()) {
        WriteLine(m_sent, WireDirection::Sent, why);
        m_sent.bytes.clear();
    }
    if (!m_received.bytes.isEmpty()) {
        WriteLine(m_received, WireDirection::Received, why);
        m_received.bytes.clear();
    }
}

void WireTrace::WriteLine(const PendingLine &pending, WireDirection direction, const char *note) {
    const TracedLine traced = DescribeWireLine(pending.bytes, direction);
    QString meaning = traced.meaning;
    if (note != nullptr) {
        meaning += QStringLiteral("; no CR: ") + QLatin1String(note);
    }
    Write(pending.started.toString(Qt::ISODateWithMs),
          (direction == WireDirection::Sent ? QStringLiteral(" -> ") : QStringLiteral(" <- ")) +
              traced.shown + QStringLiteral("\n   = ") + meaning + QLatin1Char('\n'));
}

void WireTrace::WriteEvent(const QString &what) {
    Write(m_clock().toString(Qt::ISODateWithMs), QStringLiteral(" -- ") + what + QLatin1Char('\n'));
}

void WireTrace::Write(const QString &stamp, const QString &text) {
    if (m_failed) {
        return;
    }
    // Runs appended to one file are told apart by this line, written with the first entry.
    QString entry;
    if (!m_begun) {
        m_begun = true;
        entry = stamp + QStringLiteral(" -- trace started\n");
    }
    entry += stamp + text;
    const QByteArray bytes = entry.toUtf8();
    // Flushed at once, so that a trace of a program that ends badly still holds the last line.
    if (m_out->write(bytes) != bytes.size() || !FlushDevice(*m_out)) {
        m_failed = true;
        qWarning("Wire trace stopped: writing it failed (%s).", qPrintable(m_out->errorString()));
    }
}

std::unique_ptr<SerialLink> TraceIfRequested(std::unique_ptr<SerialLink> link, const QString &file,
                                             QString *error) {
    if (error != nullptr) {
        error->clear();
    }
    if (file.isEmpty()) {
        return link;
    }
    // Appended, never truncated: a path that names an earlier trace, or by mistake some other
    // file, loses nothing; each run starts with its own "trace started" line.
    auto out = std::make_unique<QFile>(file);
    if (!out->open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error != nullptr) {
            *error = QCoreApplication::translate("WireTrace", "cannot open the trace file %1: %2")
                         .arg(file, out->errorString());
        }
        return link;
    }
    return std::make_unique<WireTrace>(std::move(link), std::move(out));
}
