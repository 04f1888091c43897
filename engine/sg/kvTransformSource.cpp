#include "engine/sg/kvTransformSource.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvAnimFields.h"
#include "engine/sg/kvCompressedAnimation.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace AnimFields;

KV_IMPLEMENT_ABSTRACT_CLASS(kvTransformSourceParameters, kvObject)
KV_NO_FIELDS(kvTransformSourceParameters)

KV_IMPLEMENT_ABSTRACT_CLASS(kvTransformSource, kvObject)
KV_NO_FIELDS(kvTransformSource)

void kvTransformSource::getMatrix(kvMatrix44f& out, long long time, int&, kvTransformSourceParameters*) {
    getMatrix(out, time);
}
void kvTransformSource::getQuaternion(kvQuaternionf& out, long long time, int&,
                                      kvTransformSourceParameters*) {
    getQuaternion(out, time);
}
void kvTransformSource::getQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t, long long time, int&,
                                                    kvTransformSourceParameters*) {
    getQuaternionAndTranslation(q, t, time);
}

KV_IMPLEMENT_ABSTRACT_CLASS(kvTransformSequence, kvTransformSource)
KV_FIELDS(kvTransformSequence)
constructed(KV_OBJECT_FIELD(_xlateList, kvVec3fList));
constructed(KV_OBJECT_FIELD(_quatList, kvQuaternionfList));
constructed(KV_OBJECT_FIELD(_scaleList, kvVec3fList));
constructed(KV_OBJECT_FIELD(_timeList, kvDoubleList));
KV_FIELD(_startTime, kvDoubleMetaField)->setDefault(-1.0);
KV_FIELD(_uniformTimeEnabled, kvBoolMetaField);
genericEnum(KV_FIELD(_playMode, kvEnumMetaField), 0);
notSaved(KV_FIELD(_lastTime, kvIntMetaField))->setDefault(1);
withDefault(KV_FIELD(_centerOfRotation, kvVec3fMetaField), kvVec3f(0, 0, 0));
kvTransformSequence::_Meta->_abstractProxy = &kvTransformSequence1_5::getClassMetaSafe;
KV_FIELDS_END

kvMetaEnum* kvTransformSequence::getPLAY_MODEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"REPEAT", "CLAMP", "BOUNCE", "LOOP"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&meta, "PLAY_MODE", names, values, 4);
}

kvMetaEnum* kvTransformSequence::getINTERPOLATION_METHODMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"NONE", "LINEAR", "BEZIER", "SLERP"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&meta, "INTERPOLATION_METHOD", names, values, 4);
}

kvMetaEnum* kvTransformSequence::getDRIVEN_CHANNELMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"TRANSLATION", "QUATERNION_ROTATION", "EULER_ROTATION", "SCALE"};
    static const int values[] = {1, 2, 4, 8};
    return kvLazyMetaEnum(&meta, "DRIVEN_CHANNEL", names, values, 4);
}

void kvTransformSequence::getMatrix(kvMatrix44f& out, long long time, int&, kvTransformSourceParameters*) {
    getMatrix(out, time);
}
void kvTransformSequence::getQuaternion(kvQuaternionf& out, long long time, int&,
                                        kvTransformSourceParameters*) {
    getQuaternion(out, time);
}

// Key frames move with the transform: translations and rotations are carried
// through the matrix (its scale is left to the scale channel).
void kvTransformSequence::transform(const kvMatrix44f& m) {
    for (int key = 0; key < getKeyFrameCount(); ++key) {
        kvMatrix44f local;
        getMatrix(key, &local);
        kvMatrix44f moved;
        moved.multiply(local, m);
        setMatrix(key, &moved);
    }
}

void kvTransformSequence::setMatrix(int key, const kvMatrix44f* m) {
    if (!m || key < 0 || key >= getKeyFrameCount())
        return;
    kvVec3f t;
    m->getTranslation(t);
    setTranslation(key, &t);
    kvQuaternionf q;
    q.setMatrix(*m);
    setQuaternion(key, &q);
}

