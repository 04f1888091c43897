#include "engine/math/kvMathMetaField.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/math/kvConvertStringToArray.h"
#include "engine/math/kvMathLibrary.h"

#include <cstdio>
#include <cstring>

namespace Zuz::Math {

namespace {

template <class Scalar> const char* formatOf(int count) {
    if constexpr (std::is_same_v<Scalar, float>) {
        switch (count) {
        case 2:
            return "%f,%f";
        case 3:
            return "%f,%f,%f";
        case 4:
            return "%f,%f,%f,%f";
        default:
            return "\n%f,%f,%f,%f,\n%f,%f,%f,%f,\n%f,%f,%f,%f,\n%f,%f,%f,%f\n";
        }
    } else if constexpr (std::is_same_v<Scalar, double>) {
        switch (count) {
        case 2:
            return "%g,%g";
        case 3:
            return "%g,%g,%g";
        case 4:
            return "%g,%g,%g,%g";
        default:
            return "\n%g,%g,%g,%g,\n%g,%g,%g,%g,\n%g,%g,%g,%g,\n%g,%g,%g,%g\n";
        }
    } else {
        return count == 3 ? "%u,%u,%u" : "%u,%u,%u,%u";
    }
}

} // namespace

template <class T, class Traits, int Count>
int kvTMathMetaField<T, Traits, Count>::setMemoryByString(void* value, const char* text,
                                                          Core::kvFieldDirectory*) {
    return kvConvertStringToArray(text, value, Count, int(sizeof(Scalar)), Traits::kFloat);
}

template <class T, class Traits, int Count>
Core::kvStringRef kvTMathMetaField<T, Traits, Count>::getStringFromMemory(const void* value,
                                                                          Core::kvFieldDirectory*) {
    Scalar s[Count];
    std::memcpy(s, value, sizeof s);
    char buffer[1024];
    const char* f = formatOf<Scalar>(Count);
    if constexpr (std::is_same_v<Scalar, unsigned char>) {
        if (Count == 3)
            std::snprintf(buffer, sizeof buffer, f, unsigned(s[0]), unsigned(s[1]), unsigned(s[2]));
        else
            std::snprintf(buffer, sizeof buffer, f, unsigned(s[0]), unsigned(s[1]), unsigned(s[2]),
                          unsigned(s[3]));
    } else {
        double d[16] = {};
        for (int i = 0; i < Count; ++i)
            d[i] = s[i];
        std::snprintf(buffer, sizeof buffer, f, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9],
                      d[10], d[11], d[12], d[13], d[14], d[15]);
    }
    return Core::kvStringRef(buffer);
}

#define KV_MATH_FIELD_KIND_REGISTRATION(Name, ArrayName)                                                     \
    KV_IMPLEMENT_FIELD_KIND(Name, ::Zuz::Core::kvMetaField)                                                  \
    KV_FIELDS(Name)                                                                                          \
    KV_MATH_LIBRARY_START;                                                                                   \
    KV_FIELDS_END                                                                                            \
    KV_IMPLEMENT_FIELD_KIND(ArrayName, Name)                                                                 \
    KV_FIELDS(ArrayName)                                                                                     \
    KV_MATH_LIBRARY_START;                                                                                   \
    KV_FIELD(_num, ::Zuz::Core::kvIntMetaField)->setDefault(1);                                              \
    KV_FIELDS_END

KV_MATH_FIELD_KIND_REGISTRATION(kvVec2fMetaField, kvVec2fArrayMetaField)
KV_MATH_FIELD_KIND_REGISTRATION(kvVec2dMetaField, kvVec2dArrayMetaField)
KV_MATH_FIELD_KIND_REGISTRATION(kvVec3fMetaField, kvVec3fArrayMetaField)
KV_MATH_FIELD_KIND_REGISTRATION(kvVec3dMetaField, kvVec3dArrayMetaField)
KV_MATH_FIELD_KIND_REGISTRATION(kvVec4fMetaField, kvVec4fArrayMetaField)
KV_MATH_FIELD_KIND_REGISTRATION(kvVec4dMetaField, kvVec4dArrayMetaField)
KV_MATH_FIELD_KIND_REGISTRATION(kvVec3ucMetaField, kvVec3ucArrayMetaField)
KV_MATH_FIELD_KIND_REGISTRATION(kvVec4ucMetaField, kvVec4ucArrayMetaField)
KV_MATH_FIELD_KIND_REGISTRATION(kvMatrix44fMetaField, kvMatrix44fArrayMetaField)
KV_MATH_FIELD_KIND_REGISTRATION(kvMatrix44dMetaField, kvMatrix44dArrayMetaField)

} // namespace Zuz::Math
