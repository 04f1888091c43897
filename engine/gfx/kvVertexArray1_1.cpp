#include "engine/gfx/kvVertexArray1_1.h"

#include <cstring>

#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvGfxPlatform.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;

KV_IMPLEMENT_CLASS_EX(kvVertexArray1_1, kvVertexArray, true, &kvVertexArray1_1::userRegister, nullptr)

KV_FIELDS(kvVertexArray1_1)
KV_GFX_LIBRARY_START;
KV_FIELD(_vertexFormat, kvUnsignedIntMetaField);
blockOf(KV_FIELD(_blendWeights, kvMemoryRefMetaField), kvFloatMetaField::getMetaField());
blockOf(KV_FIELD(_blendIndices, kvMemoryRefMetaField), kvUnsignedCharMetaField::getMetaField());
notSaved(KV_FIELD(_blendIndex, kvUnsignedIntMetaField));
blockOf(KV_FIELD(_pointSpriteSize, kvMemoryRefMetaField), kvFloatMetaField::getMetaField());
notSaved(KV_OBJECT_FIELD(_memPool, kvMemoryPool));
KV_FIELDS_END

void kvVertexArray1_1::userRegister() {
    kvSetPlatformProxy(_Meta, &kvPlatformVertexArrayMeta);
    if (kvResource* resource = kvResource::getGlobalResource())
        resource->addAlignmentPair("VertexArrayData", 16);
    if (k_blendWeights)
        static_cast<kvMemoryRefMetaField*>(k_blendWeights)->setAlignmentType("VertexArrayData");
    if (k_blendIndices)
        static_cast<kvMemoryRefMetaField*>(k_blendIndices)->setAlignmentType("VertexArrayData");
}

void kvVertexArray1_1::userResetFields(bool construct) {
    kvVertexArray::userResetFields(construct);
    kvSmartPointerAssign(_memPool, getMemoryPool());
}

// Component blocks.

void kvVertexArray1_1::freeSlot(int entry) {
    if (!_vdata || !_vdata[entry])
        return;
    kvCoreHeap::release(_vdata[entry]);
    _vdata[entry] = nullptr;
}

void* kvVertexArray1_1::allocateSlot(int entry, size_t bytes) {
    if (!_vdata)
        return nullptr;
    freeSlot(entry);
    if (!_memPool)
        kvSmartPointerAssign(_memPool, getMemoryPool());
    _vdata[entry] = bytes ? kvCoreHeap::allocateZeroed(_memPool, bytes) : nullptr;
    return _vdata[entry];
}

void kvVertexArray1_1::checkVDataSize() {
    const size_t wanted = kSlotCount * sizeof(void*);
    if (_vdata && kvCoreHeap::sizeOf(_vdata) < wanted) {
        const size_t old = kvCoreHeap::sizeOf(_vdata);
        void* grown = kvCoreHeap::reallocate(kvCoreHeap::containingPool(_vdata), _vdata, wanted);
        if (grown) {
            std::memset(static_cast<char*>(grown) + old, 0, wanted - old);
            _vdata = static_cast<void**>(grown);
        }
    }
    if (!_memPool)
        kvSmartPointerAssign(_memPool, getMemoryPool());
}

int kvVertexArray1_1::allocatePointSpriteMemory() {
    int total = 0;
    if (const unsigned count = _vertexFormat.getSpriteSizeCount()) {
        const size_t bytes = size_t(count) * _numVerts * 4;
        allocateSlot(kSlotSpriteSize, bytes);
        total += int(bytes);
        if (_vdata)
            _vdata[kSlotSpriteCenter] = nullptr;
    }
    if (_vertexFormat.hasSpriteRadian()) {
        allocateSlot(kSlotSpriteRadian, size_t(_numVerts) * 4);
        total += int(_numVerts * 4);
    }
    return total;
}

void kvVertexArray1_1::freePointSpriteMemory() {
    freeSlot(kSlotSpriteCenter);
    freeSlot(kSlotSpriteSize);
    freeSlot(kSlotSpriteRadian);
}

