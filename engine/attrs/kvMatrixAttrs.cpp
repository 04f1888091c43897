#include "engine/attrs/kvMatrixAttrs.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvAttrRecord.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/gfx/kvCapabilityManager.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Math;
using namespace Attrs::Fields;

namespace {

int textureStages(kvCapabilityManager* caps) {
    return caps ? caps->getCapability(KV_GFX_CAPABILITY_MAX_TEXTURE_STAGES) : 1;
}

kvMatrix44f readMatrix(kvVisualContext* vc, int stack) {
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    vc->getMatrix(KV_GFX_MATRIX_STACK(stack), m);
    return m;
}

bool recordMatrix(void* p, const kvAttr* attr, KV_DISPLAY_LIST_ATTR_CMD command, const kvMatrix44f& m) {
    return kvRecord(p, attr, command, 33, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) { q._matrix[0] = m; });
}

kvModelViewMatrixAttr* gIdentity = nullptr;

} // namespace

KV_IMPLEMENT_CLASS_EX(kvModelViewMatrixAttr, kvVisualAttribute, false, nullptr, nullptr)
KV_FIELDS(kvModelViewMatrixAttr)
withDefault(KV_FIELD(_m, kvMatrix44fMetaField), kvMatrix44f::identityMatrix);
kvMetaObject::registerClassDestructor(&kvModelViewMatrixAttr::userUnregister);
KV_FIELDS_END

kvModelViewMatrixAttr* kvModelViewMatrixAttr::getIdentityAttr() {
    if (!gIdentity)
        gIdentity = _instantiate(kvCoreHeap::poolByHandle(kKVMemoryPoolStatic));
    return gIdentity;
}

void kvModelViewMatrixAttr::userUnregister() {
    if (gIdentity)
        gIdentity->release();
    gIdentity = nullptr;
}

void kvModelViewMatrixAttr::apply(kvVisualContext* vc) {
    vc->setMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, _m);
}
void kvModelViewMatrixAttr::synchronizeDefault(kvVisualContext* vc) {
    setMatrix(readMatrix(vc, KV_GFX_MATRIX_STACK_MODELVIEW));
}
bool kvModelViewMatrixAttr::compile(void* p) const {
    return recordMatrix(p, this, KV_DISPLAY_LIST_ATTR_CMD_MODELVIEW_MATRIX, _m);
}

KV_IMPLEMENT_CLASS(kvProjectionMatrixAttr, kvVisualAttribute)
KV_FIELDS(kvProjectionMatrixAttr)
withDefault(KV_FIELD(_m, kvMatrix44fMetaField), kvMatrix44f::identityMatrix);
KV_FIELDS_END

void kvProjectionMatrixAttr::apply(kvVisualContext* vc) {
    vc->setMatrix(KV_GFX_MATRIX_STACK_PROJECTION, _m);
}
void kvProjectionMatrixAttr::synchronizeDefault(kvVisualContext* vc) {
    setMatrix(readMatrix(vc, KV_GFX_MATRIX_STACK_PROJECTION));
}
bool kvProjectionMatrixAttr::compile(void* p) const {
    return recordMatrix(p, this, KV_DISPLAY_LIST_ATTR_CMD_PROJECTION_MATRIX, _m);
}

KV_IMPLEMENT_CLASS(kvVertexBlendMatrixAttr, kvVisualAttribute)
KV_FIELDS(kvVertexBlendMatrixAttr)
withDefault(KV_FIELD(_m, kvMatrix44fMetaField), kvMatrix44f::identityMatrix);
onChange(KV_FIELD(_blendMatID, kvUnsignedShortMetaField), &kvVertexBlendMatrixAttr::synchronizeCachedUnitID);
KV_FIELDS_END

int kvVertexBlendMatrixAttr::getUnitCount(kvCapabilityManager* caps) {
    return caps ? caps->getCapability(KV_GFX_CAPABILITY_MAX_VERTEX_BLEND_MATRICES) : 1;
}
void kvVertexBlendMatrixAttr::apply(kvVisualContext* vc) {
    vc->setMatrix(KV_GFX_MATRIX_STACK(KV_GFX_MATRIX_STACK_VERTEX_BLEND_0 + _blendMatID), _m);
}
void kvVertexBlendMatrixAttr::synchronizeDefault(kvVisualContext* vc) {
    setMatrix(readMatrix(vc, KV_GFX_MATRIX_STACK_VERTEX_BLEND_0 + _blendMatID));
}
bool kvVertexBlendMatrixAttr::compile(void* p) const {
    return kvAttr::compile(p);
}

KV_IMPLEMENT_CLASS(kvTextureMatrixAttr, kvVisualAttribute)
KV_FIELDS(kvTextureMatrixAttr)
withDefault(KV_FIELD(_m, kvMatrix44fMetaField), kvMatrix44f::identityMatrix);
onChange(KV_FIELD(_unitID, kvIntMetaField), &kvTextureMatrixAttr::synchronizeCachedUnitID);
withDefault(KV_FIELD(_outputElementCount, kvShortMetaField), int16_t(-1));
KV_FIELD(_isProjective, kvBoolMetaField);
KV_FIELDS_END

