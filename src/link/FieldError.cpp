/*
 * Turns a field identity into its key text and builds the errors that carry it; each error's UTF-8
 * message is made at construction, so what() only returns a stored pointer.
 */
#include "FieldError.h"

#include <utility>

QString FieldKey(const FieldId &field) {
    QString key = BlockKey(field.Block) + QLatin1Char('.') + field.Name;
    // Entry 0 is real and gets "[0]"; only a negative Index goes without brackets.
    if (field.Index >= 0) {
        key += QStringLiteral("[%1]").arg(field.Index);
    }
    return key;
}

bool IsAccessCodeField(const FieldId &field) {
    return field.Name == QLatin1String("CurrentCode") || field.Name == QLatin1String("NewCode");
}

ConversionError::ConversionError(QString reason, RefusalKind kind)
    : m_reason(std::move(reason)), m_kind(kind), m_utf8(m_reason.toUtf8()) {}

// m_utf8 is declared last, so it reads the members already filled, not the moved-from parameters.
ConversionError::ConversionError(FieldId field, QString reason, RefusalKind kind)
    : m_field(std::move(field)), m_reason(std::move(reason)), m_kind(kind),
      m_utf8((FieldKey(*m_field) + QStringLiteral(": ") + m_reason).toUtf8()) {}

ConversionError ConversionError::DamagedReply(FieldId field, QString reason) {
    ConversionError error(std::move(field), std::move(reason), RefusalKind::Other);
    error.m_damagedReply = true;
    return error;
}
