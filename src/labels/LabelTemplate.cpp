/*
 * Turns a label template into the bytes a printer takes. Parsing cuts the template's text at its
 * placeholders once; rendering fills the cuts with one unit's values, as often as asked. ZPL text
 * goes straight to Split, while a JSON layout passes through ParseLayout, which checks the items
 * and hands their texts to the same Split. The outcome is a Layout that no longer changes, from
 * which Render either joins escaped ZPL or draws one PDF page. Bad input ends in a thrown
 * LabelError, whose Text() words the message.
 */
#include "LabelTemplate.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QStringDecoder>
#include <optional>
#include <qrencode.h>
#include <vector>

namespace {

// The placeholders, in the order of LabelValues' members.
enum class Field { Unit, Phone, DeviceCode, Time, Station, Operator, Job, Sha256, Records };

// A name's position is the number of its Field, because Split casts the index it finds straight to
// the enum: "time" is at 3, and so is Field::Time. A new placeholder needs the same position in
// both lists and a case in Value(), or labels would print another value in its place.
const QStringList &Names() {
    static const QStringList names{
        QStringLiteral("unit"), QStringLiteral("phone"),   QStringLiteral("device_code"),
        QStringLiteral("time"), QStringLiteral("station"), QStringLiteral("operator"),
        QStringLiteral("job"),  QStringLiteral("sha256"),  QStringLiteral("records"),
    };
    return names;
}

const QString &Value(const LabelValues &values, Field field) {
    switch (field) {
    case Field::Unit:
        return values.Unit;
    case Field::Phone:
        return values.Phone;
    case Field::DeviceCode:
        return values.DeviceCode;
    case Field::Time:
        return values.Time;
    case Field::Station:
        return values.Station;
    case Field::Operator:
        return values.Operator;
    case Field::Job:
        return values.Job;
    case Field::Sha256:
        return values.Sha256;
    case Field::Records:
        return values.Records;
    }
    return values.Unit;
}

// A template's text cut at its placeholders: literal text, or the field that goes there.
struct Piece {
    // Empty when Placeholder is set. Split stores no empty literal, so "Unit {unit}" becomes two
    // pieces, the text "Unit " and Field::Unit.
    QString Literal;
    std::optional<Field> Placeholder;
};
using Pieces = std::vector<Piece>;

// A label's largest template; anything bigger is not a label (a device node, a wrong file).
constexpr qint64 kMaxTemplateBytes = 1024 * 1024;
// Layout limits: a page up to a metre, text up to 500 points.
constexpr double kMaxPageMm = 1000.0;
constexpr double kMaxTextPt = 500.0;

} // namespace

// What parsing leaves for rendering. The format decides what is filled: Zpl for ZPL text; the page
// size, Texts and QrCode for a JSON layout; Used for both.
struct LabelTemplate::Layout {
    // Zpl
    Pieces Zpl;
    // Pdf
    double WidthMm = 0;
    double HeightMm = 0;
    struct Text {
        double XMm = 0;
        double YMm = 0;
        double SizePt = 0;
        Pieces Content;
    };
    // Drawn in the order of the layout's items, but before the QR code wherever that stands among
    // them, so its dark modules lie on top where they overlap.
    std::vector<Text> Texts;
    struct Qr {
        double XMm = 0;
        double YMm = 0;
        double SizeMm = 0;
        Pieces Content;
    };
    std::optional<Qr> QrCode;
    QStringList Used;
};

// The state of one parse: Split and ParseLayout fill Layout as they go, and Parse moves it out at
// the end. A refusal throws midway, so a half-filled Layout does not reach a LabelTemplate.
struct LabelTemplateParser {
    QString Source;
    LabelTemplate::Layout Layout;

    [[noreturn]] void Refuse(LabelError::Kind kind, const QString &detail = QString()) const {
        throw LabelError{kind, detail, Source};
    }

