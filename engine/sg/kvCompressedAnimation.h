#pragma once

// Compressed key-frame animation: whole animations kept as one stream of the
// animation-stream codec and played through decoder contexts, and quantised
// sequences that keep keys as 16-bit values with a base and a range.

#include <cstdint>

#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObjectListList.h"
#include "engine/sg/kvAnimation.h"
#include "engine/sg/kvAnimationCombiner.h"
#include "engine/sg/kvTransformSource.h"

namespace Zuz::Sg {

// The animation-stream codec's start and stop. The scene-graph module passes no
// memory-management interface (the codec then uses its own allocator).
struct PgMemoryManagementInterface;
class PgAnimationEngine {
public:
    static void Init(PgMemoryManagementInterface* memory);
    static void unInit(PgMemoryManagementInterface* memory);
    static int getInitCount();
};

// One compressed animation for all its tracks.
class kvOstrelAnimationSource : public Core::kvObject {
    KV_DECLARE_CLASS(kvOstrelAnimationSource)

public:
    enum PLAY_MODE : int32_t { REPEAT = 0, CLAMP = 1, BOUNCE = 2, LOOP = 3 };
    enum DRIVEN_CHANNEL : int32_t { TRANSLATION = 1, QUATERNION_ROTATION = 2, EULER_ROTATION = 4, SCALE = 8 };
    enum INTERPOLATION_METHOD : int32_t { NONE = 0, LINEAR = 1, BEZIER = 2, SLERP = 3 };
    static Core::kvMetaEnum* getPLAY_MODEMetaEnum();
    static Core::kvMetaEnum* getDRIVEN_CHANNELMetaEnum();
    static Core::kvMetaEnum* getINTERPOLATION_METHODMetaEnum();
    static void userRegister();
    static void userUnregister();

    void userInstantiate(bool bootstrap) override;
    void userResetFields(bool deep) override;
    void postFileRead() override;
    // Each evaluating operation takes the track index as its last argument.
    virtual void getMatrix(Math::kvMatrix44f& out, long long time, int track);
    virtual void getMatrix(Math::kvMatrix44f& out, long long time, int& keyHint,
                           kvTransformSourceParameters* parameters, int track);
    virtual void getQuaternion(Math::kvQuaternionf& out, long long time, int track);
    virtual void getQuaternion(Math::kvQuaternionf& out, long long time, int& keyHint,
                               kvTransformSourceParameters* parameters, int track);
    virtual void getQuaternionAndTranslation(Math::kvQuaternionf& q, Math::kvVec3f& t, long long time,
                                             int track);
    virtual void getQuaternionAndTranslation(Math::kvQuaternionf& q, Math::kvVec3f& t, long long time,
                                             int& keyHint, kvTransformSourceParameters* parameters,
                                             int track);

    char* _ostrelAnimationStream = nullptr;
    uint8_t _interpolationMethod[3] = {};
    uint8_t _drivenChannels = TRANSLATION | QUATERNION_ROTATION;
    int32_t _playMode = REPEAT;
    float _lastUpdateTimef = -1;
    int64_t _lastUpdateTime = -1;
    KV_FIELD_HANDLES(_ostrelAnimationStream, _interpolationMethod, _drivenChannels, _playMode,
                     _lastUpdateTimef, _lastUpdateTime)
};

// The transform source of one track of a compressed animation.
class kvOstrelTransformSource : public kvTransformSource {
    KV_DECLARE_CLASS(kvOstrelTransformSource)

public:
    void getMatrix(Math::kvMatrix44f& out, long long time) override;
    void getMatrix(Math::kvMatrix44f& out, long long time, int& keyHint,
                   kvTransformSourceParameters* parameters) override;
    void getQuaternion(Math::kvQuaternionf& out, long long time) override;
    void getQuaternion(Math::kvQuaternionf& out, long long time, int& keyHint,
                       kvTransformSourceParameters* parameters) override;
    void getQuaternionAndTranslation(Math::kvQuaternionf& q, Math::kvVec3f& t, long long time) override;
    void getQuaternionAndTranslation(Math::kvQuaternionf& q, Math::kvVec3f& t, long long time, int& keyHint,
                                     kvTransformSourceParameters* parameters) override;
    long long getFirstFrameTime() override { return 0; }
    long long getLastFrameTime() override { return 0; }

    int32_t _trackId = -1;
    kvOstrelAnimationSource* _ostrelAnimationSource = nullptr;
    KV_FIELD_HANDLES(_trackId, _ostrelAnimationSource)
};

// The pool of decoder contexts; all its lists are run-time only.
class kvOstrelContextPool : public Core::kvObject {
    KV_DECLARE_CLASS(kvOstrelContextPool)

public:
    void userDeallocateFields() override;
    void userResetFields(bool deep) override;
    // The lists are not stored: a pool read from a file makes fresh ones.
    void postFileRead() override;

    Core::kvPointerListList* _poolList = nullptr;
    Core::kvUnsignedIntList* _boneCountList = nullptr;
    Core::kvUnsignedIntList* _freeIndexList = nullptr;
    KV_FIELD_HANDLES(_poolList, _boneCountList, _freeIndexList)
};

// The animation state of a compressed animation, with its decoder context.
class kvOstrelAnimationState : public kvAnimationState {
    KV_DECLARE_CLASS(kvOstrelAnimationState)

public:
    static void userRegister();
    static void userUnregister();
    // Switches the codec's animation states on or off (see the .cpp).
    static void setOstrelEnabled(bool on);
    static bool isOstrelEnabled() { return _enabled; }

