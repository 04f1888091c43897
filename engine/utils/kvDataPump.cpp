#include "engine/utils/kvDataPump.h"

#include "engine/core/io/kvOutput.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/utils/kvUtilsLibrary.h"

namespace Zuz::Utils {

using Core::kvObjectRefMetaField;

KV_IMPLEMENT_CLASS(kvDataPumpSource, ::Zuz::Core::kvObject)
KV_FIELDS(kvDataPumpSource)
KV_UTILS_LIBRARY_START;
KV_OBJECT_FIELD(_timeList, ::Zuz::Core::kvLongList);
KV_FIELD(_timeDuration, ::Zuz::Core::kvLongMetaField);
{
    ::Zuz::Core::kvEnumMetaField* mode = KV_FIELD(_timeMode, ::Zuz::Core::kvEnumMetaField);
    mode->_getMetaEnumFunction = &kvDataPumpSource::getTIME_MODEMetaEnum;
    mode->setDefault(int(TIME_MODE_REPEAT));
}
KV_FIELD(_timeStart, ::Zuz::Core::kvLongMetaField);
KV_FIELD(_sourceCount, ::Zuz::Core::kvIntMetaField)->setDefault(1);
KV_FIELDS_END

#define KV_SOURCE_REGISTRATION(Name, Field, ListClass)                                                       \
    KV_IMPLEMENT_CLASS(Name, kvDataPumpSource)                                                               \
    KV_FIELDS(Name)                                                                                          \
    KV_UTILS_LIBRARY_START;                                                                                  \
    KV_OBJECT_FIELD(Field, ListClass);                                                                       \
    KV_FIELDS_END
KV_SOURCE_REGISTRATION(kvDataPumpFloatSource, _floatList, ::Zuz::Core::kvFloatList)
KV_SOURCE_REGISTRATION(kvDataPumpVec3fSource, _v3fList, ::Zuz::Math::kvVec3fList)
KV_SOURCE_REGISTRATION(kvDataPumpVec4fSource, _v4fList, ::Zuz::Math::kvVec4fList)
KV_SOURCE_REGISTRATION(kvDataPumpBitMaskSource, _dataList, ::Zuz::Core::kvBitMaskList)

KV_IMPLEMENT_ABSTRACT_CLASS(kvDataPumpInterface, ::Zuz::Core::kvObject)
KV_FIELDS(kvDataPumpInterface)
KV_UTILS_LIBRARY_START;
KV_FIELDS_END

#define KV_INTERFACE_REGISTRATION(Name, Kind, SourceClass)                                                   \
    KV_IMPLEMENT_CLASS(Name, kvDataPumpInterface)                                                            \
    KV_FIELDS(Name)                                                                                          \
    KV_UTILS_LIBRARY_START;                                                                                  \
    KV_FIELD(_tmp, Kind);                                                                                    \
    KV_OBJECT_FIELD(_source, SourceClass);                                                                   \
    KV_FIELDS_END
KV_INTERFACE_REGISTRATION(kvDataPumpFloatLinearInterface, ::Zuz::Core::kvFloatMetaField,
                          kvDataPumpFloatSource)
KV_INTERFACE_REGISTRATION(kvDataPumpVec3fLinearInterface, ::Zuz::Math::kvVec3fMetaField,
                          kvDataPumpVec3fSource)
KV_INTERFACE_REGISTRATION(kvDataPumpVec4fLinearInterface, ::Zuz::Math::kvVec4fMetaField,
                          kvDataPumpVec4fSource)
KV_INTERFACE_REGISTRATION(kvDataPumpVec4fBezierInterface, ::Zuz::Math::kvVec4fMetaField,
                          kvDataPumpVec4fSource)

KV_IMPLEMENT_CLASS(kvDataPumpBitMaskInterface, kvDataPumpInterface)
KV_FIELDS(kvDataPumpBitMaskInterface)
KV_UTILS_LIBRARY_START;
KV_OBJECT_FIELD(_tmp, ::Zuz::Core::kvBitMask);
KV_OBJECT_FIELD(_dataPumpSource, kvDataPumpBitMaskSource);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvDataPump, ::Zuz::Core::kvObject)
KV_FIELDS(kvDataPump)
KV_UTILS_LIBRARY_START;
KV_OBJECT_FIELD(_destObj, ::Zuz::Core::kvObject);
KV_OBJECT_FIELD(_destMeta, ::Zuz::Core::kvMetaField)->_persistent = false;
KV_FIELD(_destMetaClassName, ::Zuz::Core::kvStringMetaField);
KV_FIELD(_destMetaFieldName, ::Zuz::Core::kvStringMetaField);
KV_OBJECT_FIELD(_dpi, kvDataPumpInterface);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvDataPumpList, ::Zuz::Core::kvObjectList)
KV_FIELDS(kvDataPumpList)
KV_UTILS_LIBRARY_START;
KV_DEFER(kvDataPump);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvDataPumpInfo, ::Zuz::Core::kvInfo)
KV_FIELDS(kvDataPumpInfo)
KV_UTILS_LIBRARY_START;
KV_OBJECT_FIELD(_dataPumpList, kvDataPumpList)->_construct = true;
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvDataPumpManager, ::Zuz::Core::kvObject)
KV_FIELDS(kvDataPumpManager)
KV_UTILS_LIBRARY_START;
{
    kvObjectRefMetaField* list = KV_OBJECT_FIELD(_dataPumpList, kvDataPumpList);
    list->_construct = true;
    list->_persistent = false;
}
KV_FIELDS_END