void kvTransformSequence::getMatrix(int key, kvMatrix44f* out) const {
    if (!out)
        return;
    out->makeIdentity();
    if (const kvQuaternionf* q = getQuaternion(key))
        out->makeQuaternion(*q);
    if (const kvVec3f* s = getScale(key))
        out->preScale(*s);
    if (const kvVec3f* t = getTranslation(key))
        out->setTranslation(*t);
}

void kvTransformSequence::getInterpolatedQuaternion(kvQuaternionf& out, long long time) {
    getQuaternion(out, time);
}
void kvTransformSequence::getInterpolatedQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t,
                                                                  long long time) {
    getQuaternionAndTranslation(q, t, time);
}

KV_IMPLEMENT_CLASS_EX(kvTransformSequence1_5, kvTransformSequence, false,
                      &kvTransformSequence1_5::userRegister, nullptr)
KV_FIELDS(kvTransformSequence1_5)
constructed(KV_OBJECT_FIELD(_timeListLong, kvLongList));
KV_OBJECT_FIELD(_interpolationDataTranslation, kvVec3fList);
KV_OBJECT_FIELD(_interpolationDataRotation, kvVec3fList);
KV_OBJECT_FIELD(_interpolationDataScale, kvVec3fList);
KV_FIELD(_drivenChannels, kvUnsignedCharMetaField)->setDefault(uint8_t(11));
arrayOf(KV_FIELD(_interpolationMethod, kvUnsignedCharArrayMetaField), 3);
KV_FIELD(_keyframeTimeOffset, kvLongMetaField);
KV_FIELD(_animationDuration, kvLongMetaField)->setDefault(int64_t(-1));
KV_OBJECT_FIELD(_compressedDataObject, kvCompressedTransformSequence1_5Data);
// The older double time list stays in the record but is no longer made.
if (auto* timeList = KV_REDECLARE_FIELD(_timeList, kvObjectRefMetaField)) {
    timeList->setTarget(kvDoubleList::getClassTypeLazy());
    timeList->_construct = false;
}
KV_FIELDS_END

void kvTransformSequence1_5::userRegister() {
    if (!_Meta)
        return;
    auto* field = dynamic_cast<kvUnsignedCharArrayMetaField*>(_Meta->getMetaField("_interpolationMethod"));
    if (!field)
        return;
    field->setDefault(0u, uint8_t(LINEAR));
    field->setDefault(1u, uint8_t(SLERP));
    field->setDefault(2u, uint8_t(LINEAR));
}

int kvTransformSequence1_5::getKeyFrameCount() const {
    return _timeListLong ? _timeListLong->getCount() : 0;
}
int kvTransformSequence1_5::getTranslationCount() const {
    return (_drivenChannels & TRANSLATION) && _xlateList ? _xlateList->getCount() : 0;
}
int kvTransformSequence1_5::getScaleCount() const {
    return (_drivenChannels & SCALE) && _scaleList ? _scaleList->getCount() : 0;
}

