#pragma once

// The abstract vertex array: per-vertex data that geometry fills and the
// visual context draws. Creating one from a pool yields the back end's class.

#include <cstdint>

#include "engine/core/object/kvObjectList.h"
#include "engine/gfx/kvVertexFormat.h"
#include "engine/math/kvVec2f.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"

namespace Zuz::Gfx {

class kvVisualContext;
using Math::kvVec2f;
using Math::kvVec3f;
using Math::kvVec4f;

class kvVertexArray : public Core::kvObject {
    KV_DECLARE_CLASS(kvVertexArray)

public:
    // Old-style set-up from the one-bit-per-field word.
    virtual int configure(unsigned int oldFlags, unsigned int count, unsigned int usage,
                          kvVisualContext* context);
    virtual int configure(const kvVertexFormat& format, unsigned int count, unsigned int usage,
                          kvVisualContext* context) = 0;
    virtual const kvVertexFormat& getVertexFormat() const = 0;
    virtual void getEditableComponent(kvComponentEditInfo* info, unsigned int flags) = 0;
    virtual void commitComponentEdits(const kvComponentEditInfo& info, unsigned int flags) = 0;
    virtual void setPosition(unsigned int v, const kvVec3f& value) = 0;
    virtual void getPosition(unsigned int v, kvVec3f& value) const = 0;
    virtual kvVec3f* getPosition(unsigned int v) const = 0;
    virtual void setNormal(unsigned int v, const kvVec3f& value) = 0;
    virtual void getNormal(unsigned int v, kvVec3f& value) const = 0;
    virtual kvVec3f* getNormal(unsigned int v) const = 0;
    virtual void setBinormal(unsigned int v, const kvVec3f& value) = 0;
    virtual void getBinormal(unsigned int v, kvVec3f& value) const = 0;
    virtual kvVec3f* getBinormal(unsigned int v) const = 0;
    virtual void setTangent(unsigned int v, const kvVec3f& value) = 0;
    virtual void getTangent(unsigned int v, kvVec3f& value) const = 0;
    virtual kvVec3f* getTangent(unsigned int v) const = 0;
    virtual void setColor(unsigned int v, unsigned int packed) = 0;
    virtual void setColor(unsigned int v, const kvVec4f& color) = 0;
    virtual unsigned int getColor(unsigned int v) const = 0;
    virtual void getColor(unsigned int v, kvVec4f& color) const = 0;
    virtual void setWeight(unsigned int i, unsigned int v, float weight) = 0;
    virtual float getWeight(unsigned int i, unsigned int v) const = 0;
    virtual void validateBlendWeights() = 0;
    virtual void setBlendMatrixIndex(unsigned int i, unsigned int v, unsigned char index) = 0;
    virtual unsigned char getBlendMatrixIndex(unsigned int i, unsigned int v) const = 0;
    virtual void setTextureCoord(unsigned int set, unsigned int v, const kvVec2f& uv) = 0;
    virtual void getTextureCoord(unsigned int set, unsigned int v, kvVec2f& uv) const = 0;
    virtual kvVec2f* getTextureCoord(unsigned int set, unsigned int v) const = 0;
    virtual void setPointSpriteSize(unsigned int v, float size) = 0;
    virtual float getPointSpriteSize(unsigned int v) const = 0;
    virtual void setPointSpriteSize(unsigned int v, kvVec2f size) = 0;
    virtual void getPointSpriteSize(unsigned int v, kvVec2f& size) const = 0;
    virtual void setPointSpriteRadian(unsigned int v, float radian) = 0;
    virtual float getPointSpriteRadian(unsigned int v) const = 0;
    virtual void reset() = 0;
    virtual int reconfigure(const kvVertexFormat& format, unsigned int count, unsigned int usage,
                            kvVisualContext* context) = 0;
    virtual void setUsageFlags(unsigned int flags) { _usageFlags = flags; }

    // Copies the components that format names, one vertex, from src to dst.
    static void copyVertex(kvVertexArray* dst, unsigned int dstVertex, const kvVertexArray* src,
                           unsigned int srcVertex, const kvVertexFormat& format);

    static void userRegister();

    void** _vdata = nullptr;
    uint32_t _numVerts = 0;
    uint32_t _vtype = 0;
    uint32_t _usageFlags = 0;
    KV_FIELD_HANDLES(_vdata, _numVerts, _vtype, _usageFlags)
};

KV_OBJECT_LIST_CLASS(kvVertexArrayList, kvVertexArray)

} // namespace Zuz::Gfx
