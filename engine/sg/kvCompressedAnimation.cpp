#include "engine/sg/kvCompressedAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvAnimFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace AnimFields;

namespace {
int gCodecInits = 0;
}

void PgAnimationEngine::Init(PgMemoryManagementInterface*) {
    ++gCodecInits;
}
void PgAnimationEngine::unInit(PgMemoryManagementInterface*) {
    if (gCodecInits > 0)
        --gCodecInits;
}
int PgAnimationEngine::getInitCount() {
    return gCodecInits;
}

// ---------------------------------------------------------------------------
// Stream source and its per-track transform source.

KV_IMPLEMENT_CLASS_EX(kvOstrelAnimationSource, kvObject, false, &kvOstrelAnimationSource::userRegister,
                      nullptr)
KV_FIELDS(kvOstrelAnimationSource)
KV_ANIM_BLOCK_FIELD(_ostrelAnimationStream, kvCharMetaField);
arrayOf(KV_FIELD(_interpolationMethod, kvUnsignedCharArrayMetaField), 3);
KV_FIELD(_drivenChannels, kvUnsignedCharMetaField)->setDefault(uint8_t(TRANSLATION | QUATERNION_ROTATION));
enumOf(KV_FIELD(_playMode, kvEnumMetaField), &kvOstrelAnimationSource::getPLAY_MODEMetaEnum, REPEAT);
notSaved(KV_FIELD(_lastUpdateTimef, kvFloatMetaField))->setDefault(-1.0f);
notSaved(KV_FIELD(_lastUpdateTime, kvLongMetaField))->setDefault(int64_t(-1));
kvMetaObject::registerClassDestructor(&kvOstrelAnimationSource::userUnregister);
KV_FIELDS_END

void kvOstrelAnimationSource::userRegister() {
    PgAnimationEngine::Init(nullptr);
}
void kvOstrelAnimationSource::userUnregister() {
    PgAnimationEngine::unInit(nullptr);
}

kvMetaEnum* kvOstrelAnimationSource::getPLAY_MODEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"REPEAT", "CLAMP", "BOUNCE", "LOOP"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&meta, "PLAY_MODE", names, values, 4);
}

kvMetaEnum* kvOstrelAnimationSource::getDRIVEN_CHANNELMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"TRANSLATION", "QUATERNION_ROTATION", "EULER_ROTATION", "SCALE"};
    static const int values[] = {1, 2, 4, 8};
    return kvLazyMetaEnum(&meta, "DRIVEN_CHANNEL", names, values, 4);
}

kvMetaEnum* kvOstrelAnimationSource::getINTERPOLATION_METHODMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"NONE", "LINEAR", "BEZIER", "SLERP"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&meta, "INTERPOLATION_METHOD", names, values, 4);
}

void kvOstrelAnimationSource::userInstantiate(bool) {
    _lastUpdateTimef = -1;
    _lastUpdateTime = -1;
}
void kvOstrelAnimationSource::userResetFields(bool) {
    _lastUpdateTimef = -1;
    _lastUpdateTime = -1;
}
void kvOstrelAnimationSource::postFileRead() {
    _lastUpdateTimef = -1;
    _lastUpdateTime = -1;
}

// Decoding the stream is the codec's; without it every track rests at the identity.
void kvOstrelAnimationSource::getMatrix(kvMatrix44f& out, long long time, int) {
    _lastUpdateTime = time;
    out.makeIdentity();
}
void kvOstrelAnimationSource::getMatrix(kvMatrix44f& out, long long time, int&, kvTransformSourceParameters*,
                                        int track) {
    getMatrix(out, time, track);
}
void kvOstrelAnimationSource::getQuaternion(kvQuaternionf& out, long long time, int) {
    _lastUpdateTime = time;
    out = kvQuaternionf();
}
void kvOstrelAnimationSource::getQuaternion(kvQuaternionf& out, long long time, int&,
                                            kvTransformSourceParameters*, int track) {
    getQuaternion(out, time, track);
}
void kvOstrelAnimationSource::getQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t, long long time, int) {
    _lastUpdateTime = time;
    q = kvQuaternionf();
    t.set(0, 0, 0);
}
void kvOstrelAnimationSource::getQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t, long long time, int&,
                                                          kvTransformSourceParameters*, int track) {
    getQuaternionAndTranslation(q, t, time, track);
}