namespace {
template <class L> auto* elementOf(L* list, int key) {
    return list && key >= 0 && key < list->getCount() ? &(*list)[key] : nullptr;
}
template <class L, class T> void setElement(L* list, int key, const T* value) {
    if (list && value && key >= 0 && key < list->getCount())
        (*list)[key] = *value;
}
template <class L> void resize(L* list, int count) {
    if (list)
        list->setCount(count);
}
template <class L> void insertAt(L* list, int at, int from) {
    if (!list || from < 0 || from >= list->getCount() || at < 0 || at > list->getCount())
        return;
    const auto value = (*list)[from];
    list->setCount(list->getCount() + 1);
    for (int i = list->getCount() - 1; i > at; --i)
        (*list)[i] = (*list)[i - 1];
    (*list)[at] = value;
}
template <class L> void removeAt(L* list, int key) {
    if (!list || key < 0 || key >= list->getCount())
        return;
    for (int i = key; i + 1 < list->getCount(); ++i)
        (*list)[i] = (*list)[i + 1];
    list->setCount(list->getCount() - 1);
}
template <class L> void drop(L*& list) {
    if (list)
        list->decrementRefCount();
    list = nullptr;
}
template <class L> L* fresh(kvObject* owner, int count) {
    L* list = L::_instantiate(owner->getMemoryPool());
    if (list)
        list->setCount(count);
    return list;
}

constexpr bool rotationDriven(uint8_t channels) {
    return channels & (kvTransformSequence::QUATERNION_ROTATION | kvTransformSequence::EULER_ROTATION);
}

// One process-wide answer for the last (time, duration) pair.
struct CycleCache {
    unsigned long long time = 0, duration = 0, cycle = 0, remainder = 0;
    bool valid = false;
} gCycleCache;

} // namespace

unsigned int getCycleTime(unsigned long long time, unsigned long long duration,
                          unsigned long long* remainder) {
    if (duration == 0) {
        if (remainder)
            *remainder = 0;
        return 0;
    }
    CycleCache& c = gCycleCache;
    if (!c.valid || c.time != time || c.duration != duration) {
        c.time = time;
        c.duration = duration;
        c.cycle = time / duration;
        c.remainder = time % duration;
        c.valid = true;
    }
    if (remainder)
        *remainder = c.remainder;
    return unsigned(c.cycle);
}

const kvVec3f* kvTransformSequence1_5::getTranslation(int key) const {
    return _drivenChannels & TRANSLATION ? elementOf(_xlateList, key) : nullptr;
}
const kvQuaternionf* kvTransformSequence1_5::getQuaternion(int key) const {
    return _drivenChannels & QUATERNION_ROTATION ? elementOf(_quatList, key) : nullptr;
}
const kvVec3f* kvTransformSequence1_5::getScale(int key) const {
    return _drivenChannels & SCALE ? elementOf(_scaleList, key) : nullptr;
}
kvVec3fList* kvTransformSequence1_5::getTranslationList() {
    return _xlateList;
}

void kvTransformSequence1_5::setTranslation(int key, const kvVec3f* value) {
    if (_drivenChannels & TRANSLATION)
        setElement(_xlateList, key, value);
}
void kvTransformSequence1_5::setQuaternion(int key, const kvQuaternionf* value) {
    if (_drivenChannels & QUATERNION_ROTATION)
        setElement(_quatList, key, value);
}
void kvTransformSequence1_5::setScale(int key, const kvVec3f* value) {
    if (_drivenChannels & SCALE)
        setElement(_scaleList, key, value);
}

// Euler angles (degrees) live in the rotation list as (x, y, z, 0).
void kvTransformSequence1_5::setEulerRotation(int key, const kvVec3f* value) {
    if (!value || !(_drivenChannels & EULER_ROTATION))
        return;
    const kvQuaternionf angles(value->x, value->y, value->z, 0);
    setElement(_quatList, key, &angles);
}

kvVec3f kvTransformSequence1_5::getEulerRotation(int key) const {
    const kvQuaternionf* q = _drivenChannels & EULER_ROTATION ? elementOf(_quatList, key) : nullptr;
    return q ? kvVec3f(q->x, q->y, q->z) : kvVec3f(0, 0, 0);
}

long long kvTransformSequence1_5::getTimeAsLong(int key) const {
    const int64_t* t = elementOf(_timeListLong, key);
    return t ? *t : 0;
}
void kvTransformSequence1_5::setTimeAsLong(int key, long long time) {
    const int64_t value = time;
    setElement(_timeListLong, key, &value);
}

void kvTransformSequence1_5::setKeyFrameCount(int count) {
    count = std::max(count, 0);
    resize(_timeListLong, count);
    if (_drivenChannels & TRANSLATION)
        resize(_xlateList, count);
    if (rotationDriven(_drivenChannels))
        resize(_quatList, count);
    if (_drivenChannels & SCALE)
        resize(_scaleList, count);
}

