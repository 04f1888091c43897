#include "engine/agle/kvAGLEVertexArray1_1.h"

#include <cstring>

#include "engine/agle/kvAGLEBufferObjects.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvVisualContext.h"
#include "engine/math/kvMathLibrary.h"
#include "engine/math/kvMathMetaField.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;
using Math::kvMatrix44f;

KV_IMPLEMENT_CLASS_EX(kvAGLEVertexArray1_1, kvVertexArray1_1, false, &kvAGLEVertexArray1_1::userRegister,
                      nullptr)
KV_FIELDS(kvAGLEVertexArray1_1)
KV_GFX_LIBRARY_START;
KV_DEFER(kvMemoryPool);
KV_FIELD(_vertexShaderBlendingEnabled, kvBoolMetaField);
KV_FIELD(_internalWeightCount, kvUnsignedCharMetaField);
blockOf(KV_FIELD(_initialPositions, kvMemoryRefMetaField), Math::kvVec4fMetaField::getMetaField());
blockOf(KV_FIELD(_initialNormals, kvMemoryRefMetaField), Math::kvVec4fMetaField::getMetaField());
blockOf(KV_FIELD(_initialTangents, kvMemoryRefMetaField), Math::kvVec4fMetaField::getMetaField());
blockOf(KV_FIELD(_initialBinormals, kvMemoryRefMetaField), Math::kvVec4fMetaField::getMetaField());
notSaved(arrayOf(KV_FIELD(_vboHandles, kvIntArrayMetaField), MAX_VERTEX_BUFFERS))->setDefault(-1);
notSaved(KV_FIELD(_vboCurrent, kvUnsignedIntMetaField));
notSaved(KV_FIELD(_vboCount, kvUnsignedIntMetaField))->setDefault(1u);
notSaved(KV_FIELD(_dirtyFlag, kvUnsignedIntMetaField));
notSaved(KV_FIELD(_varIndex, kvIntMetaField))->setDefault(-1);
notSaved(KV_FIELD(_vertexBytes, kvUnsignedIntMetaField));
notSaved(KV_OBJECT_FIELD(_systemMemPool, kvMemoryPool));
notSaved(KV_FIELD(_editCount, kvUnsignedCharMetaField));
KV_FIELDS_END

kvMetaEnum* kvAGLEVertexArray1_1::getOGL_CONSTANTSMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"MAX_VERTEX_BUFFERS"};
    static const int values[] = {MAX_VERTEX_BUFFERS};
    return kvLazyMetaEnum(&meta, "OGL_CONSTANTS", names, values, 1);
}

void kvAGLEVertexArray1_1::userRegister() {
    kvSetWriteProxy(_Meta, &kvVertexArray1_1::getClassTypeSafe);
    getOGL_CONSTANTSMetaEnum();
    if (kvResource* resource = kvResource::getGlobalResource())
        resource->addAlignmentPair("VertexArrayData", 16);
    if (kvVertexArray::k_vdata)
        static_cast<kvMemoryRefMetaField*>(kvVertexArray::k_vdata)->setAlignmentType("VertexArrayData");
}

KV_IMPLEMENT_OBJECT_LIST(kvNonRefCountedAGLEVertexArray1_1List, kvNonRefCountedObjectList,
                         kvAGLEVertexArray1_1)

// Unblended copies.

kvVec4f* convertVectorArray(const kvVec3f* vectors, unsigned int count) {
    if (!vectors || count == 0)
        return nullptr;
    auto* out = static_cast<kvVec4f*>(kvCoreHeap::allocateAligned(kvCoreHeap::containingPool(vectors),
                                                                  size_t(count) * sizeof(kvVec4f), 16));
    if (!out)
        return nullptr;
    for (unsigned i = 0; i < count; ++i)
        out[i] = kvVec4f(vectors[i].x, vectors[i].y, vectors[i].z, 1.0f);
    return out;
}

void convertVec4fToVec3f(kvVec3f* destination, const kvComponentEditInfo& info) {
    if (!destination || !info._data)
        return;
    const auto* source = static_cast<const unsigned char*>(info._data);
    for (unsigned i = 0; i < info._vertexCount; ++i) {
        const auto* v = reinterpret_cast<const float*>(source + size_t(i) * info._stride);
        destination[i] = kvVec3f(v[0], v[1], v[2]);
    }
}