KV_IMPLEMENT_CLASS(kvOstrelTransformSource, kvTransformSource)
KV_FIELDS(kvOstrelTransformSource)
KV_FIELD(_trackId, kvIntMetaField)->setDefault(-1);
KV_OBJECT_FIELD(_ostrelAnimationSource, kvOstrelAnimationSource);
KV_FIELDS_END

void kvOstrelTransformSource::getMatrix(kvMatrix44f& out, long long time) {
    if (_ostrelAnimationSource)
        _ostrelAnimationSource->getMatrix(out, time, _trackId);
    else
        out.makeIdentity();
}
void kvOstrelTransformSource::getMatrix(kvMatrix44f& out, long long time, int& keyHint,
                                        kvTransformSourceParameters* parameters) {
    if (_ostrelAnimationSource)
        _ostrelAnimationSource->getMatrix(out, time, keyHint, parameters, _trackId);
    else
        out.makeIdentity();
}
void kvOstrelTransformSource::getQuaternion(kvQuaternionf& out, long long time) {
    if (_ostrelAnimationSource)
        _ostrelAnimationSource->getQuaternion(out, time, _trackId);
    else
        out = kvQuaternionf();
}
void kvOstrelTransformSource::getQuaternion(kvQuaternionf& out, long long time, int& keyHint,
                                            kvTransformSourceParameters* parameters) {
    if (_ostrelAnimationSource)
        _ostrelAnimationSource->getQuaternion(out, time, keyHint, parameters, _trackId);
    else
        out = kvQuaternionf();
}
void kvOstrelTransformSource::getQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t, long long time) {
    if (_ostrelAnimationSource) {
        _ostrelAnimationSource->getQuaternionAndTranslation(q, t, time, _trackId);
    } else {
        q = kvQuaternionf();
        t.set(0, 0, 0);
    }
}
void kvOstrelTransformSource::getQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t, long long time,
                                                          int& keyHint,
                                                          kvTransformSourceParameters* parameters) {
    if (_ostrelAnimationSource) {
        _ostrelAnimationSource->getQuaternionAndTranslation(q, t, time, keyHint, parameters, _trackId);
    } else {
        q = kvQuaternionf();
        t.set(0, 0, 0);
    }
}

KV_IMPLEMENT_CLASS(kvOstrelContextPool, kvObject)
KV_FIELDS(kvOstrelContextPool)
notSaved(constructed(KV_OBJECT_FIELD(_poolList, kvPointerListList)));
notSaved(constructed(KV_OBJECT_FIELD(_boneCountList, kvUnsignedIntList)));
notSaved(constructed(KV_OBJECT_FIELD(_freeIndexList, kvUnsignedIntList)));
KV_FIELDS_END

void kvOstrelContextPool::userDeallocateFields() {}
void kvOstrelContextPool::userResetFields(bool) {}

void kvOstrelContextPool::postFileRead() {
    kvObject::postFileRead();
}

// ---------------------------------------------------------------------------
// Animation states of the codec.

kvOstrelContextPool* kvOstrelAnimationState::_contextPool = nullptr;
bool kvOstrelAnimationState::_enabled = false;
kvMetaObject::MetaGetter kvOstrelAnimationState::_savedStateProxy = nullptr;
kvMetaObject::MetaGetter kvOstrelAnimationState::_savedWriteProxy = nullptr;

KV_IMPLEMENT_CLASS_EX(kvOstrelAnimationState, kvAnimationState, false, &kvOstrelAnimationState::userRegister,
                      nullptr)
KV_FIELDS(kvOstrelAnimationState)
notSaved(KV_FIELD(_context, kvRawRefMetaField));
withDefault(KV_FIELD(_fastCacheDecodingState, kvBoolMetaField), true);
kvMetaObject::registerClassDestructor(&kvOstrelAnimationState::userUnregister);
KV_FIELDS_END

