#include "engine/agle/kvAGLEBufferObjects.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/agle/kvAGLEGL.h"
#include "engine/agle/kvAGLESettings.h"
#include "engine/agle/kvAGLEVertexArray1_1.h"
#include "engine/core/object/kvBlockMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/gfx/kvVisualContext.h"
#include "platform/adm/adm.h"

namespace Zuz::Gfx {

using namespace Core;

// Buffer objects.

namespace {
std::vector<std::pair<const void*, VBOInterface*>>& directory() {
    static std::vector<std::pair<const void*, VBOInterface*>> entries;
    return entries;
}
} // namespace

void VBOInterface::enter(const void* context, VBOInterface* vbo) {
    leave(context);
    directory().emplace_back(context, vbo);
}

void VBOInterface::leave(const void* context) {
    auto& entries = directory();
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == context; }),
        entries.end());
}

VBOInterface* VBOInterface::ofFirstContext() {
    const void* context = kvVisualContext::findVisualContext();
    for (const auto& [owner, vbo] : directory())
        if (owner == context)
            return vbo;
    return nullptr;
}

uint32_t gAGLEBufferBindingGeneration = 0;

void VBOInterface::create(kvAGLEVertexArray1_1* array) {
    if (!array || !array->_vdata)
        return;
    ++gAGLEBufferBindingGeneration;
    const kvVertexFormat format = array->getVertexFormat();
    const uint32_t n = array->_numVerts;
    const unsigned sets = std::min(format.getTextureCoordCount(), 4u);
    vboObject sizes{};
    sizes.positionSize = n * 12;
    sizes.positionSource = array->slot(kvVertexArray1_1::kSlotPosition);
    if (format.hasNormal()) {
        sizes.normalSize = n * 12;
        sizes.normalSource = array->slot(kvVertexArray1_1::kSlotNormal);
    }
    if (format.hasColor()) {
        sizes.colorSize = n * 4;
        sizes.colorSource = array->slot(kvVertexArray1_1::kSlotColor);
    }
    for (unsigned s = 0; s < sets; ++s) {
        sizes.texCoordSize[s] = n * 8;
        sizes.texCoordSource[s] = array->slot(kvVertexArray1_1::kSlotTexCoord0 + int(s));
    }
    if (format.hasBinormal()) {
        sizes.binormalSize = n * 12;
        sizes.binormalSource = array->slot(kvVertexArray1_1::kSlotBinormal);
    }
    if (format.hasTangent()) {
        sizes.tangentSize = n * 12;
        sizes.tangentSource = array->slot(kvVertexArray1_1::kSlotTangent);
    }
    uint32_t total =
        sizes.positionSize + sizes.normalSize + sizes.colorSize + sizes.binormalSize + sizes.tangentSize;
    for (unsigned s = 0; s < 8; ++s)
        total += sizes.texCoordSize[s];

    GLenum usage = GL_STATIC_DRAW;
    if (array->_usageFlags & KV_GFX_USAGE_UPDATE_AFTER_DRAW) {
        usage = GL_DYNAMIC_DRAW;
        array->_vboCount = 2;
    }
    for (int i = int(array->_vboCount) - 1; i >= 0; --i) {
        const int slot = _list.getFreeElement(4);
        if (slot < 0)
            return;
        vboObject& record = _list[slot];
        record = sizes;
        array->_vboHandles[i] = slot;
        GLuint name = 0;
        glGenBuffers(1, &name);
        record.name = name;
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total), nullptr, usage);
        uint32_t offset = 0;
        auto upload = [&](const void* source, uint32_t size) {
            if (size && source)
                glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), source);
            const uint32_t at = offset;
            offset += size;
            return at;
        };
        upload(record.positionSource, record.positionSize);
        record.normalOffset = upload(record.normalSource, record.normalSize);
        record.colorOffset = upload(record.colorSource, record.colorSize);
        for (unsigned s = 0; s < 8; ++s)
            record.texCoordOffset[s] = upload(record.texCoordSource[s], record.texCoordSize[s]);
        record.binormalOffset = upload(record.binormalSource, record.binormalSize);
        record.tangentOffset = upload(record.tangentSource, record.tangentSize);
    }
    // Write-only arrays keep their data only in the buffers.
    if (array->_usageFlags & KV_GFX_USAGE_WRITE_ONLY) {
        for (int entry :
             {int(kvVertexArray1_1::kSlotPosition), int(kvVertexArray1_1::kSlotNormal),
              int(kvVertexArray1_1::kSlotColor), int(kvVertexArray1_1::kSlotTexCoord0),
              int(kvVertexArray1_1::kSlotTexCoord0) + 1, int(kvVertexArray1_1::kSlotTexCoord0) + 2,
              int(kvVertexArray1_1::kSlotTexCoord0) + 3, int(kvVertexArray1_1::kSlotBinormal),
              int(kvVertexArray1_1::kSlotTangent)})
            array->freeSlot(entry);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VBOInterface::update(kvAGLEVertexArray1_1* array, uint32_t dirtyBits) {
    if (!array)
        return;
    ++gAGLEBufferBindingGeneration;
    const int slot = array->_vboHandles[array->_vboCurrent % kvAGLEVertexArray1_1::MAX_VERTEX_BUFFERS];
    if (!_list.isIndexAllocated(slot))
        return;
    const vboObject& record = _list[slot];
    glBindBuffer(GL_ARRAY_BUFFER, record.name);
    auto upload = [&](uint32_t offset, uint32_t size, int entry) {
        const void* source = array->slot(entry);
        if (size && source)
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), source);
    };
    // The sizes recorded at creation bound every upload.
    if (dirtyBits & kvAGLEVertexArray1_1::kDirtyPosition)
        upload(0, record.positionSize, kvVertexArray1_1::kSlotPosition);
    if (dirtyBits & kvAGLEVertexArray1_1::kDirtyNormal)
        upload(record.normalOffset, record.normalSize, kvVertexArray1_1::kSlotNormal);
    if (dirtyBits & kvAGLEVertexArray1_1::kDirtyColor)
        upload(record.colorOffset, record.colorSize, kvVertexArray1_1::kSlotColor);
    if (dirtyBits & kvAGLEVertexArray1_1::kDirtyTexCoord) {
        const unsigned sets = std::min(array->getVertexFormat().getTextureCoordCount(), 4u);
        for (unsigned s = 0; s < sets; ++s)
            upload(record.texCoordOffset[s], record.texCoordSize[s],
                   kvVertexArray1_1::kSlotTexCoord0 + int(s));
    }
    if (dirtyBits & kvAGLEVertexArray1_1::kDirtyBinormal)
        upload(record.binormalOffset, record.binormalSize, kvVertexArray1_1::kSlotBinormal);
    if (dirtyBits & kvAGLEVertexArray1_1::kDirtyTangent)
        upload(record.tangentOffset, record.tangentSize, kvVertexArray1_1::kSlotTangent);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VBOInterface::release(int slot) {
    if (!_list.isIndexAllocated(slot))
        return;
    ++gAGLEBufferBindingGeneration;
    GLuint name = _list[slot].name;
    if (name)
        glDeleteBuffers(1, &name);
    _list[slot].name = 0;
    _list.freeElement(slot);
}

