#pragma once

// Which field of which block a refusal is about, and the one error type of the program: a
// text that cannot be turned into what the device needs, or a reply that cannot be read.
// Core names fields by identity only; the windows turn an identity into the caption the
// technician knows, so rewording a caption can never change what an error may show.

#include "Blocks.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// A field of a settings record: the member name exactly as in EncoderSettings, MasterSettings
// or SlaveSettings, with Index the entry of an eight-entry table (RouteAddress, RoutePort,
// InputUsed, InputNormallyOpen) or -1. The access codes a write carries are "CurrentCode" and
// "NewCode" of their block.
struct FieldId {
    BlockId Block;
    QString Name;
    int Index = -1;

    bool operator==(const FieldId &other) const {
        return Block == other.Block && Name == other.Name && Index == other.Index;
    }
    bool operator!=(const FieldId &other) const { return !(*this == other); }
};

// The field as a key of a configuration file: "slave.GprsApn", "master.RoutePort[3]".
QString FieldKey(const FieldId &field);

// The access codes a write carries: "CurrentCode" and "NewCode" of their block. They belong to
// no record, so they have no row; they are always secret. Which other fields are secret the
// blocks' rows say (IsSecretFieldOf in FieldRow.h).
bool IsAccessCodeField(const FieldId &field);

// What kind of refusal an error is. Code that must tell refusals apart asks this, never the
// reason's words, which are in the language of the run.
enum class RefusalKind {
    Other,        // none of the kinds below
    NotANumber,   // a text that is not the integer the field needs
    OutOfRange,   // a number outside what the field takes
    TooLong,      // a text longer than the device keeps
    BadCharacter, // a character the device cannot store, or would take for a text's end
    BadShape,     // a text of the wrong form: an address, an access code, a hex field
    WrongType,    // a profile value of another JSON type than the field's
};

class ConversionError : public std::exception {
public:
    // What went wrong, said about the text (or the reply) and never about where it was typed.
    explicit ConversionError(QString reason, RefusalKind kind = RefusalKind::Other);
    // A refusal of what the technician entered in `field`. The reason never holds the value
    // of a secret field.
    ConversionError(FieldId field, QString reason, RefusalKind kind = RefusalKind::Other);

    // A reply from the device whose bytes for `field` cannot be read.
    static ConversionError DamagedReply(FieldId field, QString reason);

    const std::optional<FieldId> &Field() const { return m_field; }
    const QString &Reason() const { return m_reason; }
    RefusalKind Kind() const { return m_kind; }
    bool IsDamagedReply() const { return m_damagedReply; }

    // "<field key>: <reason>", or the reason alone; for diagnostics, not for the windows.
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    std::optional<FieldId> m_field;
    QString m_reason;
    RefusalKind m_kind = RefusalKind::Other;
    bool m_damagedReply = false;
    QByteArray m_utf8;
};