int kvTextureMatrixAttr::getUnitCount(kvCapabilityManager* caps) {
    return textureStages(caps);
}
void kvTextureMatrixAttr::apply(kvVisualContext* vc) {
    vc->setMatrix(KV_GFX_MATRIX_STACK(KV_GFX_MATRIX_STACK_TEXTURE_0 + _unitID), _m);
}
void kvTextureMatrixAttr::synchronizeDefault(kvVisualContext* vc) {
    setMatrix(readMatrix(vc, KV_GFX_MATRIX_STACK_TEXTURE_0 + _unitID));
}
bool kvTextureMatrixAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_MATRIX, 37, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) {
                        q._matrix[0] = _m;
                        q._short[0] = _outputElementCount > 0 ? _outputElementCount : 0;
                        q._byte[1] = uint8_t(_unitID);
                        q._byte[2] = _isProjective ? 1 : 0;
                    });
}

KV_IMPLEMENT_CLASS(kvTexGenMatrixAttr, kvVisualAttribute)
KV_FIELDS(kvTexGenMatrixAttr)
withDefault(KV_FIELD(m, kvMatrix44fMetaField), kvMatrix44f::identityMatrix);
onChange(KV_FIELD(_unitID, kvIntMetaField), &kvTexGenMatrixAttr::synchronizeCachedUnitID);
KV_FIELDS_END

bool kvTexGenMatrixAttr::compile(void* p) const {
    return recordMatrix(p, this, KV_DISPLAY_LIST_ATTR_CMD_TEXGEN_MATRIX, m);
}

#define KV_UNIT_SWITCH_ATTR_IMPL(X, setter, getter, command)                                                 \
    KV_IMPLEMENT_CLASS(X, kvVisualAttribute)                                                                 \
    KV_FIELDS(X)                                                                                             \
    KV_FIELD(_enabled, kvBoolMetaField);                                                                     \
    onChange(KV_FIELD(_unitID, kvIntMetaField), &X::synchronizeCachedUnitID);                                \
    KV_FIELDS_END                                                                                            \
    int X::getUnitCount(kvCapabilityManager* caps) {                                                         \
        return textureStages(caps);                                                                          \
    }                                                                                                        \
    void X::apply(kvVisualContext* vc) {                                                                     \
        vc->setter(_unitID, _enabled);                                                                       \
    }                                                                                                        \
    void X::synchronizeDefault(kvVisualContext* vc) {                                                        \
        setState(vc->getter(_unitID));                                                                       \
    }                                                                                                        \
    bool X::compile(void* p) const {                                                                         \
        return kvRecord(p, this, command, 6, kvOtherModes::nothing, [&](kvDisplayListAttrParameters& q) {    \
            q._byte[0] = _enabled ? 1 : 0;                                                                   \
            q._byte[1] = uint8_t(_unitID);                                                                   \
        });                                                                                                  \
    }

KV_UNIT_SWITCH_ATTR_IMPL(kvTextureStateAttr, setTextureStageState, getTextureStageState,
                         KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_STATE)
KV_UNIT_SWITCH_ATTR_IMPL(kvTextureMatrixStateAttr, setTextureMatrixState, getTextureMatrixState,
                         KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_MATRIX_STATE)

KV_IMPLEMENT_CLASS(kvTextureCoordSourceAttr, kvVisualAttribute)
KV_FIELDS(kvTextureCoordSourceAttr)
enumOf(KV_FIELD(_mode, kvEnumMetaField), &getKV_GFX_TEXTURE_COORD_SOURCEMetaEnum,
       KV_GFX_TEXTURE_COORD_SOURCE_VERTEX);
KV_FIELD(_texCoordIndex, kvIntMetaField);
onChange(KV_FIELD(_unitID, kvIntMetaField), &kvTextureCoordSourceAttr::synchronizeCachedUnitID);
KV_FIELDS_END

int kvTextureCoordSourceAttr::getUnitCount(kvCapabilityManager* caps) {
    return textureStages(caps);
}
void kvTextureCoordSourceAttr::apply(kvVisualContext* vc) {
    vc->setTextureStageCoordSource(_unitID, KV_GFX_TEXTURE_COORD_SOURCE(_mode), _texCoordIndex);
}
void kvTextureCoordSourceAttr::synchronizeDefault(kvVisualContext* vc) {
    KV_GFX_TEXTURE_COORD_SOURCE mode = KV_GFX_TEXTURE_COORD_SOURCE_VERTEX;
    int index = 0;
    vc->getTextureStageCoordSource(_unitID, mode, index);
    _mode = mode;
    _texCoordIndex = index;
}
bool kvTextureCoordSourceAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_COORD_SOURCE, 32, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) {
                        q._byte[1] = uint8_t(_unitID);
                        q._byte[2] = uint8_t(_mode);
                        q._byte[3] = uint8_t(_texCoordIndex);
                    });
}

KV_IMPLEMENT_CLASS(kvTextureAddressModeAttr, kvVisualAttribute)
KV_FIELDS(kvTextureAddressModeAttr)
withDefault(KV_FIELD(_enabled, kvBoolMetaField), true);
enumOf(KV_FIELD(_wrapS, kvEnumMetaField), &getKV_GFX_TEXTURE_WRAPMetaEnum, KV_GFX_TEXTURE_WRAP_REPEAT);
KV_FIELDS_END

bool kvTextureAddressModeAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_TEXADDR_MODE, 6, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) {
                        q._byte[0] = _enabled ? 1 : 0;
                        q._byte[1] = uint8_t(_wrapS);
                    });
}

} // namespace Zuz::Attrs
