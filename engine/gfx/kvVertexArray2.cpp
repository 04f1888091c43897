#include "engine/gfx/kvVertexArray2.h"

#include <cmath>
#include <cstring>

#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvMathLists.h"
#include "engine/math/kvVec3uc.h"
#include "engine/math/kvVec4uc.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;
using Math::kvVec2fList;
using Math::kvVec3fList;
using Math::kvVec3ucList;
using Math::kvVec4fList;
using Math::kvVec4ucList;
using VD = kvVertexData;

// kvVertexData and its list.

KV_IMPLEMENT_CLASS(kvVertexData, kvNamedObject)
KV_FIELDS(kvVertexData)
KV_GFX_LIBRARY_START;
KV_OBJECT_FIELD(_data, kvDataList);
enumOf(KV_FIELD(_componentType, kvEnumMetaField), &kvVertexData::getKV_VERTEX_COMPONENT_TYPEMetaEnum);
KV_FIELD(_componentIndex, kvUnsignedIntMetaField);
KV_FIELD(_componentSize, kvUnsignedIntMetaField)->setDefault(1);
KV_FIELD(_userID, kvIntMetaField);
KV_FIELD(_componentFraction, kvUnsignedIntMetaField);
KV_FIELDS_END

kvMetaEnum* kvVertexData::KV_VERTEX_COMPONENT_TYPE_Meta = nullptr;
kvMetaEnum* kvVertexData::getKV_VERTEX_COMPONENT_TYPEMetaEnum() {
    static const char* const names[] = {
        "KV_VERTEX_COMPONENT_NONE",     "KV_VERTEX_COMPONENT_POSITION", "KV_VERTEX_COMPONENT_COLOR",
        "KV_VERTEX_COMPONENT_NORMAL",   "KV_VERTEX_COMPONENT_TEXCOORD", "KV_VERTEX_COMPONENT_WEIGHT",
        "KV_VERTEX_COMPONENT_INDEX",    "KV_VERTEX_COMPONENT_BINORMAL", "KV_VERTEX_COMPONENT_TANGENT",
        "KV_VERTEX_COMPONENT_SIZE",     "KV_VERTEX_COMPONENT_CUSTOM",   "KV_VERTEX_COMPONENT_STREAM_PS2",
        "KV_VERTEX_COMPONENT_STREAM_GC"};
    static const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    return kvLazyMetaEnum(&KV_VERTEX_COMPONENT_TYPE_Meta, "KV_VERTEX_COMPONENT_TYPE", names, values, 13);
}

KV_IMPLEMENT_OBJECT_LIST(kvVertexDataList, kvObjectList, kvVertexData)

kvVertexData* kvVertexDataList::findVertexData(KV_VERTEX_COMPONENT_TYPE type, unsigned int index) {
    for (int i = 0; i < getCount(); ++i) {
        kvVertexData* data = get(i);
        if (data && data->_componentType == type && data->_componentIndex == index)
            return data;
    }
    return nullptr;
}

const kvVertexData* kvVertexDataList::findVertexData(KV_VERTEX_COMPONENT_TYPE type,
                                                     unsigned int index) const {
    return const_cast<kvVertexDataList*>(this)->findVertexData(type, index);
}

kvVertexData* kvVertexDataList::findVertexDataByUserID(KV_VERTEX_COMPONENT_TYPE type, unsigned int userID,
                                                       unsigned int index) {
    for (int i = 0; i < getCount(); ++i) {
        kvVertexData* data = get(i);
        if (data && data->_componentType == type && unsigned(data->_userID) == userID &&
            data->_componentIndex == index)
            return data;
    }
    return nullptr;
}

// kvVertexStream.

KV_IMPLEMENT_CLASS(kvVertexStream, kvNamedObject)
KV_FIELDS(kvVertexStream)
KV_GFX_LIBRARY_START;
notSaved(KV_FIELD(_stream, kvRawRefMetaField));
notSaved(KV_FIELD(_isConfigured, kvBoolMetaField));
KV_OBJECT_FIELD(_vertexDataList, kvVertexDataList);
enumOf(KV_FIELD(_accessMode, kvEnumMetaField), &kvVertexStream::getKV_VERTEX_ACCESS_MODEMetaEnum);
enumOf(KV_FIELD(_primitive, kvEnumMetaField), &getKV_GFX_DRAWMetaEnum);
enumOf(KV_FIELD(_streamMode, kvEnumMetaField), &kvVertexStream::getKV_VERTEX_STREAM_COMPILE_MODEMetaEnum);
KV_FIELDS_END

kvMetaEnum* kvVertexStream::KV_VERTEX_ACCESS_MODE_Meta = nullptr;
kvMetaEnum* kvVertexStream::KV_VERTEX_STREAM_COMPILE_MODE_Meta = nullptr;

