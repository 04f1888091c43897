#pragma once

// Field-declaration helpers of the animation, skin and morph classes'
// registrations. Used inside KV_FIELDS blocks.

#include "engine/attrs/kvAttrFields.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/math/kvMatrix44f.h"

namespace Zuz::Sg::AnimFields {

using namespace Attrs::Fields;
using Gfx::Fields::arrayOf;
using Gfx::Fields::blockOf;

// The owner names the object without holding a count on it.
template <class K> K* notCounted(K* field) {
    if (field)
        field->_refCounted = false;
    return field;
}

// A reset of the owner empties the reference instead of resetting what it names.
template <class K> K* resetByReference(K* field) {
    if (field)
        field->_resetMethod = Core::kvMetaField::kResetByReference;
    return field;
}

// A matrix field whose instances start as the identity.
inline Math::kvMatrix44fMetaField* identity(Math::kvMatrix44fMetaField* field) {
    return withDefault(field, Math::kvMatrix44f::identityMatrix);
}

// An enumeration field bound to the engine's generic enumeration, which has no
// names: text reaches it only as a number.
inline Core::kvEnumMetaField* genericEnum(Core::kvEnumMetaField* field, int value = 0) {
    return enumOf(field, &Core::getkvEnumMetaEnum, value);
}

} // namespace Zuz::Sg::AnimFields

namespace Zuz::Sg::AnimFields {
// A memory block owned by its object: released when the object dies, and
// before a deep copy or a reset (by value) puts another block in its place.
inline Core::kvMemoryRefMetaField* ownedBlock(Core::kvMemoryRefMetaField* field,
                                              Core::kvMetaField* elementKind) {
    if (blockOf(field, elementKind))
        field->_resetMethod = Core::kvMetaField::kResetByValue;
    return field;
}
} // namespace Zuz::Sg::AnimFields

// A memory block of values of the given field kind, owned by its object.
#define KV_ANIM_BLOCK_FIELD(name, ElementKind)                                                               \
    ::Zuz::Sg::AnimFields::ownedBlock(KV_FIELD(name, ::Zuz::Core::kvMemoryRefMetaField),                     \
                                      ElementKind::getMetaField())