void kvTransformSequence1_5::insertKeyFrame(int key) {
    if (key < 0 || key >= getKeyFrameCount())
        return;
    insertAt(_timeListLong, key, key);
    if (_drivenChannels & TRANSLATION)
        insertAt(_xlateList, key, key);
    if (rotationDriven(_drivenChannels))
        insertAt(_quatList, key, key);
    if (_drivenChannels & SCALE)
        insertAt(_scaleList, key, key);
    // The copy takes the key's two control points with it.
    for (kvVec3fList* data :
         {_interpolationDataTranslation, _interpolationDataRotation, _interpolationDataScale}) {
        if (!data || 2 * key + 1 >= data->getCount())
            continue;
        insertAt(data, 2 * key, 2 * key + 1);
        insertAt(data, 2 * key, 2 * key + 1);
    }
}

void kvTransformSequence1_5::removeKeyFrame(int key) {
    if (key < 0 || key >= getKeyFrameCount())
        return;
    removeAt(_timeListLong, key);
    if (_drivenChannels & TRANSLATION)
        removeAt(_xlateList, key);
    if (rotationDriven(_drivenChannels))
        removeAt(_quatList, key);
    if (_drivenChannels & SCALE)
        removeAt(_scaleList, key);
}

void kvTransformSequence1_5::setComponentChannels(unsigned char channels) {
    if ((channels & QUATERNION_ROTATION) && (channels & EULER_ROTATION))
        return;
    const uint8_t before = _drivenChannels;
    _drivenChannels = channels;
    const int n = getKeyFrameCount();
    auto channel = [&](uint8_t bits, auto*& list) {
        using List = std::remove_reference_t<decltype(*list)>;
        const bool now = channels & bits, was = before & bits;
        if (now && !was) {
            drop(list);
            list = fresh<List>(this, n);
        } else if (!now && was) {
            drop(list);
        }
    };
    channel(TRANSLATION, _xlateList);
    channel(QUATERNION_ROTATION | EULER_ROTATION, _quatList);
    channel(SCALE, _scaleList);
    // A switch between the two rotation kinds keeps the list but not its meaning.
    if ((channels & QUATERNION_ROTATION) != (before & QUATERNION_ROTATION) && rotationDriven(channels) &&
        rotationDriven(before)) {
        drop(_quatList);
        _quatList = fresh<kvQuaternionfList>(this, n);
    }
    if (channels & TRANSLATION)
        _interpolationMethod[0] = LINEAR;
    if (channels & QUATERNION_ROTATION)
        _interpolationMethod[1] = SLERP;
    else if (channels & EULER_ROTATION)
        _interpolationMethod[1] = LINEAR;
    if (channels & SCALE)
        _interpolationMethod[2] = LINEAR;
    drop(_interpolationDataTranslation);
    drop(_interpolationDataRotation);
    drop(_interpolationDataScale);
}

namespace {
int channelSlot(kvTransformSequence::DRIVEN_CHANNEL channel) {
    switch (channel) {
    case kvTransformSequence::TRANSLATION:
        return 0;
    case kvTransformSequence::QUATERNION_ROTATION:
    case kvTransformSequence::EULER_ROTATION:
        return 1;
    case kvTransformSequence::SCALE:
        return 2;
    }
    return -1;
}
} // namespace

kvVec3fList*& kvTransformSequence1_5::interpolationData(DRIVEN_CHANNEL channel) {
    return channel == TRANSLATION ? _interpolationDataTranslation
           : channel == SCALE     ? _interpolationDataScale
                                  : _interpolationDataRotation;
}

