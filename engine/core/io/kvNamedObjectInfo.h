#pragma once

#include "engine/core/object/kvNamedObject.h"

namespace Zuz::Core {

// A directory info carrying named objects, so that scene files can refer to
// them by name.
class kvNamedObjectInfo : public kvNamedObject {
    KV_DECLARE_CLASS(kvNamedObjectInfo)

public:
    void appendUnique(kvNamedObject* object);
    void remove(kvNamedObject* object);
    void remove(const char* name);
    // The first object of that name ("" for an unnamed one), or null.
    virtual void* resolve(const char* name, kvObject* directory);

    kvObject* _directory = nullptr;
    bool _resolveState = true;
    kvNamedObjectList* _objects = nullptr;
    KV_FIELD_HANDLES(_directory, _resolveState, _objects)
};

} // namespace Zuz::Core
