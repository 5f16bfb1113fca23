#include "Frames.h"

#include "Blocks.h"
#include "TextHelpers.h"

#include <QProcessEnvironment>
#include <QtGlobal>

namespace {

const char kDefaultFactoryCode[] = "52617384";

} // namespace

QString FactoryAccessCode() {
    static const QString code = [] {
        const QString fromEnvironment = QProcessEnvironment::systemEnvironment().value(
            QStringLiteral("PROGRAMATOR_FACTORY_CODE"));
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
    return static_cast<quint8>(0 - sum);
}

QString AppendLrc(const QString &body) {
    quint8 sum = 0;
    const qsizetype pairs = body.size() / 2;
    for (qsizetype k = 0; k < pairs; ++k) {
        const QString pair = body.mid(2 * k, 2);
        if (!IsHexDigit(pair.at(0)) || !IsHexDigit(pair.at(1))) {
            throw NotAnIntegerError(QLatin1Char('$') + pair);
        }
        sum = static_cast<quint8>(sum + HexTextToInt(pair));
    }
    return FitRight(IntToHexText(static_cast<quint8>(0 - sum)), QStringLiteral("00"));
}

QByteArray ReadRequest(int kind) {
    // A kind without a block of its own asks for the encoder/GPS block, as it always has.
    const BlockFrames &frames = FramesOf(BlockOfKind(kind).value_or(BlockId::Encoder));
    const QString body = QString::fromLatin1(frames.ReadHeader) + FactoryAccessCode();
    const QString frame = QLatin1Char(':') + body + AppendLrc(body) + QLatin1Char('\r');
    return frame.toLatin1();
}

int ReplyMinimumLength(int kind) {
    const std::optional<BlockId> block = BlockOfKind(kind);
    // Without a block only the check digits are asked for.
    return block ? 2 * FramesOf(*block).ReplyMinimumBytes() : 2;
}

bool CheckReplyIntegrity(const QString &reply, int kind) {
    QString line = reply;
    if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
    }
    if (line.size() < ReplyMinimumLength(kind) || line.size() % 2 != 0) {
        return false;
    }
    quint8 sum = 0;
    for (qsizetype k = 0; k < line.size(); k += 2) {
        if (!IsHexDigit(line.at(k)) || !IsHexDigit(line.at(k + 1))) {
            return false;
        }
        sum = static_cast<quint8>(sum + HexTextToInt(line.mid(k, 2)));
    }
    return sum == 0;
}

QString ReplyBytes(const QString &reply, int first, int count) {
    return reply.mid(2 * qsizetype{first}, 2 * qsizetype{count});
}
