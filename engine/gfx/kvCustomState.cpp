#include "engine/gfx/kvCustomState.h"

#include "engine/core/object/kvDataLists.h"

#include <cstddef>

#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvVisualContext.h"
#include "engine/math/kvMathMetaField.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;

KV_IMPLEMENT_ABSTRACT_CLASS(kvCustomState, kvNamedObject)
KV_FIELDS(kvCustomState)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvCustomVectorState, kvCustomState)
KV_FIELDS(kvCustomVectorState)
KV_GFX_LIBRARY_START;
KV_FIELD(_value, Math::kvVec4fMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvCustomMatrixState, kvCustomState)
KV_FIELDS(kvCustomMatrixState)
KV_GFX_LIBRARY_START;
KV_FIELD(_value, Math::kvMatrix44fMetaField)->setDefault(Math::kvMatrix44f::identityMatrix);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvCustomStateCollection, kvObjectList)
KV_FIELDS(kvCustomStateCollection)
KV_GFX_LIBRARY_START;
KV_DEFER(kvCustomState);
KV_FIELD(_name, kvStringMetaField);
enumOf(KV_FIELD(_flags, kvEnumMetaField),
       &kvCustomStateCollection::getKV_CUSTOM_STATE_COLLECTION_FLAGSMetaEnum);
KV_FIELDS_END

kvMetaEnum* kvCustomStateCollection::KV_CUSTOM_STATE_COLLECTION_FLAGS_Meta = nullptr;
kvMetaEnum* kvCustomStateCollection::getKV_CUSTOM_STATE_COLLECTION_FLAGSMetaEnum() {
    static const char* const names[] = {"KV_CUSTOM_STATE_COLLECTION_FLAG_LIGHTS"};
    static const int values[] = {KV_CUSTOM_STATE_COLLECTION_FLAG_LIGHTS};
    return kvLazyMetaEnum(&KV_CUSTOM_STATE_COLLECTION_FLAGS_Meta, "KV_CUSTOM_STATE_COLLECTION_FLAGS", names,
                          values, 1);
}

KV_IMPLEMENT_CLASS(kvCustomStateField, kvNamedObject)
KV_FIELDS(kvCustomStateField)
KV_GFX_LIBRARY_START;
KV_FIELD(_stateCollectionHandle, kvUnsignedIntMetaField);
KV_OBJECT_FIELD(_stateField, kvMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvGfxStateModifierList, kvDataList)
KV_FIELDS(kvGfxStateModifierList)
KV_GFX_LIBRARY_START;
{
    kvMemoryRefMetaField* data = KV_REDECLARE_FIELD(_data, kvMemoryRefMetaField);
    kvSetUpListBlockField(data, kvEnumMetaField::getMetaField());
}
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvGfxShaderConstant, kvNamedObject)
KV_FIELDS(kvGfxShaderConstant)
KV_GFX_LIBRARY_START;
KV_FIELD(_baseRegister, kvUnsignedIntMetaField);
KV_FIELD(_parameterName, kvStringMetaField);
KV_FIELD(_elementSize, kvUnsignedIntMetaField)->setDefault(1);
KV_FIELD(_vectorWidth, kvUnsignedIntMetaField)->setDefault(4);
KV_FIELD(_elementIndex, kvUnsignedIntMetaField);
KV_FIELD(_elementCount, kvUnsignedIntMetaField)->setDefault(1);
KV_OBJECT_FIELD(_modifiers, kvGfxStateModifierList)->_construct = true;
KV_FIELD(_reserved, kvUnsignedIntMetaField);
KV_FIELD(_stateFieldHandle, kvIntMetaField)->setDefault(-1);
KV_FIELDS_END

int kvGfxShaderConstant::getStateFieldHandle(kvVisualContext* context) {
    if (_stateFieldHandle < 0 && context) {
        const char* name = _name.get();
        _stateFieldHandle = context->getStateFieldHandle(name ? name : "");
    }
    return _stateFieldHandle;
}