int kvVertexArray1_1::allocateAbstractBiNormalsAndTangentsMemory() {
    int total = 0;
    if (_vertexFormat.hasBinormal()) {
        allocateSlot(kSlotBinormal, size_t(_numVerts) * 12);
        total += int(_numVerts * 12);
    }
    if (_vertexFormat.hasTangent()) {
        allocateSlot(kSlotTangent, size_t(_numVerts) * 12);
        total += int(_numVerts * 12);
    }
    return total;
}

void kvVertexArray1_1::freeAbstractBiNormalsAndTangentsMemory() {
    freeSlot(kSlotBinormal);
    freeSlot(kSlotTangent);
}

int kvVertexArray1_1::allocateAbstractVertexArrayMemory() {
    if (!_memPool)
        kvSmartPointerAssign(_memPool, getMemoryPool());
    const size_t n = _numVerts;
    int total = 0;
    if (_vertexFormat.hasPosition()) {
        allocateSlot(kSlotPosition, n * 12);
        total += int(n * 12);
    }
    if (_vertexFormat.hasNormal()) {
        const size_t bytes = n * ((_vertexFormat.hasBinormal() || _vertexFormat.hasTangent()) ? 36 : 12);
        allocateSlot(kSlotNormal, bytes);
        total += int(bytes);
    }
    if (_vertexFormat.hasColor()) {
        allocateSlot(kSlotColor, n * 4);
        total += int(n * 4);
    }
    const unsigned w = _vertexFormat.getWeightCount();
    total += int(w * n * 4);
    if (w && !_blendWeights)
        _blendWeights = static_cast<float*>(kvCoreHeap::allocateAligned(_memPool, w * n * 4, 16));
    const unsigned m = _vertexFormat.getBlendIndexCount();
    total += int(m * n);
    if (m && !_blendIndices)
        _blendIndices = static_cast<unsigned char*>(kvCoreHeap::allocateAligned(_memPool, m * n, 16));
    for (unsigned i = 0; i < _vertexFormat.getTextureCoordCount() && i < 4; ++i) {
        allocateSlot(kSlotTexCoord0 + int(i), n * 8);
        total += int(n * 8);
    }
    total += allocatePointSpriteMemory();
    total += allocateAbstractBiNormalsAndTangentsMemory();
    return total;
}

void kvVertexArray1_1::freeAbstractVertexArrayMemory() {
    if (_vertexFormat.hasPosition())
        freeSlot(kSlotPosition);
    if (_vertexFormat.hasNormal())
        freeSlot(kSlotNormal);
    if (_vertexFormat.hasColor())
        freeSlot(kSlotColor);
    kvCoreHeap::release(_blendWeights);
    _blendWeights = nullptr;
    kvCoreHeap::release(_blendIndices);
    _blendIndices = nullptr;
    for (unsigned i = 0; i < _vertexFormat.getTextureCoordCount() && i < 4; ++i)
        freeSlot(kSlotTexCoord0 + int(i));
    freePointSpriteMemory();
    freeAbstractBiNormalsAndTangentsMemory();
}

int kvVertexArray1_1::configure(unsigned int oldFlags, unsigned int count, unsigned int usage,
                                kvVisualContext* context) {
    return configure(getVertexFormatFromOldFlags(oldFlags), count, usage, context);
}

// Blend weights and indices, vertex-major.

void kvVertexArray1_1::setWeight(unsigned int i, unsigned int v, float weight) {
    if (_blendWeights)
        _blendWeights[v * _vertexFormat.getWeightCount() + i] = weight;
}

float kvVertexArray1_1::getWeight(unsigned int i, unsigned int v) const {
    return _blendWeights ? _blendWeights[v * _vertexFormat.getWeightCount() + i] : 0.0f;
}

