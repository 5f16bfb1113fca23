#include "OdometerUnits.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Held in long double on purpose: the rounding of these constants decides the halves.
constexpr long double kDriftLengthStep = 1.2L;
constexpr long double kDriftWidthStep = 1.8L;
constexpr long double kQuarter = 0.25L;
constexpr long double kMinutesPerSecond = 1.0L / 60;
constexpr long double kEighth = 0.125L;
constexpr long double kKilometresPerMetre = 0.001L;

QString RoundedInteger(long double value) {
    // Round half to even, whatever rounding mode someone left behind.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double rounded = std::nearbyint(value);
    std::fesetround(previous);
    // The inputs are 32-bit counts scaled down, so the result always fits.
    return QString::number(static_cast<qint64>(rounded));
}

} // namespace

QString FormatSignificant15(long double value, const QLocale &locale) {
    if (value == 0 || !std::isfinite(value)) {
        return QStringLiteral("0");
    }
    // Fifteen significant digits in scientific form: d.dddddddddddddde±x.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string scientific(buffer, result.ptr);
    const std::size_t e = scientific.find('e');
    const bool negative = scientific.front() == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (scientific[i] != '.') {
            digits.push_back(scientific[i]);
        }
    }
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }

    // Place the decimal point: the first digit stands for 10^exponent.
    std::string integerPart;
    std::string fraction;
    if (exponent < 0) {
        integerPart = "0";
        fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            integerPart = digits + std::string(integerDigits - digits.size(), '0');
        } else {
            integerPart = digits.substr(0, integerDigits);
            fraction = digits.substr(integerDigits);
        }
    }
    QString text = QString::fromLatin1(integerPart.c_str());
    if (!fraction.empty()) {
        text += locale.decimalPoint() + QString::fromLatin1(fraction.c_str());
    }
    return negative ? QLatin1Char('-') + text : text;
}

QString DriftLengthText(qint32 steps, const QLocale &locale) {
    const long double metres = static_cast<long double>(steps) * kDriftLengthStep;
    return QLatin1Char('[') + FormatSignificant15(metres, locale) + QStringLiteral(" m]");
}

QString DriftWidthText(qint32 steps, const QLocale &locale) {
    const long double metres = static_cast<long double>(steps) * kDriftWidthStep;
    return QLatin1Char('[') + FormatSignificant15(metres, locale) + QStringLiteral(" m]");
}

QString AutosaveTimeText(qint32 quarterSeconds) {
    const long double seconds = static_cast<long double>(quarterSeconds) * kQuarter;
    const long double minutes = seconds * kMinutesPerSecond;
    return QLatin1Char('[') + RoundedInteger(minutes) + QStringLiteral(" min]");
}

QString OdometerText(qint32 eighthMetres) {
    const long double metres = static_cast<long double>(eighthMetres) * kEighth;
    const long double kilometres = metres * kKilometresPerMetre;
    return QLatin1Char('[') + RoundedInteger(kilometres) + QStringLiteral(" km]");
}
