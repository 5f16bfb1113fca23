#include "AllBlocks.h"

bool IsAccessCodeField(const FieldId &field) {
    return field.Name == QLatin1String("CurrentCode") || field.Name == QLatin1String("NewCode");
}

// Declared with the field identity in the link layer, whose refusals need it; decided here by
// the rows, so that a field is made secret in one place.
bool IsSecretField(const FieldId &field) {
    if (IsAccessCodeField(field)) {
        return true;
    }
    return ForBlock(field.Block, [&field](auto tag) {
        using S = typename decltype(tag)::Settings;
        const FieldRow<S> *row = FindRow<S>(field.Name);
        return row != nullptr && row->Secret;
    });
}
