#pragma once

// Filling engine objects from ini sections and writing their fields back, with references between
// sections resolved in a second pass.

#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvObjectStringMap.h"
#include "engine/core/object/kvSmartPointer.h"

namespace Zuz::Core {
class kvMetaField;
class kvObjectRefMetaField;
} // namespace Zuz::Core

namespace Zuz::Utils {

// A reference to the section named _name, waiting to be set into _field of _object (at _index of a list).
class kvUnresolvedSymbol : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvUnresolvedSymbol)

public:
    Core::kvObject* _object = nullptr;
    Core::kvObjectRefMetaField* _field = nullptr;
    int _index = 0;
    KV_FIELD_HANDLES(_object, _field, _index)
};

KV_OBJECT_LIST_CLASS(kvUnresolvedSymbolList, kvUnresolvedSymbol)

// Stands in a section for an object found elsewhere; the base resolves nothing.
class kvObjectRefResolver : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvObjectRefResolver)

public:
    virtual bool resolveObject(Core::kvObject*, Core::kvMetaField*) { return false; }

    Core::kvObjectStringMap* _loadedSymbols = nullptr;
    Core::kvObject* _resolvedObject = nullptr;
    KV_FIELD_HANDLES(_loadedSymbols, _resolvedObject)
};

// The object held in the reference field _key of the loaded object _symbol.
class kvFieldRefResolver : public kvObjectRefResolver {
    KV_DECLARE_CLASS(kvFieldRefResolver)

public:
    bool resolveObject(Core::kvObject* owner, Core::kvMetaField* field) override;

    Core::kvStringRef _symbol;
    Core::kvStringRef _key;
    KV_FIELD_HANDLES(_symbol, _key)
};

class kvObjectRegistryMap : public Core::kvObject {
    KV_DECLARE_CLASS(kvObjectRegistryMap)

public:
    // object is in and out: the object to fill (or null), then the object read.
    bool load(Core::kvObject*& object, Core::kvRegistry* registry, const char* section, int* fieldCount,
              kvUnresolvedSymbolList* unresolved);
    bool save(Core::kvObject* object, Core::kvRegistry* registry, const char* section,
              Core::kvMetaObject* skipClass, int* fieldCount);
    Core::kvMetaObject* getMetaObjectFromSection(Core::kvRegistry* registry, int section);
    Core::kvObject* instantiateObjectFromSection(Core::kvRegistry* registry, int section);
    Core::kvSmartPointer<Core::kvObject> instantiateObjectFromSectionRef(Core::kvRegistry* registry,
                                                                         int section);
    // The same with the object held by a counted pointer: on success it holds the object read.
    bool load(Core::kvSmartPointer<Core::kvObject>& object, Core::kvRegistry* registry, const char* section,
              int* fieldCount, kvUnresolvedSymbolList* unresolved);
    int preloadAllDefinedSections(Core::kvRegistry* registry, bool clearLoaded,
                                  kvUnresolvedSymbolList* unresolved);
    bool resolveUnresolvedSymbols(kvUnresolvedSymbolList* unresolved);
    int processSection(Core::kvObject* object, Core::kvRegistry* registry, const char* section, bool loading,
                       Core::kvMetaObject* skipClass, kvUnresolvedSymbolList* unresolved);
    bool populateField(Core::kvObject* object, Core::kvMetaField* field, Core::kvRegistry* registry,
                       int section, kvUnresolvedSymbolList* unresolved);
    // 0 applied, 1 key absent, -1 not handled here or not applied.
    int populateAtomicField(Core::kvObject* object, Core::kvMetaField* field, Core::kvRegistry* registry,
                            int section, const char* key);
    int populateObjectRefField(Core::kvObject* object, Core::kvMetaField* field, Core::kvRegistry* registry,
                               int section, const char* key, kvUnresolvedSymbolList* unresolved);
    bool populateRegistryEntry(Core::kvObject* object, Core::kvMetaField* field, Core::kvRegistry* registry,
                               int section, kvUnresolvedSymbolList* unresolved);
    int populateAtomicRegistryKey(Core::kvObject* object, Core::kvMetaField* field,
                                  Core::kvRegistry* registry, int section, const char* key);
    int populateObjectRefRegistryKey(Core::kvObject* object, Core::kvMetaField* field,
                                     Core::kvRegistry* registry, int section, const char* key);

    Core::kvObjectStringMap* _loadedSymbols = nullptr;
    bool _resolveSymbols = true;
    bool _forceReload = false;
    bool _processObjectRefFields = true;
    bool _setDefaultValue = false;
    KV_FIELD_HANDLES(_loadedSymbols, _resolveSymbols, _forceReload, _processObjectRefFields, _setDefaultValue)

private:
    Core::kvObject* resolved(Core::kvObject* found, Core::kvObject* owner, Core::kvMetaField* field);
    void linkParent(Core::kvObject* owner, Core::kvMetaField* field, Core::kvObject* child);
};

} // namespace Zuz::Utils
