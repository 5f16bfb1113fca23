#pragma once

// The live conversions of the odometer dialog: the device counts drift in steps of 1.2 m and
// 1.8 m, the autosave time in quarter seconds and the odometer in eighths of a metre. The
// technician sees metres, whole minutes and whole kilometres. The arithmetic is done in x86
// extended precision with the factors rounded to it; that rounding decides which way a half
// goes: 120 quarter seconds show 0 min, 600 show 3 min.

#include <QLocale>
#include <QString>
#include <QtGlobal>

// A decimal text of at most 15 significant digits, without trailing zeros and without an
// exponent; the decimal separator is the locale's, the minus sign is '-'.
QString FormatSignificant15(long double value, const QLocale &locale);

// "[<v * 1.2> m]" and "[<v * 1.8> m]".
QString DriftLengthText(qint32 steps, const QLocale &locale);
QString DriftWidthText(qint32 steps, const QLocale &locale);
// "[<whole minutes> min]" and "[<whole kilometres> km]", halves rounded to even.
QString AutosaveTimeText(qint32 quarterSeconds);
QString OdometerText(qint32 eighthMetres);
