#pragma once

// Render state that the fixed pipeline does not know, and the descriptors that
// bind shader parameters, samplers, preprocessor symbols and tracked context
// states to it. The context's registry of these states is in kvVisualContext.

#include <cstdint>

#include "engine/core/object/kvCompoundMetaField.h"
#include "engine/core/object/kvDataList.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvStringRef.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec4f.h"

namespace Zuz::Gfx {

class kvVisualContext;

// An abstract value holder; _name names it.
class kvCustomState : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvCustomState)
};

class kvCustomVectorState : public kvCustomState {
    KV_DECLARE_CLASS(kvCustomVectorState)

public:
    // Lets a derived state refresh _value from the context before it is read.
    virtual int update(kvVisualContext*) { return 1; }

    Math::kvVec4f _value;
    KV_FIELD_HANDLES(_value)
};

class kvCustomMatrixState : public kvCustomState {
    KV_DECLARE_CLASS(kvCustomMatrixState)

public:
    virtual int update(kvVisualContext*) { return 1; }

    Math::kvMatrix44f _value = Math::kvMatrix44f::identityMatrix;
    KV_FIELD_HANDLES(_value)
};

// The states registered together under one name.
class kvCustomStateCollection : public Core::kvTObjectList<kvCustomState> {
    KV_DECLARE_CLASS(kvCustomStateCollection)

public:
    enum KV_CUSTOM_STATE_COLLECTION_FLAGS : int32_t { KV_CUSTOM_STATE_COLLECTION_FLAG_LIGHTS = 1 };
    static Core::kvMetaEnum* getKV_CUSTOM_STATE_COLLECTION_FLAGSMetaEnum();
    static Core::kvMetaEnum* KV_CUSTOM_STATE_COLLECTION_FLAGS_Meta;

    Core::kvStringRef _name;
    uint32_t _flags = 0;
    KV_FIELD_HANDLES(_name, _flags)
};

// One addressable value: "collection.field".
class kvCustomStateField : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvCustomStateField)

public:
    uint32_t _stateCollectionHandle = 0;
    Core::kvMetaField* _stateField = nullptr;
    KV_FIELD_HANDLES(_stateCollectionHandle, _stateField)
};

// The operations applied to fetched state values, in list order.
class kvGfxStateModifierList : public Core::kvTDataList<KV_GFX_STATE_MODIFIER> {
    KV_DECLARE_CLASS(kvGfxStateModifierList)
    KV_FIELD_HANDLES(_data)
};

// Binds one shader parameter to a state field named by _name.
class kvGfxShaderConstant : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvGfxShaderConstant)

public:
    // The cached handle; asked of the context while it is negative.
    int getStateFieldHandle(kvVisualContext* context);

    uint32_t _baseRegister = 0;
    Core::kvStringRef _parameterName;
    uint32_t _elementSize = 1;
    uint32_t _vectorWidth = 4;
    uint32_t _elementIndex = 0;
    uint32_t _elementCount = 1;
    kvGfxStateModifierList* _modifiers = nullptr;
    uint32_t _reserved = 0;
    int32_t _stateFieldHandle = -1;
    KV_FIELD_HANDLES(_baseRegister, _parameterName, _elementSize, _vectorWidth, _elementIndex, _elementCount,
                     _modifiers, _reserved, _stateFieldHandle)
};

// A preprocessor symbol for shader compilation; _name is the symbol.
class kvGfxShaderDefine : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvGfxShaderDefine)

public:
    Core::kvObject* _value = nullptr;
    bool _enabledState = true;
    KV_FIELD_HANDLES(_value, _enabledState)
};

// Binds the pixel-shader sampler named _name to a texture unit.
class kvTextureSamplerSource : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvTextureSamplerSource)

public:
    uint32_t _textureUnit = 0;
    uint32_t _samplerNumber = 0;
    uint32_t _reserved = 0;
    KV_FIELD_HANDLES(_textureUnit, _samplerNumber, _reserved)
};

enum CONTEXT_TRACKABLE : int32_t {
    TRACK_PROJECTION_MODELVIEW = 0,
    TRACK_PROJECTION = 1,
    TRACK_MODELVIEW = 2,
    TRACK_TEXTURE_0 = 3,
    TRACK_TEXTURE_1 = 4,
    TRACK_TEXTURE_2 = 5,
    TRACK_TEXTURE_3 = 6,
    TRACK_TEXTURE_4 = 7,
    TRACK_TEXTURE_5 = 8,
    TRACK_TEXTURE_6 = 9,
    TRACK_TEXTURE_7 = 10,
    TRACK_VERTEX_BLEND_0 = 11,
    TRACK_VERTEX_BLEND_1 = 12,
    TRACK_VERTEX_BLEND_2 = 13,
    TRACK_VERTEX_BLEND_3 = 14,
    TRACK_VERTEX_BLEND_MATRICES = 15,
    TRACK_DIRECTIONAL_LIGHT_BUNDLE = 16,
    TRACK_POINT_LIGHT_BUNDLE = 17,
    TRACK_AMBIENT_LIGHT = 18,
    TRACK_DIRECTIONAL_LIGHT_BUNDLE_WORLD = 19,
    TRACK_POINT_LIGHT_BUNDLE_WORLD = 20,
    TRACK_TRACKABLE_COUNT = 21
};
enum CONTEXT_TRACKABLE_ARGUMENT : int32_t {
    TRACK_MATRIX_NOOP = 0,
    TRACK_MATRIX_TRANSPOSE = 1,
    TRACK_MATRIX_INVERT = 2,
    TRACK_MATRIX_INVERT_TRANSPOSE = 3
};
Core::kvMetaEnum* getCONTEXT_TRACKABLEMetaEnum();
Core::kvMetaEnum* getCONTEXT_TRACKABLE_ARGUMENTMetaEnum();

// One tracked context state: which, the first constant register, an argument.
struct kvTrackedElement {
    int32_t which = TRACK_PROJECTION_MODELVIEW;
    int32_t place = 0;
    int32_t arg0 = TRACK_MATRIX_NOOP;
};
static_assert(sizeof(kvTrackedElement) == 12);

class kvTrackedElementMetaField : public Core::kvCompoundMetaField {
    KV_DECLARE_FIELD_KIND(kvTrackedElementMetaField)

public:
    int computeSize() const override { return int(sizeof(kvTrackedElement)); }
    int computeTypeSize() const override { return int(sizeof(kvTrackedElement)); }
    void arkRegisterCompoundFields(Core::kvMetaFieldList* list) override;
};

class kvTrackedElementList : public Core::kvTDataNoOperatorList<kvTrackedElement> {
    KV_DECLARE_CLASS(kvTrackedElementList)
    KV_FIELD_HANDLES(_data)
};

KV_OBJECT_LIST_CLASS(kvCustomStateCollectionList, kvCustomStateCollection)
KV_OBJECT_LIST_CLASS(kvCustomStateFieldList, kvCustomStateField)
KV_OBJECT_LIST_CLASS(kvCustomVectorStateList, kvCustomVectorState)
KV_OBJECT_LIST_CLASS(kvCustomMatrixStateList, kvCustomMatrixState)
KV_OBJECT_LIST_CLASS(kvGfxShaderConstantList, kvGfxShaderConstant)
KV_OBJECT_LIST_CLASS(kvGfxShaderDefineList, kvGfxShaderDefine)
KV_OBJECT_LIST_CLASS(kvTextureSamplerSourceList, kvTextureSamplerSource)

} // namespace Zuz::Gfx