    // One pass from left to right, gathering plain characters in `literal` until a placeholder or
    // the end flushes it. Doubled braces are taken in pairs from the left: "{{unit}}" is the plain
    // text "{unit}", while "{unit}}}" is the placeholder followed by one '}'. Names must match
    // exactly, case included.
    Pieces Split(const QString &text) {
        Pieces pieces;
        QString literal;
        const auto near = [&text](qsizetype at) { return text.mid(at, 24); };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('}')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('}')) {
                    literal.append(c);
                    ++i;
                    continue;
                }
                Refuse(LabelError::Kind::UnclosedPlaceholder, near(i));
            }
            if (c != QLatin1Char('{')) {
                literal.append(c);
                continue;
            }
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('{')) {
                literal.append(c);
                ++i;
                continue;
            }
            const qsizetype end = text.indexOf(QLatin1Char('}'), i + 1);
            const qsizetype nextOpen = text.indexOf(QLatin1Char('{'), i + 1);
            // In "{unit {phone}" the next '}' belongs to the second brace. Without the nextOpen
            // test the name would read "unit {phone" and be reported as unknown, not as a missing
            // brace.
            if (end < 0 || (nextOpen >= 0 && nextOpen < end)) {
                Refuse(LabelError::Kind::UnclosedPlaceholder, near(i));
            }
            const QString name = text.mid(i + 1, end - i - 1);
            const qsizetype index = Names().indexOf(name);
            if (index < 0) {
                Refuse(LabelError::Kind::UnknownPlaceholder, name);
            }
            if (!literal.isEmpty()) {
                pieces.push_back(Piece{literal, std::nullopt});
                literal.clear();
            }
            pieces.push_back(Piece{QString(), static_cast<Field>(index)});
            if (!Layout.Used.contains(name)) {
                Layout.Used.append(name);
            }
            // Continues at the closing brace, which the loop's own ++i then steps over.
            i = end;
        }
        if (!literal.isEmpty()) {
            pieces.push_back(Piece{literal, std::nullopt});
        }
        return pieces;
    }

    // Builds the path an error names: "items[1]" and "size_mm" give "items[1].size_mm". At the
    // root the prefix is empty and the key stands alone.
    static QString Key(const QString &prefix, const QString &key) {
        return prefix.isEmpty() ? key : prefix + QLatin1Char('.') + key;
    }

    // The object's keys are exactly `keys` (each present; no other).
    void ExpectKeys(const QJsonObject &object, const QString &prefix, const QStringList &keys) {
        // Missing keys are looked for first, so a misspelt required key is reported under its
        // right name, as absent.
        for (const QString &key : keys) {
            if (!object.contains(key)) {
                Refuse(LabelError::Kind::BadLayoutKey, Key(prefix, key));
            }
        }
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!keys.contains(it.key())) {
                Refuse(LabelError::Kind::BadLayoutKey, Key(prefix, it.key()));
            }
        }
    }

    // A number in [minimum, maximum]; `open` excludes the minimum.
    double Number(const QJsonObject &object, const QString &prefix, const QString &key,
                  double minimum, double maximum, bool open) {
        const QJsonValue value = object.value(key);
        if (!value.isDouble()) {
            Refuse(LabelError::Kind::BadLayoutKey, Key(prefix, key));
        }
        const double number = value.toDouble();
        // Written as negated comparisons so that a NaN would be refused too. The maximum itself is
        // allowed. With a minimum of 0, `open` refuses a size of 0, while a position of 0 is
        // accepted.
        if (!(number >= minimum) || (open && number <= minimum) || !(number <= maximum)) {
            Refuse(LabelError::Kind::BadLayoutValue, Key(prefix, key));
        }
        return number;
    }

    Pieces TextOf(const QJsonObject &object, const QString &prefix) {
        const QJsonValue value = object.value(QStringLiteral("text"));
        if (!value.isString()) {
            Refuse(LabelError::Kind::BadLayoutKey, Key(prefix, QStringLiteral("text")));
        }
        return Split(value.toString());
    }

    // Works from the outside in, since later checks need earlier results: positions are measured
    // against the page size, so `page` is read before the items. The first fault throws and the
    // rest is not looked at. An empty `items` array passes and gives a blank page.
    void ParseLayout(const QByteArray &bytes) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError) {
            Refuse(LabelError::Kind::NotALayout, error.errorString());
        }
        if (!document.isObject()) {
            Refuse(LabelError::Kind::NotALayout);
        }
        const QJsonObject root = document.object();
        ExpectKeys(root, QString(), {QStringLiteral("page"), QStringLiteral("items")});
        if (!root.value(QStringLiteral("page")).isObject()) {
            Refuse(LabelError::Kind::BadLayoutKey, QStringLiteral("page"));
        }
        const QJsonObject page = root.value(QStringLiteral("page")).toObject();
        const QString pageKey = QStringLiteral("page");
        ExpectKeys(page, pageKey, {QStringLiteral("width_mm"), QStringLiteral("height_mm")});
        Layout.WidthMm = Number(page, pageKey, QStringLiteral("width_mm"), 0, kMaxPageMm, true);
        Layout.HeightMm = Number(page, pageKey, QStringLiteral("height_mm"), 0, kMaxPageMm, true);
        if (!root.value(QStringLiteral("items")).isArray()) {
            Refuse(LabelError::Kind::BadLayoutKey, QStringLiteral("items"));
        }
        const QJsonArray items = root.value(QStringLiteral("items")).toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString prefix = QStringLiteral("items[%1]").arg(i);
            if (!items.at(i).isObject()) {
                Refuse(LabelError::Kind::BadLayoutKey, prefix);
            }
            const QJsonObject item = items.at(i).toObject();
            // Read before the keys are checked, because the type decides which keys are expected.
            // A type that is missing or not a string reads as empty text and ends in the last
            // branch.
            const QString type = item.value(QStringLiteral("type")).toString();
            if (type == QLatin1String("text")) {
                ExpectKeys(item, prefix,
                           {QStringLiteral("type"), QStringLiteral("x_mm"), QStringLiteral("y_mm"),
                            QStringLiteral("size_pt"), QStringLiteral("text")});
                LabelTemplate::Layout::Text text;
                // An item starts on the page; its text may run to the page's edge, no further.
                text.XMm = Number(item, prefix, QStringLiteral("x_mm"), 0, Layout.WidthMm, false);
                text.YMm = Number(item, prefix, QStringLiteral("y_mm"), 0, Layout.HeightMm, false);
                text.SizePt = Number(item, prefix, QStringLiteral("size_pt"), 0, kMaxTextPt, true);
                text.Content = TextOf(item, prefix);
                Layout.Texts.push_back(std::move(text));
            } else if (type == QLatin1String("qr")) {
                if (Layout.QrCode) {
                    Refuse(LabelError::Kind::SecondQrCode, prefix);
                }
                ExpectKeys(item, prefix,
                           {QStringLiteral("type"), QStringLiteral("x_mm"), QStringLiteral("y_mm"),
                            QStringLiteral("size_mm"), QStringLiteral("text")});
                LabelTemplate::Layout::Qr qr;
                // The position comes first because it sets the room left for the size. On a 50 x
                // 30 mm page, a code at 28, 6 may measure at most min(22, 24) = 22 mm; one placed
                // on the right or bottom edge has no room, so each size is refused.
                qr.XMm = Number(item, prefix, QStringLiteral("x_mm"), 0, Layout.WidthMm, false);
                qr.YMm = Number(item, prefix, QStringLiteral("y_mm"), 0, Layout.HeightMm, false);
                // The whole code, quiet zone included, lies on the page: a code cut at the
                // edge does not scan.
                qr.SizeMm =
                    Number(item, prefix, QStringLiteral("size_mm"), 0,
                           std::min(Layout.WidthMm - qr.XMm, Layout.HeightMm - qr.YMm), true);
                qr.Content = TextOf(item, prefix);
                Layout.QrCode = std::move(qr);
            } else {
                Refuse(LabelError::Kind::BadLayoutKey, Key(prefix, QStringLiteral("type")));
            }
        }
    }
};