// Sources ------------------------------------------------------------------------------------------

Core::kvMetaEnum* kvDataPumpSource::TIME_MODE_Meta = nullptr;
Core::kvMetaEnum* kvDataPumpSource::getTIME_MODEMetaEnum() {
    static const char* const names[] = {"TIME_MODE_REPEAT", "TIME_MODE_CLAMP", "TIME_MODE_BOUNCE",
                                        "TIME_MODE_LOOP"};
    static const int values[] = {0, 1, 2, 3};
    return Core::kvLazyMetaEnum(&TIME_MODE_Meta, "TIME_MODE", names, values, 4);
}

bool kvDataPumpSource::getTimeFrame(long long time, long long* local, int* i0, long long* t0, int* i1,
                                    long long* t1) const {
    kvDataPumpTimeFrame f;
    const int n = _timeList ? _timeList->getCount() : 0;
    const bool found =
        kvComputeTimeFrame(n ? _timeList->data() : nullptr, n, _timeStart, _timeDuration, _timeMode, time, f);
    if (local)
        *local = f.local;
    if (!found)
        return false;
    if (i0)
        *i0 = f.i0;
    if (t0)
        *t0 = f.t0;
    if (i1)
        *i1 = f.i1;
    if (t1)
        *t1 = f.t1;
    return true;
}

void kvDataPumpSource::setTimeList(Core::kvLongList* list) {
    Core::kvSmartPointerAssign(_timeList, list);
    if (_timeList && _timeList->getCount() > 0) {
        _timeDuration = (*_timeList)[_timeList->getCount() - 1];
        _timeStart = (*_timeList)[0];
    }
}

void kvDataPumpSource::setTimeMode(int mode) {
    _timeMode = mode;
    if (mode != TIME_MODE_LOOP && _timeList && _timeList->getCount() > 0)
        _timeDuration = (*_timeList)[_timeList->getCount() - 1];
}

void kvDataPumpFloatSource::setFloatList(Core::kvFloatList* list) {
    Core::kvSmartPointerAssign(_floatList, list);
}
void kvDataPumpVec3fSource::setVec3fList(Math::kvVec3fList* list) {
    Core::kvSmartPointerAssign(_v3fList, list);
}
void kvDataPumpVec4fSource::setVec4fList(Math::kvVec4fList* list) {
    Core::kvSmartPointerAssign(_v4fList, list);
}

// Interfaces ---------------------------------------------------------------------------------------

