#include "OdometerUnits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr quint64 kTopBit = quint64(1) << 63;

// The full 128-bit product of two 64-bit numbers, from 32-bit halves so that no compiler
// extension is needed.
void MultiplyWide(quint64 a, quint64 b, quint64 &high, quint64 &low) {
    const quint64 aLow = a & 0xFFFFFFFFu;
    const quint64 aHigh = a >> 32;
    const quint64 bLow = b & 0xFFFFFFFFu;
    const quint64 bHigh = b >> 32;
    const quint64 lowLow = aLow * bLow;
    const quint64 lowHigh = aLow * bHigh;
    const quint64 highLow = aHigh * bLow;
    const quint64 highHigh = aHigh * bHigh;
    const quint64 middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
    low = (middle << 32) | (lowLow & 0xFFFFFFFFu);
    high = highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
}

// Round to nearest, halves to even: whether the kept part goes up by one unit, given how what
// is cut off compares with half a unit and whether the kept part is odd.
bool RoundsUp(bool aboveHalf, bool exactlyHalf, bool lastKeptOdd) {
    return aboveHalf || (exactlyHalf && lastKeptOdd);
}

// An unsigned integer of any size, 32-bit limbs, least significant first: just enough to write
// a binary number out in decimal exactly.
using BigNumber = std::vector<std::uint32_t>;

void MultiplySmall(BigNumber &number, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t &limb : number) {
        const std::uint64_t product = std::uint64_t(limb) * factor + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        number.push_back(static_cast<std::uint32_t>(carry));
    }
}

