#include "FieldCaptions.h"

#include "session/AllBlocks.h"

namespace {

// The access codes belong to no record: they are the code fields of the programming window.
QString AccessCodeCaption(const FieldId &field) {
    const bool current = field.Name == QLatin1String("CurrentCode");
    switch (field.Block) {
    case BlockId::Encoder:
        return current ? QStringLiteral("Aktualny kod dostępu (Koder / GPS)")
                       : QStringLiteral("Nowy kod dostępu (Koder / GPS)");
    case BlockId::Master:
        // One code field of the programming window serves the master and the slave writes.
        return current ? QStringLiteral("Aktualny kod dostępu (Master / Slave)")
                       : QStringLiteral("Nowy kod dostępu (Master)");
    case BlockId::Slave:
        // The slave write carries no new code.
        return current ? QStringLiteral("Aktualny kod dostępu (Master / Slave)") : QString();
    }
    return QString();
}

// Bits 6 down to 1 are inputs "1" to "6"; bits 7 and 0 belong to no input on screen.
QString InputCaption(const char *column, int bit) {
    const QString where = bit >= 1 && bit <= 6 ? QStringLiteral("wejście %1").arg(7 - bit)
                                               : QStringLiteral("bit %1").arg(bit);
    return QStringLiteral("Wejścia i wyjścia – %1: %2").arg(QString::fromUtf8(column), where);
}

// Entry `index` of a table: a row of the routing dialog, or a check box of an input. A table
// as a whole has no caption of its own.
template <typename S> QString RowCaption(const FieldRow<S> &row, int index) {
    if (row.Caption == nullptr) {
        return QString();
    }
    if (!IsTableRow(row)) {
        return index < 0 ? QString::fromUtf8(row.Caption) : QString();
    }
    if (index < 0 || index >= kFieldTableSize) {
        return QString();
    }
    switch (row.Entries) {
    case EntryCaption::InputBit:
        return InputCaption(row.Caption, index);
    case EntryCaption::RouteRow:
        return QStringLiteral("0x0%1 <---> ").arg(index) + QString::fromUtf8(row.Caption);
    case EntryCaption::None:
        break;
    }
    return QString();
}

} // namespace

QString FieldCaption(const FieldId &field) {
    QString caption;
    if (IsAccessCodeField(field)) {
        caption = field.Index < 0 ? AccessCodeCaption(field) : QString();
    } else {
        caption = ForBlock(field.Block, [&field](auto tag) {
            using S = typename decltype(tag)::Settings;
            const FieldRow<S> *row = FindRow<S>(field.Name);
            return row != nullptr ? RowCaption(*row, field.Index) : QString();
        });
    }
    return caption.isEmpty() ? FieldKey(field) : caption;
}

QString ErrorBoxText(const ConversionError &error) {
    if (!error.Field().has_value()) {
        return error.Reason();
    }
    const FieldId &field = *error.Field();
    if (error.IsDamagedReply()) {
        return QStringLiteral("%1: odpowiedź urządzenia jest uszkodzona w polu %2 (%3).")
            .arg(ReadCommand(field.Block), FieldCaption(field), error.Reason());
    }
    return FieldCaption(field) + QStringLiteral(": ") + error.Reason();
}

QString ReadCommand(BlockId block) {
    switch (block) {
    case BlockId::Encoder:
        return QStringLiteral("Odczyt");
    case BlockId::Master:
        return QStringLiteral("Odczyt master");
    case BlockId::Slave:
        return QStringLiteral("Odczyt slave");
    }
    return QString();
}

QString BlockWords(BlockId block) {
    switch (block) {
    case BlockId::Encoder:
        return QStringLiteral("GPS");
    case BlockId::Master:
        return QStringLiteral("Master");
    case BlockId::Slave:
        break;
    }
    return QStringLiteral("Slave");
}