// Vertex-array ranges.

namespace {
constexpr GLenum kVertexArrayRange = 0x851D;
constexpr GLenum kVertexArrayRangeValid = 0x851F;
} // namespace

bool VARInterface::init(void* windowInfo) {
    _fastMemoryDisabled = gfxSetting("disableVertexArrayRangeFastMemory", false, true);
    if (!_fastMemoryDisabled)
        _fastMemoryDisabled = !VARAllocInterface::init(windowInfo);
    _allocationSize = gfxSetting("vertexArrayRangeAllocationSize", 8388608, true);
    return _rangeList.valid();
}

VARInterface::~VARInterface() {
    unlockVAR();
    for (unsigned i = 0; i < _rangeList.getElementCount(); ++i) {
        if (!_rangeList.isIndexAllocated(int(i)))
            continue;
        vertexArrayRange& range = _rangeList[int(i)];
        if (range.pool) {
            range.pool->deactivate();
            range.pool->release();
        }
        if (range.memory) {
            if (range.systemMemory)
                kvCoreHeap::release(range.memory);
            else
                admFreeMemory(range.memory);
        }
        range = vertexArrayRange{};
    }
}

int VARInterface::findVertexArrayRange(uint32_t size, bool readable, bool dynamic) {
    const float read = readable ? 1.0f : 0.0f;
    const float write = dynamic ? 1.0f : 0.0f;
    const float priority = (!readable && !dynamic) ? 1.0f : 0.0f;
    for (unsigned i = 0; i < _rangeList.getElementCount(); ++i) {
        if (!_rangeList.isIndexAllocated(int(i)))
            continue;
        const vertexArrayRange& range = _rangeList[int(i)];
        if (range.pool && range.readFrequency == read && range.writeFrequency == write &&
            range.priority == priority && range.pool->getLargestAvailableAllocationSize() > size)
            return int(i);
    }
    const int slot = _rangeList.getFreeElement(4);
    if (slot < 0)
        return -1;
    vertexArrayRange& range = _rangeList[slot];
    range = vertexArrayRange{};
    range.readFrequency = read;
    range.writeFrequency = write;
    range.priority = priority;
    const uint32_t bytes = std::max<uint32_t>(size, uint32_t(std::max(_allocationSize, 0)));
    void* memory = nullptr;
    uint8_t system = 0;
    if (!_fastMemoryDisabled && priority > 0.25f)
        memory = admAllocateMemory(int(bytes), read, write, priority);
    if (!memory) {
        memory = kvCoreHeap::allocateAligned(kvGetMemoryPool(kKVMemoryPoolSystem), bytes, 32);
        system = 1;
    }
    if (!memory) {
        _rangeList.freeElement(slot);
        return -1;
    }
    range.memory = memory;
    range.size = bytes;
    range.systemMemory = system;
    kvBlockMemoryPool* pool = kvBlockMemoryPool::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolDefault));
    if (pool) {
        pool->setRawMemoryForPool(memory, bytes, system != 0);
        pool->activate();
    }
    range.pool = pool;
    return slot;
}

