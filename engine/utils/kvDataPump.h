#pragma once

// Data pumps: one field of one object driven over time by a key-framed source through an interface.

#include "engine/core/io/kvDirectory.h"
#include "engine/core/object/kvBitMask.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvStringRef.h"
#include "engine/math/kvMathLists.h"
#include "engine/utils/kvDataPumpTimeFrame.h"

namespace Zuz::Utils {

class kvDataPumpSource : public Core::kvObject {
    KV_DECLARE_CLASS(kvDataPumpSource)

public:
    // The same names and values as the time-frame mapping's modes, also
    // reachable as members of the class.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
    enum TIME_MODE { TIME_MODE_REPEAT = 0, TIME_MODE_CLAMP = 1, TIME_MODE_BOUNCE = 2, TIME_MODE_LOOP = 3 };
#pragma GCC diagnostic pop
    static Core::kvMetaEnum* getTIME_MODEMetaEnum();
    static Core::kvMetaEnum* TIME_MODE_Meta;

    // Local time, earlier key (index, time) and later key; false when no key frame could be found.
    bool getTimeFrame(long long time, long long* local, int* i0, long long* t0, int* i1, long long* t1) const;
    void setTimeList(Core::kvLongList* list);
    void setTimeMode(int mode);
    void setTimeDuration(long long duration) {
        _timeDuration = duration;
    }

    Core::kvLongList* _timeList = nullptr;
    long long _timeDuration = 0;
    int _timeMode = TIME_MODE_REPEAT;
    long long _timeStart = 0;
    int _sourceCount = 1;
    KV_FIELD_HANDLES(_timeList, _timeDuration, _timeMode, _timeStart, _sourceCount)
};

class kvDataPumpFloatSource : public kvDataPumpSource {
    KV_DECLARE_CLASS(kvDataPumpFloatSource)

public:
    float getDataByIndex(int i) const { return (*_floatList)[i]; }
    void setFloatList(Core::kvFloatList* list);
    int valueCount() const { return _floatList ? _floatList->getCount() : 0; }

    Core::kvFloatList* _floatList = nullptr;
    KV_FIELD_HANDLES(_floatList)
};

class kvDataPumpVec3fSource : public kvDataPumpSource {
    KV_DECLARE_CLASS(kvDataPumpVec3fSource)

public:
    const Math::kvVec3f& getDataByIndex(int i) const { return (*_v3fList)[i]; }
    void setVec3fList(Math::kvVec3fList* list);
    int valueCount() const { return _v3fList ? _v3fList->getCount() : 0; }

    Math::kvVec3fList* _v3fList = nullptr;
    KV_FIELD_HANDLES(_v3fList)
};

class kvDataPumpVec4fSource : public kvDataPumpSource {
    KV_DECLARE_CLASS(kvDataPumpVec4fSource)

public:
    const Math::kvVec4f& getDataByIndex(int i) const { return (*_v4fList)[i]; }
    const Math::kvVec4f* getArrayByIndex(int i) const { return &(*_v4fList)[i * _sourceCount]; }
    void setVec4fList(Math::kvVec4fList* list);
    int valueCount() const { return _v4fList ? _v4fList->getCount() : 0; }

    Math::kvVec4fList* _v4fList = nullptr;
    KV_FIELD_HANDLES(_v4fList)
};

class kvDataPumpBitMaskSource : public kvDataPumpSource {
    KV_DECLARE_CLASS(kvDataPumpBitMaskSource)

public:
    Core::kvBitMask* getDataByIndex(int i) const { return _dataList->get(i); }
    int valueCount() const { return _dataList ? _dataList->getCount() : 0; }

