/*
 * Turns bytes into checked hex lines and stored replies back into bytes. LineBytes carries two
 * parallel forms, the values and the digits that spelled them, and its mutators change both,
 * because lookups rely on byte k standing at digits 2k and 2k+1. A read request is a block's
 * header plus the access code, closed by FrameLine. Replies come in through FromDigits, which
 * keeps damaged pairs, so callers that need a sound reply must ask CheckReplyIntegrity first.
 */
#include "Frames.h"

#include "Blocks.h"
#include "TextHelpers.h"

#include <QProcessEnvironment>
#include <QtGlobal>

namespace {

const char kDefaultFactoryCode[] = "52617384";

QString UppercaseDigits(quint8 value) {
    return QString::fromLatin1(QByteArray(1, static_cast<char>(value)).toHex().toUpper());
}

} // namespace

QString FactoryAccessCode() {
    // Worked out at the first call and kept for the life of the process; a later change of the
    // environment has no effect.
    static const QString code = [] {
        const QString fromEnvironment = QProcessEnvironment::systemEnvironment().value(
            QStringLiteral("PROGRAMATOR_FACTORY_CODE"));
        // An accepted override keeps its spelling, so lowercase digits go into the request as
        // lowercase.
        if (IsHexText(fromEnvironment, 8)) {
            return fromEnvironment;
        }
        if (!fromEnvironment.isEmpty()) {
            // Say that the setting was not taken, but never repeat a code.
            qWarning("PROGRAMATOR_FACTORY_CODE ignored: it must be exactly 8 hex digits.");
        }
        return QString::fromLatin1(kDefaultFactoryCode);
    }();
    return code;
}

quint8 Lrc(const QByteArray &bytes) {
    quint8 sum = 0;
    for (char b : bytes) {
        sum = static_cast<quint8>(sum + static_cast<quint8>(b));
    }
    // Chosen so that a line with its check adds up to 0: bytes 01 and 02 sum to 03, the check is
    // FD, and 01 + 02 + FD is 100 hex, which is 0 in eight bits.
    return static_cast<quint8>(0 - sum);
}

// ---- LineBytes ------------------------------------------------------------------------------

LineBytes::LineBytes(const QByteArray &bytes)
    : m_values(bytes), m_digits(QString::fromLatin1(bytes.toHex().toUpper())) {}

LineBytes LineBytes::FromDigits(const QString &digits) {
    LineBytes line;
    line.m_digits = digits;
    // Rounded up so that a lone last digit counts: "ABC" gives two bytes, AB and a cut C.
    const qsizetype count = (digits.size() + 1) / 2;
    line.m_values.resize(count);
    for (qsizetype k = 0; k < count; ++k) {
        // A cut byte is stored as 0 here although Value() reads its single digit, so for "ABC"
        // Bytes() holds 00 at byte 1 while Value(1) is 12.
        line.m_values[k] = static_cast<char>(line.Intact(k) ? line.Value(k) : 0);
    }
    return line;
}

bool LineBytes::Intact(qsizetype k) const {
    return k >= 0 && 2 * k + 1 < m_digits.size() && IsHexDigit(m_digits.at(2 * k)) &&
           IsHexDigit(m_digits.at(2 * k + 1));
}

bool LineBytes::Damaged(qsizetype k) const {
    const QString pair = Digits(k);
    for (const QChar c : pair) {
        if (!IsHexDigit(c)) {
            return true;
        }
    }
    return false;
}

quint32 LineBytes::Value(qsizetype k) const {
    // HexTextToInt reads a lone digit as its number and anything not hex as 0.
    return static_cast<quint32>(HexTextToInt(Digits(k)));
}

QString LineBytes::Digits(qsizetype first, qsizetype count) const {
    // mid() can take a negative length as everything to the end, so such a count must stop here.
    if (first < 0 || count <= 0) {
        return QString();
    }
    return m_digits.mid(2 * first, 2 * count);
}