void kvTransformSequence1_5::setInterpolationMethod(DRIVEN_CHANNEL channel, INTERPOLATION_METHOD method) {
    const int slot = channelSlot(channel);
    if (slot < 0 || !(_drivenChannels & channel))
        return;
    const bool accepted = method == NONE || method == LINEAR ||
                          (channel == QUATERNION_ROTATION ? method == SLERP : method == BEZIER);
    if (!accepted)
        return;
    _interpolationMethod[slot] = uint8_t(method);
    kvVec3fList*& data = interpolationData(channel);
    drop(data);
    if (method == BEZIER)
        data = fresh<kvVec3fList>(this, 2 * getKeyFrameCount());
}

kvTransformSequence::INTERPOLATION_METHOD
kvTransformSequence1_5::getInterpolationMethod(DRIVEN_CHANNEL channel) const {
    const int slot = channelSlot(channel);
    if (slot < 0 || !(_drivenChannels & channel))
        return INTERPOLATION_METHOD(-1);
    return INTERPOLATION_METHOD(_interpolationMethod[slot]);
}

void kvTransformSequence1_5::setInterpolationData(int key, DRIVEN_CHANNEL channel, const kvVec3f& in,
                                                  const kvVec3f& out) {
    if (channelSlot(channel) < 0 || !(_drivenChannels & channel))
        return;
    kvVec3fList* data = interpolationData(channel);
    if (!data)
        return;
    if (data->getCount() == 0)
        data->setCount(2 * getKeyFrameCount());
    if (key < 0 || 2 * key + 1 >= data->getCount())
        return;
    (*data)[2 * key] = in;
    (*data)[2 * key + 1] = out;
}

// A sequence whose duration was never set lasts from its first key to its last.
long long kvTransformSequence1_5::getDuration() {
    if (_animationDuration != -1)
        return _animationDuration;
    const int n = getKeyFrameCount();
    return n ? getTimeAsLong(n - 1) - getTimeAsLong(0) : 0;
}

long long kvTransformSequence1_5::getFirstFrameTime() {
    return getKeyFrameCount() ? getTimeAsLong(0) + _keyframeTimeOffset : _keyframeTimeOffset;
}
long long kvTransformSequence1_5::getLastFrameTime() {
    return getKeyFrameCount() ? getFirstFrameTime() + getDuration() : _keyframeTimeOffset;
}

// The field keeps -1 ("not set"): every query and getDuration read an unset
// duration as the span of the keys, also for sequences made in code.
void kvTransformSequence1_5::postFileRead() {
    kvTransformSequence::postFileRead();
}

// A record of the older layout: key times in seconds and a start time.
void kvTransformSequence1_5::makeConcrete(kvMetaObject* meta) {
    kvTransformSequence::makeConcrete(meta);
    if (_timeList) {
        if (!_timeListLong)
            _timeListLong = fresh<kvLongList>(this, 0);
        for (int i = 0; _timeListLong && i < _timeList->getCount(); ++i) {
            const double seconds = (*_timeList)[i];
            if (std::isfinite(seconds) && std::fabs(seconds) < 9.2e9)
                _timeListLong->append(int64_t(seconds * 1e9));
        }
        _timeList->setCount(0);
    }
    if (_startTime >= 0 && _startTime < 9.2e9)
        _keyframeTimeOffset = int64_t(_startTime * 1e9);
    _interpolationMethod[0] = LINEAR;
    _interpolationMethod[1] = SLERP;
    _interpolationMethod[2] = LINEAR;
}

