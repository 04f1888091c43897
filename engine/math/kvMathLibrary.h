#pragma once

// The start of the Math library: the vertex-kernel holders, the library's meta enumerations and its
// class registration lists.

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/math/kvMathForward.h"

#include <cstdint>

namespace Zuz::Math {

// The first step of every Math class's field declaration.
#define KV_MATH_LIBRARY_START                                                                                \
    ::Zuz::Math::_libKVMath_Init();                                                                          \
    static_cast<void>(sizeof(Self))

// Starts the library once: registers the kernel holders, which fill their function slots.
void _libKVMath_Init();
void libKVMath_arkRegister();
// The library's classes that scene files contain.
void kvArkRegisterForKVBFiles();

using kvBlendingFunction = void (*)(const kvVec4f*, uint32_t, const float*, const unsigned char*, uint32_t,
                                    const kvMatrix44f*, kvVec3f*, uint32_t);
using kvMorphingFunction = void (*)(const kvVec3f*, const kvVec3f* const*, const float*, uint32_t, uint32_t,
                                    kvVec3f*, uint32_t);

class kvVectorBlending : public Core::kvObject {
    KV_DECLARE_CLASS(kvVectorBlending)

public:
    static void userRegister();
    static kvBlendingFunction _vectorBlendingFunction;
    static kvBlendingFunction _vectorBlendingOneWeightFunction;
};

class kvVectorMorphing : public Core::kvObject {
    KV_DECLARE_CLASS(kvVectorMorphing)

public:
    static void userRegister();
    static kvMorphingFunction _vectorMorphingFunction;
    static kvMorphingFunction _vectorMorphingAlignedFunction;
};

// A platform hook for an aligned matrix product; this platform has none and the pointer stays null.
extern void (*kvMultiplyAlignedFunction)(kvMatrix44f*, const kvMatrix44f*, const kvMatrix44f*);
void registerMultiplyAlignedFunction();

Core::kvMetaEnum* getKV_MATH_CONTAINMENT_RESULTSMetaEnum();
Core::kvMetaEnum* getKV_MATH_SPATIAL_REGIONMetaEnum();
Core::kvMetaEnum* getKV_MATH_PLANAR_REGIONMetaEnum();
Core::kvMetaEnum* getKV_MATH_COLORSPACE_FORMATMetaEnum();
Core::kvMetaEnum* getKV_MATH_MATRIX_DECOMPOSITIONMetaEnum();

extern Core::kvMetaEnum* KV_MATH_CONTAINMENT_RESULTS_Meta;
extern Core::kvMetaEnum* KV_MATH_SPATIAL_REGION_Meta;
extern Core::kvMetaEnum* KV_MATH_PLANAR_REGION_Meta;
extern Core::kvMetaEnum* KV_MATH_COLORSPACE_FORMAT_Meta;
extern Core::kvMetaEnum* KV_MATH_MATRIX_DECOMPOSITION_Meta;

} // namespace Zuz::Math