namespace {

struct Frame {
    long long local = 0, t0 = 0, t1 = 0;
    int i0 = 0, i1 = 0;
};

template <class Source> bool frameOf(const Source* source, long long time, Frame& f) {
    if (!source || !source->getTimeFrame(time, &f.local, &f.i0, &f.t0, &f.i1, &f.t1))
        return false;
    const int n = source->valueCount();
    return f.i0 >= 0 && f.i0 < n && f.i1 >= 0 && f.i1 < n;
}

double weightOf(const Frame& f) {
    const long long span = static_cast<long long>(static_cast<uint64_t>(f.t1) - static_cast<uint64_t>(f.t0));
    const long long into =
        static_cast<long long>(static_cast<uint64_t>(f.local) - static_cast<uint64_t>(f.t0));
    return double(into) / double(span);
}

template <class Value> Value blend(const Value& x0, const Value& x1, const Frame& f) {
    if (f.t1 == f.t0)
        return x0;
    const double w = weightOf(f);
    Value out = x0;
    float* o = reinterpret_cast<float*>(&out);
    const float* a = reinterpret_cast<const float*>(&x0);
    const float* b = reinterpret_cast<const float*>(&x1);
    for (size_t i = 0; i < sizeof(Value) / sizeof(float); ++i)
        o[i] = static_cast<float>(a[i] + (b[i] - a[i]) * w);
    return out;
}

} // namespace

#define KV_LINEAR_UPDATE(Name, SourceClass)                                                                  \
    bool Name::update(long long time) {                                                                      \
        Frame f;                                                                                             \
        if (!frameOf(_source, time, f))                                                                      \
            return false;                                                                                    \
        _tmp = blend(_source->getDataByIndex(f.i0), _source->getDataByIndex(f.i1), f);                       \
        return true;                                                                                         \
    }                                                                                                        \
    void Name::setDataPumpSource(SourceClass* source) {                                                      \
        Core::kvSmartPointerAssign(_source, source);                                                         \
    }
KV_LINEAR_UPDATE(kvDataPumpFloatLinearInterface, kvDataPumpFloatSource)
KV_LINEAR_UPDATE(kvDataPumpVec3fLinearInterface, kvDataPumpVec3fSource)
KV_LINEAR_UPDATE(kvDataPumpVec4fLinearInterface, kvDataPumpVec4fSource)
#undef KV_LINEAR_UPDATE

void kvDataPumpVec4fBezierInterface::setDataPumpSource(kvDataPumpVec4fSource* source) {
    Core::kvSmartPointerAssign(_source, source);
}

bool kvDataPumpVec4fBezierInterface::update(long long time) {
    Frame f;
    if (!_source || !_source->getTimeFrame(time, &f.local, &f.i0, &f.t0, &f.i1, &f.t1))
        return false;
    Core::kvOutput::toStandardOut("time %lld: at %lld, i0 %d, at0 %lld, i1 %d, at1 %lld\n", time, f.local,
                                  f.i0, f.t0, f.i1, f.t1);
    const double u = f.t1 == f.t0 ? 1.0 : weightOf(f);
    Core::kvOutput::toStandardOut("t %f\n", u);
    const long long first = static_cast<long long>(f.i0) * _source->_sourceCount;
    if (first < 0 || first + 4 > _source->valueCount())
        return false;
    const Math::kvVec4f* p = &(*_source->_v4fList)[int(first)];
    const double v = 1 - u;
    const double w0 = v * v * v, w1 = 3 * u * v * v, w2 = 3 * u * u * v, w3 = u * u * u;
    for (int c = 0; c < 4; ++c)
        _tmp[c] = static_cast<float>(w0 * p[0][c] + w1 * p[1][c] + w2 * p[2][c] + w3 * p[3][c]);
    return true;
}

bool kvDataPumpBitMaskInterface::update(long long time) {
    Frame f;
    if (!frameOf(_dataPumpSource, time, f))
        return false;
    Core::kvSmartPointerAssign(_tmp, _dataPumpSource->getDataByIndex(f.i0));
    return true;
}

// Pumps --------------------------------------------------------------------------------------------

