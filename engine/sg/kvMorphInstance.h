#pragma once

// Morphed geometry nodes: the geometry drawn from a morph base and its
// coefficients, and the newer form that drives a morphed geometry attribute.

#include "engine/attrs/kvMorphAttrs.h"
#include "engine/core/object/kvBitMask.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvMorph.h"

namespace Zuz::Sg {

class kvMorphInstance : public kvGeometry {
    KV_DECLARE_CLASS(kvMorphInstance)

public:
    // The dirty masks are not stored: an instance read from a file starts with fresh ones.
    void postFileRead() override;
    void transform(const Math::kvMatrix44f& m) override;
    // Recomputes the morphed vertices for a time in nanoseconds.
    void update(long long time);
    kvMorphSequence* getMorphSequence() const { return _morphSeq; }

    kvMorphBase* _base = nullptr;
    Core::kvFloatList* _coef = nullptr;
    Core::kvFloatList* _oldCoef = nullptr;
    Core::kvUnsignedCharList* _coefSource = nullptr;
    Core::kvBitMask* _dirty = nullptr;
    Gfx::kvVertexArray* _morphVa = nullptr;
    kvMorphSequence* _morphSeq = nullptr;
    kvMorphBase* _privateBase = nullptr;
    Core::kvBitMask* _dirtyNormal = nullptr;
    KV_FIELD_HANDLES(_base, _coef, _oldCoef, _coefSource, _dirty, _morphVa, _morphSeq, _privateBase,
                     _dirtyNormal)
};

class kvMorphInstance2 : public kvGeometry {
    KV_DECLARE_CLASS(kvMorphInstance2)

public:
    bool isTransformable() const override { return false; }
    // Recomputes the morphed vertices for a time in nanoseconds.
    void update(long long time);

    Core::kvFloatList* _coefficient = nullptr;
    Core::kvIntList* _nonNullCoefficientIndex = nullptr;
    kvMorphSequence* _morphSequence = nullptr;
    Attrs::kvMorphedGeometryAttr* _morphGeometry = nullptr;
    KV_FIELD_HANDLES(_coefficient, _nonNullCoefficientIndex, _morphSequence, _morphGeometry)
};

} // namespace Zuz::Sg
