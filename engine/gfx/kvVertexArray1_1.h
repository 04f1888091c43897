#pragma once

// The single-buffer vertex array: one memory block per component, addressed
// through a fixed 20-entry table, with blend weights and indices interleaved
// per vertex in blocks of their own. The back end derives from it and adds
// configuration, device buffers, positions, normals, colours and texture
// coordinates.

#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvMatrix44f.h"

namespace Zuz::Core {
class kvMemoryPool;
}

namespace Zuz::Gfx {

class kvVertexArray1_1 : public kvVertexArray {
    KV_DECLARE_CLASS(kvVertexArray1_1)

public:
    // Entries of the component table _vdata.
    enum Slot : int {
        kSlotPosition = 0,
        kSlotNormal = 1,
        kSlotColor = 2,
        kSlotOldWeight0 = 3,
        kSlotOldIndex0 = 7,
        kSlotTexCoord0 = 11,
        kSlotSpriteSize = 15,
        kSlotSpriteCenter = 16,
        kSlotBinormal = 17,
        kSlotTangent = 18,
        kSlotSpriteRadian = 19,
        kSlotCount = 20
    };

    using kvVertexArray::configure;
    int configure(unsigned int oldFlags, unsigned int count, unsigned int usage,
                  kvVisualContext* context) override;
    const kvVertexFormat& getVertexFormat() const override { return _vertexFormat; }
    void setBinormal(unsigned int v, const kvVec3f& value) override;
    void getBinormal(unsigned int v, kvVec3f& value) const override;
    kvVec3f* getBinormal(unsigned int v) const override;
    void setTangent(unsigned int v, const kvVec3f& value) override;
    void getTangent(unsigned int v, kvVec3f& value) const override;
    kvVec3f* getTangent(unsigned int v) const override;
    void setWeight(unsigned int i, unsigned int v, float weight) override;
    float getWeight(unsigned int i, unsigned int v) const override;
    void validateBlendWeights() override;
    void setBlendMatrixIndex(unsigned int i, unsigned int v, unsigned char index) override;
    unsigned char getBlendMatrixIndex(unsigned int i, unsigned int v) const override;
    void setPointSpriteSize(unsigned int v, float size) override;
    float getPointSpriteSize(unsigned int v) const override;
    void setPointSpriteSize(unsigned int v, kvVec2f size) override;
    void getPointSpriteSize(unsigned int v, kvVec2f& size) const override;
    void setPointSpriteRadian(unsigned int v, float radian) override;
    float getPointSpriteRadian(unsigned int v) const override;
    int reconfigure(const kvVertexFormat& format, unsigned int count, unsigned int usage,
                    kvVisualContext* context) override;

    void userResetFields(bool construct) override;
    void makeConcrete(Core::kvMetaObject* meta) override;

    virtual void cache() {}
    virtual void freePointSpriteMemory();
    virtual void freeAbstractBiNormalsAndTangentsMemory();
    virtual int allocatePointSpriteMemory();
    virtual int allocateAbstractBiNormalsAndTangentsMemory();

    int allocateAbstractVertexArrayMemory();
    void freeAbstractVertexArrayMemory();
    // Grows a shorter component table to 20 entries.
    void checkVDataSize();

    // Blends vectors by a matrix palette: for each vertex the sum, over its
    // entries of weight above 1e-4, of the source transformed as a point.
    static void indexedBlendVectors(const kvVec3f* sources, unsigned int count, const float* weights,
                                    const unsigned char* indices, unsigned int perVertex,
                                    const Math::kvMatrix44f* palette, unsigned int paletteSize,
                                    kvVec3f* destinations, unsigned int destinationStride);

    // The block of one table entry.
    void* slot(int entry) const { return _vdata ? _vdata[entry] : nullptr; }
    template <class T> T* slotAs(int entry) const { return static_cast<T*>(slot(entry)); }
    void freeSlot(int entry);
    void* allocateSlot(int entry, size_t bytes);

    static void userRegister();

    Core::kvMemoryPool* _memPool = nullptr;
    kvVertexFormat _vertexFormat;
    float* _blendWeights = nullptr;
    unsigned char* _blendIndices = nullptr;
    uint32_t _blendIndex = 0;
    float* _pointSpriteSize = nullptr;
    KV_FIELD_HANDLES(_memPool, _vertexFormat, _blendWeights, _blendIndices, _blendIndex, _pointSpriteSize)
};

} // namespace Zuz::Gfx
