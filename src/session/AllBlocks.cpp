/*
 * Answers the secrecy question by dispatching to the field's own block.
 */
#include "AllBlocks.h"

bool IsSecretField(const FieldId &field) {
    return ForBlock(field.Block, [&field](auto tag) {
        using S = typename decltype(tag)::Settings;
        return IsSecretFieldOf<S>(field);
    });
}
