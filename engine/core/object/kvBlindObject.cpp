#include "engine/core/object/kvBlindObject.h"

#include <mutex>
#include <unordered_map>

#include "engine/core/object/kvObject.h"

namespace Zuz::Core {

namespace {

std::mutex gBlindLock;

std::unordered_map<const kvObject*, kvMetaObject*>& blindObjects() {
    static std::unordered_map<const kvObject*, kvMetaObject*> objects;
    return objects;
}

} // namespace

void kvMarkBlindObject(kvObject* object, kvMetaObject* meta) {
    if (!object || !meta)
        return;
    std::lock_guard<std::mutex> hold(gBlindLock);
    blindObjects()[object] = meta;
    object->setBlindBit();
}

void kvForgetBlindObject(const kvObject* object) {
    std::lock_guard<std::mutex> hold(gBlindLock);
    blindObjects().erase(object);
}

kvMetaObject* kvBlindClassOf(const kvObject* object, kvMetaObject* fallback) {
    std::lock_guard<std::mutex> hold(gBlindLock);
    auto found = blindObjects().find(object);
    return found == blindObjects().end() ? fallback : found->second;
}

int kvBlindObjectCount() {
    std::lock_guard<std::mutex> hold(gBlindLock);
    return int(blindObjects().size());
}

} // namespace Zuz::Core
