// The tracker's packed event records, their reading, and the index of memory events by address.

#include "engine/core/diag/kvEventTracker.h"

#include <cstring>

namespace Zuz::Core {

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

} // namespace Zuz::Core
