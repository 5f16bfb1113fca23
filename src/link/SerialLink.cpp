/*
 * Supplies the out-of-line destructor and a default failure answer, Other.
 */
#include "SerialLink.h"

SerialLink::~SerialLink() = default;

OpenFailure SerialLink::LastOpenFailure() const {
    return OpenFailure::Other;
}
