#pragma once

// Fixed arrays of plain values held side by side in an object.

#include <cstring>

#include "engine/core/object/kvArrayFieldKind.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

// An array kind is its element kind with an element count; text and the
// byte-order swap of one element come from the element kind.
template <class Element> class kvTArrayMetaField : public Element, public kvArrayFieldKind {
public:
    int getArrayElementSize() const override { return int(sizeof(typename Element::ValueType)); }
    void setArrayElementCount(int count) override { setCount(count); }
    using ValueType = typename Element::ValueType;

    int computeSize() const override { return uint16_t(_num * int(sizeof(ValueType))); }
    void endianSwapMemory(void* memory, int count) override {
        if (kvMetaField* element = Element::getMetaField())
            element->endianSwapMemory(memory, count * _num);
    }
    void setDefault(unsigned index, ValueType value) {
        this->setDefaultMemory(nullptr);
        if (index < unsigned(_num) && this->_default)
            std::memcpy(static_cast<char*>(this->_default) + index * sizeof(ValueType), &value, sizeof value);
    }
    void setDefault(ValueType value) {
        for (int i = 0; i < _num; ++i)
            setDefault(unsigned(i), value);
    }
    void setCount(int count) {
        _num = count;
        this->initDefaultMemory();
    }

    int _num = 1;
};

#define KV_ARRAY_FIELD_KIND(Name, Element)                                                                   \
    class Name : public kvTArrayMetaField<Element> {                                                         \
        KV_DECLARE_FIELD_KIND(Name)                                                                          \
        KV_FIELD_HANDLES(_num)                                                                               \
    };

KV_ARRAY_FIELD_KIND(kvBoolArrayMetaField, kvBoolMetaField)
KV_ARRAY_FIELD_KIND(kvCharArrayMetaField, kvCharMetaField)
KV_ARRAY_FIELD_KIND(kvUnsignedCharArrayMetaField, kvUnsignedCharMetaField)
KV_ARRAY_FIELD_KIND(kvShortArrayMetaField, kvShortMetaField)
KV_ARRAY_FIELD_KIND(kvUnsignedShortArrayMetaField, kvUnsignedShortMetaField)
KV_ARRAY_FIELD_KIND(kvIntArrayMetaField, kvIntMetaField)
KV_ARRAY_FIELD_KIND(kvUnsignedIntArrayMetaField, kvUnsignedIntMetaField)
KV_ARRAY_FIELD_KIND(kvLongArrayMetaField, kvLongMetaField)
KV_ARRAY_FIELD_KIND(kvUnsignedLongArrayMetaField, kvUnsignedLongMetaField)
KV_ARRAY_FIELD_KIND(kvFloatArrayMetaField, kvFloatMetaField)
KV_ARRAY_FIELD_KIND(kvDoubleArrayMetaField, kvDoubleMetaField)
KV_ARRAY_FIELD_KIND(kvEnumArrayMetaField, kvEnumMetaField)

#undef KV_ARRAY_FIELD_KIND

} // namespace Zuz::Core
