#include "engine/sg/kvTransformSource.h"

#include <algorithm>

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
    return _xlateList ? _xlateList->getCount() : 0;
}
int kvTransformSequence1_5::getScaleCount() const {
    return _scaleList ? _scaleList->getCount() : 0;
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
template <class L> void duplicate(L* list, int key) {
    if (!list || key < 0 || key >= list->getCount())
        return;
    const auto value = (*list)[key];
    list->setCount(list->getCount() + 1);
    for (int i = list->getCount() - 1; i > key; --i)
        (*list)[i] = (*list)[i - 1];
    (*list)[key] = value;
}
template <class L> void removeAt(L* list, int key) {
    if (!list || key < 0 || key >= list->getCount())
        return;
    for (int i = key; i + 1 < list->getCount(); ++i)
        (*list)[i] = (*list)[i + 1];
    list->setCount(list->getCount() - 1);
}
} // namespace

const kvVec3f* kvTransformSequence1_5::getTranslation(int key) const {
    return elementOf(_xlateList, key);
}
const kvQuaternionf* kvTransformSequence1_5::getQuaternion(int key) const {
    return elementOf(_quatList, key);
}
const kvVec3f* kvTransformSequence1_5::getScale(int key) const {
    return elementOf(_scaleList, key);
}
kvVec3fList* kvTransformSequence1_5::getTranslationList() {
    return _xlateList;
}

void kvTransformSequence1_5::setTranslation(int key, const kvVec3f* value) {
    setElement(_xlateList, key, value);
}
void kvTransformSequence1_5::setQuaternion(int key, const kvQuaternionf* value) {
    setElement(_quatList, key, value);
}
void kvTransformSequence1_5::setScale(int key, const kvVec3f* value) {
    setElement(_scaleList, key, value);
}

void kvTransformSequence1_5::setEulerRotation(int key, const kvVec3f* value) {
    if (!value)
        return;
    kvQuaternionf q;
    q.setRotationRadians(value->x, value->y, value->z);
    setQuaternion(key, &q);
}

kvVec3f kvTransformSequence1_5::getEulerRotation(int key) const {
    kvVec3f r(0, 0, 0);
    if (const kvQuaternionf* q = getQuaternion(key))
        q->getRotationRadians(r.x, r.y, r.z);
    return r;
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
    if (_drivenChannels & (QUATERNION_ROTATION | EULER_ROTATION))
        resize(_quatList, count);
    if (_drivenChannels & SCALE)
        resize(_scaleList, count);
}

void kvTransformSequence1_5::insertKeyFrame(int key) {
    duplicate(_timeListLong, key);
    duplicate(_xlateList, key);
    duplicate(_quatList, key);
    duplicate(_scaleList, key);
}