kvVec4f* kvAGLEVertexArray1_1::unblended(int slotEntry) const {
    switch (slotEntry) {
    case kSlotPosition:
        return _initialPositions;
    case kSlotNormal:
        return _initialNormals;
    case kSlotBinormal:
        return _initialBinormals;
    case kSlotTangent:
        return _initialTangents;
    default:
        return nullptr;
    }
}

void kvAGLEVertexArray1_1::freeUnblended() {
    for (kvVec4f** block : {&_initialPositions, &_initialNormals, &_initialTangents, &_initialBinormals}) {
        kvCoreHeap::release(*block);
        *block = nullptr;
    }
}

// Builds the unblended copies from the plain blocks (after a scene file is
// read, when the vertex shader does not skin).
void kvAGLEVertexArray1_1::buildUnblended() {
    freeUnblended();
    if (_vertexFormat.hasPosition())
        _initialPositions = convertVectorArray(slotAs<kvVec3f>(kSlotPosition), _numVerts);
    if (_vertexFormat.hasNormal())
        _initialNormals = convertVectorArray(slotAs<kvVec3f>(kSlotNormal), _numVerts);
    if (_vertexFormat.hasBinormal())
        _initialBinormals = convertVectorArray(slotAs<kvVec3f>(kSlotBinormal), _numVerts);
    if (_vertexFormat.hasTangent())
        _initialTangents = convertVectorArray(slotAs<kvVec3f>(kSlotTangent), _numVerts);
}

// Allocation.

void kvAGLEVertexArray1_1::initUnusedBlendWeights(unsigned first, unsigned last) {
    // Weights and indices are laid out with the format's counts as the
    // per-vertex step; the blocks are sized by _internalWeightCount, so the
    // entries past n x count belong to no vertex and are the ones cleared.
    (void)first;
    (void)last;
    const size_t n = _numVerts;
    const size_t slots = n * _internalWeightCount;
    if (_blendWeights) {
        const size_t used = n * _vertexFormat.getWeightCount();
        for (size_t i = used; i < slots; ++i)
            _blendWeights[i] = 0.0f;
    }
    if (_blendIndices && _vertexFormat.getBlendIndexCount()) {
        const size_t used = n * _vertexFormat.getBlendIndexCount();
        for (size_t i = used; i < slots; ++i)
            _blendIndices[i] = 0;
    }
}

int kvAGLEVertexArray1_1::allocateAbstractVertexArrayMemory() {
    if (!_memPool) {
        kvSmartPointerAssign(_systemMemPool, getMemoryPool());
        if (_varIndex < 0)
            kvSmartPointerAssign(_memPool, getMemoryPool());
    }
    const size_t n = _numVerts;
    const unsigned W = _vertexFormat.getWeightCount();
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
    for (unsigned i = 0; i < _vertexFormat.getTextureCoordCount() && i < 4; ++i) {
        allocateSlot(kSlotTexCoord0 + int(i), n * 8);
        total += int(n * 8);
    }
    _internalWeightCount = uint8_t((W >= 1 && W <= 4) ? 4 : W);
    if (_internalWeightCount) {
        auto aligned = [&](size_t bytes) {
            return static_cast<kvVec4f*>(kvCoreHeap::allocateAligned(_memPool, bytes, 16));
        };
        freeUnblended();
        if (_vertexFormat.hasPosition())
            _initialPositions = aligned(n * 16);
        if (_vertexFormat.hasNormal())
            _initialNormals = aligned(n * 16);
        if (_vertexFormat.hasTangent())
            _initialTangents = aligned(n * 16);
        if (_vertexFormat.hasBinormal())
            _initialBinormals = aligned(n * 16);
        const size_t weightBytes = n * _internalWeightCount * 4;
        if (!_blendWeights) {
            _blendWeights = static_cast<float*>(kvCoreHeap::allocateAligned(_memPool, weightBytes, 16));
            if (_blendWeights)
                std::memset(_blendWeights, 0, weightBytes);
        }
        total += int(weightBytes);
        const size_t indexBytes = n * _internalWeightCount;
        if (!_blendIndices) {
            _blendIndices =
                static_cast<unsigned char*>(kvCoreHeap::allocateAligned(_memPool, indexBytes, 16));
            if (_blendIndices)
                std::memset(_blendIndices, 0, indexBytes);
        }
        total += int(indexBytes);
        for (kvVec4f* block : {_initialPositions, _initialNormals, _initialTangents, _initialBinormals})
            if (block)
                std::memset(static_cast<void*>(block), 0, n * 16);
    }
    total += allocateAbstractBiNormalsAndTangentsMemory();
    if (_internalWeightCount > W)
        initUnusedBlendWeights(W, _internalWeightCount - 1u);
    return total;
}

