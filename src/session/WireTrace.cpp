#include "WireTrace.h"

#include "link/Frames.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <vector>

namespace {

// Body bytes [first, first + count) of a frame; body byte k stands at characters 2k+1 and
// 2k+2 of the line (character 0 is the ':').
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

constexpr int kReadRequestLength = 1 + 2 * 7 + 2;
constexpr int kEncoderWriteLength = 1 + 2 * 25 + 2;
constexpr int kMasterWriteLength = 1 + 2 * 66 + 2;
constexpr int kSlaveWriteLength = 1 + 2 * 75;

// The longest reply each block has: three header bytes, the block, the check.
int ReplyFullLength(int kind) {
    switch (kind) {
    case 1:
        return 1 + 2 * (3 + 14 + 1);
    case 2:
        return 1 + 2 * (3 + 56 + 1);
    default:
        return 1 + 2 * (3 + 128 + 1);
    }
}

QString BlockName(int kind) {
    switch (kind) {
    case 1:
        return QStringLiteral("encoder/GPS");
    case 2:
        return QStringLiteral("master");
    default:
        return QStringLiteral("slave");
    }
}

// The block a read header asks for, 0 for any other header.
int ReadKind(const QByteArray &header) {
    if (header == "09FF33") {
        return 1;
    }
    if (header == "08FF33") {
        return 2;
    }
    if (header == "08FF35") {
        return 3;
    }
    return 0;
}

bool IsHexChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c - 'A' + 10;
}

// Whether body bytes [first, end) of `text` (':' + digits) add up to 0; false when a digit
// in them is not hex.
bool ChecksOut(const QByteArray &text, int first, int end) {
    int sum = 0;
    for (int k = first; k < end; ++k) {
        const char high = text.at(1 + 2 * k);
        const char low = text.at(2 + 2 * k);
        if (!IsHexChar(high) || !IsHexChar(low)) {
            return false;
        }
        sum += HexValue(high) * 16 + HexValue(low);
    }
    return sum % 256 == 0;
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

// The layout a complete frame of this header and length has, if the program knows it. Only
// exact lengths are recognised: a frame of another length has its fields elsewhere, so
// masking by the known places could show a secret.
bool FindLayout(const QByteArray &text, const QByteArray &header, Layout *layout) {
    const qsizetype length = text.size();
    if (const int kind = ReadKind(header); kind != 0) {
        if (length == kReadRequestLength) {
            // The check is masked with the code: it is made from the code's bytes, and the
            // other bytes of the request are known, so it would give the code's sum away.
            *layout = {BlockName(kind) + QStringLiteral(" read request"),
                       {{3, 4}, {7, 1}},
                       QStringLiteral("factory access code, check")};
            return true;
        }
        if (length >= 1 + ReplyMinimumLength(kind) && length <= ReplyFullLength(kind) &&
            length % 2 == 1) {
            *layout = {BlockName(kind) + QStringLiteral(" reply"), {}, QString()};
            if (kind == 3) {
                // Block bytes 56-61 hold the PIN and 96-111 the password (in the odometer
                // layout only byte 96; the rest are its numbers and version, but telling the
                // layouts apart would mean trusting byte 111, which in the basic layout is a
                // character of the password). The check covers both.
                layout->masked = {{3 + 56, 6}, {3 + 96, 16}, {3 + 128, 1}};
                layout->maskedNames = QStringLiteral("PIN, password, check");
            }
            return true;
        }
        return false;
    }
    if (header == "09FF34" && length == kEncoderWriteLength) {
        *layout = {QStringLiteral("encoder/GPS write"),
                   {{3, 4}, {21, 4}, {25, 1}},
                   QStringLiteral("current and new access code, check")};
        return true;
    }
    if (header == "08FF34" && length == kMasterWriteLength) {
        *layout = {QStringLiteral("master write"),
                   {{3, 4}, {62, 4}, {66, 1}},
                   QStringLiteral("current and new access code, check")};
        return true;
    }
    if (header == "08FF36" && length == kSlaveWriteLength) {
        // Body bytes 7-8 say which half of the block the frame carries: 40 00 or 40 40.
        const QByteArray place = text.mid(15, 4).toUpper();
        // The closing check is made from the factory access code, the inner check from the
        // PIN or the password.
        if (place == "4000") {
            *layout = {QStringLiteral("slave write frame 1/2"),
                       {{3, 4}, {9 + 56, 6}, {73, 2}},
                       QStringLiteral("access code, PIN, inner and closing check"),
                       7,
                       74,
                       QStringLiteral("inner check")};
            return true;
        }
        if (place == "4040") {
            *layout = {QStringLiteral("slave write frame 2/2"),
                       {{3, 4}, {9 + 96 - 64, 16}, {73, 2}},
                       QStringLiteral("access code, password, inner and closing check"),
                       7,
                       74,
                       QStringLiteral("inner check")};
            return true;
        }
    }
    return false;
}

// What a line with a request or write header is when its length does not fit, for the
// meaning line; empty for any other header.
QString KnownHeaderName(const QByteArray &header) {
    if (const int kind = ReadKind(header); kind != 0) {
        return BlockName(kind) + QStringLiteral(" read request or reply");
    }
    if (header == "09FF34") {
        return QStringLiteral("encoder/GPS write");
    }
    if (header == "08FF34") {
        return QStringLiteral("master write");
    }
    if (header == "08FF36") {
        return QStringLiteral("slave write");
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
    QByteArray text = line;
    const bool ended = text.endsWith('\r');
    if (ended) {
        text.chop(1);
    }
    QByteArray mask(line.size(), 0);
    const bool framed = text.size() >= 7 && text.at(0) == ':' &&
                        std::all_of(text.begin() + 1, text.begin() + 7, IsHexChar);
    const QByteArray header = framed ? text.mid(1, 6).toUpper() : QByteArray();

    Layout layout;
    QString meaning;
    if (framed && FindLayout(text, header, &layout)) {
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
            layout.checkEnd < 0 ? static_cast<int>(text.size() - 1) / 2 : layout.checkEnd;
        meaning += QStringLiteral("; %1 %2").arg(
            layout.checkName, ChecksOut(text, layout.checkFirst, end) ? QStringLiteral("ok")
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
        const QString known = framed ? KnownHeaderName(header) : QString();
        for (qsizetype i = known.isEmpty() ? 0 : 7; i < text.size(); ++i) {
            if (IsHexChar(text.at(i))) {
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