    void postFileRead() override;
    void activate() override;
    void deactivate() override;
    void preVisit() override;
    void postVisit() override;

    void* _context = nullptr;
    bool _fastCacheDecodingState = true;
    KV_FIELD_HANDLES(_context, _fastCacheDecodingState)

    static kvOstrelContextPool* _contextPool;

private:
    static bool _enabled;
    static Core::kvMetaObject::MetaGetter _savedStateProxy;
    static Core::kvMetaObject::MetaGetter _savedWriteProxy;
};

// A key-frame sequence quantised to 16 bits: value = base + q × (range / 65535).
class kvCompressedAnimationSequenceQS : public kvAnimationSequence {
    KV_DECLARE_CLASS(kvCompressedAnimationSequenceQS)

public:
    void getMatrix(Math::kvMatrix44f& out, long long time) override;
    using kvTransformSource::getMatrix;
    void getQuaternion(Math::kvQuaternionf& out, long long time) override;
    void getQuaternion(Math::kvQuaternionf& out, long long time, int& keyHint,
                       kvTransformSourceParameters* parameters) override;
    void getQuaternionAndTranslation(Math::kvQuaternionf& q, Math::kvVec3f& t, long long time) override;
    using kvTransformSource::getQuaternionAndTranslation;

    unsigned char getComponentChannels() const override { return _channels; }
    int getTranslationCount() const override;
    Math::kvVec3f getTranslation(int key) const override;
    void removeTranslationChannel() override;
    int getScaleCount() const override { return 0; }
    Math::kvVec3f getScale(int) const override { return {1, 1, 1}; }
    void removeScaleChannel() override {}
    long long getKeyframeTimeOffset() override { return 0; }
    long long getTimeAsLong(int key) const override;
    unsigned long long getDuration() override { return _animationDuration; }

    // Fills the sequence from a full one; false when that has no keys.
    virtual bool configure(kvTransformSequence1_5* source);
    virtual void setDuration(unsigned long long duration) { _animationDuration = duration; }
    virtual bool getTranslation(int key, Math::kvVec3f& out) const;
    virtual void constructInterpolatedTranslation(Math::kvVec3f& out, int a, int b, float f) const;
    virtual void constructInterpolatedQuaternion(Math::kvQuaternionf& out, int a, int b, float f) const;

    int getKeyCount() const;
    bool getQuaternion(int key, Math::kvQuaternionf& out) const;

    Core::kvUnsignedShortList* _compressedTranslationList = nullptr;
    Core::kvUnsignedShortList* _compressedQuaternionList = nullptr;
    Core::kvUnsignedShortList* _compressedTimeList = nullptr;
    float _translationBase = 0;
    float _translationRangeOverMaxUShort = 0;
    float _quaternionBase = 0;
    float _quaternionRangeOverMaxUShort = 0;
    uint64_t _animationDuration = UINT64_MAX;
    int32_t _playMode = 0;
    int32_t _lastTime = 1;
    uint8_t _channels = 0;
    uint8_t _interpolationMethod[3] = {};
    KV_FIELD_HANDLES(_compressedTranslationList, _compressedQuaternionList, _compressedTimeList,
                     _translationBase, _translationRangeOverMaxUShort, _quaternionBase,
                     _quaternionRangeOverMaxUShort, _animationDuration, _playMode, _lastTime, _channels,
                     _interpolationMethod)

protected:
    void bracket(long long time, int& a, int& b, float& f) const;
};

class kvCompressedBezierAnimationSequenceQS : public kvCompressedAnimationSequenceQS {
    KV_DECLARE_CLASS(kvCompressedBezierAnimationSequenceQS)

public:
    bool configure(kvTransformSequence1_5* source) override;
    void constructInterpolatedTranslation(Math::kvVec3f& out, int a, int b, float f) const override;

    Core::kvUnsignedShortList* _compressedBezierTranslationData = nullptr;
    float _bezierTranslationBase = 0;
    float _bezierTranslationRangeOverMaxUShort = 0;
    KV_FIELD_HANDLES(_compressedBezierTranslationData, _bezierTranslationBase,
                     _bezierTranslationRangeOverMaxUShort)
};

// The packed key-frame data of a transform sequence.
class kvCompressedTransformSequence1_5Data : public Core::kvObject {
    KV_DECLARE_CLASS(kvCompressedTransformSequence1_5Data)

public:
    Core::kvUnsignedShortList* _compressedTranslationList = nullptr;
    Core::kvUnsignedShortList* _compressedQuatList = nullptr;
    Core::kvUnsignedShortList* _compressedScaleList = nullptr;
    Core::kvUnsignedShortList* _compressedTimeList = nullptr;
    float _translationBase = 0;
    float _translationRange = 0;
    float _quatBase = 0;
    float _quatRange = 0;
    float _scaleBase = 0;
    float _scaleRange = 0;
    KV_FIELD_HANDLES(_compressedTranslationList, _compressedQuatList, _compressedScaleList,
                     _compressedTimeList, _translationBase, _translationRange, _quatBase, _quatRange,
                     _scaleBase, _scaleRange)
};

} // namespace Zuz::Sg
