#pragma once

// A label template and what fills it. A template is either ZPL text (.zpl), which a thermal
// label printer draws itself, QR code included, or a small layout (.json) that is rendered here
// to one PDF page, for any printer a print server drives.
//
// Both are written with placeholders, {name}, from the list below; "{{" and "}}" stand for a
// literal brace. A placeholder the list does not hold refuses the template when it is loaded,
// naming it, so a job with a misspelt template never programs a unit.
//
// The layout (.json; lengths in millimetres from the page's top left corner, sizes of text in
// points):
//
//   {
//     "page": {"width_mm": 50, "height_mm": 30},
//     "items": [
//       {"type": "text", "x_mm": 2, "y_mm": 2, "size_pt": 9, "text": "Unit {unit}"},
//       {"type": "qr", "x_mm": 28, "y_mm": 6, "size_mm": 20, "text": "{unit}"}
//     ]
//   }
//
// At most one QR code (error correction level M; size_mm includes its quiet zone of four
// modules on each side). A key the layout does not know is refused, so a typo cannot move an
// item silently.
//
// A value never carries a PIN, a password or an access code: there is no placeholder for them.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <memory>

// What a label says about one unit. The command line and the station fill it with one builder
// (LabelValuesOf, in the command line's library), so a template gives the same label from
// either.
struct LabelValues {
    QString Unit;       // {unit}: the scanned unit identity
    QString Phone;      // {phone}: the telephone number written
    QString DeviceCode; // {device_code}: the device's code, as read
    QString Time;       // {time}
    QString Station;    // {station}
    QString Operator;   // {operator}
    QString Job;        // {job}
    QString Sha256;     // {sha256}: the configuration written
    QString Records;    // {records}: the history record ids
};

// A template or printer that cannot be used. The kind is what went wrong; Detail the name it
// concerns (a path, a placeholder, a key, a queue) or the system's own words. Text() says it
// in the reader's language (the command line's catalogues translate it).
struct LabelError {
    enum class Kind {
        // Templates
        Unreadable,          // the file cannot be read (Detail: the system's reason)
        UnknownFormat,       // neither .zpl nor .json
        NotUtf8,             // the text is not UTF-8
        TooLarge,            // larger than any label template (1 MiB)
        UnknownPlaceholder,  // {name} not in the list (Detail: the name)
        UnclosedPlaceholder, // a '{' without its '}', or a lone '}' (Detail: the text near it)
        NotALayout,          // a .json that is not a JSON object (Detail: the parser's words)
        BadLayoutKey,        // a key missing, unknown or of the wrong type (Detail: the key)
        BadLayoutValue,      // a length or size out of range (Detail: the key)
        SecondQrCode,        // more than one QR code in a layout
        QrTooLong,           // the QR code's text does not fit a QR code (at render)
        NoGuiApplication,    // a PDF rendered without a QGuiApplication (at render)
        // Printers
        BadDestination,   // not file:PATH, socket://HOST:PORT or cups:QUEUE (Detail: it)
        BadSocketAddress, // socket:// without a host or a port 1..65535 (Detail: it)
        BadQueueName,     // a queue name outside [A-Za-z0-9_.-] (Detail: it)
    };
    Kind What = Kind::Unreadable;
    QString Detail;
    // Where: the template's path, or the destination as given. May be empty.
    QString Source;

    QString Text() const;
};

class LabelTemplate {
public:
    enum class Format { Zpl, Pdf };

    // The template in `path`: .zpl (any case) is ZPL, .json a layout. Throws LabelError.
    static LabelTemplate Load(const QString &path);
    // The template in `text`, in `format` (Zpl: ZPL text; Pdf: the JSON layout). `source` names
    // it in errors. Throws LabelError.
    static LabelTemplate Parse(Format format, const QByteArray &text,
                               const QString &source = QString());

    // The placeholders a template may use, without braces: unit, phone, device_code, time,
    // station, operator, job, sha256, records.
    static QStringList PlaceholderNames();

    Format Kind() const { return m_format; }
    // "zpl" or "pdf": the suffix of a file that holds one rendered label.
    QString FileSuffix() const;
    // The placeholders this template uses, in the order they first appear.
    QStringList UsedPlaceholders() const;

    // The label for `values`: ZPL text (UTF-8) or a PDF document of one page.
    //
    // ZPL: a value cannot add a command. Inside a field that the template opened with ^FH, a
    // value's '^', '~' and the ^FH indicator are written as hexadecimal escapes, so the printer
    // prints them as they are; elsewhere each '^' or '~' becomes a space. Control characters
    // become spaces in both.
    //
    // PDF needs a QGuiApplication (fonts and painting come from Qt GUI; offscreen is enough);
    // without one it throws LabelError NoGuiApplication. The first PDF of a process also loads
    // the fonts (about a tenth of a second); a front end with a time budget for its first label
    // renders one with empty values when it starts. A QR text too long for a QR code throws
    // QrTooLong.
    QByteArray Render(const LabelValues &values) const;

    struct Layout;

private:
    Format m_format = Format::Zpl;
    // ZPL: the text's pieces; Pdf: the layout with the pieces of each item.
    std::shared_ptr<const Layout> m_layout;
};