void kvTransformSequence1_5::setMatrix(int key, const kvMatrix44f* m) {
    if (!m || key < 0 || key >= getKeyFrameCount())
        return;
    if (_drivenChannels & TRANSLATION) {
        kvVec3f t;
        m->getTranslation(t);
        setTranslation(key, &t);
    }
    kvMatrix44f rotation = *m;
    if (_drivenChannels & SCALE) {
        kvVec3f s(kvVec3f((*m)(0, 0), (*m)(0, 1), (*m)(0, 2)).length(),
                  kvVec3f((*m)(1, 0), (*m)(1, 1), (*m)(1, 2)).length(),
                  kvVec3f((*m)(2, 0), (*m)(2, 1), (*m)(2, 2)).length());
        if (kvMatrix44f::determinant(*m) < 0)
            s = s * -1.f;
        setScale(key, &s);
        if (s.x != 0 && s.y != 0 && s.z != 0)
            rotation.preScale(kvVec3f(1 / s.x, 1 / s.y, 1 / s.z));
    }
    if (_drivenChannels & QUATERNION_ROTATION) {
        kvQuaternionf q;
        q.setMatrix(rotation);
        setQuaternion(key, &q);
    } else if (_drivenChannels & EULER_ROTATION) {
        kvQuaternionf q;
        q.setMatrix(rotation);
        kvMatrix44f clean;
        clean.makeQuaternion(q);
        kvVec3f r;
        clean.getRotationRadians(r.x, r.y, r.z);
        const kvVec3f degrees = r * 57.29578f;
        setEulerRotation(key, &degrees);
    }
}

void kvTransformSequence1_5::getMatrix(int key, kvMatrix44f* out) const {
    if (out && key >= 0 && key < getKeyFrameCount())
        constructInterpolatedMatrix(*out, key, key, 0);
}

bool kvTransformSequence1_5::validateKeyframes() {
    if (!(_drivenChannels & QUATERNION_ROTATION) || !_quatList)
        return true;
    for (int k = 0; k + 1 < _quatList->getCount(); ++k) {
        kvQuaternionf& a = (*_quatList)[k];
        kvQuaternionf& b = (*_quatList)[k + 1];
        if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < -0.99999f)
            b.set(-b.x, -b.y, -b.z, -b.w);
    }
    return true;
}

void kvTransformSequence1_5::removeTranslationChannel() {
    _drivenChannels &= uint8_t(~TRANSLATION);
    drop(_xlateList);
}

void kvTransformSequence1_5::removeScaleChannel() {
    _drivenChannels &= uint8_t(~SCALE);
    drop(_scaleList);
}

bool kvTransformSequence1_5::isTransformable() const {
    return _centerOfRotation.x == 0 && _centerOfRotation.y == 0 && _centerOfRotation.z == 0 &&
           !_interpolationDataTranslation && !_interpolationDataRotation && !_interpolationDataScale;
}

// Keys of a uniform sequence are time[0] apart; the rotation list counts them.
int kvTransformSequence1_5::uniformKeyCount() const {
    return _quatList ? _quatList->getCount() : getKeyFrameCount();
}

void kvTransformSequence1_5::findKeyframe(long long t, int& i0, int& i1, float& f, int& cache) const {
    const int n = getKeyFrameCount();
    int i = std::clamp(cache, 1, std::max(n - 1, 1));
    if (getTimeAsLong(i) >= t) {
        while (i > 1 && getTimeAsLong(i - 1) > t)
            --i;
    } else {
        while (i < n - 1 && getTimeAsLong(i) < t)
            ++i;
    }
    i1 = i;
    i0 = i - 1;
    cache = i;
    const float divisor = float((getTimeAsLong(i1) - getTimeAsLong(i0)) >> 18);
    f = divisor < 1e-6f ? 0.f : float((t - getTimeAsLong(i0)) >> 18) / divisor;
}

void kvTransformSequence1_5::findUniformKeyframe(long long t, int& i0, int& i1, float& f) const {
    const float x = float(t >> 18), s = float(getTimeAsLong(0) >> 18);
    if (s < 1e-6f) {
        i0 = i1 = 0;
        f = 0;
        return;
    }
    i0 = int(x / s);
    i1 = i0 + 1;
    f = std::fmod(x, s) / s;
    const int last = uniformKeyCount() - 1;
    if (i1 > last) {
        i0 = std::min(i0, last);
        i1 = i0;
        f = 0;
    }
}

