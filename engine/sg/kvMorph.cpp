#include "engine/sg/kvMorph.h"

#include "engine/core/object/kvMetaEnum.h"
#include "engine/sg/kvAnimFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Gfx;
using namespace Math;
using namespace AnimFields;

KV_IMPLEMENT_CLASS(kvMorphBase, kvObject)
KV_FIELDS(kvMorphBase)
KV_OBJECT_FIELD(_vertexArray, kvVertexArray);
KV_OBJECT_FIELD(_indexArray, kvIndexArray);
KV_FIELD(_vertCount, kvIntMetaField);
KV_FIELD(_coefCount, kvIntMetaField);
KV_OBJECT_FIELD(_posDispList, kvVec3fListList);
KV_OBJECT_FIELD(_posIndexList, kvIntListList);
KV_OBJECT_FIELD(_normDispList, kvVec3fListList);
KV_OBJECT_FIELD(_normIndexList, kvIntListList);
enumOf(KV_FIELD(_primType, kvEnumMetaField), &getKV_GFX_DRAWMetaEnum, 0);
KV_FIELD(_numPrims, kvUnsignedIntMetaField);
KV_FIELD(_offset, kvUnsignedIntMetaField);
KV_OBJECT_FIELD(_primLengths, kvUnsignedIntList);
KV_OBJECT_FIELD(_stripLengths, kvPrimLengthArray);
KV_FIELDS_END

void kvMorphBase::configurePrimitive(KV_GFX_DRAW type, unsigned int count, unsigned int offset) {
    _primType = type;
    _numPrims = count;
    _offset = offset;
    if (!_primLengths)
        _primLengths = kvUnsignedIntList::_instantiate();
    if (_primLengths)
        _primLengths->setCount(int(count));
}

void kvMorphBase::setPrimitiveLength(unsigned int primitive, unsigned int length) {
    if (_primLengths && primitive < unsigned(_primLengths->getCount()))
        (*_primLengths)[int(primitive)] = length;
}

unsigned int kvMorphBase::getPrimitiveLength(unsigned int primitive) const {
    return _primLengths && primitive < unsigned(_primLengths->getCount()) ? (*_primLengths)[int(primitive)]
                                                                          : 0;
}

KV_IMPLEMENT_CLASS(kvMorphSequence, kvObject)
KV_FIELDS(kvMorphSequence)
enumOf(KV_FIELD(_playMode, kvEnumMetaField), &kvMorphSequence::getPLAY_MODEMetaEnum, REPEAT);
enumOf(KV_FIELD(_interpolationMethod, kvEnumMetaField), &kvMorphSequence::getINTERPOLATION_METHODMetaEnum,
       LINEAR);
KV_FIELD(_coefCount, kvIntMetaField);
constructed(KV_OBJECT_FIELD(_coefList, kvMorphSequenceDataList));
KV_FIELD(_keyCount, kvIntMetaField)->setDefault(-1);
constructed(KV_OBJECT_FIELD(_timeList, kvUnsignedIntList));
KV_FIELD(_lastKey, kvIntMetaField);
KV_FIELD(_unifTime, kvBoolMetaField);
KV_FIELD(_startTime, kvFloatMetaField);
KV_FIELD(_keyFrameTimeOffset, kvLongMetaField);
KV_FIELD(_animationDuration, kvUnsignedIntMetaField);
KV_FIELDS_END

kvMetaEnum* kvMorphSequence::getPLAY_MODEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"REPEAT", "CLAMP", "BOUNCE", "LOOP", "BOUNCEONCE"};
    static const int values[] = {0, 1, 2, 3, 4};
    return kvLazyMetaEnum(&meta, "PLAY_MODE", names, values, 5);
}

kvMetaEnum* kvMorphSequence::getINTERPOLATION_METHODMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"NONE", "LINEAR", "BEZIER"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "INTERPOLATION_METHOD", names, values, 3);
}

KV_IMPLEMENT_CLASS(kvMorphSequenceData, kvObject)
KV_FIELDS(kvMorphSequenceData)
KV_FIELD(_keyCount, kvIntMetaField);
constructed(KV_OBJECT_FIELD(_timeList, kvUnsignedIntList));
constructed(KV_OBJECT_FIELD(_dataList, kvFloatList));
constructed(KV_OBJECT_FIELD(_interpList, kvFloatList));
KV_FIELD(_lastKey, kvIntMetaField)->setDefault(-1);
KV_FIELD(_unifTime, kvBoolMetaField);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvMorphSequenceDataList, kvObjectList, kvMorphSequenceData)

} // namespace Zuz::Sg