KV_IMPLEMENT_CLASS(kvGfxShaderDefine, kvNamedObject)
KV_FIELDS(kvGfxShaderDefine)
KV_GFX_LIBRARY_START;
KV_OBJECT_FIELD(_value, kvObject);
KV_FIELD(_enabledState, kvBoolMetaField)->setDefault(true);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvTextureSamplerSource, kvNamedObject)
KV_FIELDS(kvTextureSamplerSource)
KV_GFX_LIBRARY_START;
KV_FIELD(_textureUnit, kvUnsignedIntMetaField);
KV_FIELD(_samplerNumber, kvUnsignedIntMetaField);
KV_FIELD(_reserved, kvUnsignedIntMetaField);
KV_FIELDS_END

kvMetaEnum* getCONTEXT_TRACKABLEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"TRACK_PROJECTION_MODELVIEW",
                                        "TRACK_PROJECTION",
                                        "TRACK_MODELVIEW",
                                        "TRACK_TEXTURE_0",
                                        "TRACK_TEXTURE_1",
                                        "TRACK_TEXTURE_2",
                                        "TRACK_TEXTURE_3",
                                        "TRACK_TEXTURE_4",
                                        "TRACK_TEXTURE_5",
                                        "TRACK_TEXTURE_6",
                                        "TRACK_TEXTURE_7",
                                        "TRACK_VERTEX_BLEND_0",
                                        "TRACK_VERTEX_BLEND_1",
                                        "TRACK_VERTEX_BLEND_2",
                                        "TRACK_VERTEX_BLEND_3",
                                        "TRACK_VERTEX_BLEND_MATRICES",
                                        "TRACK_DIRECTIONAL_LIGHT_BUNDLE",
                                        "TRACK_POINT_LIGHT_BUNDLE",
                                        "TRACK_AMBIENT_LIGHT",
                                        "TRACK_DIRECTIONAL_LIGHT_BUNDLE_WORLD",
                                        "TRACK_POINT_LIGHT_BUNDLE_WORLD",
                                        "TRACK_TRACKABLE_COUNT"};
    static const int values[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    return kvLazyMetaEnum(&meta, "CONTEXT_TRACKABLE", names, values, 22);
}

kvMetaEnum* getCONTEXT_TRACKABLE_ARGUMENTMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"TRACK_MATRIX_NOOP", "TRACK_MATRIX_TRANSPOSE", "TRACK_MATRIX_INVERT",
                                        "TRACK_MATRIX_INVERT_TRANSPOSE"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&meta, "CONTEXT_TRACKABLE_ARGUMENT", names, values, 4);
}

KV_IMPLEMENT_FIELD_KIND(kvTrackedElementMetaField, kvCompoundMetaField)
KV_FIELDS(kvTrackedElementMetaField)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

void kvTrackedElementMetaField::arkRegisterCompoundFields(kvMetaFieldList* list) {
    enumOf(addSubField<kvEnumMetaField>(list, "which", int(offsetof(kvTrackedElement, which))),
           &getCONTEXT_TRACKABLEMetaEnum);
    addSubField<kvIntMetaField>(list, "place", int(offsetof(kvTrackedElement, place)));
    addSubField<kvIntMetaField>(list, "arg0", int(offsetof(kvTrackedElement, arg0)));
}

KV_IMPLEMENT_CLASS(kvTrackedElementList, kvDataList)
KV_FIELDS(kvTrackedElementList)
KV_GFX_LIBRARY_START;
kvSetUpListBlockField(KV_REDECLARE_FIELD(_data, kvMemoryRefMetaField),
                      kvTrackedElementMetaField::getMetaField());
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvCustomStateCollectionList, kvObjectList, kvCustomStateCollection)
KV_IMPLEMENT_OBJECT_LIST(kvCustomStateFieldList, kvObjectList, kvCustomStateField)
KV_IMPLEMENT_OBJECT_LIST(kvCustomVectorStateList, kvObjectList, kvCustomVectorState)
KV_IMPLEMENT_OBJECT_LIST(kvCustomMatrixStateList, kvObjectList, kvCustomMatrixState)
KV_IMPLEMENT_OBJECT_LIST(kvGfxShaderConstantList, kvObjectList, kvGfxShaderConstant)
KV_IMPLEMENT_OBJECT_LIST(kvGfxShaderDefineList, kvObjectList, kvGfxShaderDefine)
KV_IMPLEMENT_OBJECT_LIST(kvTextureSamplerSourceList, kvObjectList, kvTextureSamplerSource)

} // namespace Zuz::Gfx
