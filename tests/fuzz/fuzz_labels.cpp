// Label templates, ZPL and layouts, from any bytes. Besides "no crash", with properties:
// - a value never adds a ZPL command: whatever the values hold, the label has as many '^' and
//   '~' (and control characters) as the template's own text gives it with empty values;
// - inside a field opened with ^FH a value comes back whole: undoing the hexadecimal escapes
//   gives the value itself (control characters as spaces);
// - a template without braces is its own label.
//
// Input: one byte of mode (bit 0: a layout instead of ZPL), then the template, a zero byte,
// and the value every placeholder gets.

#include "FuzzChecks.h"
#include "labels/LabelTemplate.h"

#include <QStringDecoder>

namespace {

int Commands(const QByteArray &zpl) {
    int count = 0;
    for (const char c : zpl) {
        const auto u = static_cast<unsigned char>(c);
        count += c == '^' || c == '~' || u < 0x20 || u == 0x7f;
    }
    return count;
}

LabelValues AllSet(const QString &value) {
    LabelValues values;
    for (QString *field :
         {&values.Unit, &values.Phone, &values.DeviceCode, &values.Time, &values.Station,
          &values.Operator, &values.Job, &values.Sha256, &values.Records}) {
        *field = value;
    }
    return values;
}

// `zpl` with every indicator and two hex digits turned back into their character.
QString Unescape(const QString &zpl, QChar indicator) {
    QString plain;
    for (qsizetype i = 0; i < zpl.size(); ++i) {
        if (zpl.at(i) == indicator && i + 2 < zpl.size()) {
            bool ok = false;
            const int code = zpl.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                plain.append(QChar(code));
                i += 2;
                continue;
            }
        }
        plain.append(zpl.at(i));
    }
    return plain;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool layout = data[0] & 1;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype split = rest.indexOf('\0');
    const QByteArray text = split < 0 ? rest : rest.left(split);
    const QString value = split < 0 ? QString() : QString::fromUtf8(rest.mid(split + 1));

    if (layout) {
        try {
            const LabelTemplate label = LabelTemplate::Parse(LabelTemplate::Format::Pdf, text);
            for (const QString &name : label.UsedPlaceholders()) {
                FUZZ_REQUIRE(LabelTemplate::PlaceholderNames().contains(name),
                             QStringLiteral("a layout took {%1}").arg(name));
            }
        } catch (const LabelError &) {
        }
        return 0;
    }

    try {
        const LabelTemplate label = LabelTemplate::Parse(LabelTemplate::Format::Zpl, text);
        const QByteArray bare = label.Render(LabelValues{});
        const QByteArray filled = label.Render(AllSet(value));
        FUZZ_REQUIRE(Commands(bare) == Commands(filled),
                     QStringLiteral("a value added a command: %1").arg(QString::fromUtf8(filled)));
        if (!text.contains('{') && !text.contains('}')) {
            FUZZ_REQUIRE(bare == text, QStringLiteral("a template without braces changed"));
        }
    } catch (const LabelError &) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder(text);
        FUZZ_REQUIRE(decoder.hasError() || text.size() > 1024 * 1024 ||
                         decoded.contains(QLatin1Char('{')) || decoded.contains(QLatin1Char('}')),
                     QStringLiteral("a template without braces was refused"));
    }

    // The value inside a ^FH field, with the default indicator and with one of the input's.
    const QChar indicator =
        value.isEmpty() || value.at(0).unicode() <= 0x20 || value.at(0).unicode() >= 0x7f ||
                value.at(0) == QLatin1Char('^') || value.at(0) == QLatin1Char('~') ||
                value.at(0) == QLatin1Char('{') || value.at(0) == QLatin1Char('}')
            ? QLatin1Char('_')
            : value.at(0);
    const QString head = QStringLiteral("^FH") +
                         (indicator == QLatin1Char('_') ? QString() : QString(indicator)) +
                         QStringLiteral("^FD");
    const LabelTemplate field = LabelTemplate::Parse(LabelTemplate::Format::Zpl,
                                                     (head + QStringLiteral("{unit}^FS")).toUtf8());
    LabelValues values;
    values.Unit = value;
    const QString out = QString::fromUtf8(field.Render(values));
    FUZZ_REQUIRE(out.startsWith(head) && out.endsWith(QStringLiteral("^FS")),
                 QStringLiteral("the field's frame changed: %1").arg(out));
    QString expected = value;
    for (QChar &c : expected) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            c = QLatin1Char(' ');
        }
    }
    fuzz::RequireEqual(Unescape(out.mid(head.size(), out.size() - head.size() - 3), indicator),
                       expected, "a value through ^FH");
    return 0;
}
