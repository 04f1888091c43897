#include "engine/sg/kvSgLibrary.h"

#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/attrs/kvAttrsLibrary.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvLightAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvVertexBlendAttrs.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvCoreOutput.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/sg/kvActor.h"
#include "engine/sg/kvAnimation.h"
#include "engine/sg/kvAnimationCombiner.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvAttrStackManager.h"
#include "engine/sg/kvBillboard.h"
#include "engine/sg/kvBlendMatrixSelect.h"
#include "engine/sg/kvBoundingBoxesMaker.h"
#include "engine/sg/kvCamera.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvCompileTraversal.h"
#include "engine/sg/kvCompiledGraph.h"
#include "engine/sg/kvCompressedAnimation.h"
#include "engine/sg/kvFrustCullTraversal.h"
#include "engine/sg/kvGraphPath.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvHeap.h"
#include "engine/sg/kvInterpretedShader.h"
#include "engine/sg/kvIntersectTraversal.h"
#include "engine/sg/kvInverseKinematics.h"
#include "engine/sg/kvInverseKinematicsAnimation.h"
#include "engine/sg/kvLightSet.h"
#include "engine/sg/kvLod.h"
#include "engine/sg/kvMorph.h"
#include "engine/sg/kvMorphInstance.h"
#include "engine/sg/kvMultiResolutionMesh.h"
#include "engine/sg/kvNode.h"
#include "engine/sg/kvNodeRef.h"
#include "engine/sg/kvOverrideAttrSet.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSegment.h"
#include "engine/sg/kvSgGraphCheck.h"
#include "engine/sg/kvShader.h"
#include "engine/sg/kvShaderFactory.h"
#include "engine/sg/kvShaderNodes.h"
#include "engine/sg/kvShaderProcessors.h"
#include "engine/sg/kvShadowShaders.h"
#include "engine/sg/kvSkin.h"
#include "engine/sg/kvSorter.h"
#include "engine/sg/kvStaticGraph.h"
#include "engine/sg/kvSwitch.h"
#include "engine/sg/kvTimeSwitch.h"
#include "engine/sg/kvTimeTransform.h"
#include "engine/sg/kvTransform.h"
#include "engine/sg/kvTransformRecorder.h"
#include "engine/sg/kvTransformSource.h"
#include "engine/sg/kvTraversal.h"
#include "engine/sg/kvUserInfo.h"
#include "engine/sg/kvVertexArrayHelper.h"
#include "engine/utils/kvUtilsLibrary.h"
#include "engine/utils/kvValueObjects.h"

