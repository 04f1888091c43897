#pragma once

#include "engine/core/io/kvDirectory.h"
#include "engine/core/object/kvObjectStringMap.h"

namespace Zuz::Core {

// Lets scene files refer to field descriptors by name instead of storing them.
class kvMetaFieldInfo : public kvInfo {
    KV_DECLARE_CLASS(kvMetaFieldInfo)

public:
    bool attemptResolve(kvDirectory* target, void* p) override;
    void* resolve(const char* key, kvDirectory* directory) override;
};

// Carries an object string map in a scene file's info list.
class kvObjectStringMapInfo : public kvInfo {
    KV_DECLARE_CLASS(kvObjectStringMapInfo)

public:
    kvObjectStringMap* _objectStringMap = nullptr;
    KV_FIELD_HANDLES(_objectStringMap)
};

} // namespace Zuz::Core
