#include "engine/core/object/kvInfo.h"

#include <atomic>
#include <cstring>
#include <string>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvInfo, kvNamedObject)
KV_FIELDS(kvInfo)
KV_FIELD(_directory, kvRawRefMetaField)->_persistent = false;
KV_FIELD(_resolveState, kvBoolMetaField)->setDefault(true);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvInfoList, kvObjectList, kvInfo)

namespace {
std::atomic<kvInfo::ExternalEntryMaker> gExternalEntryMaker{nullptr};

bool addExternalEntry(kvDirectory* target, kvInfo* info, const char* key, void* p) {
    kvInfo::ExternalEntryMaker maker = gExternalEntryMaker.load(std::memory_order_acquire);
    return maker && maker(target, info, key, p);
}
} // namespace

void kvInfo::setExternalEntryMaker(ExternalEntryMaker maker) {
    gExternalEntryMaker.store(maker, std::memory_order_release);
}

bool kvInfo::attemptResolve(kvDirectory* target, void* p) {
    if (!target || !p)
        return false;
    if (p == this)
        return addExternalEntry(target, this, (std::string("__this_") + _name.c_str()).c_str(), p);
    kvMetaObject* meta = getMeta();
    for (int i = 0; i < meta->getMetaFieldCount(); ++i) {
        auto* field = dynamic_cast<kvObjectRefMetaField*>(meta->getIndexedMetaField(i));
        if (field && field->elementCount() == 1 && field->get(this) == p)
            return addExternalEntry(target, this, field->getFieldName(), p);
    }
    return false;
}

void* kvInfo::resolve(const char* key, kvDirectory*) {
    if (!key)
        return nullptr;
    if (std::strncmp(key, "__this_", 7) == 0 && std::strcmp(key + 7, _name.c_str()) == 0)
        return this;
    kvMetaField* field = getMeta()->getMetaField(key);
    auto* ref = dynamic_cast<kvRefMetaField*>(field);
    return ref ? ref->pointerAt(this) : nullptr;
}

kvReferentKind kvInfo::getReferentKind(const char*) const {
    return kReferentRaw;
}

} // namespace Zuz::Core
