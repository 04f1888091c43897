#include "engine/gfx/kvVisualContext.h"

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/diag/kvStatisticContext.h"
#include "engine/core/io/kvDriverDatabase.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/sys/kvTimer.h"
#include "engine/gfx/kvCustomState.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvGfxPlatform.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/gfx/kvVertexArray2.h"
#include "engine/math/kvMathLists.h"
#include "engine/math/kvMathMetaField.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;

kvVisualContextList* _gContexts = nullptr;

KV_IMPLEMENT_CLASS_EX(kvVisualContext, kvContext, true, &kvVisualContext::userRegister, nullptr)

KV_FIELDS(kvVisualContext)
KV_GFX_LIBRARY_START;
KV_FIELD(_contextIndex, kvIntMetaField)->setDefault(-1);
kept(KV_OBJECT_FIELD(_timer, kvTimer));
KV_FIELD(_showFrameRate, kvBoolMetaField);
KV_FIELD(_commandLineFrameRate, kvBoolMetaField);
KV_FIELD(_primitiveCount, kvIntMetaField);
KV_FIELD(_frameStartTime, kvFloatMetaField);
notSaved(KV_FIELD(_blendMatricesCount, kvIntMetaField));
notSaved(KV_FIELD(_blendIndex, kvUnsignedIntMetaField));
notSaved(blockOf(KV_FIELD(_inverseTranspose, kvMemoryRefMetaField),
                 Math::kvMatrix44fMetaField::getMetaField()));
notSaved(KV_FIELD(_blendMatrices, kvRawRefMetaField));
notSaved(KV_FIELD(_inverseTransposeCount, kvUnsignedIntMetaField));
notSaved(KV_FIELD(_renderingTime, kvLongMetaField));
enumOf(KV_FIELD(_scissorType, kvEnumMetaField), &getKV_GFX_SCISSOR_TYPEMetaEnum);
notSaved(KV_FIELD(_viewMatrixHint, Math::kvMatrix44fMetaField))
    ->setDefault(Math::kvMatrix44f::identityMatrix);
notSaved(KV_FIELD(_viewMatrixInverse, Math::kvMatrix44fMetaField))
    ->setDefault(Math::kvMatrix44f::identityMatrix);
notSaved(KV_FIELD(_viewMatrixDirty, kvBoolMetaField))->setDefault(true);
notSaved(KV_FIELD(_patchDivU, kvIntMetaField))->setDefault(2);
notSaved(KV_FIELD(_patchDivV, kvIntMetaField))->setDefault(2);
notSaved(KV_GFX_OBJECT_ARRAY_FIELD(_vertexArray2, kvVertexArray2, KV_GFX_MAX_VERTEX_STREAM_DEFAULT));
notSaved(kept(KV_OBJECT_FIELD(_customStates, kvCustomStateCollectionList)));
notSaved(kept(KV_OBJECT_FIELD(_customFields, kvCustomStateFieldList)));
notSaved(KV_FIELD(_ditherState, kvBoolMetaField));
KV_OBJECT_FIELD(_driverDataMemoryPool, kvMemoryPool);
KV_OBJECT_FIELD(_vertexMemoryPool, kvMemoryPool);
KV_OBJECT_FIELD(_internalMemoryPool, kvMemoryPool);
KV_OBJECT_FIELD(_temporaryMemoryPool, kvMemoryPool);
KV_OBJECT_FIELD(_imageMemoryPool, kvMemoryPool);
KV_OBJECT_FIELD(_textureMemoryPool, kvMemoryPool);
KV_OBJECT_FIELD(_statisticsMemoryPool, kvMemoryPool);
KV_OBJECT_FIELD(_listMemoryPool, kvMemoryPool);
notSaved(KV_OBJECT_FIELD(_statisticContext, kvStatisticDataList));
KV_FIELDS_END

kvMetaEnum* kvVisualContext::KV_GFX_MAX_VERTEX_STREAM_Meta = nullptr;

kvMetaEnum* kvVisualContext::getKV_GFX_MAX_VERTEX_STREAMMetaEnum() {
    static const char* const names[] = {"KV_GFX_MAX_VERTEX_STREAM_DEFAULT"};
    static const int values[] = {KV_GFX_MAX_VERTEX_STREAM_DEFAULT};
    return kvLazyMetaEnum(&KV_GFX_MAX_VERTEX_STREAM_Meta, "KV_GFX_MAX_VERTEX_STREAM", names, values, 1);
}