namespace {

QString Join(const Pieces &pieces, const LabelValues &values) {
    QString text;
    for (const Piece &piece : pieces) {
        text += piece.Placeholder ? Value(values, *piece.Placeholder) : piece.Literal;
    }
    return text;
}

// ZPL commands start with '^' or '~'; these letters spell the field commands that matter here,
// in either case as the printer takes them.
bool StartsCommand(const QString &text, qsizetype at, QLatin1String command) {
    return text.mid(at, 3).compare(command, Qt::CaseInsensitive) == 0;
}

// Inside the field the ZPL text so far leaves open, the ^FH indicator that the field set, if
// any ('_' when ^FH names none). A field ends at ^FS.
std::optional<QChar> HexIndicator(const QString &zpl) {
    qsizetype fieldStart = 0;
    // Searches backwards for the last ^FS, so that only the field still open counts. The index is
    // signed: with a text shorter than three characters it starts below 0 and the loop does not
    // run.
    for (qsizetype at = zpl.size() - 3; at >= 0; --at) {
        if (StartsCommand(zpl, at, QLatin1String("^FS"))) {
            fieldStart = at + 3;
            break;
        }
    }
    std::optional<QChar> indicator;
    // Runs to the end instead of stopping at the first hit, so a later ^FH in the same field wins.
    // "^FH^FD" gives '_', since '^' already starts the next command, and "^FH!^FD" gives '!'.
    for (qsizetype at = fieldStart; at + 3 <= zpl.size(); ++at) {
        if (StartsCommand(zpl, at, QLatin1String("^FH"))) {
            const QChar next = at + 3 < zpl.size() ? zpl.at(at + 3) : QChar();
            // The indicator is one printable ASCII character: an escape stands for one byte.
            const bool named = next.unicode() > 0x20 && next.unicode() < 0x7f &&
                               next != QLatin1Char('^') && next != QLatin1Char('~');
            indicator = named ? next : QLatin1Char('_');
        }
    }
    return indicator;
}

// Rewrites a value so that it holds no '^' or '~'. With '_' as the indicator, "A_B^C" becomes
// "A_5FB_5EC"; without an indicator it becomes "A_B C", because the printer would print an escape
// as it stands. Characters above ASCII pass unchanged.
QString ZplValue(const QString &value, std::optional<QChar> indicator) {
    QString safe;
    safe.reserve(value.size());
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            safe.append(QLatin1Char(' '));
        } else if (indicator &&
                   (c == QLatin1Char('^') || c == QLatin1Char('~') || c == *indicator)) {
            // The indicator is escaped as well, or a value holding "_5E" would be printed as '^'.
            // The characters that get here are ASCII, so two hexadecimal digits are enough.
            safe.append(*indicator);
            safe.append(QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper());
        } else if (c == QLatin1Char('^') || c == QLatin1Char('~')) {
            safe.append(QLatin1Char(' '));
        } else {
            safe.append(c);
        }
    }
    return safe;
}

