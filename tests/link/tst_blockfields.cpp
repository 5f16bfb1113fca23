// The rows that describe each block against the codecs: every field's place, width and bits
// in the block are where the codec builds that field's bytes, and the decoder reads them back
// from there. A row moved or widened by one byte, or a bit field on the wrong bits, fails here.

#include "blocks/BlockCodec.h"
#include "encoder/EncoderCodec.h"
#include "encoder/EncoderFields.h"
#include "link/Frames.h"
#include "master/MasterCodec.h"
#include "master/MasterFields.h"
#include "slave/SlaveCodec.h"
#include "slave/SlaveFields.h"

#include <QTest>

#include <functional>
#include <type_traits>

namespace {

// One field (one entry of a table) in one layout: what changes on the line when only that
// field changes from its baseline value to another.
struct Probe {
    QString baselineBlock; // hex digits of the whole block
    QString changedBlock;
    // Expected: the bytes [first, last] differ, and within a byte only `bits` (0 for whole
    // bytes).
    int first = 0;
    int last = 0;
    int bits = 0;
    // The value the decoder gives back from the changed block, and the value set.
    QString decoded;
    QString expected;
    // The changed field's bytes alone, as profiles check and compare a value (BlockCodec's
    // EncodeCell), and the bits they stand for when the field shares its byte.
    QString cellBytes;
};

QString HexComplement(const QString &hex) {
    QString flipped;
    for (const QChar c : hex) {
        flipped += QString::number(15 - QString(c).toInt(nullptr, 16), 16).toUpper();
    }
    return flipped;
}

// A record every codec rule accepts: each number of every row 0, each other text `text`.
template <typename S> S ZeroNumbers(S settings, const QString &text) {
    for (const FieldRow<S> &row : BlockFields<S>::Rows()) {
        const QString value = row.Kind == FieldKind::Number ? QStringLiteral("0") : text;
        if (const auto *member = std::get_if<QString S::*>(&row.Member)) {
            settings.**member = value;
        } else if (const auto *table =
                       std::get_if<std::array<QString, kFieldTableSize> S::*>(&row.Member)) {
            (settings.**table).fill(value);
        }
    }
    return settings;
}

template <typename S> struct Codec;

template <> struct Codec<EncoderSettings> {
    static EncoderSettings Baseline() {
        return ZeroNumbers(EncoderSettings{}, QStringLiteral("0x00"));
    }
    static QString Build(const EncoderSettings &settings, bool) {
        return BuildEncoderPayload(settings);
    }
    static EncoderSettings Decode(const QString &reply, bool) {
        EncoderSettings settings;
        DecodeEncoderReply(reply, settings);
        return settings;
    }
    // "0x00" and "0xFF": every bit of the byte changes.
    static QString Other(const FieldRow<EncoderSettings> &, const QString &) {
        return QStringLiteral("0xFF");
    }
};

template <> struct Codec<MasterSettings> {
    static MasterSettings Baseline() {
        return ZeroNumbers(MasterSettings{}, QStringLiteral("0.0.0.0"));
    }
    static QString Build(const MasterSettings &settings, bool) {
        return BuildMasterPayload(settings);
    }
    static MasterSettings Decode(const QString &reply, bool) {
        MasterSettings settings;
        DecodeMasterReply(reply, settings);
        return settings;
    }
    static QString Other(const FieldRow<MasterSettings> &, const QString &) {
        return QStringLiteral("255.255.255.255");
    }
};

template <> struct Codec<SlaveSettings> {
    static SlaveSettings Baseline() {
        SlaveSettings settings = ZeroNumbers(SlaveSettings{}, QString());
        settings.PreservedBytes = settings.DeviceCode = QStringLiteral("0000");
        // The odometer layout's version; the basic layout's block holds a password character
        // there instead.
        settings.EncoderVersion = QStringLiteral("FF");
        return settings;
    }
    static QString Build(const SlaveSettings &settings, bool odometer) {
        return BuildSlaveBlock(settings, odometer);
    }
    static SlaveSettings Decode(const QString &reply, bool) {
        SlaveSettings settings;
        QString caption;
        DecodeSlaveReply(reply, settings, caption);
        return settings;
    }
    // A text as long as the layout lets it be; the device's own hex digits all flipped.
    static QString Other(const FieldRow<SlaveSettings> &row, const QString &baseline) {
        if (row.DeviceOwn) {
            return HexComplement(baseline);
        }
        return QString(std::min(row.Limit, RowWidth(row, false)), QLatin1Char('b'));
    }
};

// A reply that carries `block` where the block's reply puts it.
template <typename S> QString ReplyWith(const QString &block) {
    const BlockFrames &frames = BlockFields<S>::Info().Frames;
    const QString body = QLatin1String(frames.ReadHeader) +
                         QString(2 * (frames.ReplyBlockFirstByte - 3), QLatin1Char('0')) + block;
    return body + AppendLrc(body);
}

template <typename S> using Cell = std::function<QString(const S &)>;

template <typename S> Probe MakeProbe(const FieldRow<S> &row, int index, bool odometer) {
    S baseline = Codec<S>::Baseline();
    S changed = baseline;
    Probe probe;
    const int entry = std::max(index, 0);
    const int width = RowWidth(row, odometer);
    // Entries of a table of texts follow one another; those of a table of flags share a byte.
    probe.first = row.Place + (row.FirstBit < 0 ? entry * row.Width : 0);
    probe.last = probe.first + width - 1;
    Cell<S> cell;
    std::visit(
        [&](auto member) {
            using M = std::remove_reference_t<decltype(baseline.*member)>;
            if constexpr (std::is_same_v<M, QString>) {
                QString value = Codec<S>::Other(row, baseline.*member);
                if (row.Kind == FieldKind::Number) {
                    // The largest number the bytes take: every bit set.
                    value = QString::number(row.Largest);
                } else if (row.Limit >= 0 && !row.DeviceOwn) {
                    // A text of a code page: shorter than its bytes, it ends in a 00.
                    value.truncate(width);
                    if (value.size() < width) {
                        probe.last = probe.first + static_cast<int>(value.size());
                    }
                }
                changed.*member = value;
                probe.expected = value;
                cell = [member](const S &s) { return s.*member; };
            } else if constexpr (std::is_same_v<M, int>) {
                // Item 0 and item 2 have codes with no bit alike.
                changed.*member = 2;
                probe.expected = QStringLiteral("2");
                cell = [member](const S &s) { return QString::number(s.*member); };
            } else if constexpr (std::is_same_v<M, bool>) {
                changed.*member = !(baseline.*member);
                probe.expected = changed.*member ? QStringLiteral("1") : QStringLiteral("0");
                cell = [member](const S &s) { return QString::number(s.*member ? 1 : 0); };
            } else if constexpr (std::is_same_v<M, std::array<bool, kFieldTableSize>>) {
                (changed.*member)[static_cast<size_t>(entry)] = true;
                probe.expected = QStringLiteral("1");
                cell = [member, entry](const S &s) {
                    return QString::number((s.*member)[static_cast<size_t>(entry)] ? 1 : 0);
                };
            } else {
                const QString value = row.Kind == FieldKind::Number
                                          ? QString::number(row.Largest)
                                          : Codec<S>::Other(row, QString());
                (changed.*member)[static_cast<size_t>(entry)] = value;
                probe.expected = value;
                cell = [member, entry](const S &s) {
                    return (s.*member)[static_cast<size_t>(entry)];
                };
            }
        },
        row.Member);
    if (row.FirstBit >= 0) {
        const int firstBit = row.FirstBit + (IsTableRow(row) ? entry : 0);
        probe.bits = ((1 << row.Bits) - 1) << firstBit;
    }
    probe.baselineBlock = Codec<S>::Build(baseline, odometer);
    probe.changedBlock = Codec<S>::Build(changed, odometer);
    probe.decoded = cell(Codec<S>::Decode(ReplyWith<S>(probe.changedBlock), odometer));
    probe.cellBytes = BlockCodec<S>::EncodeCell(changed, row, index, odometer).Hex();
    return probe;
}

template <typename S> void AddRows(const char *layoutName, bool odometer) {
    for (const FieldRow<S> &row : BlockFields<S>::Rows()) {
        if (!RowCarried(row, odometer)) {
            continue;
        }
        const QList<int> indices = IsTableRow(row) ? QList<int>{0, 1, 6, 7} : QList<int>{-1};
        for (const int index : indices) {
            const QString name =
                QStringLiteral("%1.%2%3%4")
                    .arg(BlockKey(BlockFields<S>::Info().Id), QLatin1String(row.Key),
                         index >= 0 ? QStringLiteral("[%1]").arg(index) : QString(),
                         QLatin1String(layoutName));
            QTest::newRow(qPrintable(name)) << MakeProbe(row, index, odometer);
        }
    }
}

} // namespace