void kvVertexArray1_1::validateBlendWeights() {
    const unsigned n = _vertexFormat.getWeightCount();
    if (n == 0 || !_blendWeights)
        return;
    for (unsigned v = 0; v < _numVerts; ++v) {
        float sum = 0.0f;
        for (unsigned i = 0; i + 1 < n; ++i)
            sum += _blendWeights[v * n + i];
        const float last = 1.0f - sum;
        _blendWeights[v * n + n - 1] = last < 0.0f ? 0.0f : last;
    }
}

void kvVertexArray1_1::setBlendMatrixIndex(unsigned int i, unsigned int v, unsigned char index) {
    if (_blendIndices)
        _blendIndices[v * _vertexFormat.getBlendIndexCount() + i] = index;
}

unsigned char kvVertexArray1_1::getBlendMatrixIndex(unsigned int i, unsigned int v) const {
    return _blendIndices ? _blendIndices[v * _vertexFormat.getBlendIndexCount() + i] : 0;
}

// Binormals and tangents, only when the format has them.

void kvVertexArray1_1::setBinormal(unsigned int v, const kvVec3f& value) {
    if (kvVec3f* at = getBinormal(v))
        *at = value;
}

void kvVertexArray1_1::getBinormal(unsigned int v, kvVec3f& value) const {
    if (const kvVec3f* at = getBinormal(v))
        value = *at;
}

kvVec3f* kvVertexArray1_1::getBinormal(unsigned int v) const {
    kvVec3f* block = _vertexFormat.hasBinormal() ? slotAs<kvVec3f>(kSlotBinormal) : nullptr;
    return block ? block + v : nullptr;
}

void kvVertexArray1_1::setTangent(unsigned int v, const kvVec3f& value) {
    if (kvVec3f* at = getTangent(v))
        *at = value;
}

void kvVertexArray1_1::getTangent(unsigned int v, kvVec3f& value) const {
    if (const kvVec3f* at = getTangent(v))
        value = *at;
}

kvVec3f* kvVertexArray1_1::getTangent(unsigned int v) const {
    kvVec3f* block = _vertexFormat.hasTangent() ? slotAs<kvVec3f>(kSlotTangent) : nullptr;
    return block ? block + v : nullptr;
}

// Point-sprite sizes are kept halved (the half extents the sprites use).

void kvVertexArray1_1::setPointSpriteSize(unsigned int v, float size) {
    if (float* block = slotAs<float>(kSlotSpriteSize))
        block[v] = size * 0.5f;
}

float kvVertexArray1_1::getPointSpriteSize(unsigned int v) const {
    const float* block = slotAs<float>(kSlotSpriteSize);
    return block ? block[v] * 2.0f : 0.0f;
}

void kvVertexArray1_1::setPointSpriteSize(unsigned int v, kvVec2f size) {
    if (float* block = slotAs<float>(kSlotSpriteSize)) {
        block[2 * v] = size.x * 0.5f;
        block[2 * v + 1] = size.y * 0.5f;
    }
}

void kvVertexArray1_1::getPointSpriteSize(unsigned int v, kvVec2f& size) const {
    if (const float* block = slotAs<float>(kSlotSpriteSize)) {
        size.x = block[2 * v] * 2.0f;
        size.y = block[2 * v + 1] * 2.0f;
    }
}

void kvVertexArray1_1::setPointSpriteRadian(unsigned int v, float radian) {
    if (float* block = slotAs<float>(kSlotSpriteRadian))
        block[v] = radian;
}

float kvVertexArray1_1::getPointSpriteRadian(unsigned int v) const {
    const float* block = slotAs<float>(kSlotSpriteRadian);
    return block ? block[v] : 0.0f;
}

// Objects read in the old layout carry one block per blend weight and index.

