#pragma once

// The stream vertex array: one typed engine list per component, each wrapped
// in a kvVertexData. To be drawn it builds an ordinary vertex array, its
// internal buffer. kvVertexArray2Helper edits the streams vertex by vertex.

#include <cstdint>

#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/gfx/kvVertexFormat.h"
#include "engine/math/kvVec2f.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"

namespace Zuz::Gfx {

class kvVisualContext;
class kvVertexArray;
class kvIndexArray;
class kvPrimLengthArray;
struct kvComponentEditInfo2 {};

class kvVertexData : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvVertexData)

public:
    enum KV_VERTEX_COMPONENT_TYPE : int32_t {
        KV_VERTEX_COMPONENT_NONE = 0,
        KV_VERTEX_COMPONENT_POSITION = 1,
        KV_VERTEX_COMPONENT_COLOR = 2,
        KV_VERTEX_COMPONENT_NORMAL = 3,
        KV_VERTEX_COMPONENT_TEXCOORD = 4,
        KV_VERTEX_COMPONENT_WEIGHT = 5,
        KV_VERTEX_COMPONENT_INDEX = 6,
        KV_VERTEX_COMPONENT_BINORMAL = 7,
        KV_VERTEX_COMPONENT_TANGENT = 8,
        KV_VERTEX_COMPONENT_SIZE = 9,
        KV_VERTEX_COMPONENT_CUSTOM = 10,
        KV_VERTEX_COMPONENT_STREAM_PS2 = 11,
        KV_VERTEX_COMPONENT_STREAM_GC = 12
    };
    static Core::kvMetaEnum* getKV_VERTEX_COMPONENT_TYPEMetaEnum();
    static Core::kvMetaEnum* KV_VERTEX_COMPONENT_TYPE_Meta;

    Core::kvDataList* _data = nullptr;
    KV_VERTEX_COMPONENT_TYPE _componentType = KV_VERTEX_COMPONENT_NONE;
    uint32_t _componentIndex = 0;
    uint32_t _componentSize = 1;
    int32_t _userID = 0;
    uint32_t _componentFraction = 0;
    KV_FIELD_HANDLES(_data, _componentType, _componentIndex, _componentSize, _userID, _componentFraction)
};

using KV_VERTEX_COMPONENT_TYPE = kvVertexData::KV_VERTEX_COMPONENT_TYPE;

class kvVertexDataList : public Core::kvTObjectList<kvVertexData> {
    KV_DECLARE_CLASS(kvVertexDataList)

public:
    kvVertexData* findVertexData(KV_VERTEX_COMPONENT_TYPE type, unsigned int index);
    const kvVertexData* findVertexData(KV_VERTEX_COMPONENT_TYPE type, unsigned int index) const;
    kvVertexData* findVertexDataByUserID(KV_VERTEX_COMPONENT_TYPE type, unsigned int userID,
                                         unsigned int index);
};

// How a stream array is handed to a device; no device in this system derives
// from it.
class kvVertexStream : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvVertexStream)

public:
    enum KV_VERTEX_ACCESS_MODE : int32_t {
        KV_VERTEX_ACCESS_READ_WRITE = 0,
        KV_VERTEX_ACCESS_READ = 1,
        KV_VERTEX_ACCESS_WRITE = 2,
        KV_VERTEX_ACCESS_WRITE_ONCE = 3
    };
    enum KV_VERTEX_STREAM_COMPILE_MODE : int32_t {
        KV_VERTEX_STREAM_COMPILE_ALL = 0,
        KV_VERTEX_STREAM_COMPILE_COMPACT_MAX = 1,
        KV_VERTEX_STREAM_COMPILE_EVERYTHING = 2
    };
    static Core::kvMetaEnum* getKV_VERTEX_ACCESS_MODEMetaEnum();
    static Core::kvMetaEnum* getKV_VERTEX_STREAM_COMPILE_MODEMetaEnum();
    static Core::kvMetaEnum* KV_VERTEX_ACCESS_MODE_Meta;
    static Core::kvMetaEnum* KV_VERTEX_STREAM_COMPILE_MODE_Meta;

    virtual void* getRawVertexStream() { return _stream; }
    virtual void getEditableComponent(kvComponentEditInfo2&) {}
    virtual void commitComponentEdits(const kvComponentEditInfo2&) {}
    virtual int configure(Core::kvSmartPointer<kvVertexDataList>, kvIndexArray*, kvPrimLengthArray*,
                          kvVisualContext*) {
        return 0;
    }
    virtual void reset();

    void* _stream = nullptr;
    bool _isConfigured = false;
    kvVertexDataList* _vertexDataList = nullptr;
    KV_VERTEX_ACCESS_MODE _accessMode = KV_VERTEX_ACCESS_READ_WRITE;
    KV_GFX_DRAW _primitive = KV_GFX_DRAW_POINTS;
    KV_VERTEX_STREAM_COMPILE_MODE _streamMode = KV_VERTEX_STREAM_COMPILE_ALL;
    KV_FIELD_HANDLES(_stream, _isConfigured, _vertexDataList, _accessMode, _primitive, _streamMode)
};

class kvVertexArray2 : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvVertexArray2)

