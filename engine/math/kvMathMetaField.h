#pragma once

// Field kinds of the math value types: a single-value kind per type and an array kind holding _num values.

#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec2d.h"
#include "engine/math/kvVec2f.h"
#include "engine/math/kvVec3uc.h"
#include "engine/math/kvVec4uc.h"

namespace Zuz::Math {

namespace MetaFieldTraits {
struct Float {
    using Scalar = float;
    using Kind = Core::kvFloatMetaField;
    static constexpr int kAlignment = 16;
    static constexpr bool kFloat = true;
};
struct Double {
    using Scalar = double;
    using Kind = Core::kvDoubleMetaField;
    static constexpr int kAlignment = 4;
    static constexpr bool kFloat = true;
};
struct Byte {
    using Scalar = unsigned char;
    using Kind = Core::kvUnsignedCharMetaField;
    static constexpr int kAlignment = 1;
    static constexpr bool kFloat = false;
};
} // namespace MetaFieldTraits

template <class T, class Traits, int Count> class kvTMathMetaField : public Core::kvMetaField {
public:
    using ValueType = T;
    using Scalar = typename Traits::Scalar;
    static constexpr int kComponents = Count;

    int computeSize() const override { return int(sizeof(T)); }
    int computeRequiredAlignment() const override { return Traits::kAlignment; }
    void endianSwapMemory(void* memory, int count) override {
        if (count <= 0 || sizeof(Scalar) == 1)
            return;
        if (Core::kvMetaField* scalar = Traits::Kind::getMetaField())
            scalar->endianSwapMemory(memory, count * (_size / int(sizeof(Scalar))));
    }
    int setMemoryByString(void* value, const char* text, Core::kvFieldDirectory*) override;
    Core::kvStringRef getStringFromMemory(const void* value, Core::kvFieldDirectory*) override;
    void setDefault(const T& value) { setDefaultMemory(&value); }
};

// The array form: _num values of the single kind in one field; text handles the first value only.
template <class Single> class kvTMathArrayMetaField : public Single {
public:
    using ValueType = typename Single::ValueType;

    int computeSize() const override { return _num * int(sizeof(ValueType)); }
    void endianSwapMemory(void* memory, int count) override {
        if (Core::kvMetaField* single = Single::getMetaField())
            single->endianSwapMemory(memory, count * _num);
    }
    void setDefault(unsigned index, const ValueType& value) {
        this->setDefaultMemory(nullptr);
        if (index < unsigned(_num) && this->_default)
            static_cast<ValueType*>(this->_default)[index] = value;
    }

    int _num = 1;
};

#define KV_MATH_FIELD_KIND(Name, ArrayName, T, Traits, Count)                                                \
    class Name : public kvTMathMetaField<T, MetaFieldTraits::Traits, Count> {                                \
        KV_DECLARE_FIELD_KIND(Name)                                                                          \
    };                                                                                                       \
    class ArrayName : public kvTMathArrayMetaField<Name> {                                                   \
        KV_DECLARE_FIELD_KIND(ArrayName)                                                                     \
        KV_FIELD_HANDLES(_num)                                                                               \
    };

KV_MATH_FIELD_KIND(kvVec2fMetaField, kvVec2fArrayMetaField, kvVec2f, Float, 2)
KV_MATH_FIELD_KIND(kvVec2dMetaField, kvVec2dArrayMetaField, kvVec2d, Double, 2)
KV_MATH_FIELD_KIND(kvVec3fMetaField, kvVec3fArrayMetaField, kvVec3f, Float, 3)
KV_MATH_FIELD_KIND(kvVec3dMetaField, kvVec3dArrayMetaField, kvVec3d, Double, 3)
KV_MATH_FIELD_KIND(kvVec4fMetaField, kvVec4fArrayMetaField, kvVec4f, Float, 4)
KV_MATH_FIELD_KIND(kvVec4dMetaField, kvVec4dArrayMetaField, kvVec4d, Double, 4)
KV_MATH_FIELD_KIND(kvVec3ucMetaField, kvVec3ucArrayMetaField, kvVec3uc, Byte, 3)
KV_MATH_FIELD_KIND(kvVec4ucMetaField, kvVec4ucArrayMetaField, kvVec4uc, Byte, 4)
KV_MATH_FIELD_KIND(kvMatrix44fMetaField, kvMatrix44fArrayMetaField, kvMatrix44f, Float, 16)
KV_MATH_FIELD_KIND(kvMatrix44dMetaField, kvMatrix44dArrayMetaField, kvMatrix44d, Double, 16)

#undef KV_MATH_FIELD_KIND

} // namespace Zuz::Math