namespace Zuz {

namespace {
bool gInitialised = false;
int gMaxLightStateCount = -1;
bool gDisableBumpDotProduct = false;

void readSettings() {
    gMaxLightStateCount = 256;
    gDisableBumpDotProduct = false;
    if (Core::kvRegistry* registry = Core::kvRegistry::getMainRegistry()) {
        registry->getValue(Core::kvRegistry::kSg, "maxLightStateCount", gMaxLightStateCount, 256, true);
        registry->getValue(Core::kvRegistry::kSg, "disableBumpDotProduct", gDisableBumpDotProduct, false,
                           true);
    }
}
} // namespace

namespace Sg {
namespace {
bool graphsAreWhole(Core::kvKVBFile* file, std::string* error);
} // namespace
} // namespace Sg

void _libKVSg_Init() {
    gInitialised = true;
}

void libKVSg_arkRegister() {
    using namespace Sg;
    gInitialised = true;
    kvAGLEEnvironmentMapShader::arkRegister();
    kvActorList::arkRegister();
    kvActor::arkRegister();
    kvActorInfoList::arkRegister();
    kvActorInfo::arkRegister();
    kvAnimationList::arkRegister();
    kvAnimation::arkRegister();
    kvAnimationTransitionDefinitionList::arkRegister();
    kvAnimationTransitionDefinition::arkRegister();
    kvAnimationTransitionPointList::arkRegister();
    kvAnimationTransitionPoint::arkRegister();
    kvAnimationTransitionParams::arkRegister();
    kvAnimationTrackList::arkRegister();
    kvAnimationTrack::arkRegister();
    kvAnimationBindingList::arkRegister();
    kvAnimationBinding::arkRegister();
    kvAnimationCombinerList::arkRegister();
    kvAnimationCombiner::arkRegister();
    kvAnimationCombinerBoneInfoPool::arkRegister();
    kvAnimationCombinerBoneInfoListList::arkRegister();
    kvAnimationCombinerBoneInfoList::arkRegister();
    kvAnimationCombinerBoneInfo::arkRegister();
    kvAnimationDatabaseList::arkRegister();
    kvAnimationDatabase::arkRegister();
    kvAnimationHierarchy::arkRegister();
    kvAnimationModifierList::arkRegister();
    kvAnimationModifier::arkRegister();
    kvAnimationInfo::arkRegister();
    kvAnimationTokenList::arkRegister();
    kvAnimationToken::arkRegister();
    kvAnimationSequence::arkRegister();
    kvAnimationStatePool::arkRegister();
    kvAnimationStateList::arkRegister();
    kvAnimationState::arkRegister();
    kvAnimationSystem::arkRegister();
    kvAppearanceList::arkRegister();
    kvAppearance::arkRegister();
    kvNonRefCountedAttrSetList::arkRegister();
    kvAttrSet::arkRegister();
    kvNonRefCountedAttrStackManagerList::arkRegister();
    kvAttrStackManager::arkRegister();
    kvAttrStackList::arkRegister();
    kvAttrStack::arkRegister();
    kvBillboard::arkRegister();
    kvBillboardProcessor::arkRegister();
    kvBlendMatrixSelect::arkRegister();
    kvBoundingBoxesMaker::arkRegister();
    kvBumpMapShader::arkRegister();
    kvDOFCamera::arkRegister();
    kvCamera::arkRegister();
    kvCartoonShader::arkRegister();
    kvCartoonShaderProcessor::arkRegister();
    kvCommonTraversal::arkRegister();
    kvCompileTraversal::arkRegister();
    kvCompiledTransformList::arkRegister();
    kvCompiledTransform::arkRegister();
    kvCompiledGraph::arkRegister();
    kvBlendListRecordList::arkRegister();
    kvBlendListRecord::arkRegister();
    kvCompressedAnimationSequenceQS::arkRegister();
    kvCompressedBezierAnimationSequenceQS::arkRegister();
    kvCompressedTransformSequence1_5Data::arkRegister();
    kvDOFShader::arkRegister();
    kvOstrelAnimationSource::arkRegister();
    kvOstrelAnimationState::arkRegister();
    kvOstrelContextPool::arkRegister();
    kvOstrelTransformSource::arkRegister();
    kvEnvironmentMapShader2List::arkRegister();
    kvEnvironmentMapShader2::arkRegister();
    kvFrustCullTraversal::arkRegister();
    kvGeometryList::arkRegister();
    kvGeometry::arkRegister();
    kvGraphPathList::arkRegister();
    kvGraphPath::arkRegister();
    kvGroup::arkRegister();
    kvHashedUserInfo::arkRegister();
    kvHeap::arkRegister();
    kvHeapableList::arkRegister();
    kvHeapable::arkRegister();
    kvIniShaderFactory::arkRegister();
    kvIniShaderManager::arkRegister();
    kvInterpretedShader::arkRegister();
    kvInterpretedShaderData::arkRegister();
    kvInterpretedShaderProcessor::arkRegister();
    kvIntersectTraversal::arkRegister();
    kvProbe::arkRegister();
    kvInverseKinematicsAnimation::arkRegister();
    kvInverseKinematicsHandle::arkRegister();
    kvInverseKinematicsHandleList::arkRegister();
    kvInverseKinematicsJoint::arkRegister();
    kvInverseKinematicsJointList::arkRegister();
    kvInverseKinematicsSolver::arkRegister();
    kvInverseKinematicsSource::arkRegister();
    kvJoint::arkRegister();
    kvLightSet::arkRegister();
    kvLightStateSet::arkRegister();
    kvLod::arkRegister();
    kvModelViewMatrixBoneSelectList::arkRegister();
    kvModelViewMatrixBoneSelect::arkRegister();
    kvMorphBase::arkRegister();
    kvMorphInstance::arkRegister();
    kvMorphInstance2::arkRegister();
    kvMorphSequence::arkRegister();
    kvMorphSequenceDataList::arkRegister();
    kvMorphSequenceData::arkRegister();
    kvMultiResolutionMeshInstance::arkRegister();
    kvMultiResolutionMeshCore::arkRegister();
    _edgeList::arkRegister();
    _edge::arkRegister();
    _faceList::arkRegister();
    _face::arkRegister();
    _vertexList::arkRegister();
    _vertex::arkRegister();
    kvMultiTextureShader::arkRegister();
    kvIntersectPathList::arkRegister();
    kvNonRefCountedNodeList::arkRegister();
    kvNodeListList::arkRegister();
    kvNodeList::arkRegister();
    kvNode::arkRegister();
    kvNodeRefResolver::arkRegister();
    kvOverrideAttrSet::arkRegister();
    kvPlanarShadowProcessor::arkRegister();
    kvPlanarShadowShader::arkRegister();
    kvProjectiveShadowShader::arkRegister();
    kvProjectiveTextureProcessor::arkRegister();
    kvPropertyList::arkRegister();
    kvProperty::arkRegister();
    kvPropertyKey::arkRegister();
    kvPropertyValue::arkRegister();
    kvSceneInfo::arkRegister();
    kvSegment::arkRegister();
    kvSelfShadowShader::arkRegister();
    kvBlendMatricesAttrPool::arkRegister();
    kvTextureMatrixAttrPool::arkRegister();
    kvMatrixObjectPool::arkRegister();
    kvVertexBlendMatrixListAttrPool::arkRegister();
    kvVertexBlendMatrixAttrPool::arkRegister();
    kvProjectionMatrixAttrPool::arkRegister();
    kvTimeAttrPool::arkRegister();
    kvModelViewMatrixAttrPool::arkRegister();
    kvLightStateAttrPool::arkRegister();
    kvAttrStackManagerPopFunctionList::arkRegister();
    kvTraversalFunctionList::arkRegister();
    kvShader::arkRegister();
    kvShader2::arkRegister();
    kvShaderData::arkRegister();
    kvShaderFactoryList::arkRegister();
    kvShaderFactory::arkRegister();
    kvShaderFunction::arkRegister();
    kvShaderInfo::arkRegister();
    kvShaderProcessor::arkRegister();
    kvSimpleShader::arkRegister();
    kvSimpleUserInfo::arkRegister();
    kvSkeletonList::arkRegister();
    kvSkeleton::arkRegister();
    kvSkeletonBoneInfoList::arkRegister();
    kvSkeletonBoneInfo::arkRegister();
    kvSkinList::arkRegister();
    kvSkin::arkRegister();
    kvSorter::arkRegister();
    kvRenderPackageList::arkRegister();
    kvRenderPackagePool::arkRegister();
    kvRenderPackage::arkRegister();
    kvStaticGraph::arkRegister();
    kvStringKey::arkRegister();
    kvStringValue::arkRegister();
    kvSwitch::arkRegister();
    kvTextureTransformMovieProcessor::arkRegister();
    kvTimeSwitch::arkRegister();
    kvSpecialDoubleList::arkRegister();
    kvTimeTransform::arkRegister();
    kvTimeTransform1_5::arkRegister();
    kvNonRefCountedTransformList::arkRegister();
    kvTransformListList::arkRegister();
    kvTransformList::arkRegister();
    kvTransformStack::arkRegister();
    kvTransform::arkRegister();
    kvTextureTransformRecorder::arkRegister();
    kvModelViewTransformRecorder::arkRegister();
    kvStoreTransform::arkRegister();
    kvTransformRecorder::arkRegister();
    kvTransformSequence::arkRegister();
    kvTransformSequence1_5::arkRegister();
    kvTransformSource::arkRegister();
    kvTransformSourceParameters::arkRegister();
    kvTransientShaderData::arkRegister();
    kvTraversal::arkRegister();
    kvUserInfo::arkRegister();
    kvVertexArrayHelper::arkRegister();
    // Groups read from a file are checked for loops once the whole file is read.
    Core::kvKVBFile::addReadCheck(&graphsAreWhole);
}

namespace Sg {

Core::kvMetaEnum* getFIELD_MODEMetaEnum() {
    static Core::kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"PUSH", "PULL"};
    static const int values[] = {0, 1};
    return Core::kvLazyMetaEnum(&meta, "FIELD_MODE", names, values, 2);
}

Core::kvMetaEnum* getKV_SG_STATISTICMetaEnum() {
    static Core::kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_SG_STATISTIC_TRAVERSAL_COUNT",
                                        "KV_SG_STATISTIC_TRAVERSAL_TIME",
                                        "KV_SG_STATISTIC_NODE_CULL_COUNT",
                                        "KV_SG_STATISTIC_NODE_PASSED_CULL_COUNT",
                                        "KV_SG_STATISTIC_NODE_ALL_IN_CULL_COUNT",
                                        "KV_SG_STATISTIC_NODE_COUNT",
                                        "KV_SG_STATISTIC_NODE_GEOMETRY_COUNT",
                                        "KV_SG_STATISTIC_NODE_ACTOR_COUNT",
                                        "KV_SG_STATISTIC_NODE_TRANSFORM_COUNT",
                                        "KV_SG_STATISTIC_NODE_COMPILED_GRAPH_COUNT",
                                        "KV_SG_STATISTIC_ACTOR_SKIN_TIME",
                                        "KV_SG_STATISTIC_ACTOR_UPDATE_TIME",
                                        "KV_SG_STATISTIC_ACTOR_BONE_COUNT",
                                        "KV_SG_STATISTIC_ACTOR_BONE_TRANSLATION_COUNT",
                                        "KV_SG_STATISTIC_ANIMATION_COUNT",
                                        "KV_SG_STATISTIC_SORTER_TIME",
                                        "KV_SG_STATISTIC_JOINT_TIME",
                                        "KV_SG_STATISTIC_MAX_COUNT"};
    static const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    return Core::kvLazyMetaEnum(&meta, "KV_SG_STATISTIC", names, values, 18);
}

