#pragma once

// Field-declaration helpers of the attribute classes' registrations. Used
// inside KV_FIELDS blocks, beside the graphics ones.

#include "engine/gfx/kvGfxFields.h"
#include "engine/math/kvMathMetaField.h"

namespace Zuz::Attrs::Fields {

using Core::kvMetaField;
using Gfx::Fields::blockOf;
using Gfx::Fields::enumOf;
using Gfx::Fields::notSaved;

// Shallow and deep copies leave the field alone.
template <class K> K* notCopied(K* field) {
    if (field) {
        field->_shallowCopyMethod = kvMetaField::kCopyByNoCopy;
        field->_deepCopyMethod = kvMetaField::kCopyByNoCopy;
    }
    return field;
}

// Copies share what the field refers to.
template <class K> K* sharedOnCopy(K* field) {
    if (field) {
        field->_shallowCopyMethod = kvMetaField::kCopyByReference;
        field->_deepCopyMethod = kvMetaField::kCopyByReference;
    }
    return field;
}

// Comparisons of two objects ignore the field.
template <class K> K* notCompared(K* field) {
    if (field) {
        field->_isAlikeShallowMethod = kvMetaField::kIsAlikeCompareNoCompare;
        field->_isAlikeDeepMethod = kvMetaField::kIsAlikeCompareNoCompare;
    }
    return field;
}

// A run-time handle or context pointer: not saved, not copied, not compared.
template <class K> K* runTimeHandle(K* field) {
    return notCompared(notCopied(notSaved(field)));
}

// A run-time reference: not saved, copies share it, not compared.
template <class K> K* runTimeShared(K* field) {
    return notCompared(sharedOnCopy(notSaved(field)));
}

template <class K> K* onChange(K* field, void (*hook)(Core::kvObject*)) {
    if (field)
        field->_invarianceFunction = reinterpret_cast<void*>(hook);
    return field;
}

template <class K, class V> K* withDefault(K* field, const V& value) {
    if (field)
        field->setDefault(value);
    return field;
}

template <class K> K* constructed(K* field) {
    if (field)
        field->_construct = true;
    return field;
}

} // namespace Zuz::Attrs::Fields