// The keys and factor of a query time, by the play mode and the time offset.
void kvTransformSequence1_5::mapTime(long long time, int& i0, int& i1, float& f, int& cache) const {
    const int n = getKeyFrameCount();
    i0 = i1 = 0;
    f = 0;
    if (n == 0)
        return;
    long long t = time - _keyframeTimeOffset;
    const long long duration = const_cast<kvTransformSequence1_5*>(this)->getDuration();
    long long first, last, end;
    if (_uniformTimeEnabled) {
        first = 0;
        last = getTimeAsLong(0) * (uniformKeyCount() - 1);
        end = duration;
    } else {
        first = getTimeAsLong(0);
        last = getTimeAsLong(n - 1);
        end = first + duration;
    }
    const int lastKey = _uniformTimeEnabled ? uniformKeyCount() - 1 : n - 1;
    if (duration == 0 || t < first)
        return;
    if (t > end) {
        if (duration < 0)
            return;
        unsigned long long r = 0;
        switch (_playMode) {
        case CLAMP:
            i0 = i1 = lastKey;
            return;
        case BOUNCE: {
            const unsigned cycle = getCycleTime(static_cast<unsigned long long>(t - first),
                                                static_cast<unsigned long long>(duration), &r);
            t = cycle % 2 ? end - (long long)r : first + (long long)r;
            break;
        }
        case REPEAT:
        case LOOP:
            getCycleTime(static_cast<unsigned long long>(t - first),
                         static_cast<unsigned long long>(duration), &r);
            t = first + (long long)r;
            if (cache != 1 && cache >= 1 && cache <= n && getTimeAsLong(cache - 1) > t)
                cache = 1;
            break;
        default:
            return;
        }
    }
    if (t <= last) {
        if (_uniformTimeEnabled)
            findUniformKeyframe(t, i0, i1, f);
        else if (n > 1)
            findKeyframe(t, i0, i1, f, cache);
        return;
    }
    if (_playMode == LOOP) {
        i0 = lastKey;
        i1 = 0;
        float divisor, numerator;
        if (_uniformTimeEnabled) {
            divisor = float(getTimeAsLong(0) >> 18);
            numerator = std::fmod(float(t >> 18), divisor);
        } else {
            divisor = float((end - last) >> 18);
            numerator = float((t - last) >> 18);
        }
        f = divisor < 1e-6f ? 0.f : numerator / divisor;
        return;
    }
    i0 = i1 = n - 1;
}

void kvTransformSequence1_5::constructInterpolatedTranslation(kvVec3f& v, int i0, int i1, float f) const {
    const kvVec3f* a = elementOf(_xlateList, i0);
    const kvVec3f* b = elementOf(_xlateList, i1);
    if (!a || !b) {
        v.set(0, 0, 0);
        return;
    }
    blend(v, *a, *b, i0, f, _interpolationMethod[0], _interpolationDataTranslation);
}

void kvTransformSequence1_5::constructInterpolatedQuaternion(kvQuaternionf& q, int i0, int i1,
                                                             float f) const {
    const kvQuaternionf* a = elementOf(_quatList, i0);
    const kvQuaternionf* b = elementOf(_quatList, i1);
    if (!a || !b) {
        q = kvQuaternionf();
        return;
    }
    if (_interpolationMethod[1] == NONE)
        q = *a;
    else if (_interpolationMethod[1] == SLERP)
        q.slerp(f, *a, *b);
    else
        q.lerp(f, *a, *b);
}

void kvTransformSequence1_5::blend(kvVec3f& out, const kvVec3f& a, const kvVec3f& b, int i0, float f,
                                   uint8_t method, const kvVec3fList* data) {
    if (method == NONE)
        out = a;
    else if (method == LINEAR || !data || 2 * i0 + 1 >= data->getCount())
        out.lerp(f, a, b);
    else
        out.bezierInterpolate(f, a, (*data)[2 * i0], (*data)[2 * i0 + 1], b);
}

