#pragma once

// The kinds of plain values held directly in an object.

#include <cstdint>

#include "engine/core/object/kvMetaField.h"

namespace Zuz::Core {

// Size, alignment and text form of one scalar kind; everything else is the
// base's byte-wise behaviour. Text is the kind's conversion traits.
template <class T, class Text> class kvTScalarMetaField : public kvMetaField {
public:
    using ValueType = T;
    int computeSize() const override { return int(sizeof(T)); }
    int computeRequiredAlignment() const override { return Text::kAlignment; }
    int setMemoryByString(void* value, const char* text, kvFieldDirectory*) override {
        return text ? Text::read(value, text) : 0;
    }
    kvStringRef getStringFromMemory(const void* value, kvFieldDirectory*) override {
        return Text::write(value);
    }
    void setDefault(T value) { setDefaultMemory(&value); }
};

namespace kvScalarText {
struct Bool;
struct Char;
struct UnsignedChar;
struct Short;
struct UnsignedShort;
struct Int;
struct UnsignedInt;
struct Long;
struct UnsignedLong;
struct Float;
struct Double;
} // namespace kvScalarText

#define KV_SCALAR_FIELD_KIND(Name, T, Text)                                                                  \
    class Name : public kvTScalarMetaField<T, kvScalarText::Text> {                                          \
        KV_DECLARE_FIELD_KIND(Name)                                                                          \
    };

} // namespace Zuz::Core

// Traits are complete before the kinds are instantiated.
#include "engine/core/object/kvScalarText.h"

namespace Zuz::Core {

KV_SCALAR_FIELD_KIND(kvBoolMetaField, bool, Bool)
KV_SCALAR_FIELD_KIND(kvCharMetaField, char, Char)
KV_SCALAR_FIELD_KIND(kvUnsignedCharMetaField, unsigned char, UnsignedChar)
KV_SCALAR_FIELD_KIND(kvShortMetaField, int16_t, Short)
KV_SCALAR_FIELD_KIND(kvUnsignedShortMetaField, uint16_t, UnsignedShort)
KV_SCALAR_FIELD_KIND(kvIntMetaField, int32_t, Int)
KV_SCALAR_FIELD_KIND(kvUnsignedIntMetaField, uint32_t, UnsignedInt)
KV_SCALAR_FIELD_KIND(kvLongMetaField, int64_t, Long)
KV_SCALAR_FIELD_KIND(kvUnsignedLongMetaField, uint64_t, UnsignedLong)
KV_SCALAR_FIELD_KIND(kvFloatMetaField, float, Float)
KV_SCALAR_FIELD_KIND(kvDoubleMetaField, double, Double)

#undef KV_SCALAR_FIELD_KIND

// An enumerator, shown and read by its name through the enumeration's
// meta enum.
class kvEnumMetaField : public kvTScalarMetaField<int32_t, kvScalarText::Int> {
    KV_DECLARE_FIELD_KIND(kvEnumMetaField)

public:
    using MetaEnumGetter = kvMetaEnum* (*)();
    int setMemoryByString(void* value, const char* text, kvFieldDirectory* directory) override;
    kvStringRef getStringFromMemory(const void* value, kvFieldDirectory* directory) override;
    void setDefault(const int& value) { setDefaultMemory(&value); }

    MetaEnumGetter _getMetaEnumFunction = nullptr;
    KV_FIELD_HANDLES(_getMetaEnumFunction)
};

} // namespace Zuz::Core