void kvVertexArray1_1::makeConcrete(kvMetaObject* meta) {
    kvVertexArray::makeConcrete(meta);
    // Only objects read as the old abstract class carry the old layout.
    if (meta != kvVertexArray::getClassMeta() && _vtype == 0)
        return;
    _vertexFormat = getVertexFormatFromOldFlags(_vtype);
    _vtype = 0;
    if (!_memPool)
        kvSmartPointerAssign(_memPool, getMemoryPool());
    if (!_vdata)
        return;
    const unsigned n = _vertexFormat.getWeightCount();
    const unsigned m = _vertexFormat.getBlendIndexCount();
    if (n > 0) {
        kvCoreHeap::release(_blendWeights);
        _blendWeights =
            static_cast<float*>(kvCoreHeap::allocateAligned(_memPool, size_t(_numVerts) * n * 4, 16));
        for (unsigned i = 0; i < n && i < 4; ++i) {
            const float* old = slotAs<float>(kSlotOldWeight0 + int(i));
            for (unsigned v = 0; _blendWeights && v < _numVerts; ++v)
                _blendWeights[v * n + i] = old ? old[v] : 0.0f;
            freeSlot(kSlotOldWeight0 + int(i));
        }
    }
    if (m > 0) {
        kvCoreHeap::release(_blendIndices);
        _blendIndices =
            static_cast<unsigned char*>(kvCoreHeap::allocateAligned(_memPool, size_t(_numVerts) * m, 16));
        for (unsigned i = 0; i < m && i < 4; ++i) {
            const unsigned char* old = slotAs<unsigned char>(kSlotOldIndex0 + int(i));
            for (unsigned v = 0; _blendIndices && v < _numVerts; ++v)
                _blendIndices[v * m + i] = old ? old[v] : 0;
            freeSlot(kSlotOldIndex0 + int(i));
        }
    }
}

// Format change keeping the data both formats share.

int kvVertexArray1_1::reconfigure(const kvVertexFormat& format, unsigned int count, unsigned int usage,
                                  kvVisualContext* context) {
    kvVertexArray1_1* fresh = static_cast<kvVertexArray1_1*>(getMeta()->createInstance(getMemoryPool()));
    if (!fresh)
        return -1;
    kvSmartPointerAssign(fresh->_memPool, _memPool);
    const int result = fresh->configure(format, count, usage, context);
    const kvVertexFormat common = format & _vertexFormat;
    const unsigned keep = count < _numVerts ? count : _numVerts;
    for (unsigned v = 0; v < keep; ++v)
        copyVertex(fresh, v, this, v, common);
    fresh->validateBlendWeights();

    fresh->makeAbstract(nullptr);
    makeAbstract(nullptr);
    freeAbstractVertexArrayMemory();
    kvCoreHeap::release(_vdata);

    _numVerts = fresh->_numVerts;
    _vdata = fresh->_vdata;
    _blendWeights = fresh->_blendWeights;
    _blendIndices = fresh->_blendIndices;
    _blendIndex = fresh->_blendIndex;
    _vertexFormat = fresh->_vertexFormat;
    kvSmartPointerAssign(_memPool, fresh->_memPool);
    fresh->_vdata = nullptr;
    fresh->_numVerts = 0;
    fresh->_blendWeights = nullptr;
    fresh->_blendIndices = nullptr;
    fresh->_blendIndex = 0;
    fresh->_vertexFormat = kvVertexFormat();

    makeConcrete(nullptr);
    cache();
    fresh->release();
    return result;
}

// Matrix-palette blend.

void kvVertexArray1_1::indexedBlendVectors(const kvVec3f* sources, unsigned int count, const float* weights,
                                           const unsigned char* indices, unsigned int perVertex,
                                           const Math::kvMatrix44f* palette, unsigned int,
                                           kvVec3f* destinations, unsigned int destinationStride) {
    const float threshold = 0.0001f;
    for (unsigned int i = 0; i < count; ++i) {
        kvVec3f* out =
            reinterpret_cast<kvVec3f*>(reinterpret_cast<char*>(destinations) + size_t(i) * destinationStride);
        kvVec3f sum(0.0f, 0.0f, 0.0f);
        for (unsigned int e = 0; e < perVertex; ++e) {
            const float w = weights[i * perVertex + e];
            if (!(w > threshold))
                continue;
            kvVec3f q;
            q.transformPoint(sources[i], palette[indices[i * perVertex + e]]);
            sum = sum + q * w;
        }
        *out = sum;
    }
}

} // namespace Zuz::Gfx
