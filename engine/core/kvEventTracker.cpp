#include "engine/core/kvEventTracker.h"

#include <cstdarg>
#include <cstring>

#include "engine/core/kvArkCore.h"
#include "engine/core/kvArrayMetaField.h"
#include "engine/core/kvFieldDeclarer.h"
#include "engine/core/kvKVBFile.h"
#include "engine/core/kvRefMetaField.h"
#include "engine/core/kvResource.h"
#include "engine/core/kvScalarMetaField.h"
#include "engine/core/kvSemaphore.h"
#include "engine/core/memory/kvMemoryPool.h"
#include "engine/core/memory/kvMemoryTracking.h"

namespace Zuz::Core {

void kvEventTrackerReferenceAddress() {}

// Event data.

kvEventData::kvEventData(int type, void* memory, int size, int alignment, const char* group,
                         const char* className, const char* memberName, const char* annotation,
                         const char* sourceFile, unsigned line, const char* poolName) {
    reset();
    _type = type;
    _memory = memory;
    _size = size;
    _alignment = alignment;
    _group = group;
    _className = className;
    _memberName = memberName;
    _annotation = annotation;
    _sourceFile = sourceFile;
    _line = line;
    _poolName = poolName;
}

kvEventData kvEventData::marker(int markerType, int markerIndex, const char* label, const char* group,
                                const char* className, const char* memberName, const char* annotation,
                                const char* sourceFile, unsigned line) {
    kvEventData e(kvEventTracker::kMarker);
    e._markerType = markerType;
    e._markerIndex = markerIndex;
    e._markerLabel = label;
    e._group = group;
    e._className = className;
    e._memberName = memberName;
    e._annotation = annotation;
    e._sourceFile = sourceFile;
    e._line = line;
    return e;
}

kvEventData kvEventData::notification(int notificationType, int code, const char* message, const char* group,
                                      const char* className, const char* memberName, const char* annotation,
                                      const char* sourceFile, unsigned line) {
    kvEventData e(kvEventTracker::kNotification);
    e._notificationType = notificationType;
    e._notificationCode = code;
    e._notificationMessage = message;
    e._group = group;
    e._className = className;
    e._memberName = memberName;
    e._annotation = annotation;
    e._sourceFile = sourceFile;
    e._line = line;
    return e;
}

kvEventData kvEventData::custom(int type, ...) {
    kvEventData e(type);
    va_list args;
    va_start(args, type);
    for (int i = 0; i < kMaxArguments; ++i) {
        const int argType = va_arg(args, int);
        if (argType == kSigned)
            e.setInteger(i, va_arg(args, long long));
        else if (argType == kUnsigned)
            e.setUnsignedInteger(i, va_arg(args, unsigned long long));
        else if (argType == kString)
            e.setString(i, va_arg(args, const char*));
        else
            break;
    }
    va_end(args);
    return e;
}

void kvEventData::reset() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

int kvEventData::getCount() const {
    int n = 0;
    while (n < kMaxArguments && getType(n) != 0)
        ++n;
    return n;
}

int kvEventData::getType(int i) const {
    return i >= 0 && i < kMaxArguments ? int((_argumentTypes >> (2 * i)) & 3) : 0;
}
long long kvEventData::getInteger(int i) const {
    return i >= 0 && i < kMaxArguments ? (long long)_arguments[i] : -1;
}
unsigned long long kvEventData::getUnsignedInteger(int i) const {
    return i >= 0 && i < kMaxArguments ? _arguments[i] : ~0ull;
}
const char* kvEventData::getString(int i) const {
    return i >= 0 && i < kMaxArguments ? reinterpret_cast<const char*>(uintptr_t(_arguments[i])) : nullptr;
}

namespace {
void setType(unsigned& types, int i, unsigned type) {
    types = (types & ~(3u << (2 * i))) | (type << (2 * i));
}
} // namespace

void kvEventData::setInteger(int i, long long value) {
    if (i < 0 || i >= kMaxArguments)
        return;
    _arguments[i] = uint64_t(value);
    setType(_argumentTypes, i, kSigned);
}
void kvEventData::setUnsignedInteger(int i, unsigned long long value) {
    if (i < 0 || i >= kMaxArguments)
        return;
    _arguments[i] = value;
    setType(_argumentTypes, i, kUnsigned);
}
void kvEventData::setString(int i, const char* value) {
    if (i < 0 || i >= kMaxArguments)
        return;
    _arguments[i] = uint64_t(reinterpret_cast<uintptr_t>(value));
    setType(_argumentTypes, i, kString);
}
void kvEventData::setRuntimeProfilerData(int i, const kvRuntimeProfilerData* data) {
    if (!data || i < 0 || i + 2 >= kMaxArguments)
        return;
    setUnsignedInteger(i, data->_timeStamp);
    setUnsignedInteger(i + 1, data->_markerType);
    setUnsignedInteger(i + 2, data->_value);
}
void kvEventData::getRuntimeProfilerData(int i, kvRuntimeProfilerData* data) const {
    if (!data || i < 0 || i + 2 >= kMaxArguments)
        return;
    data->_timeStamp = unsigned(_arguments[i]);
    data->_markerType = unsigned(_arguments[i + 1]);
    data->_value = unsigned(_arguments[i + 2]);
}

// Tracker.

int kvEventTracker::kMaxCallStackDepth = 18;
long long kvEventTracker::kvConvertAddressToComponentsCalls = 0;
long long kvEventTracker::kvConvertAddressToComponentsHits = 0;
long long kvEventTracker::kvConvertAddressToComponentsMisses = 0;

namespace {

template <class F> void intArray(F* field, int count) {
    field->setCount(count);
    field->setDefault(-1);
}

kvEventTracker* gGlobalTracker = nullptr;
bool gStopHookAdded = false;
void dropGlobalTracker() {
    kvEventTracker::setGlobalEventTracker(nullptr);
}

// The lock every tracker shares when asked to use a global one: the engine
// core's, which lives from the core's start to its stop.
kvSemaphore* globalLock() {
    return ArkCore ? ArkCore->_eventTrackerLock : nullptr;
}

} // namespace

KV_IMPLEMENT_CLASS(kvEventTracker, kvObject)
KV_FIELDS(kvEventTracker)
KV_FIELD(_flags, kvIntMetaField)->setDefault(0);
KV_FIELD(_eventTypeFilterFlags, kvUnsignedIntMetaField)->setDefault(0xFFFFFFFFu);
KV_FIELD(_memoryFieldFilterFlags, kvUnsignedIntMetaField)->setDefault(0xFFFFFFFFu);
KV_FIELD(_markerTypeFilterFlags, kvUnsignedIntMetaField)->setDefault(0xFFFFFFFFu);
KV_FIELD(_notificationTypeFilterFlags, kvUnsignedIntMetaField)->setDefault(0xFFFFFFFFu);
KV_FIELD(_notificationCodeFilterFlags, kvUnsignedIntMetaField)->setDefault(0xFFFFFFFFu);
KV_FIELD(_capacity, kvIntMetaField)->setDefault(0);
KV_FIELD(_count, kvIntMetaField)->setDefault(0);
KV_FIELD(_detachAllocationsCounter, kvIntMetaField)->_persistent = false;
KV_OBJECT_FIELD(_names, kvStringTable)->_construct = true;
KV_OBJECT_FIELD(_groups, kvStringTable)->_construct = true;
KV_OBJECT_FIELD(_classNames, kvStringTable)->_construct = true;
KV_OBJECT_FIELD(_memberNames, kvStringTable)->_construct = true;
KV_OBJECT_FIELD(_annotations, kvStringTable)->_construct = true;
KV_OBJECT_FIELD(_sourceFileNames, kvStringTable)->_construct = true;
KV_OBJECT_FIELD(_callStacks, kvCallStackTable)->_construct = true;
KV_OBJECT_FIELD(_locations, kvLocationTable)->_construct = true;
KV_OBJECT_FIELD(_eventRecords, kvCharListNoClean)->_construct = true;
KV_OBJECT_FIELD(_hashIndex, kvIntListNoClean)->_construct = true;
KV_FIELD(_codeReferenceAddress, kvUnsignedLongMetaField);
{
    kvObjectRefMetaField* tracer = KV_OBJECT_FIELD(_callStackTracer, kvCallStackTracer);
    tracer->_construct = true;
    tracer->_persistent = false;
}
intArray(KV_FIELD(_eventFormatOffsets, kvIntArrayMetaField), 32);
intArray(KV_FIELD(_eventTypeNameOffsets, kvIntArrayMetaField), 32);
intArray(KV_FIELD(_markerTypeNameOffsets, kvIntArrayMetaField), 32);
intArray(KV_FIELD(_notificationTypeNameOffsets, kvIntArrayMetaField), 16);
intArray(KV_FIELD(_notificationCodeNameOffsets, kvIntArrayMetaField), 64);
KV_FIELDS_END

kvEventTracker* kvEventTracker::getGlobalEventTracker() {
    return gGlobalTracker;
}

void kvEventTracker::setGlobalEventTracker(kvEventTracker* tracker) {
    if (tracker && !gStopHookAdded) {
        gStopHookAdded = true;
        kvAddCoreService({nullptr, &dropGlobalTracker});
    }
    kvSmartPointerAssign(gGlobalTracker, tracker);
}

void kvEventTracker::userDestruct() {
    enableLock(false);
    if (_defaultMemoryEventFormat)
        free(_defaultMemoryEventFormat);
    _defaultMemoryEventFormat = nullptr;
}

void kvEventTracker::lock() {
    if (_lock)
        _lock->obtainResource(true);
}

void kvEventTracker::unlock() {
    if (_lock)
        _lock->releaseResource();
}

void kvEventTracker::enableLock(bool on) {
    if (on) {
        if (_useGlobalLock) {
            _lock = globalLock();
        } else if (!_lock) {
            _lock = kvSemaphore::_instantiateFromPool();
            if (_lock)
                _lock->activate();
        }
        return;
    }
    if (!_lock)
        return;
    if (_lock == globalLock()) {
        _lock = nullptr;
        return;
    }
    kvSemaphore* old = _lock;
    _lock = nullptr;
    old->obtainResource(true);
    old->deactivate();
    old->decrementRefCount();
}

// Records.

char* kvEventTracker::writeUnsignedValue(char* at, unsigned long long value) {
    do {
        unsigned char byte = value & 0x7F;
        value >>= 7;
        if (value)
            byte |= 0x80;
        *at++ = char(byte);
    } while (value);
    return at;
}

char* kvEventTracker::writeSignedValue(char* at, long long value) {
    for (;;) {
        const unsigned char byte = value & 0x7F;
        value >>= 7;
        const bool done = (value == 0 && !(byte & 0x40)) || (value == -1 && (byte & 0x40));
        *at++ = char(done ? byte : byte | 0x80);
        if (done)
            return at;
    }
}

const char* kvEventTracker::readUnsignedValue(const char* at, const char* end, unsigned long long& value) {
    value = 0;
    for (int shift = 0; at && at < end && shift < 64; shift += 7) {
        const unsigned char byte = static_cast<unsigned char>(*at++);
        value |= (unsigned long long)(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return at;
    }
    return nullptr;
}

const char* kvEventTracker::readSignedValue(const char* at, const char* end, long long& value) {
    unsigned long long result = 0;
    for (int shift = 0; at && at < end && shift < 64; shift += 7) {
        const unsigned char byte = static_cast<unsigned char>(*at++);
        result |= (unsigned long long)(byte & 0x7F) << shift;
        if (!(byte & 0x80)) {
            if ((byte & 0x40) && shift + 7 < 64)
                result |= ~0ull << (shift + 7);
            value = (long long)result;
            return at;
        }
    }
    return nullptr;
}

namespace {

constexpr int kAddressBytes = int(sizeof(void*));

bool isMemoryType(int type) {
    return type >= 0 && type <= 12;
}

int textOffset(kvStringTable* table, const char* text) {
    return text && *text ? table->appendUnique(text) : -1;
}

} // namespace

bool kvEventTracker::isOutstandingType(int type) const {
    return type != kMemoryDetach && type != kMemoryDeallocation && type != kObjectDetach &&
           type != kObjectDeallocation;
}

int kvEventTracker::recordEvent(kvEventData* event, int skip) {
    if (!event || event->_type < 0 || event->_type >= kEventTypeLast)
        return -1;
    const int type = event->_type;
    if (!(_eventTypeFilterFlags & (1u << type)))
        return -1;
    if (type == kMarker && !(_markerTypeFilterFlags & (1u << (unsigned(event->_markerType) % 32))))
        return -1;
    if (type == kNotification &&
        (!(_notificationTypeFilterFlags & (1u << (unsigned(event->_notificationType) % 32))) ||
         !(_notificationCodeFilterFlags & (1u << (unsigned(event->_notificationCode) % 32)))))
        return -1;
    lock();
    if (_flags & kBusy) {
        unlock();
        return -1;
    }
    _flags |= kBusy;
    const int offset = _eventRecords->getCount();
    const uint32_t admit = _memoryFieldFilterFlags;
    unsigned present = 0;
    auto enter = [&](unsigned flag, kvStringTable* table, const char* text) {
        if (!(admit & flag))
            return -1;
        const int at = textOffset(table, text);
        if (at >= 0)
            present |= flag;
        return at;
    };
    const int group = enter(kHasGroupOffset, _groups, event->_group);
    int className = enter(kHasClassNameOffset, _classNames, event->_className);
    if (className < 0 && (admit & kHasClassNameOffset) && _eventClassNameOffset >= 0) {
        className = _eventClassNameOffset;
        present |= kHasClassNameOffset;
    }
    const int member = enter(kHasMemberNameOffset, _memberNames, event->_memberName);
    int annotation = enter(kHasAnnotationOffset, _annotations, event->_annotation);
    const int source = enter(kHasSourceFileOffset, _sourceFileNames, event->_sourceFile);
    const int pool = enter(kHasPoolName, _groups, event->_poolName);
    int stack = -1;
    if ((admit & kHasCallStackOffset) && skip != -1 && _callStackTracer) {
        const uintptr_t* captured =
            _callStackTracer->traceCallStack(unsigned(kMaxCallStackDepth), unsigned(skip + 1));
        stack = _callStacks->appendUnique(captured);
        if (stack >= 0)
            present |= kHasCallStackOffset;
    }
    if ((admit & kHasTagOffset) && _eventTagOffset >= 0)
        present |= kHasTagOffset;
    if ((admit & kHasArguments) && event->_argumentTypes)
        present |= kHasArguments;
    int size = event->_size;
    int markerLabel = -1, message = -1;
    if (isMemoryType(type)) {
        present |= kHasMemoryFields;
        if ((_flags & kCheckForDoubleDeletions) && type == kMemoryDeallocation) {
            const int latest = findMemoryEvent(event->_memory);
            EventType latestType;
            if (latest >= 0 && getEventType(latest, latestType) == kSuccess &&
                latestType == kMemoryDeallocation) {
                annotation = _annotations->appendUnique("Double-deletion");
                present |= kHasAnnotationOffset;
            }
        }
        if (size == 0 && (type == kMemoryDeallocation || type == kObjectDeallocation)) {
            const int latest = findMemoryEvent(event->_memory);
            int latestSize = 0;
            if (latest >= 0 && getMemoryEventSize(latest, latestSize) == kSuccess)
                size = latestSize;
        }
    } else if (type == kMarker) {
        if (event->_markerType)
            present |= kHasMarkerType;
        if (event->_markerIndex)
            present |= kHasMarkerIndex;
        markerLabel = textOffset(_annotations, event->_markerLabel);
        if (markerLabel >= 0)
            present |= kHasMarkerLabel;
    } else if (type == kNotification) {
        if (event->_notificationType)
            present |= kHasNotificationType;
        if (event->_notificationCode)
            present |= kHasNotificationCode;
        message = textOffset(_annotations, event->_notificationMessage);
        if (message >= 0)
            present |= kHasNotificationMessage;
    }

    char record[512];
    char* p = record;
    p = writeUnsignedValue(p, unsigned(type));
    char* lengthByte = p++;
    p = writeUnsignedValue(p, present);
    if (present & kHasMemoryFields) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(event->_memory);
        for (int i = 0; i < kAddressBytes; ++i)
            *p++ = char((address >> (8 * i)) & 0xFF);
        p = writeSignedValue(p, size);
        p = writeSignedValue(p, event->_alignment);
    }
    if (present & kHasMarkerType)
        p = writeUnsignedValue(p, unsigned(event->_markerType));
    if (present & kHasMarkerIndex)
        p = writeSignedValue(p, event->_markerIndex);
    if (present & kHasMarkerLabel)
        p = writeSignedValue(p, markerLabel);
    if (present & kHasNotificationType)
        p = writeUnsignedValue(p, unsigned(event->_notificationType));
    if (present & kHasNotificationCode)
        p = writeSignedValue(p, event->_notificationCode);
    if (present & kHasNotificationMessage)
        p = writeSignedValue(p, message);
    p = writeSignedValue(p, _count);
    if (present & kHasGroupOffset)
        p = writeSignedValue(p, group);
    if (present & kHasClassNameOffset)
        p = writeSignedValue(p, className);
    if (present & kHasMemberNameOffset)
        p = writeSignedValue(p, member);
    if (present & kHasAnnotationOffset)
        p = writeSignedValue(p, annotation);
    if (present & kHasTagOffset)
        p = writeSignedValue(p, _eventTagOffset);
    if (present & kHasSourceFileOffset) {
        p = writeSignedValue(p, source);
        p = writeUnsignedValue(p, event->_line);
    }
    if (present & kHasPoolName)
        p = writeSignedValue(p, pool);
    if (present & kHasCallStackOffset)
        p = writeSignedValue(p, stack);
    if (present & kHasArguments) {
        p = writeUnsignedValue(p, event->_argumentTypes);
        for (int i = 0; i < kvEventData::kMaxArguments; ++i) {
            const int argType = event->getType(i);
            if (argType == 0)
                break;
            if (argType == kvEventData::kSigned)
                p = writeSignedValue(p, event->getInteger(i));
            else if (argType == kvEventData::kUnsigned)
                p = writeUnsignedValue(p, event->getUnsignedInteger(i));
            else
                p = writeSignedValue(p, textOffset(_annotations, event->getString(i)));
        }
    }
    const long length = long(p - lengthByte - 1);
    if (length > kLargestRecordSize) {
        _flags &= ~kBusy;
        unlock();
        return -1;
    }
    *lengthByte = char(length);
    const int total = int(p - record);
    if (_eventRecords->getCount() + total > _eventRecords->getCapacity())
        _eventRecords->setCapacity(2 * (_eventRecords->getCapacity() + total), 1);
    _eventRecords->kvDataList::append(total, record, 1);
    if (present & kHasMemoryFields)
        addHashMemoryEvent(event->_memory, offset);
    ++_count;
    _flags &= ~kBusy;
    unlock();
    if (_detachAllocationsCounter && (type == kMemoryAllocation || type == kObjectAllocation)) {
        kvEventData detach = *event;
        detach._type = type == kMemoryAllocation ? kMemoryDetach : kObjectDetach;
        recordEvent(&detach, skip == -1 ? -1 : skip + 1);
    }
    return offset;
}

bool kvEventTracker::decode(int offset, kvEventData* out, int* next) const {
    const int size = _eventRecords->getCount();
    if (offset < 0 || offset + 2 > size)
        return false;
    const char* base = _eventRecords->data();
    const unsigned char type = static_cast<unsigned char>(base[offset]);
    const unsigned char length = static_cast<unsigned char>(base[offset + 1]);
    if (type >= kEventTypeLast || length > kLargestRecordSize || offset + 2 + length > size)
        return false;
    if (next)
        *next = offset + 2 + length;
    if (!out)
        return true;
    out->reset();
    out->_type = type;
    const char* p = base + offset + 2;
    const char* end = p + length;
    unsigned long long u = 0;
    long long s = 0;
    p = readUnsignedValue(p, end, u);
    const unsigned present = unsigned(u);
    auto text = [](kvStringTable* table, long long at) {
        return at >= 0 && at < INT32_MAX ? table->get(int(at)) : nullptr;
    };
    if (p && (present & kHasMemoryFields)) {
        if (end - p < kAddressBytes)
            return false;
        uintptr_t address = 0;
        for (int i = 0; i < kAddressBytes; ++i)
            address |= uintptr_t(static_cast<unsigned char>(p[i])) << (8 * i);
        p += kAddressBytes;
        out->_memory = reinterpret_cast<void*>(address);
        p = readSignedValue(p, end, s);
        out->_size = int(s);
        p = readSignedValue(p, end, s);
        out->_alignment = int(s);
    }
    // The optional values follow in this order; a flag of 0 is always there.
    struct StoredValue {
        enum Kind { kUnsignedNumber, kSignedNumber, kText, kLineNumber } kind;
        unsigned flag;
        int kvEventData::*number;
        const char* kvEventData::*string;
        kvStringTable* kvEventTracker::*table;
    };
    static constexpr StoredValue kStoredValues[] = {
        {StoredValue::kUnsignedNumber, kHasMarkerType, &kvEventData::_markerType, nullptr, nullptr},
        {StoredValue::kSignedNumber, kHasMarkerIndex, &kvEventData::_markerIndex, nullptr, nullptr},
        {StoredValue::kText, kHasMarkerLabel, nullptr, &kvEventData::_markerLabel,
         &kvEventTracker::_annotations},
        {StoredValue::kUnsignedNumber, kHasNotificationType, &kvEventData::_notificationType, nullptr,
         nullptr},
        {StoredValue::kSignedNumber, kHasNotificationCode, &kvEventData::_notificationCode, nullptr, nullptr},
        {StoredValue::kText, kHasNotificationMessage, nullptr, &kvEventData::_notificationMessage,
         &kvEventTracker::_annotations},
        {StoredValue::kSignedNumber, 0, &kvEventData::_index, nullptr, nullptr},
        {StoredValue::kText, kHasGroupOffset, nullptr, &kvEventData::_group, &kvEventTracker::_groups},
        {StoredValue::kText, kHasClassNameOffset, nullptr, &kvEventData::_className,
         &kvEventTracker::_classNames},
        {StoredValue::kText, kHasMemberNameOffset, nullptr, &kvEventData::_memberName,
         &kvEventTracker::_memberNames},
        {StoredValue::kText, kHasAnnotationOffset, nullptr, &kvEventData::_annotation,
         &kvEventTracker::_annotations},
        {StoredValue::kText, kHasTagOffset, nullptr, &kvEventData::_tag, &kvEventTracker::_groups},
        {StoredValue::kText, kHasSourceFileOffset, nullptr, &kvEventData::_sourceFile,
         &kvEventTracker::_sourceFileNames},
        {StoredValue::kLineNumber, kHasSourceFileOffset, nullptr, nullptr, nullptr},
        {StoredValue::kText, kHasPoolName, nullptr, &kvEventData::_poolName, &kvEventTracker::_groups},
    };
    for (const StoredValue& v : kStoredValues) {
        if (!p)
            break;
        if (v.flag && !(present & v.flag))
            continue;
        switch (v.kind) {
        case StoredValue::kUnsignedNumber:
            p = readUnsignedValue(p, end, u);
            out->*v.number = int(u);
            break;
        case StoredValue::kLineNumber:
            p = readUnsignedValue(p, end, u);
            out->_line = unsigned(u);
            break;
        case StoredValue::kSignedNumber:
            p = readSignedValue(p, end, s);
            out->*v.number = int(s);
            break;
        case StoredValue::kText:
            p = readSignedValue(p, end, s);
            out->*v.string = text(this->*v.table, s);
            break;
        }
    }
    if (p && (present & kHasCallStackOffset)) {
        p = readSignedValue(p, end, s);
        out->_callStack = s >= 0 && s < INT32_MAX ? _callStacks->get(int(s)) : nullptr;
    }
    if (p && (present & kHasArguments)) {
        p = readUnsignedValue(p, end, u);
        out->_argumentTypes = unsigned(u);
        for (int i = 0; p && i < kvEventData::kMaxArguments; ++i) {
            const int argType = out->getType(i);
            if (argType == 0) {
                out->_argumentTypes &= (1u << (2 * i)) - 1; // nothing after the first empty type
                break;
            }
            if (argType == kvEventData::kUnsigned) {
                p = readUnsignedValue(p, end, u);
                out->_arguments[i] = u;
            } else {
                p = readSignedValue(p, end, s);
                if (argType == kvEventData::kSigned)
                    out->_arguments[i] = uint64_t(s);
                else
                    out->_arguments[i] = uint64_t(reinterpret_cast<uintptr_t>(text(_annotations, s)));
            }
        }
    }
    return p != nullptr;
}

int kvEventTracker::getEvent(int offset, kvEventData* out) {
    if (!out)
        return kFailure;
    lock();
    const bool ok = decode(offset, out, nullptr);
    unlock();
    return ok ? kSuccess : kFailure;
}

int kvEventTracker::getEventType(int offset, EventType& type) {
    if (!decode(offset, nullptr, nullptr))
        return kFailure;
    type = EventType(static_cast<unsigned char>(_eventRecords->data()[offset]));
    return kSuccess;
}

int kvEventTracker::getMemoryEventAddress(int offset, void*& address) {
    kvEventData e;
    if (!decode(offset, &e, nullptr) || !isMemoryType(e._type))
        return kFailure;
    address = e._memory;
    return kSuccess;
}

int kvEventTracker::getMemoryEventSize(int offset, int& size) {
    kvEventData e;
    if (!decode(offset, &e, nullptr) || !isMemoryType(e._type))
        return kFailure;
    size = e._size;
    return kSuccess;
}

int kvEventTracker::nextRecordOffset(int offset) {
    int next = -1;
    if (!decode(offset, nullptr, &next) || next >= _eventRecords->getCount())
        return -1;
    return next;
}

// Address index.

unsigned kvEventTracker::hashMemoryEvent(const void* address) {
    const int slots = _hashIndex->getCount();
    return slots > 0 ? unsigned(uint64_t(reinterpret_cast<uintptr_t>(address)) % uint64_t(slots)) : 0;
}

void kvEventTracker::addHashMemoryEvent(const void* address, int offset) {
    for (int attempt = 0; attempt < 32; ++attempt) {
        const int slots = _hashIndex->getCount();
        if (slots <= 0)
            return;
        unsigned slot = hashMemoryEvent(address);
        for (int probe = 0; probe <= slots / 2; ++probe) {
            const int stored = _hashIndex->get(int(slot));
            void* storedAddress = nullptr;
            if (stored < 0 ||
                (getMemoryEventAddress(stored, storedAddress) == kSuccess && storedAddress == address)) {
                _hashIndex->set(int(slot), offset);
                return;
            }
            slot = (slot + 1) % unsigned(slots);
        }
        rehash(2 * slots);
    }
}

void kvEventTracker::rehash(int size) {
    if (size < 0)
        size = 0;
    _capacity = size;
    _hashIndex->setCount(size);
    for (int i = 0; i < size; ++i)
        _hashIndex->set(i, -1);
    if (size == 0)
        return;
    int offset = 0;
    kvEventData e;
    while (offset >= 0 && offset < _eventRecords->getCount()) {
        int next = -1;
        if (!decode(offset, &e, &next))
            break;
        if (isMemoryType(e._type))
            addHashMemoryEvent(e._memory, offset);
        offset = next;
    }
}

int kvEventTracker::findMemoryEvent(const void* address) {
    const int slots = _hashIndex->getCount();
    if (slots <= 0)
        return -1;
    unsigned slot = hashMemoryEvent(address);
    for (int probe = 0; probe < slots; ++probe) {
        const int stored = _hashIndex->get(int(slot));
        if (stored < 0)
            return -1;
        void* storedAddress = nullptr;
        if (getMemoryEventAddress(stored, storedAddress) == kSuccess && storedAddress == address)
            return stored;
        slot = (slot + 1) % unsigned(slots);
    }
    return -1;
}

int kvEventTracker::getOutstandingAllocationCount() {
    int count = 0;
    for (int slot = 0; nextOutstandingAllocationOffset(slot) >= 0;)
        ++count;
    return count;
}

int kvEventTracker::nextOutstandingAllocationOffset(int& slot) {
    const int slots = _hashIndex->getCount();
    for (; slot >= 0 && slot < slots; ++slot) {
        const int stored = _hashIndex->get(slot);
        EventType type;
        if (stored >= 0 && getEventType(stored, type) == kSuccess && isOutstandingType(type)) {
            ++slot;
            return stored;
        }
    }
    slot = -1;
    return -1;
}

// Statistics.

void kvEventTracker::getEventStatistics(int first, int last, unsigned& events, unsigned* perType,
                                        unsigned& outstanding, unsigned& allocatedBytes, unsigned& freedBytes,
                                        unsigned& currentBytes, unsigned& peakBytes, unsigned& largestBlock,
                                        unsigned& bytesAtMarkerA, MarkerType markerA, int occurrenceA,
                                        unsigned& bytesAtMarkerB, MarkerType markerB, int occurrenceB) {
    events = outstanding = allocatedBytes = freedBytes = currentBytes = peakBytes = largestBlock = 0;
    bytesAtMarkerA = bytesAtMarkerB = 0;
    if (perType)
        std::memset(perType, 0, 32 * sizeof(unsigned));
    if (last == -1)
        last = _count - 1;
    int occurrencesA = 0, occurrencesB = 0;
    int offset = 0;
    kvEventData e;
    for (int n = 0; offset >= 0 && offset < _eventRecords->getCount() && n <= last; ++n) {
        int next = -1;
        if (!decode(offset, &e, &next))
            break;
        offset = next;
        if (n < first)
            continue;
        ++events;
        if (perType)
            ++perType[e._type];
        if (e._type == kMemoryAllocation) {
            allocatedBytes += unsigned(e._size);
            currentBytes = allocatedBytes - freedBytes;
            if (currentBytes > peakBytes)
                peakBytes = currentBytes;
            if (unsigned(e._size) > largestBlock)
                largestBlock = unsigned(e._size);
        } else if (e._type == kMemoryDeallocation) {
            freedBytes += unsigned(e._size);
            currentBytes = allocatedBytes - freedBytes;
        } else if (e._type == kMarker) {
            if (e._markerType == markerA) {
                if (occurrencesA == occurrenceA || occurrenceA == -1)
                    bytesAtMarkerA = currentBytes;
                ++occurrencesA;
            }
            if (e._markerType == markerB) {
                if (occurrencesB == occurrenceB || occurrenceB == -1)
                    bytesAtMarkerB = currentBytes;
                ++occurrencesB;
            }
        }
    }
    for (int slot = 0; slot < _hashIndex->getCount(); ++slot) {
        const int stored = _hashIndex->get(slot);
        if (stored >= 0 && decode(stored, &e, nullptr) && e._index >= first && e._index <= last &&
            isOutstandingType(e._type))
            ++outstanding;
    }
}

void kvEventTracker::getObjectStatistics(int first, int last, const char* className, unsigned& created,
                                         unsigned& destroyed, unsigned& createdBytes,
                                         unsigned& destroyedBytes) {
    created = destroyed = createdBytes = destroyedBytes = 0;
    if (last == -1)
        last = _count - 1;
    int offset = 0;
    kvEventData e;
    for (int n = 0; offset >= 0 && offset < _eventRecords->getCount() && n <= last; ++n) {
        int next = -1;
        if (!decode(offset, &e, &next))
            break;
        offset = next;
        if (n < first || !className || !e._className || std::strcmp(e._className, className) != 0)
            continue;
        if (e._type == kObjectAllocation) {
            ++created;
            createdBytes += unsigned(e._size);
        } else if (e._type == kObjectDeallocation) {
            ++destroyed;
            destroyedBytes += unsigned(e._size);
        }
    }
}

void kvEventTracker::forceDeallocationEvent(const char* pattern) {
    if (!pattern || !_callStackTracer || !_callStackTracer->supportsSymbols())
        return;
    kvEventData e;
    for (int slot = 0; slot < _hashIndex->getCount(); ++slot) {
        const int stored = _hashIndex->get(slot);
        if (stored < 0 || !decode(stored, &e, nullptr) || e._type == kMemoryDeallocation || !e._callStack)
            continue;
        for (const uintptr_t* frame = e._callStack; *frame; ++frame) {
            char symbol[256], file[256];
            int offset = 0, line = 0;
            ConvertAddressToComponents(*frame, symbol, sizeof symbol, offset, file, sizeof file, line);
            if (std::strcmp(symbol, "main") == 0)
                break;
            if (std::strstr(symbol, pattern)) {
                kvEventData freed = e;
                freed._type = kMemoryDeallocation;
                freed._sourceFile = nullptr;
                freed._line = 0;
                freed._callStack = nullptr;
                freed._tag = nullptr;
                recordEvent(&freed, -1);
                break;
            }
        }
    }
}

// Locations.

int kvEventTracker::ConvertAddressToComponents(uintptr_t address, char* symbol, int symbolLength, int& offset,
                                               char* file, int fileLength, int& line) {
    ++kvConvertAddressToComponentsCalls;
    if (_locations->isActive()) {
        if (_locations->find(address, symbol, symbolLength, offset, file, fileLength, line) == kSuccess) {
            ++kvConvertAddressToComponentsHits;
            return kSuccess;
        }
        if (!_callStackTracer || !_callStackTracer->supportsSymbols()) {
            kvCopyText(symbol, symbolLength, "");
            kvCopyText(file, fileLength, "");
            offset = line = 0;
            return kFailure;
        }
        ++kvConvertAddressToComponentsMisses;
        char s[256], f[256];
        const int result =
            _callStackTracer->ConvertAddressToComponents(address, s, sizeof s, offset, f, sizeof f, line);
        if (result == kSuccess)
            _locations->append(address, s, offset, f, line);
        kvCopyText(symbol, symbolLength, s);
        kvCopyText(file, fileLength, f);
        return result;
    }
    ++kvConvertAddressToComponentsMisses;
    if (!_callStackTracer)
        return kFailure;
    return _callStackTracer->ConvertAddressToComponents(address, symbol, symbolLength, offset, file,
                                                        fileLength, line);
}

int kvEventTracker::ConvertAddressToString(uintptr_t address, const char* locationFormat, char* out,
                                           int length) {
    char symbol[256], file[256];
    int offset = 0, line = 0;
    const int result =
        ConvertAddressToComponents(address, symbol, sizeof symbol, offset, file, sizeof file, line);
    if (_callStackTracer)
        _callStackTracer->FormatLocationString(address, symbol, offset, file, line, locationFormat, out,
                                               length);
    else
        kvCopyText(out, length, symbol);
    return result;
}

void kvEventTracker::primeLocationTable() {
    const int busy = _flags & kBusy;
    _flags |= kBusy;
    const int words = _callStacks->getWordCount();
    for (int index = 0; index < words;) {
        const uintptr_t* stack = _callStacks->get(index);
        if (!stack)
            break;
        int n = 0;
        for (; stack[n]; ++n) {
            char symbol[256], file[256];
            int offset = 0, line = 0;
            ConvertAddressToComponents(stack[n], symbol, sizeof symbol, offset, file, sizeof file, line);
        }
        index += n + 1;
    }
    _flags = (_flags & ~kBusy) | kLocationsPrimed | busy;
}

void kvEventTracker::preExitSetup() {
    if (_callStackTracer)
        _callStackTracer->preExitSetup();
}

void kvEventTracker::inExitSetup() {
    if (_callStackTracer)
        _callStackTracer->inExitSetup();
}

// Life.

void kvEventTracker::userResetFields(bool fresh) {
    // An object read from a file keeps the names and formats it was saved with.
    if (!fresh)
        return;
    _eventTag[0] = '\0';
    _eventTagOffset = -1;
    _eventClassName[0] = '\0';
    _eventClassNameOffset = -1;
    if (ArkCore) {
        const kvMemoryTrackingSettings& settings = kvGetMemoryTrackingSettings();
        _eventTypeFilterFlags = uint32_t(settings._eventTypeFilter);
        _markerTypeFilterFlags = uint32_t(settings._markerTypeFilter);
        _notificationTypeFilterFlags = uint32_t(settings._notificationTypeFilter);
        _notificationCodeFilterFlags = uint32_t(settings._notificationCodeFilter);
    }
    if (!_names)
        return;
    _names->setCapacity(4096);
    _names->setHashCapacity(256);
    _names->activate();
    for (int i = 0; i < 32; ++i) {
        _eventFormatOffsets[i] = -1;
        _eventTypeNameOffsets[i] = -1;
        _markerTypeNameOffsets[i] = -1;
    }
    for (int i = 0; i < 16; ++i)
        _notificationTypeNameOffsets[i] = -1;
    for (int i = 0; i < 64; ++i)
        _notificationCodeNameOffsets[i] = -1;
    static const char* const kEventNames[16] = {
        "kEventTypeAny",       "kMemoryAllocation", "kMemoryDetach",     "kMemoryDeallocation",
        "kMemoryRead",         "kMemoryWrite",      "kObjectAllocation", "kObjectDetach",
        "kObjectDeallocation", "kObjectRead",       "kObjectWrite",      "kMemberRead",
        "kMemberWrite",        "kMarker",           "kNotification",     "kCustom"};
    static const char* const kMarkerNames[16] = {
        "kMarkerTypeAny", "kSceneStart",    "kSceneEnd",    "kInputStart",     "kInputEnd", "kUpdateStart",
        "kUpdateEnd",     "kTraverseStart", "kTraverseEnd", "kDrawStart",      "kDrawEnd",  "kFunctionStart",
        "kFunctionEnd",   "kSectionStart",  "kSectionEnd",  "kRuntimeProfiler"};
    for (int i = 0; i < 32; ++i) {
        setEventTypeName(i, i < 16 ? kEventNames[i] : "kCustom");
        setMarkerTypeName(i, i < 16 ? kMarkerNames[i] : "kMarkerTypeUser");
    }
    static const char* const kNotificationNames[4] = {"", "Informational", "Warning", "Error"};
    for (int i = 0; i < 16; ++i)
        setNotificationTypeName(i, i < 4 ? kNotificationNames[i] : "kNotificationTypeUser");
    for (int i = 0; i < 64; ++i)
        setNotificationCodeName(i, i == 0   ? "kNotificationCodeAny"
                                   : i < 32 ? "kNotificationReserved"
                                            : "kNotificationCodeUser");
}

int kvEventTracker::activate() {
    _groups->setCapacity(256);
    _groups->setHashCapacity(32);
    _groups->activate();
    _classNames->setCapacity(4096);
    _classNames->setHashCapacity(256);
    _classNames->activate();
    _annotations->setCapacity(65536);
    _annotations->setHashCapacity(4096);
    _annotations->activate();
    _sourceFileNames->setCapacity(8192);
    _sourceFileNames->setHashCapacity(256);
    _sourceFileNames->activate();
    _memberNames->activate();
    _callStacks->setCapacity(65536);
    _callStacks->setHashCapacity(4096);
    _callStacks->activate();
    if (_callStackTracer && _callStackTracer->supportsSymbols()) {
        _locations->setCapacity(16384);
        _locations->setHashCapacity(16384);
        _locations->activate();
    }
    const long long reserve = 20LL * _capacity;
    if (reserve > _eventRecords->getCapacity() && reserve < INT32_MAX)
        _eventRecords->setCapacity(int(reserve), 1);
    rehash(2 * (_capacity > 0 ? _capacity : 1));
    _codeReferenceAddress = uint64_t(reinterpret_cast<uintptr_t>(&kvEventTrackerReferenceAddress));
    if (_enableLock)
        enableLock(true);
    return kSuccess;
}

int kvEventTracker::deactivate() {
    if (_flags & kBusy)
        return kFailure;
    _flags |= kBusy;
    _groups->deactivate();
    _classNames->deactivate();
    _annotations->deactivate();
    _sourceFileNames->deactivate();
    _callStacks->deactivate();
    if (_callStackTracer && _callStackTracer->supportsSymbols())
        _locations->deactivate();
    _eventRecords->setCount(0);
    _eventRecords->setCapacity(0, 1);
    if (_enableLock)
        enableLock(false);
    _flags &= ~kBusy;
    return kSuccess;
}

int kvEventTracker::reset() {
    lock();
    _count = 0;
    _groups->reset();
    _classNames->reset();
    _annotations->reset();
    _sourceFileNames->reset();
    _callStacks->reset();
    _eventRecords->setCount(0);
    for (int i = 0; i < _hashIndex->getCount(); ++i)
        _hashIndex->set(i, -1);
    _eventTagOffset = -1;
    _eventClassNameOffset = -1;
    _eventTag[0] = _eventClassName[0] = '\0';
    unlock();
    return kSuccess;
}

void kvEventTracker::setEventTag(const char* tag) {
    lock();
    if (!(_flags & kBusy)) {
        kvCopyText(_eventTag, sizeof _eventTag, tag);
        _eventTagOffset = _eventTag[0] ? _groups->appendUnique(_eventTag) : -1;
    }
    unlock();
}

void kvEventTracker::setEventClassName(const char* className) {
    lock();
    if (!(_flags & kBusy)) {
        kvCopyText(_eventClassName, sizeof _eventClassName, className);
        _eventClassNameOffset = _eventClassName[0] ? _classNames->appendUnique(_eventClassName) : -1;
    }
    unlock();
}

// Files.

int kvEventTracker::writeToFile(const char* fileName) {
    const int busy = _flags & kBusy;
    if (!(_flags & kLocationsPrimed))
        primeLocationTable();
    _flags |= kBusy;
    kvMemoryPool* pool = getMemoryPool();
    kvKVBFile* file = kvKVBFile::_instantiate(pool);
    int result = kFailure;
    if (file) {
        file->_temporaryMemoryPool = pool;
        file->_dataMemoryPool = pool;
        file->_objectMemoryPool = pool;
        file->_useMemoryPoolAssignmentsState = true;
        if (file->addObject(this, kEventTrackerObjectName) >= 0 &&
            file->writeFile(fileName ? fileName : "") > 0)
            result = kSuccess;
        file->release();
    }
    _flags = (_flags & ~kBusy) | busy;
    return result;
}

kvEventTracker* kvEventTracker::readFromFile(const char* fileName) {
    if (!fileName)
        return nullptr;
    // A process that has made no tracker yet must still know the class the file holds.
    arkRegister();
    kvMemoryPool* pool = kvMemoryPool::getNonTrackedMemoryPool();
    kvResource* resource = kvResource::_instantiate(pool);
    if (!resource)
        return nullptr;
    resource->_temporaryMemoryPool = pool;
    resource->_dataMemoryPool = pool;
    resource->_objectMemoryPool = pool;
    resource->_useMemoryPoolAssignmentsState = true;
    kvEventTracker* tracker = nullptr;
    if (kvDirectory* directory = resource->load(fileName)) {
        kvObject* found = directory->findObjectRefByEntryName(kEventTrackerObjectName);
        if (found && found->isOfType(kvEventTracker::getClassMetaSafe())) {
            tracker = static_cast<kvEventTracker*>(found);
            tracker->incrementRefCount();
            tracker->_readFromFile = true;
            tracker->_flags &= ~kBusy;
            tracker->_lock = nullptr;
        }
        resource->unload(fileName);
    }
    resource->release();
    return tracker;
}

} // namespace Zuz::Core
