/*
 * Converts the encoder settings to and from the device's hex text, leaving the payload's layout to
 * BlockCodec. A reply is narrowed to its block and decoded into the record; a write frame joins
 * header, current code, payload and new code before FrameLine finishes it. The two-bit helpers go
 * through a number to reach the ChoiceCodes tables.
 */
#include "EncoderCodec.h"

#include "EncoderFields.h"
#include "blocks/BlockCodec.h"
#include "link/Frames.h"

namespace {

using S = EncoderSettings;

FieldId AccessCodeField(const char *name) {
    return FieldId{BlockId::Encoder, QLatin1String(name)};
}

// A two-bit code as its digits, high bit first ("00", "01", "10", "11"); -1 for any other text.
int CodeOfDigits(const QString &digits) {
    if (digits.size() != 2) {
        return -1;
    }
    int code = 0;
    for (const QChar c : digits) {
        if (c != QLatin1Char('0') && c != QLatin1Char('1')) {
            return -1;
        }
        // "10" goes 0, 1, 2: each digit doubles what came before it.
        code = 2 * code + (c == QLatin1Char('1') ? 1 : 0);
    }
    return code;
}

// Padding keeps the leading zero: code 1 gives "01".
QString DigitsOfCode(int code) {
    return QString::number(code, 2).rightJustified(2, QLatin1Char('0'));
}

} // namespace

// The table is indexed by code: "10" is code 2, whose entry is item 1.
int MessageContentFromCode(const QString &code) {
    return kMessageContentCodes.ItemOf(CodeOfDigits(code));
}

QString MessageContentToCode(int value) {
    return DigitsOfCode(kMessageContentCodes.CodeOf(value));
}

int GpsModeFromCode(const QString &code) {
    return kGpsModeCodes.ItemOf(CodeOfDigits(code));
}

QString GpsModeToCode(int value) {
    return DigitsOfCode(kGpsModeCodes.CodeOf(value));
}

void DecodeEncoderReply(const QString &reply, EncoderSettings &settings) {
    BlockCodec<S>::Decode(ReplyBlock(reply, static_cast<int>(BlockId::Encoder)), settings);
}

QString BuildEncoderPayload(const EncoderSettings &settings) {
    return BlockCodec<S>::Encode(settings, false).Hex();
}

QString BuildEncoderFrame(const EncoderSettings &settings, const QString &currentCode,
                          const QString &newCode) {
    // Both codes are checked before the frame is begun, so a bad one throws with its own field
    // named.
    CheckAccessCode(currentCode, AccessCodeField("CurrentCode"));
    CheckAccessCode(newCode, AccessCodeField("NewCode"));
    // The codes go on the line as typed.
    LineBytes body =
        LineBytes::FromDigits(QLatin1String(BlockFields<S>::Info().Frames.WriteHeader));
    body.Append(LineBytes::FromDigits(currentCode));
    body.Append(BlockCodec<S>::Encode(settings, false));
    body.Append(LineBytes::FromDigits(newCode));
    return FrameLine(body);
}
