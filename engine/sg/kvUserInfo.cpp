#include "engine/sg/kvUserInfo.h"

#include <cstring>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Sg {

using namespace Core;

KV_IMPLEMENT_ABSTRACT_CLASS(kvPropertyKey, kvObject)
KV_NO_FIELDS(kvPropertyKey)
KV_IMPLEMENT_ABSTRACT_CLASS(kvPropertyValue, kvObject)
KV_NO_FIELDS(kvPropertyValue)

KV_IMPLEMENT_CLASS(kvProperty, kvObject)
KV_FIELDS(kvProperty)
KV_OBJECT_FIELD(_key, kvPropertyKey);
KV_OBJECT_FIELD(_value, kvPropertyValue);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvPropertyList, kvObjectList, kvProperty)

KV_IMPLEMENT_CLASS(kvStringKey, kvPropertyKey)
KV_FIELDS(kvStringKey)
KV_FIELD(_value, kvStringMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvStringValue, kvPropertyValue)
KV_FIELDS(kvStringValue)
KV_FIELD(_value, kvStringMetaField);
KV_FIELDS_END

bool kvStringKey::isHashableWith(const kvPropertyKey* other) const {
    return other && other->getMeta() == getMeta();
}

// Keys of another class order after string keys, so that a mixed list still
// has one order.
int kvStringKey::compare(const kvPropertyKey* other) const {
    if (!isHashableWith(other))
        return -1;
    const char* a = _value.get();
    const char* b = static_cast<const kvStringKey*>(other)->_value.get();
    return std::strcmp(a ? a : "", b ? b : "");
}

KV_IMPLEMENT_ABSTRACT_CLASS(kvUserInfo, kvGroup)
KV_FIELDS(kvUserInfo)
if (auto* list = KV_OBJECT_FIELD(_propertyList, kvPropertyList)) {
    list->_construct = true;
    list->_deepCopyMethod = kvMetaField::kCopyByValue;
    list->_shallowCopyMethod = kvMetaField::kCopyByValueShallow;
}
KV_FIELDS_END

unsigned kvUserInfo::getPropertyCount() const {
    return _propertyList ? unsigned(_propertyList->getCount()) : 0;
}

kvProperty* kvUserInfo::getProperty(unsigned i) const {
    return i < getPropertyCount() ? _propertyList->get(int(i)) : nullptr;
}

void kvUserInfo::removeProperty(unsigned i) {
    if (i < getPropertyCount())
        _propertyList->remove(int(i));
}

KV_IMPLEMENT_CLASS(kvSimpleUserInfo, kvUserInfo)
KV_NO_FIELDS(kvSimpleUserInfo)

kvProperty* kvSimpleUserInfo::getProperty(const kvPropertyKey* key) const {
    for (unsigned i = 0; key && i < getPropertyCount(); ++i)
        if (kvProperty* p = getProperty(i); p && p->_key && p->_key->isAlikeShallow(key))
            return p;
    return nullptr;
}

kvResult kvSimpleUserInfo::removeProperty(const kvPropertyKey* key) {
    for (unsigned i = 0; key && i < getPropertyCount(); ++i)
        if (kvProperty* p = getProperty(i); p && p->_key && p->_key->isAlikeShallow(key)) {
            removeProperty(i);
            return Core::kSuccess;
        }
    return Core::kFailure;
}

kvResult kvSimpleUserInfo::insertProperty(kvProperty* property) {
    appendProperty(property);
    return Core::kSuccess;
}

void kvSimpleUserInfo::insertProperty(unsigned i, kvProperty* property) {
    if (!_propertyList || i > getPropertyCount())
        return;
    if (property)
        property->ref();
    kvObject* entry = property;
    _propertyList->insert(int(i), 1, &entry, unsigned(sizeof entry));
}

void kvSimpleUserInfo::appendProperty(kvProperty* property) {
    if (_propertyList)
        _propertyList->append(property);
}

void kvSimpleUserInfo::setProperty(unsigned i, kvProperty* property) {
    if (i >= getPropertyCount())
        return;
    if (property)
        property->ref();
    kvObject* old = _propertyList->get(int(i));
    _propertyList->data()[i] = property;
    if (old)
        old->release();
}

void kvSimpleUserInfo::setPropertyCount(unsigned n) {
    if (_propertyList)
        _propertyList->setCount(int(n));
}

KV_IMPLEMENT_CLASS(kvHashedUserInfo, kvUserInfo)
KV_FIELDS(kvHashedUserInfo)
KV_OBJECT_FIELD(_searchProperty, kvProperty)->_persistent = false;
KV_FIELDS_END

int kvHashedUserInfo::hashedFunction(const kvProperty* a, const kvProperty* b) {
    if (!a->_key || !b->_key)
        return (a->_key ? 1 : 0) - (b->_key ? 1 : 0);
    return a->_key->compare(b->_key);
}

kvProperty* kvHashedUserInfo::getSearchProperty() const {
    if (!_searchProperty)
        _searchProperty = kvProperty::_instantiate(getMemoryPool());
    return _searchProperty;
}

int kvHashedUserInfo::lowerBound(const kvPropertyKey* key, bool& found) const {
    kvProperty* search = getSearchProperty();
    search->_key = const_cast<kvPropertyKey*>(key); // borrowed for the search only
    int lo = 0, hi = int(getPropertyCount());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (hashedFunction(getProperty(unsigned(mid)), search) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    found = lo < int(getPropertyCount()) && hashedFunction(getProperty(unsigned(lo)), search) == 0;
    search->_key = nullptr;
    return lo;
}

kvProperty* kvHashedUserInfo::getProperty(const kvPropertyKey* key) const {
    if (!key)
        return nullptr;
    bool found = false;
    const int at = lowerBound(key, found);
    return found ? getProperty(unsigned(at)) : nullptr;
}

kvResult kvHashedUserInfo::removeProperty(const kvPropertyKey* key) {
    if (!key)
        return Core::kFailure;
    bool found = false;
    const int at = lowerBound(key, found);
    if (!found)
        return Core::kFailure;
    removeProperty(unsigned(at));
    return Core::kSuccess;
}

kvResult kvHashedUserInfo::insertProperty(kvProperty* property) {
    if (!property || !property->_key || !_propertyList)
        return Core::kFailure;
    bool found = false;
    const int at = lowerBound(property->_key, found);
    if (found)
        return Core::kFailure;
    property->ref();
    kvObject* entry = property;
    _propertyList->insert(at, 1, &entry, unsigned(sizeof entry));
    return Core::kSuccess;
}

} // namespace Zuz::Sg
