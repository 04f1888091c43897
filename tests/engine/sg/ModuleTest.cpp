// The scene-graph module registers its whole class list, once however often it is asked: every
// class is found by its registered name, the module's abstract classes are abstract, and every other
// class can be made (an abstract class makes its proxy's class or nothing).

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "SgFixture.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvSgLibrary.h"

using namespace Zuz;
using namespace Zuz::Core;

namespace {

// The module's classes, in the order the module registers them.
const char* const kModuleClasses[] = {
    "kvAGLEEnvironmentMapShader",
    "kvActorList",
    "kvActor",
    "kvActorInfoList",
    "kvActorInfo",
    "kvAnimationList",
    "kvAnimation",
    "kvAnimationTransitionDefinitionList",
    "kvAnimationTransitionDefinition",
    "kvAnimationTransitionPointList",
    "kvAnimationTransitionPoint",
    "kvAnimationTransitionParams",
    "kvAnimationTrackList",
    "kvAnimationTrack",
    "kvAnimationBindingList",
    "kvAnimationBinding",
    "kvAnimationCombinerList",
    "kvAnimationCombiner",
    "kvAnimationCombinerBoneInfoPool",
    "kvAnimationCombinerBoneInfoListList",
    "kvAnimationCombinerBoneInfoList",
    "kvAnimationCombinerBoneInfo",
    "kvAnimationDatabaseList",
    "kvAnimationDatabase",
    "kvAnimationHierarchy",
    "kvAnimationModifierList",
    "kvAnimationModifier",
    "kvAnimationInfo",
    "kvAnimationTokenList",
    "kvAnimationToken",
    "kvAnimationSequence",
    "kvAnimationStatePool",
    "kvAnimationStateList",
    "kvAnimationState",
    "kvAnimationSystem",
    "kvAppearanceList",
    "kvAppearance",
    "kvNonRefCountedAttrSetList",
    "kvAttrSet",
    "kvNonRefCountedAttrStackManagerList",
    "kvAttrStackManager",
    "kvAttrStackList",
    "kvAttrStack",
    "kvBillboard",
    "kvBillboardProcessor",
    "kvBlendMatrixSelect",
    "kvBoundingBoxesMaker",
    "kvBumpMapShader",
    "kvDOFCamera",
    "kvCamera",
    "kvCartoonShader",
    "kvCartoonShaderProcessor",
    "kvCommonTraversal",
    "kvCompileTraversal",
    "kvCompiledTransformList",
    "kvCompiledTransform",
    "kvCompiledGraph",
    "kvBlendListRecordList",
    "kvBlendListRecord",
    "kvCompressedAnimationSequenceQS",
    "kvCompressedBezierAnimationSequenceQS",
    "kvCompressedTransformSequence1_5Data",
    "kvDOFShader",
    "kvOstrelAnimationSource",
    "kvOstrelAnimationState",
    "kvOstrelContextPool",
    "kvOstrelTransformSource",
    "kvEnvironmentMapShader2List",
    "kvEnvironmentMapShader2",
    "kvFrustCullTraversal",
    "kvGeometryList",
    "kvGeometry",
    "kvGraphPathList",
    "kvGraphPath",
    "kvGroup",
    "kvHashedUserInfo",
    "kvHeap",
    "kvHeapableList",
    "kvHeapable",
    "kvIniShaderFactory",
    "kvIniShaderManager",
    "kvInterpretedShader",
    "kvInterpretedShaderData",
    "kvInterpretedShaderProcessor",
    "kvIntersectTraversal",
    "kvProbe",
    "kvInverseKinematicsAnimation",
    "kvInverseKinematicsHandle",
    "kvInverseKinematicsHandleList",
    "kvInverseKinematicsJoint",
    "kvInverseKinematicsJointList",
    "kvInverseKinematicsSolver",
    "kvInverseKinematicsSource",
    "kvJoint",
    "kvLightSet",
    "kvLightStateSet",
    "kvLod",
    "kvModelViewMatrixBoneSelectList",
    "kvModelViewMatrixBoneSelect",
    "kvMorphBase",
    "kvMorphInstance",
    "kvMorphInstance2",
    "kvMorphSequence",
    "kvMorphSequenceDataList",
    "kvMorphSequenceData",
    "kvMultiResolutionMeshInstance",
    "kvMultiResolutionMeshCore",
    "_edgeList",
    "_edge",
    "_faceList",
    "_face",
    "_vertexList",
    "_vertex",
    "kvMultiTextureShader",
    "kvIntersectPathList",
    "kvNonRefCountedNodeList",
    "kvNodeListList",
    "kvNodeList",
    "kvNode",
    "kvNodeRefResolver",
    "kvOverrideAttrSet",
    "kvPlanarShadowProcessor",
    "kvPlanarShadowShader",
    "kvProjectiveShadowShader",
    "kvProjectiveTextureProcessor",
    "kvPropertyList",
    "kvProperty",
    "kvPropertyKey",
    "kvPropertyValue",
    "kvSceneInfo",
    "kvSegment",
    "kvSelfShadowShader",
    "kvBlendMatricesAttrPool",
    "kvTextureMatrixAttrPool",
    "kvMatrixObjectPool",
    "kvVertexBlendMatrixListAttrPool",
    "kvVertexBlendMatrixAttrPool",
    "kvProjectionMatrixAttrPool",
    "kvTimeAttrPool",
    "kvModelViewMatrixAttrPool",
    "kvLightStateAttrPool",
    "kvAttrStackManagerPopFunctionList",
    "kvTraversalFunctionList",
    "kvShader",
    "kvShader2",
    "kvShaderData",
    "kvShaderFactoryList",
    "kvShaderFactory",
    "kvShaderFunction",
    "kvShaderInfo",
    "kvShaderProcessor",
    "kvSimpleShader",
    "kvSimpleUserInfo",
    "kvSkeletonList",
    "kvSkeleton",
    "kvSkeletonBoneInfoList",
    "kvSkeletonBoneInfo",
    "kvSkinList",
    "kvSkin",
    "kvSorter",
    "kvRenderPackageList",
    "kvRenderPackagePool",
    "kvRenderPackage",
    "kvStaticGraph",
    "kvStringKey",
    "kvStringValue",
    "kvSwitch",
    "kvTextureTransformMovieProcessor",
    "kvTimeSwitch",
    "kvSpecialDoubleList",
    "kvTimeTransform",
    "kvTimeTransform1_5",
    "kvNonRefCountedTransformList",
    "kvTransformListList",
    "kvTransformList",
    "kvTransformStack",
    "kvTransform",
    "kvTextureTransformRecorder",
    "kvModelViewTransformRecorder",
    "kvStoreTransform",
    "kvTransformRecorder",
    "kvTransformSequence",
    "kvTransformSequence1_5",
    "kvTransformSource",
    "kvTransformSourceParameters",
    "kvTransientShaderData",
    "kvTraversal",
    "kvUserInfo",
    "kvVertexArrayHelper",
};

const char* const kAbstractClasses[] = {
    "kvUserInfo",
    "kvTransformSourceParameters",
    "kvTransformSource",
    "kvTransformSequence",
    "kvTimeTransform",
    "kvShaderFunction",
    "kvShader2",
    "kvPropertyValue",
    "kvPropertyKey",
    "kvEnvironmentMapShader2",
    "kvAnimationSystem",
    "kvAnimationSequence",
    "kvAnimationHierarchy",
};

bool isAbstractClass(const char* name) {
    return std::any_of(std::begin(kAbstractClasses), std::end(kAbstractClasses),
                       [&](const char* a) { return std::strcmp(a, name) == 0; });
}

class SgModuleTest : public SgTest {};

TEST_F(SgModuleTest, EveryClassOfTheModuleIsRegisteredOnceAndMakesItsInstances) {
    EXPECT_EQ(std::size(kModuleClasses), 189u);
    std::vector<kvMetaObject*> first;
    for (const char* name : kModuleClasses) {
        SCOPED_TRACE(name);
        kvMetaObject* meta = kvMetaObject::findType(name);
        ASSERT_NE(meta, nullptr);
        EXPECT_STREQ(meta->getName(), name);
        EXPECT_EQ(meta->_abstractState, isAbstractClass(name));
        first.push_back(meta);
        if (meta->_abstractState)
            continue;
        kvObject* made = meta->createInstance();
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->isOfType(meta));
        made->release();
    }
    // Asking again registers nothing new and keeps every class where it was.
    libKVSg_arkRegister();
    for (size_t i = 0; i < std::size(kModuleClasses); ++i)
        EXPECT_EQ(kvMetaObject::findType(kModuleClasses[i]), first[i]) << kModuleClasses[i];
}

} // namespace
