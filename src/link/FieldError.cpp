#include "FieldError.h"

#include <utility>

QString BlockKey(BlockId block) {
    switch (block) {
    case BlockId::Encoder:
        return QStringLiteral("encoder");
    case BlockId::Master:
        return QStringLiteral("master");
    case BlockId::Slave:
        return QStringLiteral("slave");
    }
    return QString();
}

QString FieldKey(const FieldId &field) {
    QString key = BlockKey(field.Block) + QLatin1Char('.') + field.Name;
    if (field.Index >= 0) {
        key += QStringLiteral("[%1]").arg(field.Index);
    }
    return key;
}

ConversionError::ConversionError(QString reason)
    : m_reason(std::move(reason)), m_utf8(m_reason.toUtf8()) {}

ConversionError::ConversionError(FieldId field, QString reason)
    : m_field(std::move(field)), m_reason(std::move(reason)),
      m_utf8((FieldKey(*m_field) + QStringLiteral(": ") + m_reason).toUtf8()) {}

ConversionError ConversionError::DamagedReply(FieldId field, QString reason) {
    ConversionError error(std::move(field), std::move(reason));
    error.m_damagedReply = true;
    return error;
}