int kvAGLEVertexArray1_1::estimateAbstractDataSize() const {
    const int n = int(_numVerts);
    const int W = int(_vertexFormat.getWeightCount());
    const int I = int(_vertexFormat.getBlendIndexCount());
    int total = 0;
    if (_vertexFormat.hasPosition())
        total += n * 12;
    if (_vertexFormat.hasNormal()) {
        total += n * 12;
        if (_vertexFormat.hasBinormal() || _vertexFormat.hasTangent())
            total += n * 24;
    }
    if (_vertexFormat.hasColor())
        total += n * 4;
    if (W != 0)
        total += (4 * W + 12 + (_vertexFormat.hasNormal() ? 12 : 0)) * n + 16;
    if (I != 0)
        total += I * n + 16;
    total += n * 8 * int(_vertexFormat.getTextureCoordCount());
    total += n * 4 * int(_vertexFormat.getSpriteSizeCount());
    return total;
}

int kvAGLEVertexArray1_1::configure(const kvVertexFormat& format, unsigned int count, unsigned int usage,
                                    kvVisualContext*) {
    if (_numVerts != 0)
        return -1;
    _numVerts = count;
    _vertexFormat = format;
    _usageFlags = usage;
    _dirtyFlag = 0;
    _vdata = static_cast<void**>(
        kvCoreHeap::allocateZeroed(kvGetMemoryPool(kKVMemoryPoolVertex), kSlotCount * sizeof(void*)));
    if (!_vdata) {
        _numVerts = 0;
        return -1;
    }
    const int bytes = allocateAbstractVertexArrayMemory();
    _vertexBytes = uint32_t(bytes);
    // The table counts as 20 four-byte entries, as the figure has always been given.
    return bytes + 80;
}

void kvAGLEVertexArray1_1::userDestruct() {
    if (_vdata) {
        if (_vboHandles[0] >= 0)
            if (VBOInterface* vbo = VBOInterface::ofFirstContext())
                for (unsigned i = 0; i < _vboCount && i < MAX_VERTEX_BUFFERS; ++i)
                    if (_vboHandles[i] >= 0)
                        vbo->release(_vboHandles[i]);
        freeAbstractVertexArrayMemory();
        for (int i = 0; i < kSlotCount; ++i)
            freeSlot(i);
        kvCoreHeap::release(_vdata);
        _vdata = nullptr;
        _numVerts = 0;
    }
    for (int& handle : _vboHandles)
        handle = -1;
    freeUnblended();
    kvVertexArray1_1::userDestruct();
}

// Component access.

namespace {
inline void setVec4(kvVec4f* block, unsigned v, const kvVec3f& value) {
    block[v] = kvVec4f(value.x, value.y, value.z, 1.0f);
}
} // namespace

void kvAGLEVertexArray1_1::setPosition(unsigned int v, const kvVec3f& value) {
    if (skinsOnProcessor() && _initialPositions)
        setVec4(_initialPositions, v, value);
    else if (kvVec3f* block = slotAs<kvVec3f>(kSlotPosition))
        block[v] = value;
    _dirtyFlag |= kDirtyPosition;
}

void kvAGLEVertexArray1_1::getPosition(unsigned int v, kvVec3f& value) const {
    if (const kvVec3f* at = getPosition(v))
        value = *at;
}

kvVec3f* kvAGLEVertexArray1_1::getPosition(unsigned int v) const {
    if (skinsOnProcessor() && _initialPositions)
        return reinterpret_cast<kvVec3f*>(&_initialPositions[v]);
    kvVec3f* block = slotAs<kvVec3f>(kSlotPosition);
    return block ? block + v : nullptr;
}

void kvAGLEVertexArray1_1::setNormal(unsigned int v, const kvVec3f& value) {
    if (skinsOnProcessor() && _initialNormals)
        setVec4(_initialNormals, v, value);
    else if (kvVec3f* block = slotAs<kvVec3f>(kSlotNormal))
        block[v] = value;
    _dirtyFlag |= kDirtyNormal;
}

void kvAGLEVertexArray1_1::getNormal(unsigned int v, kvVec3f& value) const {
    if (const kvVec3f* at = getNormal(v))
        value = *at;
}