public:
    virtual int configure(KV_GFX_DRAW primitive, kvIndexArray* indices, kvPrimLengthArray* lengths,
                          kvVisualContext* context);
    virtual void reset() {}
    virtual unsigned int getCount(unsigned int index) const;

    const kvVertexData* findVertexData(KV_VERTEX_COMPONENT_TYPE type, unsigned int index) const;
    kvVertexData* findVertexData(KV_VERTEX_COMPONENT_TYPE type, unsigned int index);
    static bool isVertexDataSupported(const kvVertexData* data);
    void buildVertexDataList(Core::kvSmartPointer<kvVertexDataList> list);

    Core::kvObject* _internalBuffer = nullptr;
    Core::kvObjectList* _objList = nullptr;
    kvVertexStream* _vertexStream = nullptr;
    KV_FIELD_HANDLES(_internalBuffer, _objList, _vertexStream)
};

KV_OBJECT_LIST_CLASS(kvVertexArray2List, kvVertexArray2)

// Data lists whose storage can be re-aligned for device upload.
class kvUnsignedIntAlignedList : public Core::kvUnsignedIntList {
    KV_DECLARE_CLASS(kvUnsignedIntAlignedList)
    KV_FIELD_HANDLES(_data)

public:
    static void userRegister();
    void realign(int alignment);
};

class kvUnsignedCharAlignedList : public Core::kvUnsignedCharList {
    KV_DECLARE_CLASS(kvUnsignedCharAlignedList)
    KV_FIELD_HANDLES(_data)

public:
    static void userRegister();
    void realign(int alignment);
};

// The per-vertex editing interface of a stream vertex array.
class kvVertexArray2Helper : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvVertexArray2Helper)

public:
    using kvVec2f = Math::kvVec2f;
    using kvVec3f = Math::kvVec3f;
    using kvVec4f = Math::kvVec4f;

    virtual void copyVertex(unsigned int dstVertex, const kvVertexArray2Helper* src, unsigned int srcVertex,
                            const kvVertexFormat& format);
    virtual int configure(const kvVertexFormat& format, unsigned int count, unsigned int usage,
                          kvVisualContext* context);
    virtual unsigned int getWeightCount() const;
    virtual unsigned int getIndexCount() const;
    virtual void setUsageFlags(unsigned int flags);
    virtual unsigned int getUsageFlags() const;
    virtual void setPosition(unsigned int v, const kvVec3f& value);
    virtual void getPosition(unsigned int v, kvVec3f& value) const;
    virtual kvVec3f* getPosition(unsigned int v) const;
    virtual void setNormal(unsigned int v, const kvVec3f& value);
    virtual void getNormal(unsigned int v, kvVec3f& value) const;
    virtual kvVec3f* getNormal(unsigned int v) const;
    virtual void setBinormal(unsigned int v, const kvVec3f& value);
    virtual void getBinormal(unsigned int v, kvVec3f& value) const;
    virtual kvVec3f* getBinormal(unsigned int v) const;
    virtual void setTangent(unsigned int v, const kvVec3f& value);
    virtual void getTangent(unsigned int v, kvVec3f& value) const;
    virtual kvVec3f* getTangent(unsigned int v) const;
    virtual void setColor(unsigned int v, unsigned int packed);
    virtual void setColor(unsigned int v, const kvVec4f& color);
    virtual unsigned int getColor(unsigned int v) const;
    virtual void getColor(unsigned int v, kvVec4f& color) const;
    virtual void setWeight(unsigned int i, unsigned int v, float weight);
    virtual float getWeight(unsigned int i, unsigned int v) const;
    virtual void setBlendMatrixIndex(unsigned int i, unsigned int v, unsigned char index);
    virtual unsigned char getBlendMatrixIndex(unsigned int i, unsigned int v) const;
    virtual void setTextureCoord(unsigned int set, unsigned int v, const kvVec2f& uv);
    virtual void getTextureCoord(unsigned int set, unsigned int v, kvVec2f& uv) const;
    virtual kvVec2f* getTextureCoord(unsigned int set, unsigned int v) const;
    virtual void setPointSpriteSize(unsigned int v, float size);
    virtual float getPointSpriteSize(unsigned int v) const;
    virtual void setPointSpriteSize(unsigned int v, kvVec2f& size);
    virtual void getPointSpriteSize(unsigned int v, kvVec2f& size) const;
    virtual void reset();
    virtual void copyVertex(unsigned int dstVertex, const kvVertexArray* src, unsigned int srcVertex,
                            const kvVertexFormat& format);
    virtual int reconfigure(const kvVertexFormat&, unsigned int, unsigned int, kvVisualContext*) { return 0; }
    virtual void getVertexFormat(kvVertexFormat* format) const;
    virtual void getMinValue(KV_VERTEX_COMPONENT_TYPE type, float& value, int index) const;
    virtual void getMaxValue(KV_VERTEX_COMPONENT_TYPE type, float& value, int index) const;
    virtual float compressVertexData(KV_VERTEX_COMPONENT_TYPE type, int bytesPerValue, bool twosComplement,
                                     bool isSigned, unsigned int fractionBits, int index);

    static unsigned int getWeightCount(const kvVertexData* data);
    static unsigned int getIndexCount(const kvVertexData* data);

    kvVertexArray2* _vertexArray = nullptr;
    KV_FIELD_HANDLES(_vertexArray)

private:
    kvVertexData* find(KV_VERTEX_COMPONENT_TYPE type, unsigned int index) const;
    kvVec3f* vec3At(KV_VERTEX_COMPONENT_TYPE type, unsigned int v) const;
    void scanRange(KV_VERTEX_COMPONENT_TYPE type, float& value, int index, bool minimum) const;
};

// The fixed-point pair of the stream compression: encoding a non-negative
// value and decoding a sign-and-magnitude code, with f fraction bits and g
// integer bits.
int calculate2sComplement(float value, int fractionBits, int integerBits);
float calculate2sComplement(int code, int fractionBits, int integerBits);

} // namespace Zuz::Gfx
