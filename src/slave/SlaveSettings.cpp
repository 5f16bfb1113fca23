/*
 * Compares two slave blocks by their field rows, not member by member.
 */
#include "SlaveSettings.h"

#include "SlaveFields.h"

bool SlaveSettings::operator==(const SlaveSettings &other) const {
    return SameFields(*this, other);
}
