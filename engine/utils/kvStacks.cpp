#include "engine/utils/kvStacks.h"

#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/utils/kvUtilsLibrary.h"

namespace Zuz::Utils {

#define KV_STACK_REGISTRATION(Name, ElementKind)                                                             \
    KV_IMPLEMENT_CLASS(Name, ::Zuz::Core::kvDataList)                                                        \
    KV_FIELDS(Name)                                                                                          \
    KV_UTILS_LIBRARY_START;                                                                                  \
    ::Zuz::Core::kvSetUpListBlockField(KV_REDECLARE_FIELD(_data, ::Zuz::Core::kvMemoryRefMetaField),         \
                                       ElementKind::getMetaField());                                         \
    KV_FIELDS_END

KV_STACK_REGISTRATION(kvIntStack, ::Zuz::Core::kvIntMetaField)
KV_STACK_REGISTRATION(kvUnsignedCharStack, ::Zuz::Core::kvUnsignedCharMetaField)
KV_STACK_REGISTRATION(kvDoubleStack, ::Zuz::Core::kvDoubleMetaField)
KV_STACK_REGISTRATION(kvLongStack, ::Zuz::Core::kvLongMetaField)
KV_STACK_REGISTRATION(kvUnsignedLongStack, ::Zuz::Core::kvUnsignedLongMetaField)
KV_STACK_REGISTRATION(kvMatrixStack, ::Zuz::Math::kvMatrix44fMetaField)

// The list machinery counts no references of the object stacks' elements: the stacks do it themselves.
#define KV_OBJECT_STACK_REGISTRATION(Name)                                                                   \
    KV_IMPLEMENT_CLASS(Name, ::Zuz::Core::kvDataList)                                                        \
    KV_FIELDS(Name)                                                                                          \
    KV_UTILS_LIBRARY_START;                                                                                  \
    ::Zuz::Core::kvMemoryRefMetaField* block = KV_REDECLARE_FIELD(_data, ::Zuz::Core::kvMemoryRefMetaField); \
    ::Zuz::Core::kvSetUpListBlockField(block, ::Zuz::Core::kvObjectRefMetaField::getMetaField());            \
    if (block)                                                                                               \
        block->_refCounted = false;                                                                          \
    KV_FIELDS_END

KV_OBJECT_STACK_REGISTRATION(kvNonRefCountedObjectStack)
KV_OBJECT_STACK_REGISTRATION(kvObjectStack)

KV_IMPLEMENT_CLASS(kvNonRefCountedMatrixObjectListStack, kvNonRefCountedObjectStack)
KV_FIELDS(kvNonRefCountedMatrixObjectListStack)
KV_UTILS_LIBRARY_START;
KV_FIELDS_END

void kvMatrixStack::pushPreMultiply(const Math::kvMatrix44f& m) {
    if (_count == 0) {
        push(m);
        return;
    }
    push(top());
    top().multiply(m);
}

void kvMatrixStack::pushPostMultiply(const Math::kvMatrix44f& m) {
    if (_count == 0) {
        push(m);
        return;
    }
    push(top());
    Math::kvMatrix44f& t = top();
    t.multiply(t, m);
}

void kvMatrixStack::preMultiply(const Math::kvMatrix44f& m) {
    if (_count > 0)
        top().multiply(m);
}

void kvMatrixStack::postMultiply(const Math::kvMatrix44f& m) {
    if (_count > 0) {
        Math::kvMatrix44f& t = top();
        t.multiply(t, m);
    }
}

void kvObjectStack::userDestruct() {
    kvTDataStack<Core::kvObject*>::userDestruct();
    for (int i = 0; i < _count; ++i)
        if (Core::kvObject* o = data()[i]) {
            data()[i] = nullptr;
            o->release();
        }
    _count = 0;
}

} // namespace Zuz::Utils
