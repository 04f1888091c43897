#pragma once

// How attributes record themselves into a display-list stream.

#include "engine/attrs/kvDisplayListAttr.h"

namespace Zuz::Attrs {

// What a record writes in the compile modes other than the attribute mode.
enum class kvOtherModes { nothing, parametersOnly, alignedParameters };

// Appends command (padded where its operands need it) and the parameters of
// kind that fill put into the slots; returns true to go on compiling.
template <class Fill>
bool kvRecord(void* raw, const kvAttr* attr, KV_DISPLAY_LIST_ATTR_CMD command, int kind, kvOtherModes other,
              Fill&& fill) {
    auto* p = static_cast<kvDisplayListAttrParameters*>(raw);
    if (p->_compileMode == KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE)
        p->appendCommand(command);
    else if (other == kvOtherModes::nothing)
        return true;
    else if (other == kvOtherModes::alignedParameters)
        p->padForWord();
    fill(*p);
    p->_kind = kind;
    p->storeParameters(attr);
    return true;
}

} // namespace Zuz::Attrs
