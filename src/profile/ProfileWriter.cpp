/*
 * Turns settings records into profile blocks, and a profile into the bytes of a JSON file. The
 * block builders copy a record, shorten texts where a layout asks for it and list the keys of the
 * rows that take part. ProfileToJson walks the same row tables, which therefore set the order of
 * the members, and appends the blocks that are present after the version. A number that does not
 * parse ends the whole call with an exception, so no partial text comes back.
 */
#include "ProfileWriter.h"

#include "ProfileCells.h"
#include "link/FieldError.h"
#include "link/FileSave.h"
#include "link/TextHelpers.h"

#include <QCoreApplication>

#include <optional>

using namespace ProfileCells;

namespace {

// A JSON string literal; everything but quotes, backslashes and control characters stays as
// it is, so Polish letters stay readable in the file.
QString JsonString(const QString &text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\b':
            out += QStringLiteral("\\b");
            break;
        case '\f':
            out += QStringLiteral("\\f");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    return out + QLatin1Char('"');
}

// One cell as a JSON value. Flags and choices go in unquoted, so CellText has to give text that is
// valid JSON by itself. The index is -1 for a row that is not a table.
template <typename S> QString CellJson(const S &record, const FieldRow<S> &field, int index) {
    switch (field.Kind) {
    case FieldKind::Text:
        return JsonString(*TextCell(record, field, index));
    case FieldKind::Number: {
        qint64 number = 0;
        try {
            const QString &text = *TextCell(record, field, index);
            // The qint64 holds the whole unsigned 32-bit range, up to 4294967295.
            number = field.Unsigned32 ? WideIntegerFromText(text) : IntegerFromText(text);
        } catch (const ConversionError &error) {
            throw ProfileError(FullKey(field, index), error.Reason(), error.Kind());
        }
        return QString::number(number);
    }
    case FieldKind::Flag:
    case FieldKind::Choice:
        return CellText(record, field, index);
    }
    return {};
}

template <typename S>
void AppendBlockJson(QString &out, const ProfileBlock<S> &block, bool includeSecrets) {
    QStringList members;
    for (const FieldRow<S> &field : Rows<S>()) {
        // A skipped row is never parsed, so a bad number in it raises no error.
        if (!block.Holds(QString::fromLatin1(field.Key)) || field.DeviceOwn ||
            (field.Secret && !includeSecrets)) {
            continue;
        }
        QString value;
        if (IsTableRow(field)) {
            QStringList cells;
            for (const int index : CellIndices(field)) {
                cells.append(CellJson(block.Values, field, index));
            }
            value = QLatin1Char('[') + cells.join(QStringLiteral(", ")) + QLatin1Char(']');
        } else {
            value = CellJson(block.Values, field, -1);
        }
        members.append(QStringLiteral("        ") + JsonString(QString::fromLatin1(field.Key)) +
                       QStringLiteral(": ") + value);
    }
    // The comma can lead because the version member stands before the first block, so no block
    // needs to know whether another follows.
    out += QStringLiteral(",\n    ") + JsonString(BlockName<S>()) + QStringLiteral(": ");
    if (members.isEmpty()) {
        out += QStringLiteral("{}");
    } else {
        out +=
            QStringLiteral("{\n") + members.join(QStringLiteral(",\n")) + QStringLiteral("\n    }");
    }
}

// ---- Blocks from records ---------------------------------------------------------------------

template <typename S> ProfileBlock<S> WholeBlock(const S &settings, std::optional<bool> layout) {
    ProfileBlock<S> block;
    block.Values = settings;
    for (const FieldRow<S> &field : Rows<S>()) {
        // RowCarried is asked only when there is a layout; encoder and master blocks leave out
        // just their DeviceOwn rows.
        if (field.DeviceOwn || (layout && !RowCarried(field, *layout))) {
            continue;
        }
        // Only a positive length cuts: 6 leaves the first six characters of an eight-character
        // text, and a shorter text stays as it is. The cut is made in the block's copy, so the
        // caller's record keeps its full text.
        const int keep = layout ? (*layout ? field.Odometer : field.Basic) : kWhole;
        if (keep > 0) {
            QString *text = TextCell(block.Values, field, -1);
            *text = text->left(keep);
        }
        block.Keys.append(QString::fromLatin1(field.Key));
    }
    return block;
}

} // namespace

ProfileBlock<EncoderSettings> EncoderProfileBlock(const EncoderSettings &settings) {
    return WholeBlock(settings, std::nullopt);
}

ProfileBlock<MasterSettings> MasterProfileBlock(const MasterSettings &settings) {
    return WholeBlock(settings, std::nullopt);
}

ProfileBlock<SlaveSettings> SlaveProfileBlock(const SlaveSettings &settings, bool odometerLayout) {
    return WholeBlock(settings, std::optional<bool>(odometerLayout));
}

QByteArray ProfileToJson(const Profile &profile, bool includeSecrets) {
    QString out = QStringLiteral("{\n    ") + JsonString(kVersionKey) + QStringLiteral(": ") +
                  QString::number(kProfileVersion);
    if (profile.Encoder) {
        AppendBlockJson(out, *profile.Encoder, includeSecrets);
    }
    if (profile.Master) {
        AppendBlockJson(out, *profile.Master, includeSecrets);
    }
    if (profile.Slave) {
        AppendBlockJson(out, *profile.Slave, includeSecrets);
    }
    out += QStringLiteral("\n}\n");
    return out.toUtf8();
}

bool SaveProfileFile(const QString &path, const QByteArray &bytes, bool secrets, QString *error) {
    return SaveFileWhole(path, bytes, secrets, error);
}
