/*
 * Builds the error's UTF-8 text in the constructor, once key and reason are stored, so what() only
 * returns a pointer.
 */
#include "ProfileCells.h"

#include <utility>

ProfileError::ProfileError(QString key, QString reason, RefusalKind kind)
    : m_key(std::move(key)), m_reason(std::move(reason)), m_kind(kind), m_utf8(Message().toUtf8()) {
}

QString ProfileError::Message() const {
    return m_key.isEmpty() ? m_reason : m_key + QStringLiteral(": ") + m_reason;
}
