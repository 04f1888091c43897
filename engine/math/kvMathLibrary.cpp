#include "engine/math/kvMathLibrary.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/math/kvMathEnums.h"
#include "engine/math/kvMathLists.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/math/kvPlane.h"
#include "engine/math/kvSphere.h"
#include "engine/math/kvVectorKernels.h"
#include "engine/math/kvVolumeLists.h"

#include "engine/core/object/kvDataLists.h"

namespace Zuz::Math {

namespace {
bool libraryStarted = false;
}

void _libKVMath_Init() {
    if (libraryStarted)
        return;
    libraryStarted = true;
    kvVectorBlending::arkRegister();
    kvVectorMorphing::arkRegister();
    registerMultiplyAlignedFunction();
}

void libKVMath_arkRegister() {
    kvNonRefCountedAABoxList::arkRegister();
    kvAABoxList::arkRegister();
    kvAABox::arkRegister();
    kvIntersect::arkRegister();
    kvGetCenterFunctionList::arkRegister();
    kvIsEmptyFunctionList::arkRegister();
    kvEmptyFunctionList::arkRegister();
    kvTransformFunctionList::arkRegister();
    kvContainsVecFunctionList::arkRegister();
    kvExtendByVecFunctionList::arkRegister();
    kvContainsRayFunctionList::arkRegister();
    kvExtendByRayFunctionList::arkRegister();
    kvRayIntersectionFunctionList::arkRegister();
    kvContainsFunctionList::arkRegister();
    kvExtendByFunctionList::arkRegister();
    kvIntersectionFunctionList::arkRegister();
    kvMatrix44fListList::arkRegister();
    kvMatrix44fList::arkRegister();
    kvQuaternionfListList::arkRegister();
    kvQuaternionfList::arkRegister();
    kvVec4ucList::arkRegister();
    kvVec4fListList::arkRegister();
    kvVec4fList::arkRegister();
    kvVec3fListList::arkRegister();
    kvVec3ucList::arkRegister();
    kvVec3fList::arkRegister();
    kvVec2fListList::arkRegister();
    kvVec2fList::arkRegister();
    kvVec4ucMetaField::arkRegister();
    kvVec4ucArrayMetaField::arkRegister();
    kvVec4fMetaField::arkRegister();
    kvVec4fArrayMetaField::arkRegister();
    kvVec4dMetaField::arkRegister();
    kvVec4dArrayMetaField::arkRegister();
    kvVec3ucMetaField::arkRegister();
    kvVec3ucArrayMetaField::arkRegister();
    kvVec3fMetaField::arkRegister();
    kvVec3fArrayMetaField::arkRegister();
    kvVec3dMetaField::arkRegister();
    kvVec3dArrayMetaField::arkRegister();
    kvVec2fMetaField::arkRegister();
    kvVec2fArrayMetaField::arkRegister();
    kvVec2dMetaField::arkRegister();
    kvVec2dArrayMetaField::arkRegister();
    kvMatrix44fMetaField::arkRegister();
    kvMatrix44fArrayMetaField::arkRegister();
    kvMatrix44dMetaField::arkRegister();
    kvMatrix44dArrayMetaField::arkRegister();
    kvPlane::arkRegister();
    kvRayList::arkRegister();
    kvRay::arkRegister();
    kvSphere::arkRegister();
    kvVectorBlending::arkRegister();
    kvVectorMorphing::arkRegister();
    kvVolume::arkRegister();
    kvVolumeList::arkRegister();
}

void kvArkRegisterForKVBFiles() {
    kvVolume::arkRegister();
    kvPlane::arkRegister();
    kvAABox::arkRegister();
    kvSphere::arkRegister();
    kvRay::arkRegister();
    Core::kvUnsignedCharList::arkRegister();
    Core::kvUnsignedIntList::arkRegister();
    Core::kvFloatList::arkRegister();
    kvVec2fList::arkRegister();
    kvVec3fList::arkRegister();
    kvVec4fList::arkRegister();
    kvVec4ucList::arkRegister();
}

void (*kvMultiplyAlignedFunction)(kvMatrix44f*, const kvMatrix44f*, const kvMatrix44f*) = nullptr;
void registerMultiplyAlignedFunction() {}

kvBlendingFunction kvVectorBlending::_vectorBlendingFunction = nullptr;
kvBlendingFunction kvVectorBlending::_vectorBlendingOneWeightFunction = nullptr;
kvMorphingFunction kvVectorMorphing::_vectorMorphingFunction = nullptr;
kvMorphingFunction kvVectorMorphing::_vectorMorphingAlignedFunction = nullptr;

void kvVectorBlending::userRegister() {
    _vectorBlendingFunction = indexedBlendAligned4Vectors;
    _vectorBlendingOneWeightFunction = indexedBlendAligned4VectorsOneWeight;
}

void kvVectorMorphing::userRegister() {
    _vectorMorphingFunction = morphNonAligned;
    _vectorMorphingAlignedFunction = morphNonAligned;
}

KV_IMPLEMENT_CLASS_EX(kvVectorBlending, ::Zuz::Core::kvObject, false, &kvVectorBlending::userRegister,
                      nullptr)
KV_FIELDS(kvVectorBlending)
KV_MATH_LIBRARY_START;
KV_FIELDS_END
KV_IMPLEMENT_CLASS_EX(kvVectorMorphing, ::Zuz::Core::kvObject, false, &kvVectorMorphing::userRegister,
                      nullptr)
KV_FIELDS(kvVectorMorphing)
KV_MATH_LIBRARY_START;
KV_FIELDS_END

Core::kvMetaEnum* KV_MATH_CONTAINMENT_RESULTS_Meta = nullptr;
Core::kvMetaEnum* KV_MATH_SPATIAL_REGION_Meta = nullptr;
Core::kvMetaEnum* KV_MATH_PLANAR_REGION_Meta = nullptr;
Core::kvMetaEnum* KV_MATH_COLORSPACE_FORMAT_Meta = nullptr;
Core::kvMetaEnum* KV_MATH_MATRIX_DECOMPOSITION_Meta = nullptr;

Core::kvMetaEnum* getKV_MATH_CONTAINMENT_RESULTSMetaEnum() {
    static const char* const names[] = {"KV_MATH_CONTAINMENT_RESULTS_NONE",
                                        "KV_MATH_CONTAINMENT_RESULTS_PARTIAL",
                                        "KV_MATH_CONTAINMENT_RESULTS_ALL"};
    static const int values[] = {0, 1, 2};
    return Core::kvLazyMetaEnum(&KV_MATH_CONTAINMENT_RESULTS_Meta, "KV_MATH_CONTAINMENT_RESULTS", names,
                                values, 3);
}

Core::kvMetaEnum* getKV_MATH_SPATIAL_REGIONMetaEnum() {
    static const char* const names[] = {"KV_MATH_SPATIAL_REGION_XP_YP_ZP", "KV_MATH_SPATIAL_REGION_XP_YP_ZN",
                                        "KV_MATH_SPATIAL_REGION_XP_YN_ZP", "KV_MATH_SPATIAL_REGION_XP_YN_ZN",
                                        "KV_MATH_SPATIAL_REGION_XN_YP_ZP", "KV_MATH_SPATIAL_REGION_XN_YP_ZN",
                                        "KV_MATH_SPATIAL_REGION_XN_YN_ZP", "KV_MATH_SPATIAL_REGION_XN_YN_ZN"};
    static const int values[] = {0, 1, 2, 3, 4, 5, 6, 7};
    return Core::kvLazyMetaEnum(&KV_MATH_SPATIAL_REGION_Meta, "KV_MATH_SPATIAL_REGION", names, values, 8);
}

Core::kvMetaEnum* getKV_MATH_PLANAR_REGIONMetaEnum() {
    static const char* const names[] = {"KV_MATH_PLANAR_REGION_XP_YP", "KV_MATH_PLANAR_REGION_XP_YN",
                                        "KV_MATH_PLANAR_REGION_XN_YP", "KV_MATH_PLANAR_REGION_XN_YN"};
    static const int values[] = {0, 1, 2, 3};
    return Core::kvLazyMetaEnum(&KV_MATH_PLANAR_REGION_Meta, "KV_MATH_PLANAR_REGION", names, values, 4);
}

Core::kvMetaEnum* getKV_MATH_COLORSPACE_FORMATMetaEnum() {
    static const char* const names[] = {"KV_MATH_COLORSPACE_FORMAT_ABGR", "KV_MATH_COLORSPACE_FORMAT_RGBA",
                                        "KV_MATH_COLORSPACE_FORMAT_ARGB", "KV_MATH_COLORSPACE_FORMAT_BGR",
                                        "KV_MATH_COLORSPACE_FORMAT_RGB",  "KV_MATH_COLORSPACE_FORMAT_HSV",
                                        "KV_MATH_COLORSPACE_FORMAT_BGRA"};
    static const int values[] = {0, 1, 2, 3, 4, 5, 6};
    return Core::kvLazyMetaEnum(&KV_MATH_COLORSPACE_FORMAT_Meta, "KV_MATH_COLORSPACE_FORMAT", names, values,
                                7);
}

Core::kvMetaEnum* getKV_MATH_MATRIX_DECOMPOSITIONMetaEnum() {
    static const char* const names[] = {
        "KV_MATH_MATRIX_DECOMPOSITION_TRANSLATE_X", "KV_MATH_MATRIX_DECOMPOSITION_TRANSLATE_Y",
        "KV_MATH_MATRIX_DECOMPOSITION_TRANSLATE_Z", "KV_MATH_MATRIX_DECOMPOSITION_ROTATE_X",
        "KV_MATH_MATRIX_DECOMPOSITION_ROTATE_Y",    "KV_MATH_MATRIX_DECOMPOSITION_ROTATE_Z",
        "KV_MATH_MATRIX_DECOMPOSITION_SCALE_X",     "KV_MATH_MATRIX_DECOMPOSITION_SCALE_Y",
        "KV_MATH_MATRIX_DECOMPOSITION_SCALE_Z",     "KV_MATH_MATRIX_DECOMPOSITION_SHEAR_XY",
        "KV_MATH_MATRIX_DECOMPOSITION_SHEAR_XZ",    "KV_MATH_MATRIX_DECOMPOSITION_SHEAR_YZ"};
    static const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    return Core::kvLazyMetaEnum(&KV_MATH_MATRIX_DECOMPOSITION_Meta, "KV_MATH_MATRIX_DECOMPOSITION", names,
                                values, 12);
}

} // namespace Zuz::Math
