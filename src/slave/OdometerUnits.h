#pragma once

// The live conversions of the odometer dialog: the device counts drift in steps of 1.2 m and
// 1.8 m, the autosave time in quarter seconds and the odometer in eighths of a metre. The
// technician sees metres, whole minutes and whole kilometres.
//
// The labels are computed in binary floating point with a 64-bit significand, every product
// rounded to nearest with halves to even, and the factors 1.2, 1.8, 1/60 and 0.001 rounded to
// that precision; that rounding decides which way a half goes: 120 quarter seconds show 0 min,
// 600 show 3 min. The arithmetic is done on integers here, because the width of the compiler's
// long double differs between compilers and processors, and with it the labels.

#include <QLocale>
#include <QString>
#include <QtGlobal>

// A binary number with a 64-bit significand: (negative ? -1 : 1) × significand × 2^exponent.
// The significand is 0 (the number zero) or has its top bit set.
struct Extended {
    bool negative = false;
    quint64 significand = 0;
    int exponent = 0;

    // Exact: every 64-bit integer fits the significand.
    static Extended FromInteger(qint64 value);
    // numerator / denominator rounded to 64 bits, halves to even. Both lie in 1..2^32.
    static Extended FromRatio(quint64 numerator, quint64 denominator);
};

// a × b rounded to 64 bits, halves to even.
Extended Multiply(const Extended &a, const Extended &b);

// The nearest integer, halves to even. The magnitude is below 2^62.
qint64 RoundToInteger(const Extended &value);

// A decimal text of at most 15 significant digits, rounded from the exact binary value with
// halves to even, without trailing zeros and without an exponent; the decimal separator is the
// locale's, the minus sign is '-'.
QString FormatSignificant15(const Extended &value, const QLocale &locale);

// "[<v * 1.2> m]" and "[<v * 1.8> m]".
QString DriftLengthText(qint32 steps, const QLocale &locale);
QString DriftWidthText(qint32 steps, const QLocale &locale);
// "[<whole minutes> min]" and "[<whole kilometres> km]", halves rounded to even. The odometer
// keeps four unsigned bytes, so its reading goes up to 4294967295.
QString AutosaveTimeText(qint32 quarterSeconds);
QString OdometerText(qint64 eighthMetres);
