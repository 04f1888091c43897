#pragma once

// Sources of animated transforms: the abstract source every transform, track
// and compiled transform reads its matrix from for a time (nanoseconds), and
// the key-frame sequence that is its common concrete form.

#include <cstdint>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/math/kvMathLists.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvQuaternionf.h"
#include "engine/math/kvVec3f.h"

namespace Zuz::Core {
class kvMetaEnum;
}

namespace Zuz::Sg {

class kvCompressedTransformSequence1_5Data;

// The cycle a time falls in (low 32 bits of time / duration) and, in
// remainder, the time within it. The last pair asked is answered again
// without dividing. A zero duration gives cycle 0 and remainder 0.
unsigned int getCycleTime(unsigned long long time, unsigned long long duration,
                          unsigned long long* remainder);

// The type of the optional last argument of the evaluating operations.
class kvTransformSourceParameters : public Core::kvObject {
    KV_DECLARE_CLASS(kvTransformSourceParameters)
};

class kvTransformSource : public Core::kvObject {
    KV_DECLARE_CLASS(kvTransformSource)

public:
    virtual void getMatrix(Math::kvMatrix44f& out, long long time) = 0;
    // The forms with a key hint and parameters start their search at the key
    // the hint names and leave there the key they used.
    virtual void getMatrix(Math::kvMatrix44f& out, long long time, int& keyHint,
                           kvTransformSourceParameters* parameters);
    virtual void getQuaternion(Math::kvQuaternionf& out, long long time) = 0;
    virtual void getQuaternion(Math::kvQuaternionf& out, long long time, int& keyHint,
                               kvTransformSourceParameters* parameters);
    virtual void getQuaternionAndTranslation(Math::kvQuaternionf& q, Math::kvVec3f& t, long long time) = 0;
    virtual void getQuaternionAndTranslation(Math::kvQuaternionf& q, Math::kvVec3f& t, long long time,
                                             int& keyHint, kvTransformSourceParameters* parameters);
    virtual bool isTransformable() const { return false; }
    virtual void transform(const Math::kvMatrix44f&) {}
    virtual long long getFirstFrameTime() { return 0; }
    virtual long long getLastFrameTime() { return 0; }
    virtual void reset() {}
};

class kvTransformSequence : public kvTransformSource {
    KV_DECLARE_CLASS(kvTransformSequence)

public:
    enum PLAY_MODE : int32_t { REPEAT = 0, CLAMP = 1, BOUNCE = 2, LOOP = 3 };
    enum INTERPOLATION_METHOD : int32_t { NONE = 0, LINEAR = 1, BEZIER = 2, SLERP = 3 };
    enum DRIVEN_CHANNEL : int32_t { TRANSLATION = 1, QUATERNION_ROTATION = 2, EULER_ROTATION = 4, SCALE = 8 };
    static Core::kvMetaEnum* getPLAY_MODEMetaEnum();
    static Core::kvMetaEnum* getINTERPOLATION_METHODMetaEnum();
    static Core::kvMetaEnum* getDRIVEN_CHANNELMetaEnum();

    using kvTransformSource::getMatrix;
    using kvTransformSource::getQuaternion;
    void getMatrix(Math::kvMatrix44f& out, long long time, int& keyHint,
                   kvTransformSourceParameters* parameters) override;
    void getQuaternion(Math::kvQuaternionf& out, long long time, int& keyHint,
                       kvTransformSourceParameters* parameters) override;
    bool isTransformable() const override { return true; }
    void transform(const Math::kvMatrix44f& m) override;
    void reset() override { _lastTime = 1; }

