#pragma once

// The multi-resolution mesh: the reduction records (vertices, faces and the
// edges whose collapse costs order the reduction), the mesh core shared by
// its instances, and the geometry node that draws an instance at a chosen
// resolution.

#include <cstdint>

#include "engine/core/object/kvBitMask.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvHeap.h"

namespace Zuz::Core {
class kvMetaEnum;
}

namespace Zuz::Sg {

class _vertex;
class _face;
class _edge;
KV_OBJECT_LIST_CLASS(_vertexList, _vertex)
KV_OBJECT_LIST_CLASS(_faceList, _face)
KV_OBJECT_LIST_CLASS(_edgeList, _edge)

// Field names carry no leading underscore; their handles are k and the name
// with a capital first letter.
class _vertex : public Core::kvObject {
    KV_DECLARE_CLASS(_vertex)

public:
    Math::kvVec3f position{0, 0, 0};
    Math::kvVec3f normal{0, 0, 0};
    Math::kvVec4f colors{0, 0, 0, 0};
    Core::kvFloatList* textures = nullptr;
    Core::kvFloatList* blend_weights = nullptr;
    Core::kvUnsignedCharList* blend_indices = nullptr;
    Core::kvFloatList* que = nullptr;
    _edgeList* neighbor_edges = nullptr;
    _faceList* neighbor_faces = nullptr;
    _vertex* parent_vertex = nullptr;
    uint16_t parent_index = 0;
    uint16_t index = 0;
    uint16_t final_index = 0;
    KV_FIELD_HANDLES(Position, Normal, Colors, Textures, Blend_weights, Blend_indices, Que, Neighbor_edges,
                     Neighbor_faces, Parent_vertex, Parent_index, Index, Final_index)
};

class _face : public Core::kvObject {
    KV_DECLARE_CLASS(_face)

public:
    _vertex* vertex[3] = {};
    _vertex* original_vertex[3] = {};
    _vertex* folding_vertex = nullptr;
    KV_FIELD_HANDLES(Vertex, Original_vertex, Folding_vertex)
};

// Only optimal holds a count: the links between vertices, edges and faces
// form cycles.
class _edge : public kvHeapable {
    KV_DECLARE_CLASS(_edge)

public:
    float cost = 0;
    _vertex* vertex[2] = {};
    _face* face[2] = {};
    _vertex* optimal = nullptr;
    uint8_t which = 0;
    KV_FIELD_HANDLES(Cost, Vertex, Face, Optimal, Which)
};

class kvMultiResolutionMeshCore : public Core::kvObject {
    KV_DECLARE_CLASS(kvMultiResolutionMeshCore)

public:
    enum VERTEX_PLACEMENT_POLICY : int32_t {
        PLACEMENT_SUBSTITUTION = 0,
        PLACEMENT_MIDPOINT = 1,
        PLACEMENT_OPTIMAL = 2,
    };
    enum ATTRIBUTE_WEIGHTING_POLICY : int32_t {
        WEIGHT_POSITION = 0,
        WEIGHT_NORMAL = 1,
        WEIGHT_COLOR = 2,
        WEIGHT_TEXTURE0 = 3,
        WEIGHT_TEXTURE1 = 4,
        WEIGHT_TEXTURE2 = 5,
        WEIGHT_TEXTURE3 = 6,
        WEIGHT_AREA = 7,
        WEIGHT_ANGLE = 8,
        WEIGHT_VOLUME = 9,
    };
    static Core::kvMetaEnum* getVERTEX_PLACEMENT_POLICYMetaEnum();
    static Core::kvMetaEnum* getATTRIBUTE_WEIGHTING_POLICYMetaEnum();
    static inline Core::kvMetaEnum* VERTEX_PLACEMENT_POLICY_Meta = nullptr;
    static inline Core::kvMetaEnum* ATTRIBUTE_WEIGHTING_POLICY_Meta = nullptr;

    void userInstantiate(bool fromFile) override;

    Gfx::kvVertexArray* _vertexArray = nullptr;
    Gfx::kvIndexArray* _indexArray = nullptr;
    Core::kvUnsignedShortList* _proxyArray = nullptr;
    Core::kvUnsignedShortList* _folderArray = nullptr;
    uint32_t _minimumPolygonCount = 1;
    uint32_t _maximumPolygonCount = 0;
    uint16_t _minimumVertexCount = 1;
    uint16_t _maximumVertexCount = 0;
    int32_t _placementPolicy = 0;
    float _weightingPolicy[10] = {};
    KV_FIELD_HANDLES(_vertexArray, _indexArray, _proxyArray, _folderArray, _minimumPolygonCount,
                     _maximumPolygonCount, _minimumVertexCount, _maximumVertexCount, _placementPolicy,
                     _weightingPolicy)
};

class kvMultiResolutionMeshInstance : public kvGeometry {
    KV_DECLARE_CLASS(kvMultiResolutionMeshInstance)

public:
    enum DETAIL_EVALUATION_POLICY : int32_t {
        EVALUATION_LINEAR = 0,
        EVALUATION_SQUARED = 1,
        EVALUATION_SQUARE_ROOT = 2,
        EVALUATION_NONE = 3,
    };
    static Core::kvMetaEnum* getDETAIL_EVALUATION_POLICYMetaEnum();
    static inline Core::kvMetaEnum* DETAIL_EVALUATION_POLICY_Meta = nullptr;

    // Chooses the polygon and vertex counts between the core's minimum (0)
    // and maximum (1); values outside are clamped.
    void setTargetResolution(float resolution);

    kvMultiResolutionMeshCore* _mrmCore = nullptr;
    Gfx::kvIndexArray* _instanceArray = nullptr;
    Core::kvUnsignedShortList* _terminalArray = nullptr;
    Core::kvBitMask* _terminalArrayBits = nullptr;
    uint32_t _lastPolygonCount = 0;
    uint32_t _currentPolygonCount = 0;
    uint16_t _lastVertexCount = 0;
    uint16_t _currentVertexCount = 0;
    int32_t _evaluationPolicy = 0;
    Math::kvVec3f _evaluationCenter{0, 0, 0};
    float _nearEvaluationDistance = 0.1f;
    float _farEvaluationDistance = 1000;
    KV_FIELD_HANDLES(_mrmCore, _instanceArray, _terminalArray, _terminalArrayBits, _lastPolygonCount,
                     _currentPolygonCount, _lastVertexCount, _currentVertexCount, _evaluationPolicy,
                     _evaluationCenter, _nearEvaluationDistance, _farEvaluationDistance)
};

} // namespace Zuz::Sg