void kvVisualContext::userRegister() {
    kvSetPlatformProxy(_Meta, &kvPlatformVisualContextMeta);
    kvTimer::arkRegister();
    kvVertexArray2::arkRegister();
    kvCustomStateCollectionList::arkRegister();
    kvCustomStateFieldList::arkRegister();
    kvMemoryPool::arkRegister();
    kvStatisticDataList::arkRegister();
    getKV_GFX_MAX_VERTEX_STREAMMetaEnum();
}

KV_IMPLEMENT_OBJECT_LIST(kvVisualContextList, kvNonRefCountedObjectList, kvVisualContext)

KV_IMPLEMENT_CLASS(kvMatrix44fPointerList, kvDataList)
KV_FIELDS(kvMatrix44fPointerList)
KV_GFX_LIBRARY_START;
kvSetUpListBlockField(KV_REDECLARE_FIELD(_data, kvMemoryRefMetaField), kvRawRefMetaField::getMetaField());
KV_FIELDS_END

kvVisualContext::kvVisualContext() = default;

void kvVisualContext::userAllocateFields(bool construct) {
    kvContext::userAllocateFields(construct);
    kvTimer* timer = kvTimer::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolSystem));
    kvSmartPointerAssignNoRef(_timer, timer);
    if (_timer)
        _timer->resetAndStart();
    kvSmartPointerAssignNoRef(_customStates, kvCustomStateCollectionList::_instantiate(getMemoryPool()));
    kvSmartPointerAssignNoRef(_customFields, kvCustomStateFieldList::_instantiate(getMemoryPool()));
}

void kvVisualContext::userInstantiate(bool construct) {
    kvContext::userInstantiate(construct);
    if (!_gContexts)
        _gContexts = kvVisualContextList::_instantiate(kvGetMemoryPool(kKVMemoryPoolStatic));
    if (_gContexts) {
        _contextIndex = _gContexts->getCount();
        _gContexts->append(this);
    }
    if (kvRegistry* registry = kvRegistry::getMainRegistry()) {
        bool value = false;
        registry->getValue(kvRegistry::kGfx, "showFrameRate", value, _showFrameRate, true);
        _showFrameRate = value;
        registry->getValue(kvRegistry::kGfx, "commandLineFrameRate", value, _commandLineFrameRate, true);
        _commandLineFrameRate = value;
    }
}

void kvVisualContext::userRelease() {
    kvSmartPointerAssign(_timer, static_cast<kvTimer*>(nullptr));
    if (_gContexts) {
        const int at = _gContexts->find(this);
        if (at >= 0)
            _gContexts->remove(at);
        if (_gContexts->getCount() == 0) {
            _gContexts->release();
            _gContexts = nullptr;
        }
    }
    kvContext::userRelease();
}

kvVisualContext* kvVisualContext::findVisualContext() {
    if (!_gContexts)
        return nullptr;
    for (int i = 0; i < _gContexts->getCount(); ++i) {
        kvObject* entry = _gContexts->kvObjectList::get(i);
        if (entry && entry->isOfType(_Meta))
            return static_cast<kvVisualContext*>(entry);
    }
    return nullptr;
}

void kvVisualContext::drawNonIndexed(KV_GFX_DRAW type, int count, int first) {
    kvSmartPointer<kvIndexArray> held = getIndexArray();
    if (held)
        setIndexArray(nullptr);
    draw(type, count, first);
    if (held)
        setIndexArray(held.get());
}

// Driver database.

void kvVisualContext::loadDefaultDriverDatabase() {
    kvRegistry* registry = kvRegistry::getMainRegistry();
    kvDriverDatabase* database = ArkCore ? ArkCore->_driverDatabase : nullptr;
    kvContextList* list = kvContextList::_instantiate(getInternalMemoryPool());
    bool ignore = false;
    if (registry)
        registry->getValue(kvRegistry::kGfx, "ignoreDriverDatabase", ignore, false, true);
    if (!ignore && database && list) {
        list->append(this);
        database->detectAllProperties(list);
        if (database->load("", ""))
            database->applySettings(registry, kvRegistry::kGfx, false);
        database->applyInternalSettings(registry, kvRegistry::kGfx, false);
    }
    if (list)
        list->release();
}

// View matrix hint.

void kvVisualContext::setViewMatrixHint(const kvMatrix44f& matrix) {
    _viewMatrixHint = matrix;
    _viewMatrixDirty = true;
}

void kvVisualContext::getViewMatrixHint(kvMatrix44f& matrix) const {
    matrix = _viewMatrixHint;
}