    virtual void removeKeyFrame(int key) = 0;
    virtual void insertKeyFrame(int key) = 0;
    virtual void setKeyFrameCount(int count) = 0;
    virtual int getKeyFrameCount() const = 0;
    virtual void setTranslation(int key, const Math::kvVec3f* value) = 0;
    virtual int getTranslationCount() const = 0;
    virtual const Math::kvVec3f* getTranslation(int key) const = 0;
    virtual Math::kvVec3fList* getTranslationList() = 0;
    virtual void setQuaternion(int key, const Math::kvQuaternionf* value) = 0;
    virtual const Math::kvQuaternionf* getQuaternion(int key) const = 0;
    virtual void setEulerRotation(int key, const Math::kvVec3f* value) = 0;
    virtual Math::kvVec3f getEulerRotation(int key) const = 0;
    virtual void setScale(int key, const Math::kvVec3f* value) = 0;
    virtual const Math::kvVec3f* getScale(int key) const = 0;
    virtual void setTimeAsLong(int key, long long time) = 0;
    virtual long long getTimeAsLong(int key) const = 0;
    virtual void setInterpolationMethod(DRIVEN_CHANNEL channel, INTERPOLATION_METHOD method) = 0;
    virtual void setComponentChannels(unsigned char channels) = 0;
    virtual INTERPOLATION_METHOD getInterpolationMethod(DRIVEN_CHANNEL channel) const = 0;
    virtual unsigned char getComponentChannels() const = 0;
    virtual void setInterpolationData(int key, DRIVEN_CHANNEL channel, const Math::kvVec3f& in,
                                      const Math::kvVec3f& out) = 0;
    virtual void setKeyFrameTimeOffset(long long offset) = 0;
    virtual long long getKeyFrameTimeOffset() const = 0;
    virtual void setDuration(unsigned long long duration) = 0;
    virtual long long getDuration() = 0;

    virtual void setMatrix(int key, const Math::kvMatrix44f* m);
    virtual void getMatrix(int key, Math::kvMatrix44f* out) const;
    virtual Math::kvQuaternionfList* getQuaternionList() { return _quatList; }
    virtual Math::kvVec3fList* getScaleList() { return _scaleList; }
    virtual void setUniformTimeState(bool on) { _uniformTimeEnabled = on; }
    virtual void getInterpolatedQuaternion(Math::kvQuaternionf& out, long long time);
    virtual void getInterpolatedQuaternionAndTranslation(Math::kvQuaternionf& q, Math::kvVec3f& t,
                                                         long long time);

    Math::kvVec3fList* _xlateList = nullptr;
    Math::kvQuaternionfList* _quatList = nullptr;
    Math::kvVec3fList* _scaleList = nullptr;
    Core::kvDoubleList* _timeList = nullptr;
    double _startTime = -1;
    bool _uniformTimeEnabled = false;
    int32_t _playMode = REPEAT;
    int32_t _lastTime = 1;
    Math::kvVec3f _centerOfRotation;
    KV_FIELD_HANDLES(_xlateList, _quatList, _scaleList, _timeList, _startTime, _uniformTimeEnabled, _playMode,
                     _lastTime, _centerOfRotation)
};

// The key-frame sequence that instances of kvTransformSequence really are:
// per key a time (nanoseconds, _timeListLong) and, per driven channel, a
// translation, rotation and scale.
class kvTransformSequence1_5 : public kvTransformSequence {
    KV_DECLARE_CLASS(kvTransformSequence1_5)

public:
    static void userRegister();

    using kvTransformSequence::getMatrix;
    using kvTransformSequence::getQuaternion;
    using kvTransformSequence::getQuaternionAndTranslation;
    void postFileRead() override;
    void makeConcrete(Core::kvMetaObject* meta) override;

    void getMatrix(Math::kvMatrix44f& out, long long time) override;
    void getMatrix(Math::kvMatrix44f& out, long long time, int& keyHint,
                   kvTransformSourceParameters* parameters) override;
    void getQuaternion(Math::kvQuaternionf& out, long long time) override;
    void getQuaternion(Math::kvQuaternionf& out, long long time, int& keyHint,
                       kvTransformSourceParameters* parameters) override;
    void getQuaternionAndTranslation(Math::kvQuaternionf& q, Math::kvVec3f& t, long long time) override;
    void getQuaternionAndTranslation(Math::kvQuaternionf& q, Math::kvVec3f& t, long long time, int& keyHint,
                                     kvTransformSourceParameters* parameters) override;
    bool isTransformable() const override;
    long long getFirstFrameTime() override;
    long long getLastFrameTime() override;

