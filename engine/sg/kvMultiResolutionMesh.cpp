#include "engine/sg/kvMultiResolutionMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvShaderFields.h"

// The reduction records' fields: registered name, handle k<Handle>.
#define KV_RECORD_FIELD(name, Handle, Kind)                                                                  \
    kvFields.declare<Kind>(#name, &Self::k##Handle, int(offsetof(Self, name)))
#define KV_RECORD_OBJECT_FIELD(name, Handle, Target)                                                         \
    kvFields.declareObjectRef(#name, &Self::k##Handle, int(offsetof(Self, name)), &Target::getClassTypeLazy, \
                              &Target::arkRegister)
#define KV_RECORD_ARRAY_FIELD(name, Handle, Target, count)                                                   \
    (KV_DEFER(Target),                                                                                       \
     ::Zuz::Gfx::Fields::objectArrayOf(kvFields.declare<::Zuz::Core::kvObjectRefArrayMetaField>(             \
                                           #name, &Self::k##Handle, int(offsetof(Self, name))),              \
                                       &Target::getClassTypeLazy, count))

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace Gfx::Fields;
using namespace Sg::Fields;

KV_IMPLEMENT_CLASS(_vertex, kvObject)
KV_FIELDS(_vertex)
KV_RECORD_FIELD(position, Position, kvVec3fMetaField);
KV_RECORD_FIELD(normal, Normal, kvVec3fMetaField);
KV_RECORD_FIELD(colors, Colors, kvVec4fMetaField);
constructed(KV_RECORD_OBJECT_FIELD(textures, Textures, Core::kvFloatList));
constructed(KV_RECORD_OBJECT_FIELD(blend_weights, Blend_weights, Core::kvFloatList));
constructed(KV_RECORD_OBJECT_FIELD(blend_indices, Blend_indices, Core::kvUnsignedCharList));
constructed(KV_RECORD_OBJECT_FIELD(que, Que, Core::kvFloatList));
constructed(KV_RECORD_OBJECT_FIELD(neighbor_edges, Neighbor_edges, _edgeList));
constructed(KV_RECORD_OBJECT_FIELD(neighbor_faces, Neighbor_faces, _faceList));
notCounted(KV_RECORD_OBJECT_FIELD(parent_vertex, Parent_vertex, _vertex));
KV_RECORD_FIELD(parent_index, Parent_index, kvUnsignedShortMetaField);
KV_RECORD_FIELD(index, Index, kvUnsignedShortMetaField);
KV_RECORD_FIELD(final_index, Final_index, kvUnsignedShortMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(_face, kvObject)
KV_FIELDS(_face)
notCounted(KV_RECORD_ARRAY_FIELD(vertex, Vertex, _vertex, 3));
notCounted(KV_RECORD_ARRAY_FIELD(original_vertex, Original_vertex, _vertex, 3));
notCounted(KV_RECORD_OBJECT_FIELD(folding_vertex, Folding_vertex, _vertex));
KV_FIELDS_END

KV_IMPLEMENT_CLASS(_edge, kvHeapable)
KV_FIELDS(_edge)
KV_RECORD_FIELD(cost, Cost, kvFloatMetaField);
notCounted(KV_RECORD_ARRAY_FIELD(vertex, Vertex, _vertex, 2));
notCounted(KV_RECORD_ARRAY_FIELD(face, Face, _face, 2));
KV_RECORD_OBJECT_FIELD(optimal, Optimal, _vertex);
KV_RECORD_FIELD(which, Which, kvUnsignedCharMetaField)->setDefault(uint8_t(0));
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(_vertexList, kvObjectList, _vertex)
KV_IMPLEMENT_OBJECT_LIST(_faceList, kvObjectList, _face)
KV_IMPLEMENT_OBJECT_LIST(_edgeList, kvObjectList, _edge)

// kvMultiResolutionMeshCore --------------------------------------------------

KV_IMPLEMENT_CLASS(kvMultiResolutionMeshCore, kvObject)
KV_FIELDS(kvMultiResolutionMeshCore)
KV_OBJECT_FIELD(_vertexArray, Gfx::kvVertexArray);
KV_OBJECT_FIELD(_indexArray, Gfx::kvIndexArray);
constructed(KV_OBJECT_FIELD(_proxyArray, Core::kvUnsignedShortList));
constructed(KV_OBJECT_FIELD(_folderArray, Core::kvUnsignedShortList));
KV_FIELD(_minimumPolygonCount, kvUnsignedIntMetaField)->setDefault(1u);
KV_FIELD(_maximumPolygonCount, kvUnsignedIntMetaField);
KV_FIELD(_minimumVertexCount, kvUnsignedShortMetaField)->setDefault(uint16_t(1));
KV_FIELD(_maximumVertexCount, kvUnsignedShortMetaField);
genericEnum(KV_FIELD(_placementPolicy, kvEnumMetaField), 0);
arrayOf(KV_FIELD(_weightingPolicy, kvFloatArrayMetaField), 10);
KV_FIELDS_END

kvMetaEnum* kvMultiResolutionMeshCore::getVERTEX_PLACEMENT_POLICYMetaEnum() {
    static const char* const names[] = {"PLACEMENT_SUBSTITUTION", "PLACEMENT_MIDPOINT", "PLACEMENT_OPTIMAL"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&VERTEX_PLACEMENT_POLICY_Meta, "VERTEX_PLACEMENT_POLICY", names, values, 3);
}

kvMetaEnum* kvMultiResolutionMeshCore::getATTRIBUTE_WEIGHTING_POLICYMetaEnum() {
    static const char* const names[] = {
        "WEIGHT_POSITION", "WEIGHT_NORMAL",   "WEIGHT_COLOR", "WEIGHT_TEXTURE0", "WEIGHT_TEXTURE1",
        "WEIGHT_TEXTURE2", "WEIGHT_TEXTURE3", "WEIGHT_AREA",  "WEIGHT_ANGLE",    "WEIGHT_VOLUME"};
    static const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    return kvLazyMetaEnum(&ATTRIBUTE_WEIGHTING_POLICY_Meta, "ATTRIBUTE_WEIGHTING_POLICY", names, values, 10);
}

void kvMultiResolutionMeshCore::userInstantiate(bool fromFile) {
    kvObject::userInstantiate(fromFile);
}

// kvMultiResolutionMeshInstance ----------------------------------------------

KV_IMPLEMENT_CLASS(kvMultiResolutionMeshInstance, kvGeometry)
KV_FIELDS(kvMultiResolutionMeshInstance)
KV_OBJECT_FIELD(_mrmCore, kvMultiResolutionMeshCore);
constructed(KV_OBJECT_FIELD(_instanceArray, Gfx::kvIndexArray));
constructed(KV_OBJECT_FIELD(_terminalArray, Core::kvUnsignedShortList));
constructed(KV_OBJECT_FIELD(_terminalArrayBits, Core::kvBitMask));
KV_FIELD(_lastPolygonCount, kvUnsignedIntMetaField);
KV_FIELD(_currentPolygonCount, kvUnsignedIntMetaField);
KV_FIELD(_lastVertexCount, kvUnsignedShortMetaField);
KV_FIELD(_currentVertexCount, kvUnsignedShortMetaField);
genericEnum(KV_FIELD(_evaluationPolicy, kvEnumMetaField), 0);
KV_FIELD(_evaluationCenter, kvVec3fMetaField);
KV_FIELD(_nearEvaluationDistance, kvFloatMetaField)->setDefault(0.1f);
KV_FIELD(_farEvaluationDistance, kvFloatMetaField)->setDefault(1000.0f);
KV_FIELDS_END

kvMetaEnum* kvMultiResolutionMeshInstance::getDETAIL_EVALUATION_POLICYMetaEnum() {
    static const char* const names[] = {"EVALUATION_LINEAR", "EVALUATION_SQUARED", "EVALUATION_SQUARE_ROOT",
                                        "EVALUATION_NONE"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&DETAIL_EVALUATION_POLICY_Meta, "DETAIL_EVALUATION_POLICY", names, values, 4);
}

void kvMultiResolutionMeshInstance::setTargetResolution(float resolution) {
    if (!_mrmCore)
        return;
    const double r = std::isfinite(resolution) ? std::clamp(double(resolution), 0.0, 1.0) : 0.0;
    const auto between = [r](double low, double high) { return high > low ? low + r * (high - low) : low; };
    _lastPolygonCount = _currentPolygonCount;
    _lastVertexCount = _currentVertexCount;
    _currentPolygonCount =
        uint32_t(std::lround(between(_mrmCore->_minimumPolygonCount, _mrmCore->_maximumPolygonCount)));
    _currentVertexCount =
        uint16_t(std::lround(between(_mrmCore->_minimumVertexCount, _mrmCore->_maximumVertexCount)));
}

} // namespace Zuz::Sg