// The indicator is worked out anew for each value from the output so far, since the literal text
// in between may have closed the field or opened one with ^FH. Only values are escaped; the
// template's own text goes out as written.
QByteArray RenderZpl(const Pieces &pieces, const LabelValues &values) {
    QString zpl;
    for (const Piece &piece : pieces) {
        if (piece.Placeholder) {
            zpl += ZplValue(Value(values, *piece.Placeholder), HexIndicator(zpl));
        } else {
            zpl += piece.Literal;
        }
    }
    return zpl.toUtf8();
}

} // namespace

LabelTemplate LabelTemplate::Parse(Format format, const QByteArray &text, const QString &source) {
    LabelTemplateParser parser{source, {}};
    if (text.size() > kMaxTemplateBytes) {
        parser.Refuse(LabelError::Kind::TooLarge);
    }
    // Stateless makes a character cut off at the end an error, not something kept for a next call.
    // The decoding runs when the result is turned into a QString, so hasError() has to be asked
    // after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(text);
    if (decoder.hasError()) {
        parser.Refuse(LabelError::Kind::NotUtf8);
    }
    if (format == Format::Zpl) {
        parser.Layout.Zpl = parser.Split(decoded);
    } else {
        // QJsonDocument takes the UTF-8 bytes itself; here the decoded text served only to check
        // the encoding.
        parser.ParseLayout(text);
    }
    LabelTemplate result;
    result.m_format = format;
    // Copies of a template share this layout, and being const it cannot change under them. A
    // LabelTemplate made without Parse has none, which UsedPlaceholders and Render answer with an
    // empty result.
    result.m_layout = std::make_shared<const Layout>(std::move(parser.Layout));
    return result;
}

