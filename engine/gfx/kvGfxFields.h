#pragma once

// Field-declaration helpers shared by the graphics classes' registrations (and
// the back end's). Used inside KV_FIELDS blocks.

#include <cstddef>

#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Gfx::Fields {

using Core::kvMetaField;

// Kept out of scene files.
template <class K> K* notSaved(K* field) {
    if (field)
        field->_persistent = false;
    return field;
}

// A field reset leaves the value as it is.
template <class K> K* kept(K* field) {
    if (field)
        field->_resetMethod = kvMetaField::kResetByNoReset;
    return field;
}

// An enumeration field bound to its meta enumeration.
inline Core::kvEnumMetaField* enumOf(Core::kvEnumMetaField* field, Core::kvMetaEnum* (*getter)(),
                                     int value = 0) {
    if (field) {
        field->_getMetaEnumFunction = getter;
        field->setDefault(value);
    }
    return field;
}

template <class A> A* arrayOf(A* field, int count) {
    if (field)
        field->setArrayElementCount(count);
    return field;
}

// A memory block owned by its object, of elements of the given kind.
inline Core::kvMemoryRefMetaField* blockOf(Core::kvMemoryRefMetaField* field, kvMetaField* elementKind) {
    if (field) {
        field->_memType = elementKind;
        field->_destruct = true;
        field->_releaseOnCopy = true;
        field->_releaseOnReset = true;
    }
    return field;
}

inline Core::kvObjectRefArrayMetaField* objectArrayOf(Core::kvObjectRefArrayMetaField* field,
                                                      Core::kvMetaObject* (*target)(), int count) {
    if (field) {
        field->setTarget(target());
        field->setArrayElementCount(count);
    }
    return field;
}

} // namespace Zuz::Gfx::Fields

// An array of count object references to Target.
#define KV_GFX_OBJECT_ARRAY_FIELD(name, Target, count)                                                       \
    (KV_DEFER(Target),                                                                                       \
     ::Zuz::Gfx::Fields::objectArrayOf(kvFields.declare<::Zuz::Core::kvObjectRefArrayMetaField>(             \
                                           #name, &Self::k##name, int(offsetof(Self, name))),                \
                                       &Target::getClassTypeLazy, count))