namespace {

// Refuses the children of every group that lies below itself in the graph
// the file's groups make, found in one depth-first walk over all of them: a
// group met again while still on the way down closes a loop. The first loop
// found is described in error. Refusing a group's children breaks its loops,
// so no walk follows them and the objects can be let go.
bool refuseLoops(const std::vector<kvGroup*>& groups, std::string* error) {
    bool whole = true;
    // A refused child list is empty; a list that does not hold what it claims was refused when its
    // group was read.
    kvSgWalkGroups(
        groups, [](kvGroup*) { return true; },
        [&](kvGroup* g) {
            std::string found;
            kvSgGroupIsInCycle(g, &found);
            Core::kvCoreReportError("kvGroup::postFileRead - scene graph refused: %s\n", found.c_str());
            if (whole && error)
                *error = found;
            whole = false;
            g->refuseChildren();
            g->_childrenRefused = true;
            return true;
        });
    return whole;
}

// A file whose groups refused their children (a group below itself, a child list that does not
// hold what it claims) is refused as a whole.
bool graphsAreWhole(Core::kvKVBFile* file, std::string* error) {
    std::vector<kvGroup*> groups;
    std::string refused;
    for (int i = 0; i < file->getCount(); ++i) {
        Core::kvDirEntry* entry = file->getEntry(i);
        if (!entry || entry->getReferentKind() != Core::kvDirEntry::kReferentObject)
            continue;
        auto* object = static_cast<Core::kvObject*>(entry->getRef());
        if (!object || !object->isOfType(kvGroup::getClassTypeLazy()))
            continue;
        auto* group = static_cast<kvGroup*>(object);
        if (group->_childrenRefused && refused.empty())
            refused = std::string("the group \"") + group->nameOrEmpty() +
                      "\" lies below itself or claims children its list does not hold";
        groups.push_back(group);
    }
    // Loops are broken even in a file refused already, so that its objects can go.
    const bool whole = refuseLoops(groups, refused.empty() ? error : nullptr);
    if (!refused.empty() && error)
        *error = refused;
    return whole && refused.empty();
}

} // namespace

