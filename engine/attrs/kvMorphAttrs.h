#pragma once

// Morphing: per-vertex morph targets blended into a geometry's vertex array
// before the geometry is drawn.

#include <cstdint>

#include "engine/attrs/kvGeometryAttr.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/math/kvMathLists.h"

namespace Zuz::Attrs {

// Vector lists whose element block starts on a 16-byte boundary in memory
// and when read from a scene file ("VertexData" alignment).
class kvVec3fAlignedList : public Math::kvVec3fList {
    KV_DECLARE_CLASS(kvVec3fAlignedList)

public:
    static void userRegister();
    KV_FIELD_HANDLES(_data) // this class's own descriptor of the block
};

class kvMorphData : public Core::kvObject {
    KV_DECLARE_CLASS(kvMorphData)

public:
    virtual void morph(Gfx::kvVertexArray* vertices) = 0;
    virtual void setActiveCount(int n) = 0;
    virtual int getActiveCount() const = 0;
    virtual void setActiveTargetCoefficient(int slot, float weight) = 0;
    virtual float getActiveTargetCoefficient(int slot) const = 0;
    virtual void setActiveTargetIndex(int slot, int target) = 0;
};

KV_OBJECT_LIST_CLASS(kvMorphDataList, kvMorphData)

class kvVector3MorphData : public kvMorphData {
    KV_DECLARE_CLASS(kvVector3MorphData)

public:
    void morph(Gfx::kvVertexArray* vertices) override;
    void setActiveCount(int n) override;
    int getActiveCount() const override { return _activeCount; }
    void setActiveTargetCoefficient(int slot, float weight) override;
    float getActiveTargetCoefficient(int slot) const override;
    void setActiveTargetIndex(int slot, int target) override;

    kvVec3fAlignedList* _base = nullptr;
    Math::kvVec3fListList* _targets = nullptr;
    int32_t _targetCount = 0;
    int32_t _vertexCount = 0;
    Core::kvPointerList* _activeTargets = nullptr;
    Core::kvFloatList* _activeCoeff = nullptr;
    int32_t _activeCount = 0;
    int32_t _component = 0;
    bool _dirty = true;
    KV_FIELD_HANDLES(_base, _targets, _targetCount, _vertexCount, _activeTargets, _activeCoeff, _activeCount,
                     _component, _dirty)

    static bool _normalizeMorphTarget;
};

class kvMorphedGeometryAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvMorphedGeometryAttr)
    KV_ATTR_OVERLOADS

public:
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override {}
    void reset() override {}

    kvGeometryAttr* _geometry = nullptr;
    kvMorphDataList* _morphList = nullptr;
    KV_FIELD_HANDLES(_geometry, _morphList)
};

} // namespace Zuz::Attrs
