#include "engine/math/kvVolumeLists.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/math/kvMathLibrary.h"

namespace Zuz::Math {

#define KV_MATH_OBJECT_LIST(Name, Parent, Element)                                                           \
    KV_IMPLEMENT_CLASS(Name, Parent)                                                                         \
    KV_FIELDS(Name)                                                                                          \
    KV_MATH_LIBRARY_START;                                                                                   \
    KV_DEFER(Element);                                                                                       \
    KV_FIELDS_END

KV_MATH_OBJECT_LIST(kvVolumeList, ::Zuz::Core::kvObjectList, kvVolume)
KV_MATH_OBJECT_LIST(kvRayList, ::Zuz::Core::kvObjectList, kvRay)
KV_MATH_OBJECT_LIST(kvAABoxList, ::Zuz::Core::kvObjectList, kvAABox)
KV_MATH_OBJECT_LIST(kvNonRefCountedAABoxList, ::Zuz::Core::kvNonRefCountedObjectList, kvAABox)

kvVolumeList* kvVolume::getRegisteredVolumesCopy(Core::kvMemoryPool* pool) {
    kvVolumeList* list = kvVolumeList::_instantiate(pool);
    Core::kvMetaObject* volume = kvVolume::getClassTypeSafe();
    if (!list || !volume)
        return list;
    const int n = volume->getChildCount();
    for (int i = 0; i < n; ++i) {
        Core::kvObject* instance = volume->getChild(i) ? volume->getChild(i)->createInstance(pool) : nullptr;
        list->append(instance);
        if (instance)
            instance->release();
    }
    return list;
}

} // namespace Zuz::Math