LineBytes LineBytes::Mid(qsizetype first, qsizetype count) const {
    return FromDigits(Digits(first, count));
}

// This line must end in a whole byte, or the digits shift against the values: "A" followed by "BC"
// would read as AB and C.
void LineBytes::Append(const LineBytes &other) {
    m_values.append(other.m_values);
    m_digits.append(other.m_digits);
}

void LineBytes::Append(quint8 value) {
    m_values.append(static_cast<char>(value));
    m_digits.append(UppercaseDigits(value));
}

void LineBytes::Set(qsizetype k, quint8 value) {
    m_values[k] = static_cast<char>(value);
    m_digits.replace(2 * k, 2, UppercaseDigits(value));
}

void LineBytes::Set(qsizetype first, const LineBytes &other) {
    for (qsizetype k = 0; k < other.Size(); ++k) {
        m_values[first + k] = other.m_values.at(k);
    }
    // As many digits go out as come in, so later bytes keep their positions. The whole overwritten
    // range must already exist.
    m_digits.replace(2 * first, other.m_digits.size(), other.m_digits);
}

bool LineBytes::AllIntact() const {
    // The loop below looks at single characters and would not notice a last byte cut in half. An
    // empty line passes both tests.
    if (m_digits.size() % 2 != 0) {
        return false;
    }
    for (const QChar c : m_digits) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    return true;
}

// ---- Lines ----------------------------------------------------------------------------------

QString FrameLine(const LineBytes &body) {
    return QLatin1Char(':') + body.Hex() + UppercaseDigits(Lrc(body.Bytes()));
}

QString AppendLrc(const QString &body) {
    const LineBytes bytes = LineBytes::FromDigits(body.left(body.size() / 2 * 2));
    for (qsizetype k = 0; k < bytes.Size(); ++k) {
        if (!bytes.Intact(k)) {
            throw NotAnIntegerError(QLatin1Char('$') + bytes.Digits(k));
        }
    }
    return UppercaseDigits(Lrc(bytes.Bytes()));
}

QByteArray ReadRequest(int kind) {
    // A kind without a block of its own asks for the encoder/GPS block, as it always has.
    const BlockFrames &frames = FramesOf(BlockOfKind(kind).value_or(BlockId::Encoder));
    LineBytes body = LineBytes::FromDigits(QString::fromLatin1(frames.ReadHeader));
    body.Append(LineBytes::FromDigits(FactoryAccessCode()));
    return (FrameLine(body) + QLatin1Char('\r')).toLatin1();
}

int ReplyMinimumLength(int kind) {
    const std::optional<BlockId> block = BlockOfKind(kind);
    // Without a block only the check digits are asked for.
    return block ? 2 * FramesOf(*block).ReplyMinimumBytes() : 2;
}

LineBytes ReplyLineBytes(const QString &reply) {
    return LineBytes::FromDigits(reply.endsWith(QLatin1Char('\r')) ? reply.chopped(1) : reply);
}

bool CheckReplyIntegrity(const QString &reply, int kind) {
    const LineBytes line = ReplyLineBytes(reply);
    // The length test also refuses an empty reply, which has no bad digit and adds up to 0.
    if (line.Hex().size() < ReplyMinimumLength(kind) || !line.AllIntact()) {
        return false;
    }
    return Lrc(line.Bytes()) == 0;
}

LineBytes ReplyBlock(const QString &reply, int kind) {
    const BlockFrames &frames = FramesOf(BlockOfKind(kind).value_or(BlockId::Encoder));
    // Taken as the digits stand: a CR inside a cut block is a damaged byte like any other.
    return LineBytes::FromDigits(reply).Mid(frames.ReplyBlockFirstByte, frames.BlockBytes);
}

QString ReplyBytes(const QString &reply, int first, int count) {
    return LineBytes::FromDigits(reply).Digits(first, count);
}
