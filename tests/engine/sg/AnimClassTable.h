#pragma once

// The animation, skin and morph classes as their registration gives them: the
// base and abstractness of each, and the defaults a fresh instance prints.

struct AnimClass {
    const char* name;
    const char* base;
    bool abstract;
};

inline const AnimClass kAnimClasses[] = {
    {"kvTransformSourceParameters", "kvObject", true},
    {"kvTransformSource", "kvObject", true},
    {"kvTransformSequence", "kvTransformSource", true},
    {"kvTransformSequence1_5", "kvTransformSequence", false},
    {"kvTimeTransform", "kvGroup", true},
    {"kvTimeTransform1_5", "kvTimeTransform", false},
    {"kvSkin", "kvNamedObject", false},
    {"kvSkeleton", "kvAnimationHierarchy", false},
    {"kvSkeletonBoneInfo", "kvNamedObject", false},
    {"kvModelViewMatrixBoneSelect", "kvGroup", false},
    {"kvSkinList", "kvObjectList", false},
    {"kvSkeletonList", "kvObjectList", false},
    {"kvSkeletonBoneInfoList", "kvObjectList", false},
    {"kvModelViewMatrixBoneSelectList", "kvObjectList", false},
    {"kvMorphBase", "kvObject", false},
    {"kvMorphSequence", "kvObject", false},
    {"kvMorphSequenceData", "kvObject", false},
    {"kvMorphSequenceDataList", "kvObjectList", false},
    {"kvMorphInstance", "kvGeometry", false},
    {"kvMorphInstance2", "kvGeometry", false},
    {"kvAnimation", "kvNamedObject", false},
    {"kvAnimationBinding", "kvObject", false},
    {"kvAnimationTrack", "kvNamedObject", false},
    {"kvAnimationTransitionParams", "kvObject", false},
    {"kvAnimationTransitionPoint", "kvObject", false},
    {"kvAnimationTransitionDefinition", "kvObject", false},
    {"kvAnimationSequence", "kvTransformSource", true},
    {"kvAnimationToken", "kvObject", false},
    {"kvAnimationInfo", "kvInfo", false},
    {"kvAnimationHierarchy", "kvNamedObject", true},
    {"kvAnimationDatabase", "kvInfo", false},
    {"kvAnimationList", "kvObjectList", false},
    {"kvAnimationBindingList", "kvObjectList", false},
    {"kvAnimationTrackList", "kvObjectList", false},
    {"kvAnimationTransitionPointList", "kvObjectList", false},
    {"kvAnimationTransitionDefinitionList", "kvObjectList", false},
    {"kvAnimationTokenList", "kvObjectList", false},
    {"kvAnimationDatabaseList", "kvObjectList", false},
    {"kvAppearance", "kvNamedObject", false},
    {"kvAnimationSystem", "kvNamedObject", true},
    {"kvAnimationCombiner", "kvAnimationSystem", false},
    {"kvAnimationCombinerBoneInfo", "kvObject", false},
    {"kvAnimationState", "kvObject", false},
    {"kvAppearanceList", "kvObjectList", false},
    {"kvAnimationCombinerList", "kvObjectList", false},
    {"kvAnimationCombinerBoneInfoList", "kvObjectList", false},
    {"kvAnimationCombinerBoneInfoListList", "kvObjectList", false},
    {"kvAnimationStateList", "kvObjectList", false},
    {"kvAnimationCombinerBoneInfoPool", "kvObjectPool", false},
    {"kvAnimationStatePool", "kvObjectPool", false},
    {"kvOstrelAnimationSource", "kvObject", false},
    {"kvOstrelTransformSource", "kvTransformSource", false},
    {"kvOstrelAnimationState", "kvAnimationState", false},
    {"kvOstrelContextPool", "kvObject", false},
    {"kvCompressedAnimationSequenceQS", "kvAnimationSequence", false},
    {"kvCompressedBezierAnimationSequenceQS", "kvCompressedAnimationSequenceQS", false},
    {"kvCompressedTransformSequence1_5Data", "kvObject", false},
    {"kvHeapable", "kvObject", false},
    {"kvHeap", "kvObject", false},
    {"kvBlendListRecord", "kvObject", false},
    {"kvHeapableList", "kvObjectList", false},
    {"kvBlendListRecordList", "kvObjectList", false},
    {"kvBlendMatrixSelect", "kvAttrSet", false},
};

// Text as the engine prints it: floats with six decimals, vectors joined by
// commas; fields on the engine's nameless enumeration print no name; 64-bit
// unsigned values print in their signed form.
// Matrices print row by row.
inline constexpr const char* kZeroMatrix = "\n0.000000,0.000000,0.000000,0.000000,\n0.000000,0.000000,0.000000,0.000000,"
                                           "\n0.000000,0.000000,0.000000,0.000000,\n0.000000,0.000000,0.000000,0.000000\n";
inline constexpr const char* kIdentityMatrix =
    "\n1.000000,0.000000,0.000000,0.000000,\n0.000000,1.000000,0.000000,0.000000,"
    "\n0.000000,0.000000,1.000000,0.000000,\n0.000000,0.000000,0.000000,1.000000\n";