void kvVisualContext::getViewMatrixInverse(kvMatrix44f& matrix) {
    if (_viewMatrixDirty) {
        _viewMatrixInverse.invert(_viewMatrixHint);
        _viewMatrixDirty = false;
    }
    matrix = _viewMatrixInverse;
}

// Vertex-array streams.

void kvVisualContext::setVertexArray(kvVertexArray2* array, unsigned int stream) {
    if (stream >= unsigned(KV_GFX_MAX_VERTEX_STREAM_DEFAULT))
        return;
    kvSmartPointerAssign(_vertexArray2[stream], array);
    if (!array)
        return;
    if (!array->_internalBuffer)
        array->configure(KV_GFX_DRAW_POINTS, nullptr, nullptr, nullptr);
    kvSmartPointer<kvObject> buffer = array->_internalBuffer;
    if (buffer && buffer->isOfType(kvVertexArray::getClassMetaSafe()))
        setVertexArray(static_cast<kvVertexArray*>(buffer.get()));
}

kvVertexArray2* kvVisualContext::getVertexArray(unsigned int stream) {
    return stream < unsigned(KV_GFX_MAX_VERTEX_STREAM_DEFAULT) ? _vertexArray2[stream] : nullptr;
}

// Memory pools.

#define KV_GFX_CONTEXT_POOL(Name, field, handle)                                                             \
    void kvVisualContext::set##Name##MemoryPool(kvMemoryPool* pool) {                                        \
        kvSmartPointerAssign(field, pool);                                                                   \
    }                                                                                                        \
    kvMemoryPool* kvVisualContext::get##Name##MemoryPool() const {                                           \
        return field ? field : kvGetMemoryPool(handle);                                                      \
    }                                                                                                        \
    kvMemoryPool* kvVisualContext::get##Name##MemoryPoolDefault() {                                          \
        return kvGetMemoryPool(handle);                                                                      \
    }

KV_GFX_CONTEXT_POOL(DriverData, _driverDataMemoryPool, kKVMemoryPoolDriverData)
KV_GFX_CONTEXT_POOL(Vertex, _vertexMemoryPool, kKVMemoryPoolVertex)
KV_GFX_CONTEXT_POOL(Internal, _internalMemoryPool, kKVMemoryPoolSystem)
KV_GFX_CONTEXT_POOL(Temporary, _temporaryMemoryPool, kKVMemoryPoolTemporary)
KV_GFX_CONTEXT_POOL(Image, _imageMemoryPool, kKVMemoryPoolImage)
KV_GFX_CONTEXT_POOL(Texture, _textureMemoryPool, kKVMemoryPoolTexture)
KV_GFX_CONTEXT_POOL(Statistics, _statisticsMemoryPool, kKVMemoryPoolStatistics)
KV_GFX_CONTEXT_POOL(List, _listMemoryPool, kKVMemoryPoolList)

#undef KV_GFX_CONTEXT_POOL

void kvVisualContext::setDriverDataMemoryPoolDefault(kvMemoryPool* pool) {
    kvSetMemoryPool(kKVMemoryPoolDriverData, pool);
}
void kvVisualContext::setVertexMemoryPoolDefault(kvMemoryPool* pool) {
    kvSetMemoryPool(kKVMemoryPoolVertex, pool);
}
// The internal pool's default is the System pool, which this does not replace.
void kvVisualContext::setInternalMemoryPoolDefault(kvMemoryPool*) {}
void kvVisualContext::setTemporaryMemoryPoolDefault(kvMemoryPool* pool) {
    kvSetMemoryPool(kKVMemoryPoolTemporary, pool);
}
void kvVisualContext::setImageMemoryPoolDefault(kvMemoryPool* pool) {
    kvSetMemoryPool(kKVMemoryPoolImage, pool);
}
void kvVisualContext::setTextureMemoryPoolDefault(kvMemoryPool* pool) {
    kvSetMemoryPool(kKVMemoryPoolTexture, pool);
}
void kvVisualContext::setStatisticsMemoryPoolDefault(kvMemoryPool* pool) {
    kvSetMemoryPool(kKVMemoryPoolStatistics, pool);
}
void kvVisualContext::setListMemoryPoolDefault(kvMemoryPool* pool) {
    kvSetMemoryPool(kKVMemoryPoolList, pool);
}

// Patch subdivision.

void kvVisualContext::setPatchSubdivision(int u, int v) {
    _patchDivU = u;
    _patchDivV = v;
}

void kvVisualContext::getPatchSubdivision(int& u, int& v) {
    u = _patchDivU;
    v = _patchDivV;
}

} // namespace Zuz::Gfx
