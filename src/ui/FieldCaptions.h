#pragma once

// How the windows name a field of a settings record: the caption of its dialog and control,
// as the technician knows it. Core refusals carry only a field identity; this is the one place
// that turns it into words.

#include "link/FieldError.h"

#include <QString>

// "Sieć GPRS: Hasło", "0x03 <---> Port", "Aktualny kod dostępu (Koder / GPS)". A field the
// windows do not know is named by its key ("slave.Unknown").
QString FieldCaption(const FieldId &field);

// The text of the standard error box: the reason alone, "<caption>: <reason>" for a refused
// field, or "Odczyt slave: odpowiedź urządzenia jest uszkodzona w polu <caption> (<reason>)."
// for a reply that cannot be read.
QString ErrorBoxText(const ConversionError &error);

// The caption of the button that reads the block: "Odczyt", "Odczyt master", "Odczyt slave".
QString ReadCommand(BlockId block);

// How the windows name a block in the log and the history: "GPS", "Master", "Slave".
QString BlockWords(BlockId block);