void kvOstrelAnimationState::userRegister() {
    setOstrelEnabled(true);
}
void kvOstrelAnimationState::userUnregister() {
    setOstrelEnabled(false);
}

// While enabled, every animation state made through kvAnimationState's meta
// object (also from a scene file) is one of these, and these are written under
// kvAnimationState. The states already pooled were made as the other class:
// they are dropped, the pool keeping its size.
void kvOstrelAnimationState::setOstrelEnabled(bool on) {
    if (on == _enabled)
        return;
    if (kvAnimationStatePool* pool = kvAnimationCombiner::statePool)
        pool->clearAll();
    kvMetaObject* state = kvAnimationState::getClassMeta();
    kvMetaObject* self = getClassMeta();
    if (on) {
        if (state && self) {
            _savedStateProxy = state->_abstractProxy;
            _savedWriteProxy = self->_writeProxy;
            state->_abstractProxy = &kvOstrelAnimationState::getClassMetaSafe;
            self->_writeProxy = &kvAnimationState::getClassMetaSafe;
        }
        _contextPool = kvOstrelContextPool::_instantiate(kvCoreHeap::poolByHandle(kKVMemoryPoolStatic));
    } else {
        if (state && self) {
            state->_abstractProxy = _savedStateProxy;
            self->_writeProxy = _savedWriteProxy;
        }
        if (_contextPool)
            _contextPool->release();
        _contextPool = nullptr;
    }
    _enabled = on;
}

void kvOstrelAnimationState::postFileRead() {
    _context = nullptr;
}
void kvOstrelAnimationState::activate() {}
void kvOstrelAnimationState::deactivate() {
    _context = nullptr;
}
void kvOstrelAnimationState::preVisit() {}
void kvOstrelAnimationState::postVisit() {}

// ---------------------------------------------------------------------------
// Quantised sequences. Keys: 3 values per translation, 4 per quaternion (x, y,
// z, w), 1 per time; a time is its fraction of the duration in 1/65535 steps.

namespace {

constexpr float kMaxUShort = 65535.f;

uint16_t quantise(float value, float base, float step) {
    if (!(step > 0))
        return 0;
    const float q = std::round((value - base) / step);
    return uint16_t(std::clamp(q, 0.f, kMaxUShort));
}

template <class Fn> void extent(int count, Fn value, float& lo, float& hi) {
    lo = 0;
    hi = 0;
    for (int i = 0; i < count; ++i) {
        const float v = value(i);
        if (i == 0 || v < lo)
            lo = v;
        if (i == 0 || v > hi)
            hi = v;
    }
}

kvUnsignedShortList* freshList(kvUnsignedShortList*& slot, int count) {
    if (!slot)
        slot = kvUnsignedShortList::_instantiate();
    if (slot)
        slot->setCount(count);
    return slot;
}

bool has(const kvUnsignedShortList* list, int index) {
    return list && index >= 0 && index < list->getCount();
}

} // namespace

KV_IMPLEMENT_CLASS(kvCompressedAnimationSequenceQS, kvAnimationSequence)
KV_FIELDS(kvCompressedAnimationSequenceQS)
KV_OBJECT_FIELD(_compressedTranslationList, kvUnsignedShortList);
KV_OBJECT_FIELD(_compressedQuaternionList, kvUnsignedShortList);
KV_OBJECT_FIELD(_compressedTimeList, kvUnsignedShortList);
KV_FIELD(_translationBase, kvFloatMetaField);
KV_FIELD(_translationRangeOverMaxUShort, kvFloatMetaField);
KV_FIELD(_quaternionBase, kvFloatMetaField);
KV_FIELD(_quaternionRangeOverMaxUShort, kvFloatMetaField);
KV_FIELD(_animationDuration, kvUnsignedLongMetaField)->setDefault(UINT64_MAX);
genericEnum(KV_FIELD(_playMode, kvEnumMetaField), 0);
notSaved(KV_FIELD(_lastTime, kvIntMetaField))->setDefault(1);
KV_FIELD(_channels, kvUnsignedCharMetaField)->setDefault(uint8_t(0));
arrayOf(KV_FIELD(_interpolationMethod, kvUnsignedCharArrayMetaField), 3);
KV_FIELDS_END