struct AnimDefault {
    const char* className;
    const char* field;
    const char* expected;
};

inline const AnimDefault kAnimDefaults[] = {
    {"kvTransformSequence1_5", "_startTime", "-1"},
    {"kvTransformSequence1_5", "_uniformTimeEnabled", "false"},
    {"kvTransformSequence1_5", "_playMode", ""},
    {"kvTransformSequence1_5", "_lastTime", "1"},
    {"kvTransformSequence1_5", "_centerOfRotation", "0.000000,0.000000,0.000000"},
    {"kvTransformSequence1_5", "_drivenChannels", "11"},
    {"kvTransformSequence1_5", "_keyframeTimeOffset", "0"},
    {"kvTransformSequence1_5", "_animationDuration", "-1"},
    {"kvTimeTransform1_5", "_scale", "1"},
    {"kvTimeTransform1_5", "_bias", "0"},
    {"kvTimeTransform1_5", "_scaleFloat", "1.000000"},
    {"kvTimeTransform1_5", "_biasLong", "0"},
    {"kvSkeleton", "_jointCount", "0"},
    {"kvSkeletonBoneInfo", "_parentIdx", "0"},
    {"kvSkeletonBoneInfo", "_bmIdx", "-1"},
    {"kvSkeletonBoneInfo", "_flags", "0"},
    {"kvModelViewMatrixBoneSelect", "_matrixIndex", "-1"},
    {"kvMorphBase", "_vertCount", "0"},
    {"kvMorphBase", "_primType", "KV_GFX_DRAW_POINTS"},
    {"kvMorphBase", "_numPrims", "0"},
    {"kvMorphSequence", "_playMode", "REPEAT"},
    {"kvMorphSequence", "_interpolationMethod", "LINEAR"},
    {"kvMorphSequence", "_coefCount", "0"},
    {"kvMorphSequence", "_keyCount", "-1"},
    {"kvMorphSequence", "_lastKey", "0"},
    {"kvMorphSequence", "_unifTime", "false"},
    {"kvMorphSequence", "_animationDuration", "0"},
    {"kvMorphSequenceData", "_keyCount", "0"},
    {"kvMorphSequenceData", "_lastKey", "-1"},
    {"kvAnimation", "_priority", "0"},
    {"kvAnimation", "_duration", "0"},
    {"kvAnimationBinding", "_bindCount", "0"},
    {"kvAnimationTrack", "_constantQuaternion", "0.000000,0.000000,0.000000,0.000000"},
    {"kvAnimationTrack", "_constantTranslation", "0.000000,0.000000,0.000000"},
    {"kvAnimationTransitionParams", "_startRatio", "0.000000"},
    {"kvAnimationTransitionParams", "_targetStartTime", "0"},
    {"kvAnimationTransitionPoint", "_transitionTime", "0"},
    {"kvAnimationCombiner", "_cacheTime", "0"},
    {"kvAnimationCombiner", "_cacheValid", "false"},
    {"kvAnimationCombiner", "_animationStateTime", "-1"},
    {"kvAnimationCombiner", "_cleanStatesTimeThreshold", "100000000"},
    {"kvAnimationCombiner", "_cleanStatesTransitionMargin", "16700000"},
    {"kvAnimationCombinerBoneInfo", "_priority", "0"},
    {"kvAnimationCombinerBoneInfo", "_lastKeyframe", "1"},
    {"kvAnimationCombinerBoneInfo", "_reflect", "-1"},
    {"kvAnimationState", "_combineMode", "kOverride"},
    {"kvAnimationState", "_transitionMode", "kEaseIn"},
    {"kvAnimationState", "_status", "kPlaying"},
    {"kvAnimationState", "_new", "true"},
    {"kvAnimationState", "_timeScale", "1.000000"},
    {"kvAnimationState", "_cachedCycleNumber", "0"},
    {"kvAnimationState", "_fastCacheDecodingState", "true"},
    {"kvOstrelAnimationSource", "_drivenChannels", "3"},
    {"kvOstrelAnimationSource", "_playMode", "REPEAT"},
    {"kvOstrelAnimationSource", "_lastUpdateTimef", "-1.000000"},
    {"kvOstrelAnimationSource", "_lastUpdateTime", "-1"},
    {"kvOstrelTransformSource", "_trackId", "-1"},
    {"kvCompressedAnimationSequenceQS", "_translationBase", "0.000000"},
    {"kvCompressedAnimationSequenceQS", "_animationDuration", "-1"},
    {"kvCompressedAnimationSequenceQS", "_playMode", ""},
    {"kvCompressedAnimationSequenceQS", "_lastTime", "1"},
    {"kvCompressedAnimationSequenceQS", "_channels", "0"},
    {"kvCompressedBezierAnimationSequenceQS", "_bezierTranslationBase", "0.000000"},
    {"kvCompressedTransformSequence1_5Data", "_scaleRange", "0.000000"},
    {"kvBlendMatrixSelect", "_skeletonTransform", kZeroMatrix},
    {"kvBlendMatrixSelect", "_skeletonInverseTransform", kZeroMatrix},
    {"kvHeapable", "_heapKey", "0.000000"},
    {"kvHeapable", "_heapPosition", "0"},
};