    void removeKeyFrame(int key) override;
    void insertKeyFrame(int key) override;
    void setKeyFrameCount(int count) override;
    int getKeyFrameCount() const override;
    void setTranslation(int key, const Math::kvVec3f* value) override;
    int getTranslationCount() const override;
    const Math::kvVec3f* getTranslation(int key) const override;
    Math::kvVec3fList* getTranslationList() override;
    void setQuaternion(int key, const Math::kvQuaternionf* value) override;
    const Math::kvQuaternionf* getQuaternion(int key) const override;
    void setEulerRotation(int key, const Math::kvVec3f* value) override;
    Math::kvVec3f getEulerRotation(int key) const override;
    void setScale(int key, const Math::kvVec3f* value) override;
    const Math::kvVec3f* getScale(int key) const override;
    void setTimeAsLong(int key, long long time) override;
    long long getTimeAsLong(int key) const override;
    void setInterpolationMethod(DRIVEN_CHANNEL channel, INTERPOLATION_METHOD method) override;
    void setComponentChannels(unsigned char channels) override;
    INTERPOLATION_METHOD getInterpolationMethod(DRIVEN_CHANNEL channel) const override;
    unsigned char getComponentChannels() const override { return _drivenChannels; }
    void setInterpolationData(int key, DRIVEN_CHANNEL channel, const Math::kvVec3f& in,
                              const Math::kvVec3f& out) override;
    void setKeyFrameTimeOffset(long long offset) override { _keyframeTimeOffset = offset; }
    long long getKeyFrameTimeOffset() const override { return _keyframeTimeOffset; }
    void setDuration(unsigned long long duration) override { _animationDuration = int64_t(duration); }
    long long getDuration() override;

    void setMatrix(int key, const Math::kvMatrix44f* m) override;
    void getMatrix(int key, Math::kvMatrix44f* out) const override;
    void getInterpolatedQuaternion(Math::kvQuaternionf& out, long long time) override;
    void getInterpolatedQuaternionAndTranslation(Math::kvQuaternionf& q, Math::kvVec3f& t,
                                                 long long time) override;
    virtual bool validateKeyframes();
    virtual void removeTranslationChannel();
    virtual void removeScaleChannel();
    virtual int getScaleCount() const;

    Core::kvLongList* _timeListLong = nullptr;
    Math::kvVec3fList* _interpolationDataTranslation = nullptr;
    Math::kvVec3fList* _interpolationDataRotation = nullptr;
    Math::kvVec3fList* _interpolationDataScale = nullptr;
    uint8_t _drivenChannels = 11;
    uint8_t _interpolationMethod[3] = {LINEAR, SLERP, LINEAR};
    int64_t _keyframeTimeOffset = 0;
    int64_t _animationDuration = -1;
    kvCompressedTransformSequence1_5Data* _compressedDataObject = nullptr;
    KV_FIELD_HANDLES(_timeListLong, _interpolationDataTranslation, _interpolationDataRotation,
                     _interpolationDataScale, _drivenChannels, _interpolationMethod, _keyframeTimeOffset,
                     _animationDuration, _compressedDataObject, _timeList)

    // The keys around a query time and the factor between them, after the
    // time offset and the play mode; cache is the caller's key index cache.
    void mapTime(long long time, int& i0, int& i1, float& f, int& cache) const;
    void findKeyframe(long long t, int& i0, int& i1, float& f, int& cache) const;
    void findUniformKeyframe(long long t, int& i0, int& i1, float& f) const;
    void constructInterpolatedTranslation(Math::kvVec3f& v, int i0, int i1, float f) const;
    void constructInterpolatedQuaternion(Math::kvQuaternionf& q, int i0, int i1, float f) const;
    void constructInterpolatedMatrix(Math::kvMatrix44f& m, int i0, int i1, float f) const;

private:
    Math::kvVec3fList*& interpolationData(DRIVEN_CHANNEL channel);
    int uniformKeyCount() const;
    static void blend(Math::kvVec3f& out, const Math::kvVec3f& a, const Math::kvVec3f& b, int i0, float f,
                      uint8_t method, const Math::kvVec3fList* data);
};

} // namespace Zuz::Sg
