#pragma once

// The drawable unit of a scene: a vertex array, an optional index array, a
// primitive type and count, a first vertex, and the strip lengths of strip and
// fan geometry. Creating the abstract kvGeometryAttr by class (as a scene-file
// reader does) yields a kvGeometryAttr1_5.

#include <cstdint>

#include "engine/attrs/kvAttr.h"
#include "engine/core/base/kvMemoryTypes.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvMathLists.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvRay.h"

namespace Zuz::Core {
class kvMemoryPool;
}

namespace Zuz::Attrs {

class kvGeometryAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvGeometryAttr)
    KV_ATTR_OVERLOADS

public:
    virtual int configureVertexArray(const Gfx::kvVertexFormat& format, unsigned int count,
                                     unsigned int usageFlags, Gfx::kvVisualContext* context) = 0;
    virtual void transform(const Math::kvMatrix44f& m) = 0;
    virtual void computeBound(Math::kvVec3f* min, Math::kvVec3f* max) = 0;
    virtual bool intersectRay(const Math::kvRay* ray, Math::kvVec3f& point, Math::kvVec3f& normal,
                              int& primitive, int& vertex, Math::kvRay::ISET_SIDES sides,
                              bool continueSearch) = 0;
    virtual Core::kvResult setTangents(Math::kvVec3fList* list) = 0;
    virtual Core::kvResult setBinormals(Math::kvVec3fList* list) = 0;
    virtual bool configurePrimitive(Gfx::KV_GFX_DRAW type, unsigned int count, unsigned int offset) = 0;
    virtual void setPrimitiveLength(unsigned int index, unsigned int length) = 0;
    virtual unsigned int getNumVerts() const = 0;
    virtual bool intersectRay(const Math::kvRay* ray, Math::kvVec3f& point, Math::kvVec3f& normal,
                              Math::kvRay::ISET_SIDES sides);
    virtual unsigned int getPrimitiveLength(unsigned int index) const;

    void configureIndexArray(Gfx::kvIndexArray* indices);
    Math::kvVec3fList* getTangents() const { return _dPds; }
    Math::kvVec3fList* getBinormals() const { return _dPdt; }

    Gfx::kvVertexArray* _vertexArray = nullptr;
    Gfx::kvIndexArray* _indexArray = nullptr;
    int32_t _primType = 0;
    uint32_t _numPrims = 0;
    uint32_t _offset = 0;
    Core::kvUnsignedIntList* _primLengths = nullptr;
    int32_t _handle = 0;
    Math::kvVec3fList* _dPds = nullptr;
    Math::kvVec3fList* _dPdt = nullptr;
    KV_FIELD_HANDLES(_vertexArray, _indexArray, _primType, _numPrims, _offset, _primLengths, _handle, _dPds,
                     _dPdt)
};

class kvGeometryAttr1_5 : public kvGeometryAttr {
    KV_DECLARE_CLASS(kvGeometryAttr1_5)
    KV_ATTR_OVERLOADS

public:
    using kvGeometryAttr::intersectRay;
    void apply(Gfx::kvVisualContext* vc) override;
    void reset() override;
    void postFileRead() override;
    void makeConcrete(Core::kvMetaObject* meta) override;

    int configureVertexArray(const Gfx::kvVertexFormat& format, unsigned int count, unsigned int usageFlags,
                             Gfx::kvVisualContext* context) override;
    void transform(const Math::kvMatrix44f& m) override;
    void computeBound(Math::kvVec3f* min, Math::kvVec3f* max) override;
    bool intersectRay(const Math::kvRay* ray, Math::kvVec3f& point, Math::kvVec3f& normal, int& primitive,
                      int& vertex, Math::kvRay::ISET_SIDES sides, bool continueSearch) override;
    Core::kvResult setTangents(Math::kvVec3fList* list) override;
    Core::kvResult setBinormals(Math::kvVec3fList* list) override;
    bool configurePrimitive(Gfx::KV_GFX_DRAW type, unsigned int count, unsigned int offset) override;
    void setPrimitiveLength(unsigned int index, unsigned int length) override;
    unsigned int getNumVerts() const override;
    unsigned int getPrimitiveLength(unsigned int index) const override;
    virtual Gfx::kvPrimLengthArray* getPrimLengthArray() const { return _stripLengths; }

    Gfx::kvPrimLengthArray* _stripLengths = nullptr;
    KV_FIELD_HANDLES(_stripLengths)

private:
    Core::kvResult setDirections(Math::kvVec3fList* list, uint32_t bit);
    unsigned int stripCount() const;
};

KV_OBJECT_LIST_CLASS(kvGeometryAttrList, kvGeometryAttr)

// Drawing and strip bookkeeping shared by the geometry forms.
namespace kvGeometryPrimitives {
// Binds the index array (when set), draws the primitives (one draw, or one
// multiple draw for several strips) and unbinds what it bound.
void draw(Gfx::kvVisualContext* vc, Gfx::kvIndexArray* indices, Gfx::kvPrimLengthArray* lengths, int primType,
          unsigned int numPrims, unsigned int offset);
// Strip types with a count get a strip-length array of at least count
// entries (made in pool when missing; it never shrinks); other types release it.
void configureStrips(Gfx::kvPrimLengthArray*& lengths, Core::kvMemoryPool* pool, int primType,
                     unsigned int count);
// Vertices the primitives use when no index array is set.
unsigned int vertexCount(int primType, unsigned int numPrims, const Gfx::kvPrimLengthArray* lengths);
} // namespace kvGeometryPrimitives

// The tangent at p0 for the edge p0 -> p1 whose texture coordinates run
// from uv0 to uv1: the edge made perpendicular to n, turned about n by the
// angle of the texture direction.
Math::kvVec3f computeTangent(Math::kvVec3f normal, Math::kvVec3f p0, Math::kvVec3f p1, Math::kvVec2f uv0,
                             Math::kvVec2f uv1);

} // namespace Zuz::Attrs
