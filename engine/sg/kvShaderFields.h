#pragma once

// Field-declaration helpers of the scene-graph classes' registrations, beside the
// attribute ones. Used inside KV_FIELDS blocks.

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvRefMetaField.h"

namespace Zuz::Sg::Fields {

using namespace Attrs::Fields;
using Core::kvMetaField;

template <class K> K* copies(K* field, int shallow, int deep) {
    if (field) {
        field->_shallowCopyMethod = int8_t(shallow);
        field->_deepCopyMethod = int8_t(deep);
    }
    return field;
}

// A reference the owner makes with itself and copies as a value, deeply or shallowly.
template <class K> K* copiedByValue(K* field) {
    if (field) {
        field->_construct = true;
        field->_deepCopyMethod = kvMetaField::kCopyByValue;
        field->_shallowCopyMethod = kvMetaField::kCopyByValueShallow;
    }
    return field;
}

// A reference that holds no count on what it refers to.
template <class K> K* notCounted(K* field) {
    if (field)
        field->_refCounted = false;
    return field;
}

// An enumeration field registered with the engine's generic, nameless
// enumeration: text is read into it only as a number.
inline Core::kvEnumMetaField* genericEnum(Core::kvEnumMetaField* field, int value = 0) {
    return enumOf(field, &Core::getkvEnumMetaEnum, value);
}

} // namespace Zuz::Sg::Fields

// Re-declares an inherited object reference for this class with element class
// Target; the descriptor takes the class's own handle, the parent keeps its own.
#define KV_REDECLARE_OBJECT_FIELD(name, Target)                                                              \
    (KV_DEFER(Target),                                                                                       \
     ::Zuz::Sg::Fields::retarget(KV_REDECLARE_FIELD(name, ::Zuz::Core::kvObjectRefMetaField),                \
                                 &Target::getClassTypeLazy))

namespace Zuz::Sg::Fields {
inline Core::kvObjectRefMetaField* retarget(Core::kvObjectRefMetaField* field,
                                            Core::kvMetaObject* (*target)()) {
    if (field)
        field->_metaObject = target();
    return field;
}
} // namespace Zuz::Sg::Fields