void kvArkRegisterForKVBFiles() {
    Gfx::kvArkRegisterForKVBFiles();
    libKVAttrs_arkRegister();
    libKVSg_arkRegister();
    libKVUtils_arkRegister();
    Core::kvKVBFile::addReadCheck(&graphsAreWhole);
}

int getSgMaxLightStateCount() {
    if (gMaxLightStateCount == -1)
        readSettings();
    return gMaxLightStateCount;
}

bool getSgDisableBumpDotProduct() {
    if (gMaxLightStateCount == -1)
        readSettings();
    return gDisableBumpDotProduct;
}

int kvGetNumUnits(Core::kvMetaObject* attrClass) {
    if (!attrClass)
        return 0;
    if (attrClass == Attrs::kvLightAttr::getClassMeta())
        return 1;
    if (attrClass == Attrs::kvLightStateAttr::getClassMeta())
        return getSgMaxLightStateCount();
    return 0;
}

namespace {

// One line per attribute of a set: class, address and, for geometry and vertex blending, what it holds.
void printAttributes(kvAttrSet* set, int depth) {
    static const char* const kPrimitives[] = {"%d points", "%d lines",      "%d line strips",
                                              "%d tris",   "%d tri strips", "%d fans"};
    for (int i = 0; i < set->getAttrCount(); ++i) {
        Attrs::kvAttr* attr = set->getAttr(i);
        if (!attr)
            continue;
        std::string indent;
        for (int d = 0; d < depth; ++d)
            indent += "     ";
        Core::kvMetaObject* meta = attr->getMeta();
        Core::kvCoreOut("%s  -(%s) %llX ", indent.c_str(), meta ? meta->getName() : "",
                        static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(attr)));
        if (attr->isOfType(Attrs::kvGeometryAttr::getClassMeta())) {
            auto* geometry = static_cast<Attrs::kvGeometryAttr*>(attr);
            if (geometry->_vertexArray) {
                if (geometry->_primType >= 0 && geometry->_primType <= 5)
                    Core::kvCoreOut(kPrimitives[geometry->_primType], int(geometry->_numPrims));
                else
                    Core::kvCoreOut("-");
                Core::kvCoreOut(", %d verts", int(geometry->getNumVerts()));
            } else {
                Core::kvCoreOut("This geometry has no vertex data.");
            }
        } else if (attr->isOfType(Attrs::kvVertexBlendMatrixListAttr::getClassMeta())) {
            auto* list = static_cast<Attrs::kvVertexBlendMatrixListAttr*>(attr);
            Core::kvCoreOut(" %d mats", list->_matrixList ? list->_matrixList->getCount() : 0);
        } else if (attr->isOfType(Attrs::kvVertexBlendStateAttr::getClassMeta())) {
            Core::kvCoreOut(static_cast<Attrs::kvVertexBlendStateAttr*>(attr)->_enabled ? "enable"
                                                                                        : "disable");
        }
        Core::kvCoreOut("\n");
        Core::kvCoreFlush();
    }
}

