#pragma once

// Morph targets: the shared base data (vertices and per-coefficient
// displacements), the weight sequence with its per-coefficient keys.

#include <cstdint>

#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvObjectListList.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvMathLists.h"

namespace Zuz::Sg {

class kvMorphSequenceDataList;

class kvMorphBase : public Core::kvObject {
    KV_DECLARE_CLASS(kvMorphBase)

public:
    virtual void configurePrimitive(Gfx::KV_GFX_DRAW type, unsigned int count, unsigned int offset);
    virtual void setPrimitiveLength(unsigned int primitive, unsigned int length);
    virtual unsigned int getPrimitiveLength(unsigned int primitive) const;

    Gfx::kvVertexArray* _vertexArray = nullptr;
    Gfx::kvIndexArray* _indexArray = nullptr;
    int32_t _vertCount = 0;
    int32_t _coefCount = 0;
    Math::kvVec3fListList* _posDispList = nullptr;
    Core::kvIntListList* _posIndexList = nullptr;
    Math::kvVec3fListList* _normDispList = nullptr;
    Core::kvIntListList* _normIndexList = nullptr;
    int32_t _primType = 0;
    uint32_t _numPrims = 0;
    uint32_t _offset = 0;
    Core::kvUnsignedIntList* _primLengths = nullptr;
    Gfx::kvPrimLengthArray* _stripLengths = nullptr;
    KV_FIELD_HANDLES(_vertexArray, _indexArray, _vertCount, _coefCount, _posDispList, _posIndexList,
                     _normDispList, _normIndexList, _primType, _numPrims, _offset, _primLengths,
                     _stripLengths)
};

// Key-framed weights of a morph's coefficients.
class kvMorphSequence : public Core::kvObject {
    KV_DECLARE_CLASS(kvMorphSequence)

public:
    enum PLAY_MODE : int32_t { REPEAT = 0, CLAMP = 1, BOUNCE = 2, LOOP = 3, BOUNCEONCE = 4 };
    enum INTERPOLATION_METHOD : int32_t { NONE = 0, LINEAR = 1, BEZIER = 2 };
    static Core::kvMetaEnum* getPLAY_MODEMetaEnum();
    static Core::kvMetaEnum* getINTERPOLATION_METHODMetaEnum();

    int32_t _playMode = REPEAT;
    int32_t _interpolationMethod = LINEAR;
    int32_t _coefCount = 0;
    kvMorphSequenceDataList* _coefList = nullptr;
    int32_t _keyCount = -1; // -1 while the tracks keep their own key times
    Core::kvUnsignedIntList* _timeList = nullptr;
    int32_t _lastKey = 0;
    bool _unifTime = false;
    float _startTime = 0;
    int64_t _keyFrameTimeOffset = 0;
    uint32_t _animationDuration = 0;
    KV_FIELD_HANDLES(_playMode, _interpolationMethod, _coefCount, _coefList, _keyCount, _timeList, _lastKey,
                     _unifTime, _startTime, _keyFrameTimeOffset, _animationDuration)
};

// The keys of one coefficient.
class kvMorphSequenceData : public Core::kvObject {
    KV_DECLARE_CLASS(kvMorphSequenceData)

public:
    int32_t _keyCount = 0;
    Core::kvUnsignedIntList* _timeList = nullptr;
    Core::kvFloatList* _dataList = nullptr;
    Core::kvFloatList* _interpList = nullptr;
    int32_t _lastKey = -1;
    bool _unifTime = false;
    KV_FIELD_HANDLES(_keyCount, _timeList, _dataList, _interpList, _lastKey, _unifTime)
};

KV_OBJECT_LIST_CLASS(kvMorphSequenceDataList, kvMorphSequenceData)

} // namespace Zuz::Sg