kvMetaEnum* kvVertexStream::getKV_VERTEX_ACCESS_MODEMetaEnum() {
    static const char* const names[] = {"KV_VERTEX_ACCESS_READ_WRITE", "KV_VERTEX_ACCESS_READ",
                                        "KV_VERTEX_ACCESS_WRITE", "KV_VERTEX_ACCESS_WRITE_ONCE"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&KV_VERTEX_ACCESS_MODE_Meta, "KV_VERTEX_ACCESS_MODE", names, values, 4);
}

kvMetaEnum* kvVertexStream::getKV_VERTEX_STREAM_COMPILE_MODEMetaEnum() {
    static const char* const names[] = {"KV_VERTEX_STREAM_COMPILE_ALL",
                                        "KV_VERTEX_STREAM_COMPILE_COMPACT_MAX",
                                        "KV_VERTEX_STREAM_COMPILE_EVERYTHING"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&KV_VERTEX_STREAM_COMPILE_MODE_Meta, "KV_VERTEX_STREAM_COMPILE_MODE", names, values,
                          3);
}

void kvVertexStream::reset() {
    _isConfigured = false;
    kvSmartPointerAssign(_vertexDataList, static_cast<kvVertexDataList*>(nullptr));
}

// kvVertexArray2.

KV_IMPLEMENT_CLASS(kvVertexArray2, kvNamedObject)
KV_FIELDS(kvVertexArray2)
KV_GFX_LIBRARY_START;
KV_OBJECT_FIELD(_objList, kvObjectList)->_construct = true;
KV_OBJECT_FIELD(_vertexStream, kvVertexStream);
notSaved(KV_OBJECT_FIELD(_internalBuffer, kvObject));
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvVertexArray2List, kvObjectList, kvVertexArray2)

namespace {

template <class L> bool holds(const kvVertexData* data) {
    return data && data->_data && data->_data->isOfType(L::getClassMetaSafe());
}

template <class L> L* listOf(const kvVertexData* data) {
    return holds<L>(data) ? static_cast<L*>(data->_data) : nullptr;
}

} // namespace

kvVertexData* kvVertexArray2::findVertexData(KV_VERTEX_COMPONENT_TYPE type, unsigned int index) {
    if (!_objList)
        return nullptr;
    for (int i = 0; i < _objList->getCount(); ++i) {
        kvObject* entry = _objList->get(i);
        if (!entry || !entry->isOfType(kvVertexData::getClassMetaSafe()))
            continue;
        kvVertexData* data = static_cast<kvVertexData*>(entry);
        if (data->_componentType == type && data->_componentIndex == index)
            return data;
    }
    return nullptr;
}

const kvVertexData* kvVertexArray2::findVertexData(KV_VERTEX_COMPONENT_TYPE type, unsigned int index) const {
    return const_cast<kvVertexArray2*>(this)->findVertexData(type, index);
}

unsigned int kvVertexArray2::getCount(unsigned int index) const {
    const kvVertexData* data = findVertexData(VD::KV_VERTEX_COMPONENT_POSITION, index);
    if (holds<kvVec3fList>(data) || holds<kvVec4fList>(data))
        return unsigned(data->_data->getCount());
    return 0;
}

bool kvVertexArray2::isVertexDataSupported(const kvVertexData* data) {
    if (!data)
        return false;
    switch (data->_componentType) {
    case VD::KV_VERTEX_COMPONENT_POSITION:
    case VD::KV_VERTEX_COMPONENT_NORMAL:
    case VD::KV_VERTEX_COMPONENT_BINORMAL:
    case VD::KV_VERTEX_COMPONENT_TANGENT:
        return holds<kvVec3fList>(data);
    case VD::KV_VERTEX_COMPONENT_COLOR:
        return holds<kvUnsignedIntList>(data) || holds<kvVec4ucList>(data);
    case VD::KV_VERTEX_COMPONENT_TEXCOORD:
        return holds<kvVec2fList>(data);
    case VD::KV_VERTEX_COMPONENT_WEIGHT:
        return holds<kvFloatList>(data) || holds<kvVec2fList>(data) || holds<kvVec3fList>(data) ||
               holds<kvVec4fList>(data);
    case VD::KV_VERTEX_COMPONENT_INDEX:
        return holds<kvUnsignedCharList>(data) || holds<kvVec3ucList>(data) || holds<kvVec4ucList>(data);
    case VD::KV_VERTEX_COMPONENT_SIZE:
        return holds<kvFloatList>(data) || holds<kvVec2fList>(data);
    default:
        return false;
    }
}

void kvVertexArray2::buildVertexDataList(kvSmartPointer<kvVertexDataList> list) {
    if (!list)
        return;
    list->setCount(0);
    for (int i = 0; _objList && i < _objList->getCount(); ++i) {
        kvObject* entry = _objList->get(i);
        if (entry && entry->isOfType(kvVertexData::getClassMetaSafe()) &&
            isVertexDataSupported(static_cast<kvVertexData*>(entry)))
            list->append(entry);
    }
}

