#pragma once

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core {

class kvContext;
class kvContextExt;
class kvDriverDatabase;

// One known extension class of a context: its name and meta object.
class kvContextExtInfo : public kvObject {
    KV_DECLARE_CLASS(kvContextExtInfo)

public:
    kvMetaObject* _pMeta = nullptr;
    kvStringRef _pName;
    void* _pVendorName = nullptr;
    KV_FIELD_HANDLES(_pMeta, _pName, _pVendorName)
};

KV_OBJECT_LIST_CLASS(kvContextExtInfoList, kvContextExtInfo)
KV_OBJECT_LIST_CLASS(kvContextExtList, kvContextExt)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvContextList, kvContext)

// Base of the engine's device contexts. Optional capabilities come as
// context extensions, found by class name and made on demand, one instance
// per extension class and context.
class kvContext : public kvObject {
    KV_DECLARE_CLASS(kvContext)

public:
    virtual void makeCurrent() {}
    virtual bool isCurrent() const { return true; }
    virtual kvContextExtInfoList* getExtList();
    virtual kvContextExt* getExt(const char* name);
    virtual void detectDriverDatabaseProperties(kvDriverDatabase*) {}

    void generateExtList();
    kvMetaObject* getExtMeta(const char* name);
    kvContextExt* findExtInstance(const kvMetaObject* meta) const;

    kvContextExtInfoList* _pExtList = nullptr;
    int _iNumExts = 0;
    kvContextExtList* _pExtInstances = nullptr;
    KV_FIELD_HANDLES(_pExtList, _iNumExts, _pExtInstances)

private:
    void appendExtInfo(kvMetaObject* meta);
};

class kvContextExt : public kvContext {
    KV_DECLARE_CLASS(kvContextExt)

public:
    virtual bool checkContextRequirements(kvContext*) { return true; }
    virtual void setContext(kvContext*) {}
};

} // namespace Zuz::Core