kvVec3f* kvAGLEVertexArray1_1::getNormal(unsigned int v) const {
    if (skinsOnProcessor() && _initialNormals)
        return reinterpret_cast<kvVec3f*>(&_initialNormals[v]);
    kvVec3f* block = slotAs<kvVec3f>(kSlotNormal);
    return block ? block + v : nullptr;
}

void kvAGLEVertexArray1_1::setBinormal(unsigned int v, const kvVec3f& value) {
    if (skinsOnProcessor() && _initialBinormals)
        setVec4(_initialBinormals, v, value);
    else
        kvVertexArray1_1::setBinormal(v, value);
    _dirtyFlag |= kDirtyBinormal;
}

void kvAGLEVertexArray1_1::getBinormal(unsigned int v, kvVec3f& value) const {
    if (const kvVec3f* at = getBinormal(v))
        value = *at;
}

kvVec3f* kvAGLEVertexArray1_1::getBinormal(unsigned int v) const {
    if (skinsOnProcessor() && _initialBinormals)
        return reinterpret_cast<kvVec3f*>(&_initialBinormals[v]);
    return kvVertexArray1_1::getBinormal(v);
}

void kvAGLEVertexArray1_1::setTangent(unsigned int v, const kvVec3f& value) {
    if (skinsOnProcessor() && _initialTangents)
        setVec4(_initialTangents, v, value);
    else
        kvVertexArray1_1::setTangent(v, value);
    _dirtyFlag |= kDirtyTangent;
}

void kvAGLEVertexArray1_1::getTangent(unsigned int v, kvVec3f& value) const {
    if (const kvVec3f* at = getTangent(v))
        value = *at;
}

kvVec3f* kvAGLEVertexArray1_1::getTangent(unsigned int v) const {
    if (skinsOnProcessor() && _initialTangents)
        return reinterpret_cast<kvVec3f*>(&_initialTangents[v]);
    return kvVertexArray1_1::getTangent(v);
}

void kvAGLEVertexArray1_1::setColor(unsigned int v, unsigned int packed) {
    if (auto* block = slotAs<uint32_t>(kSlotColor))
        block[v] = packed;
    _dirtyFlag |= kDirtyColor;
}

void kvAGLEVertexArray1_1::setColor(unsigned int v, const kvVec4f& color) {
    setColor(v, color.packColor(Math::KV_MATH_COLORSPACE_FORMAT_RGBA));
}

unsigned int kvAGLEVertexArray1_1::getColor(unsigned int v) const {
    const auto* block = slotAs<uint32_t>(kSlotColor);
    return block ? block[v] : 0u;
}

void kvAGLEVertexArray1_1::getColor(unsigned int v, kvVec4f& color) const {
    const uint32_t packed = getColor(v);
    const float scale = 1.0f / 255.0f;
    color.x = float(packed & 0xFFu) * scale;
    color.y = float((packed >> 8) & 0xFFu) * scale;
    color.z = float((packed >> 16) & 0xFFu) * scale;
    color.w = float((packed >> 24) & 0xFFu) * scale;
}

void kvAGLEVertexArray1_1::setTextureCoord(unsigned int set, unsigned int v, const kvVec2f& uv) {
    if (set < 4)
        if (auto* block = slotAs<kvVec2f>(kSlotTexCoord0 + int(set)))
            block[v] = uv;
    _dirtyFlag |= kDirtyTexCoord;
}

void kvAGLEVertexArray1_1::getTextureCoord(unsigned int set, unsigned int v, kvVec2f& uv) const {
    if (const kvVec2f* at = getTextureCoord(set, v))
        uv = *at;
}

kvVec2f* kvAGLEVertexArray1_1::getTextureCoord(unsigned int set, unsigned int v) const {
    if (set >= 4)
        return nullptr;
    kvVec2f* block = slotAs<kvVec2f>(kSlotTexCoord0 + int(set));
    return block ? block + v : nullptr;
}

// Direct editing.

