#pragma once

// Frame syntax of the serial line: ':' + body as hex pairs + two-digit Lrc + CR. A line's
// digits become bytes here, once, and bytes become a line's digits here, once; the codecs
// work on the bytes.

#include <QByteArray>
#include <QString>

// The access code every read request carries and the closing check of the slave frames use.
// It is a setting: PROGRAMATOR_FACTORY_CODE overrides the built-in "52617384" when it holds
// exactly eight hex digits.
QString FactoryAccessCode();

// Two's complement of the 8-bit sum of the bytes: the one check digit of the line.
quint8 Lrc(const QByteArray &bytes);

// The bytes of a stretch of a line, with the digits each was spelled with. A byte built from
// a value is spelled in uppercase; a byte taken from a line, or from a text the technician
// typed, keeps its digits as they stood, so an address typed "0x0a" or a device's own bytes
// read in lowercase go back on the line exactly as they came. A pair that is not two hex
// digits (a damaged or cut reply) is kept too, for the decoder that decides what it means.
class LineBytes {
public:
    LineBytes() = default;
    // Bytes of known values, spelled in uppercase.
    explicit LineBytes(const QByteArray &bytes);
    // Digits as they stand, two a byte; a lone last digit is a byte of its own, cut short.
    static LineBytes FromDigits(const QString &digits);

    // Bytes begun, a cut last one included.
    qsizetype Size() const { return m_values.size(); }
    // The values; a pair that is not two hex digits stands as 0.
    const QByteArray &Bytes() const { return m_values; }
    // Byte k is two hex digits.
    bool Intact(qsizetype k) const;
    // Byte k holds a character that is not a hex digit; a missing or cut byte is not damaged.
    bool Damaged(qsizetype k) const;
    // The value as a lenient reader takes it: two hex digits, or a lone one, give their
    // number; anything else, or a byte beyond the end, gives 0.
    quint32 Value(qsizetype k) const;
    // The digits of `count` bytes from `first` exactly as they stand, fewer or none where the
    // bytes end before them.
    QString Digits(qsizetype first, qsizetype count = 1) const;
    LineBytes Mid(qsizetype first, qsizetype count) const;

    void Append(const LineBytes &other);
    void Append(quint8 value);
    // Overwrites byte k (which must exist) with a value, spelled in uppercase.
    void Set(qsizetype k, quint8 value);
    // Overwrites the bytes from `first` with `other`'s, spellings included.
    void Set(qsizetype first, const LineBytes &other);

    // The digits of the line, each byte spelled as it was given.
    const QString &Hex() const { return m_digits; }
    // Every byte two hex digits.
    bool AllIntact() const;

    // Two stretches are the same when a line carries them alike: same values, same spelling.
    bool operator==(const LineBytes &other) const { return m_digits == other.m_digits; }
    bool operator!=(const LineBytes &other) const { return !(*this == other); }

private:
    QByteArray m_values;
    QString m_digits;
};

// The one place a line is made: ':' + the body's digits + its Lrc in two uppercase digits.
// Without the CR.
QString FrameLine(const LineBytes &body);

// Lrc of a body given as hex pairs (a lone last digit is ignored), as two uppercase digits.
// A pair that is not two hex digits throws the standard conversion error.
QString AppendLrc(const QString &body);

// The three fixed read requests, 18 bytes each with their CR. kind: 1 encoder/GPS, 2 master,
// 3 slave.
QByteArray ReadRequest(int kind);

// Characters a reply line needs between its ':' and its CR for its block and check digits.
int ReplyMinimumLength(int kind);

// The one place a reply line becomes bytes: the stored reply (the line after its ':', a CR at
// its end dropped) as the bytes it carries.
LineBytes ReplyLineBytes(const QString &reply);

// A stored reply (the line without its ':' and with its CR) is intact when it is long enough
// for its block, holds only an even number of hex digits and its bytes, check included, add
// up to 0 modulo 256. The header is not examined.
bool CheckReplyIntegrity(const QString &reply, int kind);

// The block of a stored reply for a block: its bytes from the block's first byte, as many as
// the block has (fewer where the reply ends before them). A reply is stored with its CR; a
// whole reply's CR lies beyond its block.
LineBytes ReplyBlock(const QString &reply, int kind);

// Bytes of a stored reply (the line after its ':'), counted from 0 at the first header byte:
// `count` bytes from byte `first`, as their hex digits exactly as they stand (digits 2k and
// 2k+1 for byte k), fewer or none where the reply ends before them. Nothing is checked; the
// decoder decides what a damaged or missing pair means. A block cut out of a reply is read
// the same way, counted from the block's first byte.
QString ReplyBytes(const QString &reply, int first, int count = 1);
