#include "engine/core/io/kvMetaFieldInfo.h"

#include "engine/core/io/kvDirEntry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvMetaFieldInfo, kvInfo)
KV_FIELDS(kvMetaFieldInfo)
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvObjectStringMapInfo, kvInfo)
KV_FIELDS(kvObjectStringMapInfo)
KV_OBJECT_FIELD(_objectStringMap, kvObjectStringMap)->_construct = true;
KV_FIELDS_END

namespace {

bool isRegistered(const kvMetaObject* meta) {
    return meta && meta->_name.get() && kvMetaObject::findType(meta->_name.get()) == meta;
}

} // namespace

bool kvMetaFieldInfo::attemptResolve(kvDirectory* target, void* p) {
    if (!target || !p)
        return false;
    // The directory hands over the objects it walks.
    kvObject* object = static_cast<kvObject*>(p);
    object->incrementRefCount();
    bool answer = false;
    if (const auto* field = dynamic_cast<const kvMetaField*>(object)) {
        const kvStringRef name = kvMetaFieldResolveName(field);
        const bool known = (field->_offset > 0 && isRegistered(field->_parentMetaObject)) ||
                           resolve(name.get(), target) != nullptr;
        if (known)
            answer = kvExternalInfoEntry::addToDirectory(target, this, name.get(), p);
    }
    object->decrementRefCount();
    return answer;
}

void* kvMetaFieldInfo::resolve(const char* key, kvDirectory*) {
    return kvResolveMetaFieldByName(key);
}

} // namespace Zuz::Core