void kvAGLEVertexArray1_1::getEditableComponent(kvComponentEditInfo* info, unsigned int) {
    if (!info)
        return;
    if (info->_vertexCount == 0)
        info->_vertexCount = _numVerts > info->_firstVertex ? _numVerts - info->_firstVertex : 0;
    const size_t f = info->_firstVertex;
    const bool unblendedCopies = !_vertexShaderBlendingEnabled && _vertexFormat.getWeightCount() != 0;
    const unsigned W = _vertexFormat.getWeightCount();
    const unsigned I = _vertexFormat.getBlendIndexCount();
    auto at = [](void* block, size_t offset) -> void* {
        return block ? static_cast<unsigned char*>(block) + offset : nullptr;
    };
    auto vector = [&](kvVec4f* copy, int entry) {
        if (unblendedCopies) {
            info->_data = at(copy, 16 * f);
            info->_stride = 16;
        } else {
            info->_data = at(slot(entry), 12 * f);
            info->_stride = 12;
        }
    };
    switch (info->_component) {
    case KV_GFX_POSITION:
        vector(_initialPositions, kSlotPosition);
        break;
    case KV_GFX_NORMAL:
        vector(_initialNormals, kSlotNormal);
        break;
    case KV_GFX_COLOR:
        info->_data = at(slot(kSlotColor), 4 * f);
        info->_stride = 4;
        break;
    case KV_GFX_TEXTURE_COORD:
        info->_data = info->_componentIndex < 4 ? at(slot(kSlotTexCoord0 + int(info->_componentIndex)), 8 * f)
                                                : nullptr;
        info->_stride = 8;
        break;
    case KV_GFX_BLEND_WEIGHT:
        info->_data = at(_blendWeights, 4 * (info->_componentIndex + f * W));
        info->_stride = 4 * W;
        break;
    case KV_GFX_BLEND_INDEX:
        info->_data = at(_blendIndices, info->_componentIndex + f * I);
        info->_stride = I;
        break;
    case KV_GFX_POINT_SPRITE_SIZE:
        info->_data = at(slot(kSlotSpriteSize), 4 * f);
        info->_stride = 4;
        break;
    case KV_GFX_BINORMAL:
        vector(_initialBinormals, kSlotBinormal);
        break;
    case KV_GFX_TANGENT:
        vector(_initialTangents, kSlotTangent);
        break;
    default:
        break;
    }
    ++_editCount;
    info->_platformData = 0;
}

void kvAGLEVertexArray1_1::commitComponentEdits(const kvComponentEditInfo&, unsigned int) {
    _dirtyFlag |= kDirtyAll;
    if (_editCount)
        --_editCount;
}

// Skinning on the processor.

void kvAGLEVertexArray1_1::blendVertices(uint32_t blendIndex, unsigned int, const kvMatrix44f* matrices,
                                         const kvMatrix44f* normalMatrices) {
    if (blendIndex == _blendIndex)
        return;
    _blendIndex = blendIndex;
    auto* positions = slotAs<kvVec3f>(kSlotPosition);
    if (!positions || !_initialPositions || !matrices)
        return;
    const unsigned W = _vertexFormat.getWeightCount();
    if (W == 1)
        Math::kvVectorBlending::_vectorBlendingOneWeightFunction(_initialPositions, _numVerts, _blendWeights,
                                                                 _blendIndices, 1, matrices, positions, 12);
    else
        Math::kvVectorBlending::_vectorBlendingFunction(_initialPositions, _numVerts, _blendWeights,
                                                        _blendIndices, W, matrices, positions, 12);
    const kvMatrix44f* forNormals = normalMatrices ? normalMatrices : matrices;
    if (_vertexFormat.hasNormal() && _initialNormals && slot(kSlotNormal))
        Math::kvVectorBlending::_vectorBlendingOneWeightFunction(_initialNormals, _numVerts, _blendWeights,
                                                                 _blendIndices, W, forNormals,
                                                                 slotAs<kvVec3f>(kSlotNormal), 12);
    if (_vertexFormat.hasTangent() && _initialTangents && slot(kSlotTangent))
        Math::kvVectorBlending::_vectorBlendingOneWeightFunction(_initialTangents, _numVerts, _blendWeights,
                                                                 _blendIndices, W, forNormals,
                                                                 slotAs<kvVec3f>(kSlotTangent), 12);
    if (_vertexFormat.hasBinormal() && _initialBinormals && slot(kSlotBinormal))
        Math::kvVectorBlending::_vectorBlendingOneWeightFunction(_initialBinormals, _numVerts, _blendWeights,
                                                                 _blendIndices, W, forNormals,
                                                                 slotAs<kvVec3f>(kSlotBinormal), 12);
    _dirtyFlag |= kDirtyPosition | kDirtyNormal;
}

// Scene files.