int kvCompressedAnimationSequenceQS::getKeyCount() const {
    return _compressedTimeList ? _compressedTimeList->getCount() : 0;
}

int kvCompressedAnimationSequenceQS::getTranslationCount() const {
    return _compressedTranslationList ? _compressedTranslationList->getCount() / 3 : 0;
}

long long kvCompressedAnimationSequenceQS::getTimeAsLong(int key) const {
    if (!has(_compressedTimeList, key) || _animationDuration == UINT64_MAX)
        return 0;
    const long double fraction = (long double)(*_compressedTimeList)[key] / 65535.0L;
    return (long long)std::llround(fraction * (long double)_animationDuration);
}

bool kvCompressedAnimationSequenceQS::getTranslation(int key, kvVec3f& out) const {
    if (key < 0 || !has(_compressedTranslationList, 3 * key + 2))
        return false;
    for (int c = 0; c < 3; ++c)
        out[c] = _translationBase +
                 float((*_compressedTranslationList)[3 * key + c]) * _translationRangeOverMaxUShort;
    return true;
}

kvVec3f kvCompressedAnimationSequenceQS::getTranslation(int key) const {
    kvVec3f t(0, 0, 0);
    getTranslation(key, t);
    return t;
}

bool kvCompressedAnimationSequenceQS::getQuaternion(int key, kvQuaternionf& out) const {
    if (key < 0 || !has(_compressedQuaternionList, 4 * key + 3))
        return false;
    float v[4];
    for (int c = 0; c < 4; ++c)
        v[c] = _quaternionBase +
               float((*_compressedQuaternionList)[4 * key + c]) * _quaternionRangeOverMaxUShort;
    out.set(v[0], v[1], v[2], v[3]);
    return true;
}

void kvCompressedAnimationSequenceQS::removeTranslationChannel() {
    _channels &= uint8_t(~TRANSLATION);
    if (_compressedTranslationList)
        _compressedTranslationList->setCount(0);
}

bool kvCompressedAnimationSequenceQS::configure(kvTransformSequence1_5* source) {
    const int n = source ? source->getKeyFrameCount() : 0;
    if (n <= 0)
        return false;
    _channels = source->_drivenChannels & uint8_t(TRANSLATION | QUATERNION_ROTATION);
    for (int i = 0; i < 3; ++i)
        _interpolationMethod[i] = source->_interpolationMethod[i];
    _playMode = source->_playMode;

    const long long first = source->getFirstFrameTime();
    const long long duration = std::max<long long>(source->getLastFrameTime() - first, 0);
    _animationDuration = uint64_t(duration);
    freshList(_compressedTimeList, n);
    for (int k = 0; k < n; ++k) {
        const long double f =
            duration > 0 ? (long double)(source->getTimeAsLong(k) - first) / duration : 0.0L;
        (*_compressedTimeList)[k] = uint16_t(std::clamp<long double>(std::round(f * 65535.0L), 0, 65535));
    }

    if ((_channels & TRANSLATION) && source->getTranslationCount() >= n) {
        float lo, hi;
        extent(
            3 * n, [&](int i) { return (*source->getTranslation(i / 3))[i % 3]; }, lo, hi);
        _translationBase = lo;
        _translationRangeOverMaxUShort = (hi - lo) / kMaxUShort;
        freshList(_compressedTranslationList, 3 * n);
        for (int i = 0; i < 3 * n; ++i)
            (*_compressedTranslationList)[i] =
                quantise((*source->getTranslation(i / 3))[i % 3], lo, _translationRangeOverMaxUShort);
    } else {
        _channels &= uint8_t(~TRANSLATION);
    }

    if ((_channels & QUATERNION_ROTATION) && source->_quatList && source->_quatList->getCount() >= n) {
        auto component = [&](int i) {
            const kvQuaternionf& q = (*source->_quatList)[i / 4];
            const float v[4] = {q.x, q.y, q.z, q.w};
            return v[i % 4];
        };
        float lo, hi;
        extent(4 * n, component, lo, hi);
        _quaternionBase = lo;
        _quaternionRangeOverMaxUShort = (hi - lo) / kMaxUShort;
        freshList(_compressedQuaternionList, 4 * n);
        for (int i = 0; i < 4 * n; ++i)
            (*_compressedQuaternionList)[i] = quantise(component(i), lo, _quaternionRangeOverMaxUShort);
    } else {
        _channels &= uint8_t(~QUATERNION_ROTATION);
    }
    return true;
}