void printSubtree(kvNode* node, int depth, std::map<kvNode*, int>& printed) {
    if (!node || depth > 4096)
        return;
    auto [entry, first] = printed.try_emplace(node, 0);
    if (!first)
        ++entry->second;
    std::string line;
    if (depth == 1)
        line = "|--->";
    else if (depth >= 2) {
        for (int i = 0; i < depth - 2; ++i)
            line += "     ";
        line += "   |--->";
    }
    Core::kvCoreOut("%s", line.c_str());
    if (!first)
        Core::kvCoreOut(" * Instance number %d of ", entry->second);
    Core::kvMetaObject* meta = node->getMeta();
    Core::kvCoreOut("%s named \"%s\"", meta ? meta->getName() : "", node->nameOrEmpty());
    if (node->isOfType(kvTransform::getClassMeta())) {
        if (kvTransformSource* source = static_cast<kvTransform*>(node)->_transformInput) {
            Core::kvMetaObject* sourceMeta = source->getMeta();
            Core::kvCoreOut(" : %s[%llX]", sourceMeta ? sourceMeta->getName() : "",
                            static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(source)));
            if (source->isOfType(kvTransformSequence::getClassMeta()))
                Core::kvCoreOut(" %d keys", static_cast<kvTransformSequence*>(source)->getKeyFrameCount());
        }
    }
    Core::kvCoreOut("\n");
    Core::kvCoreFlush();
    if (!first)
        return;
    if (node->isOfType(kvAttrSet::getClassMeta()))
        printAttributes(static_cast<kvAttrSet*>(node), depth);
    if (node->isOfType(kvGroup::getClassMeta())) {
        auto* group = static_cast<kvGroup*>(node);
        for (int i = 0; i < group->getChildCount(); ++i)
            printSubtree(group->getChild(i), depth + 1, printed);
    }
}

} // namespace

void kvSgPrint(kvNode* root, int depth) {
    if (!root)
        return;
    std::map<kvNode*, int> printed;
    printSubtree(root, depth, printed);
}

} // namespace Sg
} // namespace Zuz