void kvAGLEVertexArray1_1::makeConcrete(kvMetaObject* meta) {
    checkVDataSize();
    if (meta == kvVertexArray::getClassMeta())
        kvVertexArray1_1::makeConcrete(meta);
    _vertexBytes = uint32_t(estimateAbstractDataSize());
    const unsigned W = _vertexFormat.getWeightCount();
    if (W != 0 && _internalWeightCount == 0)
        _internalWeightCount = uint8_t(W <= 4 ? 4 : W);
    if (!_vertexShaderBlendingEnabled && W != 0 && _vdata) {
        buildUnblended();
        _usageFlags |= KV_GFX_USAGE_UPDATE_AFTER_DRAW;
    }
    if (_internalWeightCount > W)
        initUnusedBlendWeights(_vertexFormat.getBlendIndexCount(), _internalWeightCount - 1u);
}

void kvAGLEVertexArray1_1::makeAbstract(kvMetaObject* meta) {
    struct Part {
        kvVec4f** copy;
        bool present;
        KV_GFX_VERTEX_COMPONENT component;
        int entry;
    };
    const Part parts[] = {
        {&_initialPositions, _vertexFormat.hasPosition(), KV_GFX_POSITION, kSlotPosition},
        {&_initialNormals, _vertexFormat.hasNormal(), KV_GFX_NORMAL, kSlotNormal},
        {&_initialBinormals, _vertexFormat.hasBinormal(), KV_GFX_BINORMAL, kSlotBinormal},
        {&_initialTangents, _vertexFormat.hasTangent(), KV_GFX_TANGENT, kSlotTangent},
    };
    for (const Part& part : parts) {
        if (!*part.copy || !part.present)
            continue;
        kvComponentEditInfo info(part.component, 0, 0, 0);
        getEditableComponent(&info, 0);
        if (auto* plain = slotAs<kvVec3f>(part.entry))
            convertVec4fToVec3f(plain, info);
        commitComponentEdits(info, 0);
        kvCoreHeap::release(*part.copy);
        *part.copy = nullptr;
    }
    kvVertexArray1_1::makeAbstract(meta);
}

// Layout change.

int kvAGLEVertexArray1_1::reconfigure(const kvVertexFormat& format, unsigned int count, unsigned int usage,
                                      kvVisualContext* context) {
    auto* fresh = static_cast<kvAGLEVertexArray1_1*>(getMeta()->createInstance(getMemoryPool()));
    if (!fresh)
        return -1;
    kvSmartPointerAssign(fresh->_memPool, _memPool);
    const int result = fresh->configure(format, count, usage, context);
    if (result < 0) {
        fresh->release();
        return result;
    }
    const kvVertexFormat common = format & _vertexFormat;
    const unsigned keep = count < _numVerts ? count : _numVerts;
    for (unsigned v = 0; v < keep; ++v)
        copyVertex(fresh, v, this, v, common);
    for (int entry : {int(kSlotSpriteSize), int(kSlotSpriteCenter), int(kSlotSpriteRadian)}) {
        fresh->freeSlot(entry);
        fresh->_vdata[entry] = _vdata ? _vdata[entry] : nullptr;
        if (_vdata)
            _vdata[entry] = nullptr;
    }
    fresh->validateBlendWeights();

    if (_vdata) {
        for (int i = 0; i < kSlotCount; ++i)
            freeSlot(i);
        kvCoreHeap::release(_vdata);
    }
    kvCoreHeap::release(_blendWeights);
    kvCoreHeap::release(_blendIndices);
    _vdata = fresh->_vdata;
    _numVerts = fresh->_numVerts;
    _blendWeights = fresh->_blendWeights;
    _blendIndices = fresh->_blendIndices;
    _blendIndex = fresh->_blendIndex;
    _vertexFormat = fresh->_vertexFormat;
    kvSmartPointerAssign(_memPool, fresh->_memPool);
    // The new array's unblended copies match the new layout (they were
    // filled through the accessors above); they replace the old ones.
    freeUnblended();
    _initialPositions = fresh->_initialPositions;
    _initialNormals = fresh->_initialNormals;
    _initialTangents = fresh->_initialTangents;
    _initialBinormals = fresh->_initialBinormals;
    _internalWeightCount = fresh->_internalWeightCount;
    _dirtyFlag = 0;

    fresh->_vdata = nullptr;
    fresh->_numVerts = 0;
    fresh->_blendWeights = nullptr;
    fresh->_blendIndices = nullptr;
    fresh->_initialPositions = fresh->_initialNormals = fresh->_initialTangents = fresh->_initialBinormals =
        nullptr;
    fresh->_vertexFormat = kvVertexFormat();
    fresh->release();
    return result;
}

} // namespace Zuz::Gfx