// The keys around a time after the play mode: past the end CLAMP holds the
// last key, REPEAT and LOOP wrap, BOUNCE runs odd cycles backward; LOOP
// interpolates from the last key toward key 0 between the last key and the end.
void kvCompressedAnimationSequenceQS::bracket(long long time, int& a, int& b, float& f) const {
    const int n = getKeyCount();
    a = b = 0;
    f = 0;
    if (n == 0)
        return;
    const long long first = getTimeAsLong(0), last = getTimeAsLong(n - 1);
    const long long duration =
        _animationDuration > uint64_t(INT64_MAX / 2) ? INT64_MAX / 2 : (long long)_animationDuration;
    const long long end = first + duration;
    long long t = time;
    if (t > end) {
        if (_playMode == kvTransformSequence::CLAMP) {
            a = b = n - 1;
            return;
        }
        if (duration <= 0)
            return;
        unsigned long long r = 0;
        const unsigned cycle = getCycleTime(static_cast<unsigned long long>(t - first),
                                            static_cast<unsigned long long>(duration), &r);
        if (_playMode == kvTransformSequence::REPEAT || _playMode == kvTransformSequence::LOOP)
            t = first + (long long)r;
        else if (_playMode == kvTransformSequence::BOUNCE)
            t = cycle % 2 ? end - (long long)r : first + (long long)r;
        else
            return;
    }
    if (t < first || n == 1)
        return;
    if (t > last) {
        if (_playMode == kvTransformSequence::LOOP) {
            a = n - 1;
            b = 0;
            const float divisor = float((end - last) >> 18);
            f = divisor < 1e-6f ? 0.f : float((t - last) >> 18) / divisor;
        } else {
            a = b = n - 1;
        }
        return;
    }
    b = 1;
    while (b < n - 1 && getTimeAsLong(b) < t)
        ++b;
    a = b - 1;
    const float divisor = float((getTimeAsLong(b) - getTimeAsLong(a)) >> 18);
    f = divisor < 1e-6f ? 0.f : float((t - getTimeAsLong(a)) >> 18) / divisor;
}

void kvCompressedAnimationSequenceQS::constructInterpolatedTranslation(kvVec3f& out, int a, int b,
                                                                       float f) const {
    kvVec3f p(0, 0, 0), r(0, 0, 0);
    if (!getTranslation(a, p) || !getTranslation(b, r)) {
        out = p;
        return;
    }
    out = _interpolationMethod[0] == kvTransformSequence::NONE ? p : p + (r - p) * f;
}

void kvCompressedAnimationSequenceQS::constructInterpolatedQuaternion(kvQuaternionf& out, int a, int b,
                                                                      float f) const {
    kvQuaternionf p, r;
    if (!getQuaternion(a, p) || !getQuaternion(b, r)) {
        out = p;
        return;
    }
    if (_interpolationMethod[1] == kvTransformSequence::NONE)
        out = p;
    else if (_interpolationMethod[1] == kvTransformSequence::SLERP)
        out.slerp(f, p, r);
    else
        out.lerp(f, p, r);
}

void kvCompressedAnimationSequenceQS::getQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t,
                                                                  long long time) {
    int a, b;
    float f;
    bracket(time, a, b, f);
    q = kvQuaternionf();
    t.set(0, 0, 0);
    if (_channels & QUATERNION_ROTATION)
        constructInterpolatedQuaternion(q, a, b, f);
    if (_channels & TRANSLATION)
        constructInterpolatedTranslation(t, a, b, f);
}

void kvCompressedAnimationSequenceQS::getQuaternion(kvQuaternionf& out, long long time) {
    kvVec3f t;
    getQuaternionAndTranslation(out, t, time);
}