Q_DECLARE_METATYPE(Probe)

class BlockFieldsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachRowIsWhereTheCodecPutsAndReadsIt_data();
    void eachRowIsWhereTheCodecPutsAndReadsIt();
    void aCellAloneGivesTheBytesTheBlockCarries_data();
    void aCellAloneGivesTheBytesTheBlockCarries();

private:
    static void AddAllRows();
};

void BlockFieldsTest::AddAllRows() {
    QTest::addColumn<Probe>("probe");
    AddRows<EncoderSettings>("", false);
    AddRows<MasterSettings>("", false);
    AddRows<SlaveSettings>(" basic", false);
    AddRows<SlaveSettings>(" odometer", true);
}

void BlockFieldsTest::eachRowIsWhereTheCodecPutsAndReadsIt_data() {
    AddAllRows();
}

void BlockFieldsTest::aCellAloneGivesTheBytesTheBlockCarries_data() {
    AddAllRows();
}

// A profile checks and compares one value by its own bytes, and the write sends the whole
// block: if the two disagreed, a comparison would call a field equal that a write sends
// differently, or a profile would take a value that the write then refuses.
void BlockFieldsTest::aCellAloneGivesTheBytesTheBlockCarries() {
    QFETCH(Probe, probe);
    if (probe.bits != 0) {
        QCOMPARE(probe.cellBytes.size(), 2);
        const int carried = probe.changedBlock.mid(2 * probe.first, 2).toInt(nullptr, 16);
        QCOMPARE(probe.cellBytes.toInt(nullptr, 16), carried & probe.bits);
    } else {
        QCOMPARE(probe.cellBytes, probe.changedBlock.mid(2 * probe.first, probe.cellBytes.size()));
        QVERIFY(probe.cellBytes.size() >= 2 * (probe.last - probe.first + 1));
    }
}

void BlockFieldsTest::eachRowIsWhereTheCodecPutsAndReadsIt() {
    QFETCH(Probe, probe);
    QCOMPARE(probe.changedBlock.size(), probe.baselineBlock.size());
    int first = -1;
    int last = -1;
    int bits = 0;
    for (int k = 0; 2 * k < probe.baselineBlock.size(); ++k) {
        const int before = probe.baselineBlock.mid(2 * k, 2).toInt(nullptr, 16);
        const int after = probe.changedBlock.mid(2 * k, 2).toInt(nullptr, 16);
        if (before != after) {
            first = first < 0 ? k : first;
            last = k;
            bits |= before ^ after;
        }
    }
    QCOMPARE(first, probe.first);
    QCOMPARE(last, probe.last);
    if (probe.bits != 0) {
        QCOMPARE(bits, probe.bits);
    }
    QCOMPARE(probe.decoded, probe.expected);
}

QTEST_APPLESS_MAIN(BlockFieldsTest)
#include "tst_blockfields.moc"