void kvDataPump::setDestByMeta(Core::kvObject* object, Core::kvMetaField* field) {
    Core::kvSmartPointerAssign(_destObj, object);
    Core::kvSmartPointerAssign(_destMeta, field);
    _destMetaClassName = field && field->_parentMetaObject
                             ? Core::kvStringRef(field->_parentMetaObject->getName())
                             : Core::kvStringRef();
    _destMetaFieldName = field ? field->_fieldName : Core::kvStringRef();
}

void kvDataPump::setDestByFieldName(Core::kvObject* object, const char* name) {
    Core::kvMetaField* field =
        object && object->getMeta() && name ? object->getMeta()->getMetaField(name) : nullptr;
    setDestByMeta(object, field);
}

void kvDataPump::setDataPumpInterface(kvDataPumpInterface* dpi) {
    Core::kvSmartPointerAssign(_dpi, dpi);
}

bool kvDataPump::update(long long time) {
    if (!_dpi || !_destMeta || !_destObj)
        return false;
    Core::kvMetaField* d = _dpi->getMetaField();
    if (!d)
        return false;
    d->incrementRefCount();
    const bool matching =
        d->getMeta() && _destMeta->getMeta() && d->getMeta()->isOfType(_destMeta->getMeta());
    if (matching) {
        _dpi->update(time);
        _destMeta->setFromMemory(_destObj, reinterpret_cast<const char*>(_dpi) + d->_offset);
        if (_destMeta->_invarianceFunction)
            reinterpret_cast<void (*)(Core::kvObject*)>(_destMeta->_invarianceFunction)(_destObj);
    }
    d->release();
    return matching;
}

void kvDataPump::postFileRead() {
    Core::kvObject::postFileRead();
    Core::kvMetaObject* meta =
        _destMetaClassName ? Core::kvMetaObject::findType(_destMetaClassName.c_str()) : nullptr;
    if (meta && _destMetaFieldName)
        Core::kvSmartPointerAssign(_destMeta, meta->getMetaField(_destMetaFieldName.c_str()));
}

bool kvDataPumpManager::update(long long time) {
    if (!_dataPumpList)
        return true;
    const int count = _dataPumpList->getCount();
    for (int i = 0; i < count && i < _dataPumpList->getCount(); ++i)
        if (kvDataPump* pump = _dataPumpList->get(i))
            pump->update(time);
    return true;
}

bool kvDataPumpManager::append(kvDataPump* pump) {
    if (!_dataPumpList)
        return false;
    _dataPumpList->append(pump);
    return true;
}

bool kvDataPumpManager::append(kvDataPumpList* pumps) {
    if (pumps)
        for (int i = 0; i < pumps->getCount(); ++i)
            append(pumps->get(i));
    return true;
}

bool kvDataPumpManager::remove(kvDataPump* pump) {
    if (!_dataPumpList)
        return false;
    const int at = _dataPumpList->find(pump);
    if (at < 0)
        return false;
    _dataPumpList->remove(at);
    return true;
}

bool kvDataPumpManager::remove(kvDataPumpList* pumps) {
    if (pumps)
        for (int i = 0; i < pumps->getCount(); ++i)
            remove(pumps->get(i));
    return true;
}

namespace {
bool appendTo(kvDataPumpList* list, kvDataPump* pump) {
    if (!list)
        return false;
    list->append(pump);
    return true;
}
bool removeFrom(kvDataPumpList* list, kvDataPump* pump) {
    const int at = list ? list->find(pump) : -1;
    if (at < 0)
        return false;
    list->remove(at);
    return true;
}
} // namespace

bool kvDataPumpInfo::append(kvDataPump* pump) {
    return appendTo(_dataPumpList, pump);
}
bool kvDataPumpInfo::remove(kvDataPump* pump) {
    return removeFrom(_dataPumpList, pump);
}
bool kvDataPumpInfo::append(kvDataPumpList* pumps) {
    if (pumps)
        for (int i = 0; i < pumps->getCount(); ++i)
            append(pumps->get(i));
    return true;
}
bool kvDataPumpInfo::remove(kvDataPumpList* pumps) {
    if (pumps)
        for (int i = 0; i < pumps->getCount(); ++i)
            remove(pumps->get(i));
    return true;
}

} // namespace Zuz::Utils