void kvCompressedAnimationSequenceQS::getQuaternion(kvQuaternionf& out, long long time, int&,
                                                    kvTransformSourceParameters*) {
    getQuaternion(out, time);
}

void kvCompressedAnimationSequenceQS::getMatrix(kvMatrix44f& out, long long time) {
    kvQuaternionf q;
    kvVec3f t;
    getQuaternionAndTranslation(q, t, time);
    out.makeQuaternion(q);
    out.setTranslation(t);
}

KV_IMPLEMENT_CLASS(kvCompressedBezierAnimationSequenceQS, kvCompressedAnimationSequenceQS)
KV_FIELDS(kvCompressedBezierAnimationSequenceQS)
KV_OBJECT_FIELD(_compressedBezierTranslationData, kvUnsignedShortList);
KV_FIELD(_bezierTranslationBase, kvFloatMetaField);
KV_FIELD(_bezierTranslationRangeOverMaxUShort, kvFloatMetaField);
KV_FIELDS_END

// The Bezier data: per key the incoming and outgoing control points of the
// translation (six values).
bool kvCompressedBezierAnimationSequenceQS::configure(kvTransformSequence1_5* source) {
    if (!kvCompressedAnimationSequenceQS::configure(source))
        return false;
    const kvVec3fList* data = source->_interpolationDataTranslation;
    const int n = getKeyCount();
    if (!data || data->getCount() < 2 * n) {
        if (_compressedBezierTranslationData)
            _compressedBezierTranslationData->setCount(0);
        return true;
    }
    float lo, hi;
    extent(
        6 * n, [&](int i) { return (*data)[i / 3][i % 3]; }, lo, hi);
    _bezierTranslationBase = lo;
    _bezierTranslationRangeOverMaxUShort = (hi - lo) / kMaxUShort;
    freshList(_compressedBezierTranslationData, 6 * n);
    for (int i = 0; i < 6 * n; ++i)
        (*_compressedBezierTranslationData)[i] =
            quantise((*data)[i / 3][i % 3], lo, _bezierTranslationRangeOverMaxUShort);
    return true;
}

void kvCompressedBezierAnimationSequenceQS::constructInterpolatedTranslation(kvVec3f& out, int a, int b,
                                                                             float f) const {
    kvVec3f p(0, 0, 0), r(0, 0, 0);
    const bool ends = getTranslation(a, p) && getTranslation(b, r);
    if (!ends || _interpolationMethod[0] != kvTransformSequence::BEZIER || a == b ||
        !has(_compressedBezierTranslationData, 6 * b + 2)) {
        kvCompressedAnimationSequenceQS::constructInterpolatedTranslation(out, a, b, f);
        return;
    }
    auto control = [&](int index) {
        kvVec3f c;
        for (int i = 0; i < 3; ++i)
            c[i] = _bezierTranslationBase + float((*_compressedBezierTranslationData)[index + i]) *
                                                _bezierTranslationRangeOverMaxUShort;
        return c;
    };
    const kvVec3f outA = control(6 * a + 3);
    const kvVec3f inB = control(6 * b);
    const float g = 1 - f;
    out = p * (g * g * g) + outA * (3 * g * g * f) + inB * (3 * g * f * f) + r * (f * f * f);
}

KV_IMPLEMENT_CLASS(kvCompressedTransformSequence1_5Data, kvObject)
KV_FIELDS(kvCompressedTransformSequence1_5Data)
KV_OBJECT_FIELD(_compressedTranslationList, kvUnsignedShortList);
KV_OBJECT_FIELD(_compressedQuatList, kvUnsignedShortList);
KV_OBJECT_FIELD(_compressedScaleList, kvUnsignedShortList);
KV_OBJECT_FIELD(_compressedTimeList, kvUnsignedShortList);
KV_FIELD(_translationBase, kvFloatMetaField);
KV_FIELD(_translationRange, kvFloatMetaField);
KV_FIELD(_quatBase, kvFloatMetaField);
KV_FIELD(_quatRange, kvFloatMetaField);
KV_FIELD(_scaleBase, kvFloatMetaField);
KV_FIELD(_scaleRange, kvFloatMetaField);
KV_FIELDS_END

} // namespace Zuz::Sg
