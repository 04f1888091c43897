#pragma once

#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObjectList.h"

namespace Zuz::Core {

// Names mapped to objects through two parallel lists; names need not be
// unique and lookups find the first.
class kvObjectStringMap : public kvObject {
    KV_DECLARE_CLASS(kvObjectStringMap)

public:
    void addObject(const char* name, kvObject* object);
    int find(const char* name) const;
    kvObject* findObject(const char* name) const;
    int getCount() const { return _names ? _names->getCount() : 0; }
    kvObject* getObject(int index) const { return _data->get(index); }
    const char* getObjectName(int index) const;
    int removeByName(const char* name);
    void removeByIndex(int index);
    void removeAll();
    void copy(const kvObjectStringMap* other);

    kvNamedObjectList* _names = nullptr;
    kvObjectList* _data = nullptr;
    KV_FIELD_HANDLES(_names, _data)

private:
    static void removeSwappingLast(kvObjectList* list, int index);
};

} // namespace Zuz::Core
