/*
 * Compares two master records by handing both to the shared field-by-field comparison.
 */
#include "MasterSettings.h"

#include "MasterFields.h"

bool MasterSettings::operator==(const MasterSettings &other) const {
    return SameFields(*this, other);
}