std::string DecimalDigits(BigNumber number) {
    std::string reversed;
    while (!number.empty()) {
        // Divide by 10^9 from the top, keep the remainder as nine digits.
        std::uint64_t remainder = 0;
        for (auto limb = number.rbegin(); limb != number.rend(); ++limb) {
            const std::uint64_t current = (remainder << 32) | *limb;
            *limb = static_cast<std::uint32_t>(current / 1000000000u);
            remainder = current % 1000000000u;
        }
        while (!number.empty() && number.back() == 0) {
            number.pop_back();
        }
        for (int i = 0; i < 9 && (remainder != 0 || !number.empty()); ++i) {
            reversed.push_back(static_cast<char>('0' + remainder % 10));
            remainder /= 10;
        }
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

// The factors, rounded once to 64 bits like the constants of the device's own tool.
const Extended kDriftLengthStep = Extended::FromRatio(6, 5);
const Extended kDriftWidthStep = Extended::FromRatio(9, 5);
const Extended kQuarter = Extended::FromRatio(1, 4);
const Extended kMinutesPerSecond = Extended::FromRatio(1, 60);
const Extended kEighth = Extended::FromRatio(1, 8);
const Extended kKilometresPerMetre = Extended::FromRatio(1, 1000);

} // namespace

Extended Extended::FromInteger(qint64 value) {
    Extended result;
    result.negative = value < 0;
    // Negate in unsigned arithmetic so that the smallest qint64 has a magnitude too.
    quint64 magnitude = result.negative ? ~quint64(value) + 1 : quint64(value);
    if (magnitude == 0) {
        result.negative = false;
        return result;
    }
    result.exponent = 0;
    while ((magnitude & kTopBit) == 0) {
        magnitude <<= 1;
        --result.exponent;
    }
    result.significand = magnitude;
    return result;
}

Extended Extended::FromRatio(quint64 numerator, quint64 denominator) {
    Q_ASSERT(numerator >= 1 && numerator <= (quint64(1) << 32));
    Q_ASSERT(denominator >= 1 && denominator <= (quint64(1) << 32));
    // Scale so that 1 <= remainder / divisor < 2, then divide out 64 bits by long division.
    quint64 remainder = numerator;
    quint64 divisor = denominator;
    int exponent = 0;
    while (remainder < divisor) {
        remainder <<= 1;
        --exponent;
    }
    while (remainder >= 2 * divisor) {
        divisor <<= 1;
        ++exponent;
    }
    quint64 significand = 0;
    for (int bit = 0; bit < 64; ++bit) {
        significand <<= 1;
        if (remainder >= divisor) {
            significand |= 1;
            remainder -= divisor;
        }
        remainder <<= 1;
    }
    // remainder / divisor is now twice what is left over, in units of the last bit.
    Extended result;
    result.significand = significand;
    result.exponent = exponent - 63;
    if (RoundsUp(remainder > divisor, remainder == divisor, (significand & 1) != 0)) {
        ++result.significand;
        if (result.significand == 0) {
            result.significand = kTopBit;
            ++result.exponent;
        }
    }
    return result;
}

Extended Multiply(const Extended &a, const Extended &b) {
    if (a.significand == 0 || b.significand == 0) {
        return Extended();
    }
    quint64 high = 0;
    quint64 low = 0;
    MultiplyWide(a.significand, b.significand, high, low);
    Extended result;
    result.negative = a.negative != b.negative;
    result.exponent = a.exponent + b.exponent + 64;
    // Both factors are at least 2^63, so the product is at least 2^126: one shift at most.
    if ((high & kTopBit) == 0) {
        high = (high << 1) | (low >> 63);
        low <<= 1;
        --result.exponent;
    }
    result.significand = high;
    if (RoundsUp(low > kTopBit, low == kTopBit, (high & 1) != 0)) {
        ++result.significand;
        if (result.significand == 0) {
            result.significand = kTopBit;
            ++result.exponent;
        }
    }
    return result;
}

qint64 RoundToInteger(const Extended &value) {
    Q_ASSERT(value.significand == 0 || value.exponent <= -2);
    quint64 magnitude = 0;
    if (value.significand == 0 || value.exponent < -64) {
        magnitude = 0; // below one half
    } else if (value.exponent == -64) {
        // Between one half and one: exactly one half goes to the even 0.
        magnitude = value.significand == kTopBit ? 0 : 1;
    } else {
        const int shift = -value.exponent;
        const quint64 half = quint64(1) << (shift - 1);
        const quint64 cut = value.significand & ((quint64(1) << shift) - 1);
        magnitude = value.significand >> shift;
        if (RoundsUp(cut > half, cut == half, (magnitude & 1) != 0)) {
            ++magnitude;
        }
    }
    const auto whole = static_cast<qint64>(magnitude);
    return value.negative ? -whole : whole;
}

QString FormatSignificant15(const Extended &value, const QLocale &locale) {
    if (value.significand == 0) {
        return QStringLiteral("0");
    }
    // The exact value is digits × 10^power: significand × 2^e with e >= 0 is an integer, and
    // with e < 0 it is significand × 5^-e / 10^-e.
    BigNumber number{static_cast<std::uint32_t>(value.significand),
                     static_cast<std::uint32_t>(value.significand >> 32)};
    int power = 0;
    for (int i = 0; i < value.exponent; ++i) {
        MultiplySmall(number, 2);
    }
    for (int i = value.exponent; i < 0; ++i) {
        MultiplySmall(number, 5);
        --power;
    }
    std::string digits = DecimalDigits(number);

    constexpr std::size_t kSignificant = 15;
    if (digits.size() > kSignificant) {
        const std::string cut = digits.substr(kSignificant);
        digits.resize(kSignificant);
        power += static_cast<int>(cut.size());
        const bool restIsZero = cut.find_first_not_of('0', 1) == std::string::npos;
        if (RoundsUp(cut[0] > '5' || (cut[0] == '5' && !restIsZero), cut[0] == '5' && restIsZero,
                     (digits.back() - '0') % 2 != 0)) {
            // Carry up; a carry out of the first digit leaves "1" and zeros, one digit longer.
            std::size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9') {
                digits[--i] = '0';
            }
            if (i == 0) {
                digits.insert(digits.begin(), '1');
            } else {
                ++digits[i - 1];
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++power;
    }

    QString text;
    if (power >= 0) {
        text = QString::fromLatin1(digits.c_str()) + QString(power, QLatin1Char('0'));
    } else {
        const int integerDigits = static_cast<int>(digits.size()) + power;
        const QString all = QString::fromLatin1(digits.c_str());
        if (integerDigits > 0) {
            text = all.left(integerDigits) + locale.decimalPoint() + all.mid(integerDigits);
        } else {
            text = QLatin1Char('0') + locale.decimalPoint() +
                   QString(-integerDigits, QLatin1Char('0')) + all;
        }
    }
    return value.negative ? QLatin1Char('-') + text : text;
}

QString DriftLengthText(qint32 steps, const QLocale &locale) {
    const Extended metres = Multiply(Extended::FromInteger(steps), kDriftLengthStep);
    return QLatin1Char('[') + FormatSignificant15(metres, locale) + QStringLiteral(" m]");
}

QString DriftWidthText(qint32 steps, const QLocale &locale) {
    const Extended metres = Multiply(Extended::FromInteger(steps), kDriftWidthStep);
    return QLatin1Char('[') + FormatSignificant15(metres, locale) + QStringLiteral(" m]");
}

QString AutosaveTimeText(qint32 quarterSeconds) {
    const Extended seconds = Multiply(Extended::FromInteger(quarterSeconds), kQuarter);
    const Extended minutes = Multiply(seconds, kMinutesPerSecond);
    return QLatin1Char('[') + QString::number(RoundToInteger(minutes)) + QStringLiteral(" min]");
}

QString OdometerText(qint64 eighthMetres) {
    const Extended metres = Multiply(Extended::FromInteger(eighthMetres), kEighth);
    const Extended kilometres = Multiply(metres, kKilometresPerMetre);
    return QLatin1Char('[') + QString::number(RoundToInteger(kilometres)) + QStringLiteral(" km]");
}