    Core::kvBitMaskList* _dataList = nullptr;
    KV_FIELD_HANDLES(_dataList)
};

// Computes _tmp for a time. A key index without a value in the source (short or damaged lists) leaves
// _tmp as it was and answers false.
class kvDataPumpInterface : public Core::kvObject {
    KV_DECLARE_CLASS(kvDataPumpInterface)

public:
    virtual Core::kvMetaField* getMetaField() const { return nullptr; }
    virtual bool update(long long) { return false; }
};

#define KV_DATA_PUMP_INTERFACE(Name, Value, SourceClass)                                                     \
    class Name : public kvDataPumpInterface {                                                                \
        KV_DECLARE_CLASS(Name)                                                                               \
    public:                                                                                                  \
        Core::kvMetaField* getMetaField() const override { return k_tmp; }                                   \
        bool update(long long time) override;                                                                \
        void setDataPumpSource(SourceClass* source);                                                         \
        Value _tmp{};                                                                                        \
        SourceClass* _source = nullptr;                                                                      \
        KV_FIELD_HANDLES(_tmp, _source)                                                                      \
    };
KV_DATA_PUMP_INTERFACE(kvDataPumpFloatLinearInterface, float, kvDataPumpFloatSource)
KV_DATA_PUMP_INTERFACE(kvDataPumpVec3fLinearInterface, Math::kvVec3f, kvDataPumpVec3fSource)
KV_DATA_PUMP_INTERFACE(kvDataPumpVec4fLinearInterface, Math::kvVec4f, kvDataPumpVec4fSource)
KV_DATA_PUMP_INTERFACE(kvDataPumpVec4fBezierInterface, Math::kvVec4f, kvDataPumpVec4fSource)
#undef KV_DATA_PUMP_INTERFACE

class kvDataPumpBitMaskInterface : public kvDataPumpInterface {
    KV_DECLARE_CLASS(kvDataPumpBitMaskInterface)

public:
    Core::kvMetaField* getMetaField() const override { return k_tmp; }
    bool update(long long time) override;

    Core::kvBitMask* _tmp = nullptr;
    kvDataPumpBitMaskSource* _dataPumpSource = nullptr;
    KV_FIELD_HANDLES(_tmp, _dataPumpSource)
};

class kvDataPump : public Core::kvObject {
    KV_DECLARE_CLASS(kvDataPump)

public:
    void preWrite() override {}
    void postFileRead() override;

    void setDestByMeta(Core::kvObject* object, Core::kvMetaField* field);
    void setDestByFieldName(Core::kvObject* object, const char* name);
    void setDataPumpInterface(kvDataPumpInterface* dpi);
    kvDataPumpInterface* getDataPumpInterface() const { return _dpi; }
    // False without writing when the kinds of the interface's value and the destination differ.
    bool update(long long time);

    Core::kvObject* _destObj = nullptr;
    Core::kvMetaField* _destMeta = nullptr;
    Core::kvStringRef _destMetaClassName;
    Core::kvStringRef _destMetaFieldName;
    kvDataPumpInterface* _dpi = nullptr;
    KV_FIELD_HANDLES(_destObj, _destMeta, _destMetaClassName, _destMetaFieldName, _dpi)
};

KV_OBJECT_LIST_CLASS(kvDataPumpList, kvDataPump)

// A scene file's record of its pumps.
class kvDataPumpInfo : public Core::kvInfo {
    KV_DECLARE_CLASS(kvDataPumpInfo)

public:
    kvDataPumpList* getList() const { return _dataPumpList; }
    bool append(kvDataPump* pump);
    bool append(kvDataPumpList* pumps);
    bool remove(kvDataPump* pump);
    bool remove(kvDataPumpList* pumps);

    kvDataPumpList* _dataPumpList = nullptr;
    KV_FIELD_HANDLES(_dataPumpList)
};

class kvDataPumpManager : public Core::kvObject {
    KV_DECLARE_CLASS(kvDataPumpManager)

public:
    bool update(long long time);
    bool append(kvDataPump* pump);
    bool append(kvDataPumpList* pumps);
    bool remove(kvDataPump* pump);
    bool remove(kvDataPumpList* pumps);
    bool append(kvDataPumpInfo* info) { return append(info ? info->getList() : nullptr); }
    bool remove(kvDataPumpInfo* info) { return remove(info ? info->getList() : nullptr); }

    kvDataPumpList* _dataPumpList = nullptr;
    KV_FIELD_HANDLES(_dataPumpList)
};

} // namespace Zuz::Utils