void kvTransformSequence1_5::constructInterpolatedMatrix(kvMatrix44f& m, int i0, int i1, float f) const {
    m.makeIdentity();
    bool rotated = false;
    if (_drivenChannels & QUATERNION_ROTATION) {
        kvQuaternionf q;
        constructInterpolatedQuaternion(q, i0, i1, f);
        m.makeQuaternion(q);
        rotated = true;
    } else if (_drivenChannels & EULER_ROTATION) {
        const kvQuaternionf* a = elementOf(_quatList, i0);
        const kvQuaternionf* b = elementOf(_quatList, i1);
        if (a && b) {
            kvVec3f angles;
            blend(angles, kvVec3f(a->x, a->y, a->z), kvVec3f(b->x, b->y, b->z), i0, f,
                  _interpolationMethod[1], _interpolationDataRotation);
            m.setRotationRadians(angles.x * 0.017453292f, angles.y * 0.017453292f, angles.z * 0.017453292f);
            rotated = true;
        }
    }
    if (rotated) {
        // The rotation turns about the centre of rotation.
        kvVec3f turned;
        m.transformVectors(&_centerOfRotation, &turned, 1);
        m.setTranslation(_centerOfRotation - turned);
    }
    if (_drivenChannels & TRANSLATION) {
        kvVec3f t, at;
        constructInterpolatedTranslation(t, i0, i1, f);
        m.getTranslation(at);
        m.setTranslation(at + t);
    }
    if (_drivenChannels & SCALE) {
        const kvVec3f* a = elementOf(_scaleList, i0);
        const kvVec3f* b = elementOf(_scaleList, i1);
        if (a && b) {
            kvVec3f s;
            blend(s, *a, *b, i0, f, _interpolationMethod[2], _interpolationDataScale);
            m.preScale(s);
        }
    }
}

void kvTransformSequence1_5::getMatrix(kvMatrix44f& out, long long time) {
    int i0, i1;
    float f;
    mapTime(time, i0, i1, f, _lastTime);
    constructInterpolatedMatrix(out, i0, i1, f);
}

void kvTransformSequence1_5::getMatrix(kvMatrix44f& out, long long time, int& keyHint,
                                       kvTransformSourceParameters*) {
    int i0, i1;
    float f;
    mapTime(time, i0, i1, f, keyHint);
    constructInterpolatedMatrix(out, i0, i1, f);
}

void kvTransformSequence1_5::getQuaternion(kvQuaternionf& out, long long time) {
    getQuaternion(out, time, _lastTime, nullptr);
}
void kvTransformSequence1_5::getQuaternion(kvQuaternionf& out, long long time, int& keyHint,
                                           kvTransformSourceParameters*) {
    int i0, i1;
    float f;
    mapTime(time, i0, i1, f, keyHint);
    if (_drivenChannels & QUATERNION_ROTATION) {
        constructInterpolatedQuaternion(out, i0, i1, f);
        return;
    }
    kvMatrix44f m;
    constructInterpolatedMatrix(m, i0, i1, f);
    out.setMatrix(m);
}
void kvTransformSequence1_5::getQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t, long long time) {
    getQuaternionAndTranslation(q, t, time, _lastTime, nullptr);
}
void kvTransformSequence1_5::getQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t, long long time,
                                                         int& keyHint, kvTransformSourceParameters*) {
    int i0, i1;
    float f;
    mapTime(time, i0, i1, f, keyHint);
    kvMatrix44f m;
    constructInterpolatedMatrix(m, i0, i1, f);
    q.setMatrix(m);
    m.getTranslation(t);
}
void kvTransformSequence1_5::getInterpolatedQuaternion(kvQuaternionf& out, long long time) {
    getQuaternion(out, time);
}
void kvTransformSequence1_5::getInterpolatedQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t,
                                                                     long long time) {
    getQuaternionAndTranslation(q, t, time);
}

} // namespace Zuz::Sg
