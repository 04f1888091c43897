#pragma once

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core {

// An engine object with a name.
class kvNamedObject : public kvObject {
    KV_DECLARE_CLASS(kvNamedObject)

public:
    void setName(const char* text) { _name.set(text); }
    const char* getName() const { return _name.get(); }

    kvStringRef _name;
    KV_FIELD_HANDLES(_name)
};

KV_OBJECT_LIST_CLASS(kvNamedObjectList, kvNamedObject)

} // namespace Zuz::Core
