#pragma once

// The back end's vertex array: one system-memory block per component, plus
// what the GPU path needs (buffer-object handles, double buffering, dirty
// bits, a vertex-array-range slot) and what skinning on the processor needs
// (unblended 16-byte copies of positions, normals, tangents and binormals).

#include <cstdint>

#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/gfx/kvVertexArray1_1.h"

namespace Zuz::Gfx {

class kvAGLEVertexArray1_1 : public kvVertexArray1_1 {
    KV_DECLARE_CLASS(kvAGLEVertexArray1_1)

public:
    enum OGL_CONSTANTS : int32_t { MAX_VERTEX_BUFFERS = 4 };
    static Core::kvMetaEnum* getOGL_CONSTANTSMetaEnum();

    // Dirty bits of _dirtyFlag.
    static constexpr uint32_t kDirtyPosition = 1;
    static constexpr uint32_t kDirtyNormal = 2;
    static constexpr uint32_t kDirtyColor = 4;
    static constexpr uint32_t kDirtyTexCoord = 8;
    static constexpr uint32_t kDirtyBinormal = 16;
    static constexpr uint32_t kDirtyTangent = 32;
    static constexpr uint32_t kDirtyAll = 63;

    void userDestruct() override;
    void makeAbstract(Core::kvMetaObject* meta) override;
    void makeConcrete(Core::kvMetaObject* meta) override;

    using kvVertexArray1_1::configure;
    int configure(const kvVertexFormat& format, unsigned int count, unsigned int usage,
                  kvVisualContext* context) override;
    void getEditableComponent(kvComponentEditInfo* info, unsigned int flags) override;
    void commitComponentEdits(const kvComponentEditInfo& info, unsigned int flags) override;
    void setPosition(unsigned int v, const kvVec3f& value) override;
    void getPosition(unsigned int v, kvVec3f& value) const override;
    kvVec3f* getPosition(unsigned int v) const override;
    void setNormal(unsigned int v, const kvVec3f& value) override;
    void getNormal(unsigned int v, kvVec3f& value) const override;
    kvVec3f* getNormal(unsigned int v) const override;
    void setBinormal(unsigned int v, const kvVec3f& value) override;
    void getBinormal(unsigned int v, kvVec3f& value) const override;
    kvVec3f* getBinormal(unsigned int v) const override;
    void setTangent(unsigned int v, const kvVec3f& value) override;
    void getTangent(unsigned int v, kvVec3f& value) const override;
    kvVec3f* getTangent(unsigned int v) const override;
    void setColor(unsigned int v, unsigned int packed) override;
    void setColor(unsigned int v, const kvVec4f& color) override;
    unsigned int getColor(unsigned int v) const override;
    void getColor(unsigned int v, kvVec4f& color) const override;
    void setTextureCoord(unsigned int set, unsigned int v, const kvVec2f& uv) override;
    void getTextureCoord(unsigned int set, unsigned int v, kvVec2f& uv) const override;
    kvVec2f* getTextureCoord(unsigned int set, unsigned int v) const override;
    void reset() override {}
    int reconfigure(const kvVertexFormat& format, unsigned int count, unsigned int usage,
                    kvVisualContext* context) override;

    void cycleBuffers() { _vboCurrent = _vboCount ? (_vboCurrent + 1) % _vboCount : 0; }
    int allocateAbstractVertexArrayMemory();
    int estimateAbstractDataSize() const;
    // Skins the unblended copies into the drawn blocks, once per blend index.
    void blendVertices(uint32_t blendIndex, unsigned int matrixCount, const Math::kvMatrix44f* matrices,
                       const Math::kvMatrix44f* normalMatrices);
    void initUnusedBlendWeights(unsigned first, unsigned last);
    // Skinning on the processor reads the unblended copies.
    bool skinsOnProcessor() const { return !_vertexShaderBlendingEnabled && _internalWeightCount != 0; }

    static void userRegister();

    int32_t _vboHandles[MAX_VERTEX_BUFFERS] = {-1, -1, -1, -1};
    uint32_t _vboCurrent = 0;
    uint32_t _vboCount = 1;
    bool _vertexShaderBlendingEnabled = false;
    uint8_t _internalWeightCount = 0;
    kvVec4f* _initialPositions = nullptr;
    kvVec4f* _initialNormals = nullptr;
    kvVec4f* _initialTangents = nullptr;
    kvVec4f* _initialBinormals = nullptr;
    uint32_t _dirtyFlag = 0;
    int32_t _varIndex = -1;
    uint32_t _vertexBytes = 0;
    Core::kvMemoryPool* _systemMemPool = nullptr;
    uint8_t _editCount = 0;
    KV_FIELD_HANDLES(_vertexShaderBlendingEnabled, _internalWeightCount, _initialPositions, _initialNormals,
                     _initialTangents, _initialBinormals, _vboHandles, _vboCurrent, _vboCount, _dirtyFlag,
                     _varIndex, _vertexBytes, _systemMemPool, _editCount)

private:
    kvVec4f* unblended(int slotEntry) const;
    void freeUnblended();
    void buildUnblended();
};

// Copies of count vectors as (x, y, z, 1), 16-byte aligned, from the pool
// that holds vectors.
Math::kvVec4f* convertVectorArray(const Math::kvVec3f* vectors, unsigned int count);
// x, y, z of the edited range into a packed 12-byte array.
void convertVec4fToVec3f(Math::kvVec3f* destination, const kvComponentEditInfo& info);

// The arrays the context placed in vertex-array ranges; holds no references.
class kvNonRefCountedAGLEVertexArray1_1List
    : public Core::kvTObjectList<kvAGLEVertexArray1_1, Core::kvNonRefCountedObjectList> {
    KV_DECLARE_CLASS(kvNonRefCountedAGLEVertexArray1_1List)
};

} // namespace Zuz::Gfx
