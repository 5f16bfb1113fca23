/*
 * Compares two records through SameFields, so equality keeps no member list here.
 */
#include "EncoderSettings.h"

#include "EncoderFields.h"

bool EncoderSettings::operator==(const EncoderSettings &other) const {
    return SameFields(*this, other);
}