void VARInterface::setCurrentVAR(int index) {
    auto& gl = kvAGLEGetExtensionFunctions();
    if (index < 0) {
        if (_rangeEnabled)
            glDisableClientState(kVertexArrayRange);
        _rangeEnabled = false;
        return;
    }
    if (!_rangeList.isIndexAllocated(index))
        return;
    if (index != _currentRange) {
        const vertexArrayRange& range = _rangeList[index];
        if (gl.vertexArrayRangeNV)
            gl.vertexArrayRangeNV(GLsizei(range.size), range.memory);
        _currentRange = index;
        _currentAddress = range.memory;
        _currentSize = range.size;
    }
    if (!_rangeEnabled) {
        glEnableClientState(kVertexArrayRange);
        _rangeEnabled = true;
    }
}

kvMemoryPool* VARInterface::getMemoryPool(int index) {
    return _rangeList.isIndexAllocated(index) ? _rangeList[index].pool : nullptr;
}

void VARInterface::checkMemoryPoolAndDeleteIfEmpty(int index) {
    if (!_rangeList.isIndexAllocated(index))
        return;
    vertexArrayRange& range = _rangeList[index];
    if (range.pool && range.pool->getTotalAllocatedSize() != 0)
        return;
    if (range.pool) {
        range.pool->deactivate();
        range.pool->release();
    }
    if (range.memory) {
        if (range.systemMemory)
            kvCoreHeap::release(range.memory);
        else
            admFreeMemory(range.memory);
    }
    range = vertexArrayRange{};
    if (_currentRange == index)
        _currentRange = -1;
    _rangeList.freeElement(index);
}

void VARInterface::unlockVAR() {
    if (auto fn = kvAGLEGetExtensionFunctions().vertexArrayRangeNV)
        fn(0, nullptr);
}

bool VARInterface::isVARValid() const {
    const bool enabled = glIsEnabled(kVertexArrayRange) == GL_TRUE;
    if (!_rangeEnabled)
        return !enabled;
    GLint valid = 0;
    glGetIntegerv(kVertexArrayRangeValid, &valid);
    return enabled && valid != 0;
}

} // namespace Zuz::Gfx
