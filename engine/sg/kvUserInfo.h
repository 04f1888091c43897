#pragma once

// Application data attached to a scene graph: groups carrying key/value
// properties, kept in insertion order or sorted by key.

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/base/kvMemoryTypes.h"
#include "engine/core/object/kvStringRef.h"
#include "engine/sg/kvGroup.h"

namespace Zuz::Sg {

class kvPropertyKey : public Core::kvObject {
    KV_DECLARE_CLASS(kvPropertyKey)

public:
    virtual bool isHashableWith(const kvPropertyKey* other) const = 0;
    virtual int compare(const kvPropertyKey* other) const = 0;
};

class kvPropertyValue : public Core::kvObject {
    KV_DECLARE_CLASS(kvPropertyValue)
};

class kvProperty : public Core::kvObject {
    KV_DECLARE_CLASS(kvProperty)

public:
    kvPropertyKey* _key = nullptr;
    kvPropertyValue* _value = nullptr;
    KV_FIELD_HANDLES(_key, _value)
};

KV_OBJECT_LIST_CLASS(kvPropertyList, kvProperty)

class kvStringKey : public kvPropertyKey {
    KV_DECLARE_CLASS(kvStringKey)

public:
    bool isHashableWith(const kvPropertyKey* other) const override;
    int compare(const kvPropertyKey* other) const override;
    Core::kvStringRef _value;
    KV_FIELD_HANDLES(_value)
};

class kvStringValue : public kvPropertyValue {
    KV_DECLARE_CLASS(kvStringValue)

public:
    Core::kvStringRef _value;
    KV_FIELD_HANDLES(_value)
};

class kvUserInfo : public kvGroup {
    KV_DECLARE_CLASS(kvUserInfo)

public:
    virtual kvProperty* getProperty(const kvPropertyKey* key) const = 0;
    virtual Core::kvResult removeProperty(const kvPropertyKey* key) = 0;
    virtual Core::kvResult insertProperty(kvProperty* property) = 0;

    unsigned getPropertyCount() const;
    kvProperty* getProperty(unsigned i) const;
    void removeProperty(unsigned i);

    kvPropertyList* _propertyList = nullptr;
    KV_FIELD_HANDLES(_propertyList)
};

class kvSimpleUserInfo : public kvUserInfo {
    KV_DECLARE_CLASS(kvSimpleUserInfo)

public:
    using kvUserInfo::getProperty;
    using kvUserInfo::removeProperty;
    kvProperty* getProperty(const kvPropertyKey* key) const override;
    Core::kvResult removeProperty(const kvPropertyKey* key) override;
    Core::kvResult insertProperty(kvProperty* property) override;
    void insertProperty(unsigned i, kvProperty* property);
    void appendProperty(kvProperty* property);
    void setProperty(unsigned i, kvProperty* property);
    void setPropertyCount(unsigned n);
};

class kvHashedUserInfo : public kvUserInfo {
    KV_DECLARE_CLASS(kvHashedUserInfo)

public:
    using kvUserInfo::getProperty;
    using kvUserInfo::removeProperty;
    kvProperty* getProperty(const kvPropertyKey* key) const override;
    Core::kvResult removeProperty(const kvPropertyKey* key) override;
    Core::kvResult insertProperty(kvProperty* property) override;
    kvProperty* getSearchProperty() const;

    // The key order of the sorted list.
    static int hashedFunction(const kvProperty* a, const kvProperty* b);

    mutable kvProperty* _searchProperty = nullptr;
    KV_FIELD_HANDLES(_searchProperty)

private:
    // The first position whose key is not below key; found tells an equal key.
    int lowerBound(const kvPropertyKey* key, bool& found) const;
};

} // namespace Zuz::Sg
