#include "engine/core/io/kvNamedObjectInfo.h"

#include <cstring>

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvNamedObjectInfo, kvNamedObject)
KV_FIELDS(kvNamedObjectInfo)
KV_OBJECT_FIELD(_directory, kvObject)->_refCounted = false;
KV_FIELD(_resolveState, kvBoolMetaField)->setDefault(true);
KV_OBJECT_FIELD(_objects, kvNamedObjectList)->_construct = true;
KV_FIELDS_END

namespace {
const char* nameOf(const kvNamedObject* object) {
    return object && object->getName() ? object->getName() : "";
}
} // namespace

void kvNamedObjectInfo::appendUnique(kvNamedObject* object) {
    if (!object || !_objects)
        return;
    for (int i = 0; i < _objects->getCount(); ++i) {
        const kvNamedObject* listed = _objects->get(i);
        if (listed == object || (listed && std::strcmp(nameOf(listed), nameOf(object)) == 0))
            return;
    }
    _objects->append(object);
}

void kvNamedObjectInfo::remove(kvNamedObject* object) {
    if (_objects)
        _objects->removeByValue(object, 0);
}

void kvNamedObjectInfo::remove(const char* name) {
    if (!name || !_objects)
        return;
    for (int i = 0; i < _objects->getCount(); ++i)
        if (_objects->get(i) && std::strcmp(nameOf(_objects->get(i)), name) == 0) {
            _objects->kvObjectList::remove(i, 1);
            return;
        }
}

void* kvNamedObjectInfo::resolve(const char* name, kvObject*) {
    if (!name || !_objects)
        return nullptr;
    for (int i = 0; i < _objects->getCount(); ++i)
        if (_objects->get(i) && std::strcmp(nameOf(_objects->get(i)), name) == 0)
            return _objects->get(i);
    return nullptr;
}

} // namespace Zuz::Core