LabelTemplate LabelTemplate::Load(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    Format format = Format::Zpl;
    if (suffix == QLatin1String("zpl")) {
        format = Format::Zpl;
    } else if (suffix == QLatin1String("json")) {
        format = Format::Pdf;
    } else {
        throw LabelError{LabelError::Kind::UnknownFormat, suffix, path};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw LabelError{LabelError::Kind::Unreadable, file.errorString(), path};
    }
    // One byte past the limit tells a file that is too large from one that fits exactly.
    const QByteArray text = file.read(kMaxTemplateBytes + 1);
    // read() returns an empty array on failure, just as for an empty file; the error state tells
    // the two apart.
    if (file.error() != QFileDevice::NoError) {
        throw LabelError{LabelError::Kind::Unreadable, file.errorString(), path};
    }
    return Parse(format, text, path);
}

QStringList LabelTemplate::PlaceholderNames() {
    return Names();
}

QString LabelTemplate::FileSuffix() const {
    return m_format == Format::Zpl ? QStringLiteral("zpl") : QStringLiteral("pdf");
}

QStringList LabelTemplate::UsedPlaceholders() const {
    return m_layout ? m_layout->Used : QStringList();
}

QByteArray LabelTemplate::Render(const LabelValues &values) const {
    if (!m_layout) {
        return QByteArray();
    }
    if (m_format == Format::Zpl) {
        return RenderZpl(m_layout->Zpl, values);
    }
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication. ZPL has returned by now, so it needs neither.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        throw LabelError{LabelError::Kind::NoGuiApplication, QString(), QString()};
    }
    const Layout &layout = *m_layout;

    // The QR code first: a text that does not fit refuses the label before any page is made.
    struct QrDeleter {
        void operator()(QRcode *code) const { QRcode_free(code); }
    };
    // Owns the code until Render ends, by return or by throw. It stays null when the layout has no
    // QR item or the item's text came out empty, which is what the drawing below tests.
    std::unique_ptr<QRcode, QrDeleter> code;
    if (layout.QrCode) {
        const QByteArray data = Join(layout.QrCode->Content, values).toUtf8();
        // An empty text has nothing to scan (a label without a unit, say): no code is drawn.
        if (!data.isEmpty()) {
            // Version 0 lets the library choose the smallest symbol that holds the data. The count
            // of modules thus grows with the text while the printed size stays as given, so a
            // longer text can mean finer modules.
            code.reset(QRcode_encodeData(static_cast<int>(data.size()),
                                         reinterpret_cast<const unsigned char *>(data.constData()),
                                         0, QR_ECLEVEL_M));
            if (!code) {
                throw LabelError{LabelError::Kind::QrTooLong, QString(), QString()};
            }
        }
    }

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Programator"));
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(
            QPageSize(QSizeF(layout.WidthMm, layout.HeightMm), QPageSize::Millimeter, QString(),
                      QPageSize::ExactMatch),
            // The size as given: a landscape orientation would turn a wide label on its side.
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter(&writer);
        // The painter counts in dots: at 600 per inch a millimetre is about 23.62, and a 50 mm
        // page some 1181 wide. The zero margins put the origin at the page's corner, from which
        // the layout measures.
        const double dotsPerMm = writer.resolution() / 25.4;
        for (const Layout::Text &text : layout.Texts) {
            QFont font;
            font.setPointSizeF(text.SizePt);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // The box runs from the item's corner to the page's right and bottom edges, and
            // drawText clips to it. A value too long for its line is therefore cut at the edge,
            // not wrapped.
            const QRectF box(text.XMm * dotsPerMm, text.YMm * dotsPerMm,
                             (layout.WidthMm - text.XMm) * dotsPerMm,
                             (layout.HeightMm - text.YMm) * dotsPerMm);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             Join(text.Content, values));
        }
        if (code) {
            // Four light modules of quiet zone on each side belong to the code's size. The dark
            // modules are one path, filled at once, so no hairline seam shows between them.
            const int width = code->width;
            // A symbol 21 modules wide at 20 mm has 472.4 dots for 29 modules, about 16.3 each, so
            // its own area begins some 65 dots in from the item's corner.
            const double module = layout.QrCode->SizeMm * dotsPerMm / (width + 8);
            const double left = layout.QrCode->XMm * dotsPerMm + 4 * module;
            const double top = layout.QrCode->YMm * dotsPerMm + 4 * module;
            QPainterPath dark;
            dark.setFillRule(Qt::WindingFill);
            for (int y = 0; y < width; ++y) {
                // The loop head has no step: a light module moves x on by one, a dark run by its
                // length. The lowest bit of a module's byte says whether it is dark. A row 1 1 1 0
                // 1 adds two rectangles, three modules wide and one.
                for (int x = 0; x < width;) {
                    if (!(code->data[y * width + x] & 1)) {
                        ++x;
                        continue;
                    }
                    int run = 1;
                    while (x + run < width && (code->data[y * width + x + run] & 1)) {
                        ++run;
                    }
                    dark.addRect(QRectF(left + x * module, top + y * module, run * module, module));
                    x += run;
                }
            }
            painter.fillPath(dark, Qt::black);
        }
        // The document is complete in the buffer only once painting has ended, so this comes
        // before buffer.data() is read.
        painter.end();
    }
    return buffer.data();
}

