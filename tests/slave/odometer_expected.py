#!/usr/bin/env python3
"""Expected texts of the odometer dialog's labels, computed with exact rationals.

Every factor and every product is rounded to a 64-bit significand, halves to even, exactly as
the labels are meant to be computed; nothing here shares code or floating point with the
program. Run it and paste its output into the tables of tst_slavecodec.cpp:

    python3 tests/slave/odometer_expected.py
"""

from fractions import Fraction

INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1
UINT32_MAX = 2**32 - 1


def round64(x):
    """x rounded to a 64-bit significand, halves to even."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    scale = Fraction(2) ** (63 - e)  # a * scale lies in [2^63, 2^64)
    significand = round(a * scale)   # Fraction rounds halves to even
    return sign * significand / scale


def significand_and_exponent(x):
    scale_exp = 0
    while not (2**63 <= x * Fraction(2) ** -scale_exp < 2**64):
        scale_exp += 1 if x * Fraction(2) ** -scale_exp >= 2**64 else -1
    return int(x * Fraction(2) ** -scale_exp), scale_exp


LENGTH = round64(Fraction(6, 5))
WIDTH = round64(Fraction(9, 5))
PER_MINUTE = round64(Fraction(1, 60))
PER_KM = round64(Fraction(1, 1000))


def significant15(x, separator=","):
    """Decimal text with at most 15 significant digits, halves to even, no exponent."""
    if x == 0:
        return "0"
    sign = "-" if x < 0 else ""
    a = abs(x)
    d = len(str(int(a))) - 1 if a >= 1 else -len(str(int(1 / a)))
    while Fraction(10) ** d > a:
        d -= 1
    while Fraction(10) ** (d + 1) <= a:
        d += 1
    digits = round(a * Fraction(10) ** (14 - d))
    power = d - 14
    while digits % 10 == 0:
        digits //= 10
        power += 1
    text = str(digits)
    if power >= 0:
        return sign + text + "0" * power
    whole = len(text) + power
    if whole > 0:
        return sign + text[:whole] + separator + text[whole:]
    return sign + "0" + separator + "0" * (-whole) + text


def length(v):
    return "[%s m]" % significant15(round64(v * LENGTH))


def width(v):
    return "[%s m]" % significant15(round64(v * WIDTH))


def autosave(v):
    minutes = round64(round64(v * Fraction(1, 4)) * PER_MINUTE)
    return "[%d min]" % round(minutes)


def odometer(v):
    km = round64(round64(v * Fraction(1, 8)) * PER_KM)
    return "[%d km]" % round(km)


def halves(step, count):
    """Values whose exact result is a half: the first `count` on each side of zero and the
    outermost ones a 32-bit value can reach."""
    first = step // 2
    chosen = [first + k * step for k in range(count)]
    chosen += [-v for v in chosen]
    top = first + ((INT32_MAX - first) // step) * step
    chosen += [top, -top]
    return chosen


def exact_side(v, per_unit, rounded):
    """Where the rounded result lies against the exact half: below, on or above it."""
    exact = Fraction(v, per_unit)
    return "on" if rounded == exact else ("above" if abs(rounded) > abs(exact) else "below")


def main():
    print("// factors: numerator, denominator, significand, exponent")
    for (numerator, denominator), value in [((6, 5), LENGTH), ((9, 5), WIDTH),
                                            ((1, 60), PER_MINUTE), ((1, 1000), PER_KM)]:
        significand, exponent = significand_and_exponent(value)
        print('QTest::newRow("%d/%d") << %d << %d << Q_UINT64_C(0x%016X) << %d;'
              % (numerator, denominator, numerator, denominator, significand, exponent))

    print("// label rows")
    rows = []
    for v in [1, 3, 7, -5, 0, 10, INT32_MAX, INT32_MIN]:
        rows.append(("length", v, length(v)))
    for v in [1, 7, -7, INT32_MAX, INT32_MIN]:
        rows.append(("width", v, width(v)))
    for v in halves(240, 6):
        for w in (v - 1, v, v + 1):
            side = exact_side(v, 240, round64(round64(v * Fraction(1, 4)) * PER_MINUTE))
            rows.append(("autosave", w, autosave(w), side if w == v else ""))
    for v in halves(8000, 6):
        for w in (v - 1, v, v + 1):
            side = exact_side(v, 8000, round64(round64(v * Fraction(1, 8)) * PER_KM))
            rows.append(("odometer", w, odometer(w), side if w == v else ""))
    rows += [("autosave", INT32_MAX, autosave(INT32_MAX)),
             ("autosave", INT32_MIN, autosave(INT32_MIN)),
             ("odometer", INT32_MAX, odometer(INT32_MAX)),
             ("odometer", INT32_MIN, odometer(INT32_MIN))]
    for row in rows:
        kind, v, text = row[0], row[1], row[2]
        note = (" (half, lands %s it)" % row[3]) if len(row) > 3 and row[3] else ""
        # The smallest 32-bit value is no int literal in C++.
        literal = "std::numeric_limits<qint32>::min()" if v == INT32_MIN else str(v)
        print('QTest::newRow("%s %d%s") << "%s" << %s << "%s";' % (kind, v, note, kind, literal,
                                                                 text))

    # The odometer holds four unsigned bytes: its label must follow it up to 2^32 - 1.
    print("// odometer rows across the unsigned range")
    top = 4000 + ((UINT32_MAX - 4000) // 8000) * 8000
    wide = [INT32_MAX, INT32_MAX + 1]
    for v in (top,):
        side = exact_side(v, 8000, round64(round64(v * Fraction(1, 8)) * PER_KM))
        wide += [(v - 1, ""), (v, side), (v + 1, "")]
    wide.append(UINT32_MAX)
    for entry in wide:
        v, side = entry if isinstance(entry, tuple) else (entry, "")
        note = (" (half, lands %s it)" % side) if side else ""
        print('QTest::newRow("odometer %d%s") << Q_INT64_C(%d) << "%s";' % (v, note, v,
                                                                          odometer(v)))


if __name__ == "__main__":
    main()