int kvVertexArray2::configure(KV_GFX_DRAW, kvIndexArray*, kvPrimLengthArray*, kvVisualContext* context) {
    kvVertexArray* array = kvVertexArray::_instantiateFromPool(getMemoryPool());
    kvVertexArray2Helper* helper = kvVertexArray2Helper::_instantiateFromPool(getMemoryPool());
    if (!array || !helper) {
        if (array)
            array->release();
        if (helper)
            helper->release();
        return 0;
    }
    kvSmartPointerAssign(helper->_vertexArray, this);
    kvVertexFormat format;
    helper->getVertexFormat(&format);
    const unsigned count = getCount(0);
    array->configure(format, count, helper->getUsageFlags(), context);
    for (unsigned v = 0; v < count; ++v) {
        kvVec3f p;
        if (format.hasPosition()) {
            helper->getPosition(v, p);
            array->setPosition(v, p);
        }
        if (format.hasNormal()) {
            helper->getNormal(v, p);
            array->setNormal(v, p);
        }
        if (format.hasColor())
            array->setColor(v, helper->getColor(v));
        for (unsigned i = 0; i < format.getWeightCount(); ++i)
            array->setWeight(i, v, helper->getWeight(i, v));
        for (unsigned i = 0; i < format.getBlendIndexCount(); ++i)
            array->setBlendMatrixIndex(i, v, helper->getBlendMatrixIndex(i, v));
        if (format.hasTangent()) {
            helper->getTangent(v, p);
            array->setTangent(v, p);
        }
        if (format.hasBinormal()) {
            helper->getBinormal(v, p);
            array->setBinormal(v, p);
        }
        if (format.getSpriteSizeCount() == 1) {
            array->setPointSpriteSize(v, helper->getPointSpriteSize(v));
        } else if (format.getSpriteSizeCount() == 2) {
            kvVec2f size;
            helper->getPointSpriteSize(v, size);
            array->setPointSpriteSize(v, size);
        }
        for (unsigned i = 0; i < format.getTextureCoordCount(); ++i) {
            kvVec2f uv;
            helper->getTextureCoord(i, v, uv);
            array->setTextureCoord(i, v, uv);
        }
    }
    helper->release();
    kvSmartPointerAssignNoRef(_internalBuffer, static_cast<kvObject*>(array));
    return 1;
}

// Aligned lists.

namespace {

template <class L> void realignList(L* list, int alignment) {
    const size_t bytes = size_t(list->getCapacity()) * sizeof(*list->data());
    if (bytes == 0 || alignment <= 0)
        return;
    void* block = kvCoreHeap::allocateAligned(list->getMemoryPool(), bytes, size_t(alignment));
    if (!block)
        return;
    std::memcpy(block, list->_data, bytes);
    kvCoreHeap::release(list->_data);
    list->_data = block;
}

} // namespace

KV_IMPLEMENT_CLASS_EX(kvUnsignedIntAlignedList, kvUnsignedIntList, false,
                      &kvUnsignedIntAlignedList::userRegister, nullptr)
KV_FIELDS(kvUnsignedIntAlignedList)
KV_GFX_LIBRARY_START;
kvSetUpListBlockField(KV_REDECLARE_FIELD(_data, kvMemoryRefMetaField),
                      kvUnsignedIntMetaField::getMetaField());
KV_FIELDS_END

void kvUnsignedIntAlignedList::userRegister() {
    if (kvResource* resource = kvResource::getGlobalResource())
        resource->addAlignmentPair("VertexData", 16);
    if (k_data)
        static_cast<kvMemoryRefMetaField*>(k_data)->setAlignmentType("VertexData");
}

void kvUnsignedIntAlignedList::realign(int alignment) {
    realignList(this, alignment);
}

KV_IMPLEMENT_CLASS_EX(kvUnsignedCharAlignedList, kvUnsignedCharList, false,
                      &kvUnsignedCharAlignedList::userRegister, nullptr)
KV_FIELDS(kvUnsignedCharAlignedList)
KV_GFX_LIBRARY_START;
kvSetUpListBlockField(KV_REDECLARE_FIELD(_data, kvMemoryRefMetaField),
                      kvUnsignedCharMetaField::getMetaField());
KV_FIELDS_END

void kvUnsignedCharAlignedList::userRegister() {
    if (kvResource* resource = kvResource::getGlobalResource())
        resource->addAlignmentPair("GCVertexData", 32);
    if (k_data)
        static_cast<kvMemoryRefMetaField*>(k_data)->setAlignmentType("GCVertexData");
}

void kvUnsignedCharAlignedList::realign(int alignment) {
    realignList(this, alignment);
}

} // namespace Zuz::Gfx