// Where a message names two things, one arg() call takes both: a path that happens to hold "%2"
// then stays as it is, whereas a second call in a row would replace it.
QString LabelError::Text() const {
    // For the kinds that name a single thing: the template or destination if known, otherwise the
    // detail.
    const QString where = Source.isEmpty() ? Detail : Source;
    switch (What) {
    case Kind::Unreadable:
        return QCoreApplication::translate("Labels", "%1: cannot be read (%2).")
            .arg(Source, Detail);
    case Kind::UnknownFormat:
        return QCoreApplication::translate("Labels",
                                           "%1: a label template is a .zpl or a .json file.")
            .arg(where);
    case Kind::NotUtf8:
        return QCoreApplication::translate("Labels", "%1: the label template is not UTF-8 text.")
            .arg(where);
    case Kind::TooLarge:
        return QCoreApplication::translate("Labels", "%1: too large for a label template.")
            .arg(where);
    case Kind::UnknownPlaceholder:
        // Detail is the bare name, so the braces are added here. The list is built from Names()
        // and so follows any change there.
        return QCoreApplication::translate("Labels",
                                           "%1: unknown placeholder {%2}; a label knows %3.")
            .arg(Source, Detail,
                 QLatin1Char('{') + Names().join(QStringLiteral("} {")) + QLatin1Char('}'));
    case Kind::UnclosedPlaceholder:
        return QCoreApplication::translate(
                   "Labels",
                   "%1: a brace without its pair at \"%2\" (a brace itself is written {{ or }}).")
            .arg(Source, Detail);
    case Kind::NotALayout:
        return QCoreApplication::translate("Labels",
                                           "%1: not a label layout, which is a JSON object (%2).")
            .arg(Source, Detail);
    case Kind::BadLayoutKey:
        return QCoreApplication::translate(
                   "Labels", "%1: the layout's %2 is missing, unknown or of the wrong type.")
            .arg(Source, Detail);
    case Kind::BadLayoutValue:
        return QCoreApplication::translate("Labels",
                                           "%1: the layout's %2 is out of range or off the page.")
            .arg(Source, Detail);
    case Kind::SecondQrCode:
        return QCoreApplication::translate("Labels",
                                           "%1: a label layout holds at most one QR code (%2).")
            .arg(Source, Detail);
    case Kind::QrTooLong:
        return QCoreApplication::translate("Labels", "The label's QR code text is too long.");
    case Kind::NoGuiApplication:
        return QCoreApplication::translate(
            "Labels", "A PDF label cannot be drawn: the program has not started Qt GUI.");
    case Kind::BadDestination:
        return QCoreApplication::translate(
                   "Labels",
                   "%1: not a printer; a printer is file:PATH, socket://HOST:PORT or cups:QUEUE.")
            .arg(where);
    case Kind::BadSocketAddress:
        return QCoreApplication::translate(
                   "Labels",
                   "%1: a network printer is socket://HOST:PORT, with a port from 1 to 65535.")
            .arg(where);
    case Kind::BadQueueName:
        return QCoreApplication::translate(
                   "Labels",
                   "%1: a print queue's name is letters, digits, '_', '.' and '-' (not first).")
            .arg(where);
    }
    return QString();
}