void kvTransformSequence1_5::removeKeyFrame(int key) {
    removeAt(_timeListLong, key);
    removeAt(_xlateList, key);
    removeAt(_quatList, key);
    removeAt(_scaleList, key);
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

void kvTransformSequence1_5::setInterpolationMethod(DRIVEN_CHANNEL channel, INTERPOLATION_METHOD method) {
    const int slot = channelSlot(channel);
    if (slot >= 0)
        _interpolationMethod[slot] = uint8_t(method);
}

kvTransformSequence::INTERPOLATION_METHOD
kvTransformSequence1_5::getInterpolationMethod(DRIVEN_CHANNEL channel) const {
    const int slot = channelSlot(channel);
    return slot >= 0 ? INTERPOLATION_METHOD(_interpolationMethod[slot]) : NONE;
}

void kvTransformSequence1_5::setInterpolationData(int key, DRIVEN_CHANNEL channel, const kvVec3f& in,
                                                  const kvVec3f& out) {
    kvVec3fList* data = channel == TRANSLATION ? _interpolationDataTranslation
                        : channel == SCALE     ? _interpolationDataScale
                                               : _interpolationDataRotation;
    if (!data || key < 0 || 2 * key + 1 >= data->getCount())
        return;
    (*data)[2 * key] = in;
    (*data)[2 * key + 1] = out;
}

long long kvTransformSequence1_5::getDuration() {
    if (_animationDuration >= 0)
        return _animationDuration;
    return getLastFrameTime() - getFirstFrameTime();
}

long long kvTransformSequence1_5::getFirstFrameTime() {
    return getKeyFrameCount() ? getTimeAsLong(0) : 0;
}
long long kvTransformSequence1_5::getLastFrameTime() {
    const int n = getKeyFrameCount();
    return n ? getTimeAsLong(n - 1) : 0;
}

void kvTransformSequence1_5::setMatrix(int key, const kvMatrix44f* m) {
    kvTransformSequence::setMatrix(key, m);
}
void kvTransformSequence1_5::getMatrix(int key, kvMatrix44f* out) const {
    kvTransformSequence::getMatrix(key, out);
}

bool kvTransformSequence1_5::validateKeyframes() {
    const int n = getKeyFrameCount();
    for (int i = 1; i < n; ++i)
        if (getTimeAsLong(i) < getTimeAsLong(i - 1))
            return false;
    return (!(_drivenChannels & TRANSLATION) || getTranslationCount() == n) &&
           (!(_drivenChannels & SCALE) || getScaleCount() == n) &&
           (!(_drivenChannels & (QUATERNION_ROTATION | EULER_ROTATION)) ||
            (_quatList && _quatList->getCount() == n));
}

void kvTransformSequence1_5::removeTranslationChannel() {
    _drivenChannels &= uint8_t(~TRANSLATION);
    resize(_xlateList, 0);
}

void kvTransformSequence1_5::removeScaleChannel() {
    _drivenChannels &= uint8_t(~SCALE);
    resize(_scaleList, 0);
}

void kvTransformSequence1_5::bracket(long long time, int& a, int& b, float& f) const {
    const int n = getKeyFrameCount();
    a = b = 0;
    f = 0;
    if (n <= 1)
        return;
    if (time <= getTimeAsLong(0))
        return;
    if (time >= getTimeAsLong(n - 1)) {
        a = b = n - 1;
        return;
    }
    const int64_t* begin = _timeListLong->data();
    b = int(std::upper_bound(begin, begin + n, int64_t(time)) - begin);
    a = b - 1;
    const long long span = getTimeAsLong(b) - getTimeAsLong(a);
    f = span > 0 ? float(double(time - getTimeAsLong(a)) / double(span)) : 0.f;
}

void kvTransformSequence1_5::sample(long long time, kvQuaternionf& q, kvVec3f& t, kvVec3f& s) const {
    int a, b;
    float f;
    bracket(time, a, b, f);
    q = kvQuaternionf();
    t.set(0, 0, 0);
    s.set(1, 1, 1);
    auto mix = [&](const kvVec3f* p, const kvVec3f* r, uint8_t method, kvVec3f& out) {
        if (!p || !r)
            return;
        out = method == NONE ? *p : *p + (*r - *p) * f;
    };
    if (_drivenChannels & TRANSLATION)
        mix(getTranslation(a), getTranslation(b), _interpolationMethod[0], t);
    if (_drivenChannels & SCALE)
        mix(getScale(a), getScale(b), _interpolationMethod[2], s);
    if (_drivenChannels & (QUATERNION_ROTATION | EULER_ROTATION)) {
        const kvQuaternionf* p = getQuaternion(a);
        const kvQuaternionf* r = getQuaternion(b);
        if (p && r) {
            if (_interpolationMethod[1] == NONE)
                q = *p;
            else if (_interpolationMethod[1] == SLERP)
                q.slerp(f, *p, *r);
            else
                q.lerp(f, *p, *r);
        }
    }
}

void kvTransformSequence1_5::getMatrix(kvMatrix44f& out, long long time) {
    kvQuaternionf q;
    kvVec3f t, s;
    sample(time, q, t, s);
    out.makeQuaternion(q);
    out.preScale(s);
    out.setTranslation(t);
}

void kvTransformSequence1_5::getQuaternion(kvQuaternionf& out, long long time) {
    kvVec3f t, s;
    sample(time, out, t, s);
}
void kvTransformSequence1_5::getQuaternion(kvQuaternionf& out, long long time, int&,
                                           kvTransformSourceParameters*) {
    getQuaternion(out, time);
}
void kvTransformSequence1_5::getQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t, long long time) {
    kvVec3f s;
    sample(time, q, t, s);
}
void kvTransformSequence1_5::getQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t, long long time, int&,
                                                         kvTransformSourceParameters*) {
    getQuaternionAndTranslation(q, t, time);
}
void kvTransformSequence1_5::getInterpolatedQuaternion(kvQuaternionf& out, long long time) {
    getQuaternion(out, time);
}
void kvTransformSequence1_5::getInterpolatedQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t,
                                                                     long long time) {
    getQuaternionAndTranslation(q, t, time);
}

} // namespace Zuz::Sg
