#pragma once

// Small pure conversions between hex texts, bit texts and integers that every block codec
// uses. Their refusals are ConversionErrors, raised here or in a codec and caught once per
// command.

#include "FieldError.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

// The standard conversion error, without a field: "'<text>' is not a valid integer value".
ConversionError NotAnIntegerError(const QString &text);

// True for 0-9, A-F and a-f.
bool IsHexDigit(QChar c);
// True when the text is exactly `length` hex digits of either case.
bool IsHexText(const QString &text, int length);

int HexDigitValue(QChar c);
qint32 HexTextToInt(const QString &text);
QString IntToHexText(qint64 value);
QString FitRight(const QString &text, const QString &pattern);
QChar NibbleToHexDigit(const QString &text, bool &error);
QString BitsToHex(const QString &bits);
QChar DigitChar(int digit);
QString IntToRadixText(qint64 value, int radix);

// Leading blanks, then an optional sign and decimal digits within signed 32 bits, or '$' and
// at most eight significant hex digits. Anything else throws NotAnIntegerError(text).
qint32 IntegerFromText(const QString &text);

// IntegerFromText for a count the device keeps in four unsigned bytes (the odometer): the same
// texts, but a decimal number may go up to 4294967295 and a '$' number is never negative
// ("$FFFFFFFF" is 4294967295). Negative decimals stay as IntegerFromText reads them, for the
// caller to refuse. Anything else throws NotAnIntegerError(text).
qint64 WideIntegerFromText(const QString &text);

// IntegerFromText, then a range check. Either refusal carries `field`; its reason is the
// standard "'<text>' is not a valid integer value" or the range the field takes, and quotes
// the text only when the field is not secret. Whether it is, the caller says from the field's
// row: the link knows no block's rows.
qint64 IntegerInRange(const QString &text, qint64 lowest, qint64 highest, const FieldId &field,
                      bool secret);

// Refuses an access code that is not exactly eight hex digits. The refusal carries `field`
// but never repeats the code itself.
void CheckAccessCode(const QString &code, const FieldId &field);
