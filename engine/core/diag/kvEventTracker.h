#pragma once

// An append-only log of memory events: allocations, frees, reads and writes
// of blocks and objects, markers, notifications and custom events, each a
// variable-length record; texts and call stacks are stored once.

#include <cstdint>

#include "engine/core/diag/kvCallStack.h"
#include "engine/core/diag/kvLocationTable.h"
#include "engine/core/diag/kvSymbolTable.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObject.h"

namespace Zuz::Core {

class kvSemaphore;
// One timed sample of the runtime profiler, as an event carries it.
struct kvRuntimeProfilerData {
    unsigned _timeStamp;
    unsigned _markerType;
    unsigned _value;
};

// One event, passed by pointer; texts are borrowed.
struct kvEventData {
    enum EventArgType { kNone = 0, kSigned = 1, kUnsigned = 2, kString = 3 };
    static constexpr int kMaxArguments = 16;

    kvEventData() { reset(); }
    explicit kvEventData(int type) {
        reset();
        _type = type;
    }
    kvEventData(int type, void* memory, int size, int alignment, const char* group, const char* className,
                const char* memberName, const char* annotation, const char* sourceFile, unsigned line,
                const char* poolName);
    // Marker and notification forms; the first argument says which.
    static kvEventData marker(int markerType, int markerIndex, const char* label, const char* group = nullptr,
                              const char* className = nullptr, const char* memberName = nullptr,
                              const char* annotation = nullptr, const char* sourceFile = nullptr,
                              unsigned line = 0);
    static kvEventData notification(int notificationType, int code, const char* message,
                                    const char* group = nullptr, const char* className = nullptr,
                                    const char* memberName = nullptr, const char* annotation = nullptr,
                                    const char* sourceFile = nullptr, unsigned line = 0);
    // Custom form: pairs of argument type and value, ended by a type 0.
    static kvEventData custom(int type, ...);

    void reset();
    int getCount() const;
    int getType(int i) const;
    long long getInteger(int i) const;
    unsigned long long getUnsignedInteger(int i) const;
    const char* getString(int i) const;
    void setInteger(int i, long long value);
    void setUnsignedInteger(int i, unsigned long long value);
    void setString(int i, const char* value);
    void setRuntimeProfilerData(int i, const kvRuntimeProfilerData* data);
    void getRuntimeProfilerData(int i, kvRuntimeProfilerData* data) const;

    int _type;
    int _index;
    void* _memory;
    int _size;
    int _alignment;
    int _markerType;
    int _markerIndex;
    const char* _markerLabel;
    int _notificationType;
    int _notificationCode;
    const char* _notificationMessage;
    const char* _group;
    const char* _className;
    const char* _memberName;
    const char* _annotation;
    const char* _tag;
    const char* _poolName;
    const char* _sourceFile;
    unsigned _line;
    const uintptr_t* _callStack;
    unsigned _argumentTypes;
    uint64_t _arguments[kMaxArguments];
};

class kvEventTracker : public kvObject {
    KV_DECLARE_CLASS(kvEventTracker)

public:
    enum EventTrackerFlags {
        kActive = 1,
        kBusy = 2,
        kLocationsPrimed = 4,
        kCheckForDoubleDeletions = 8,
        kColorItems = 16
    };
    enum EventType {
        kEventTypeAny = 0,
        kMemoryAllocation = 1,
        kMemoryDetach = 2,
        kMemoryDeallocation = 3,
        kMemoryRead = 4,
        kMemoryWrite = 5,
        kObjectAllocation = 6,
        kObjectDetach = 7,
        kObjectDeallocation = 8,
        kObjectRead = 9,
        kObjectWrite = 10,
        kMemberRead = 11,
        kMemberWrite = 12,
        kMarker = 13,
        kNotification = 14,
        kCustom = 15,
        kEventTypeLast = 32
    };
    enum MarkerType {
        kMarkerTypeAny = 0,
        kSceneStart = 1,
        kSceneEnd = 2,
        kInputStart = 3,
        kInputEnd = 4,
        kUpdateStart = 5,
        kUpdateEnd = 6,
        kTraverseStart = 7,
        kTraverseEnd = 8,
        kDrawStart = 9,
        kDrawEnd = 10,
        kFunctionStart = 11,
        kFunctionEnd = 12,
        kSectionStart = 13,
        kSectionEnd = 14,
        kRuntimeProfiler = 15,
        kReserved1 = 16,
        kMarkerTypeUser = 17,
        kMarkerTypeLast = 32
    };
    enum NotificationType {
        kNotificationTypeAny = 0,
        kInformational = 1,
        kWarning = 2,
        kError = 3,
        kNotificationTypeUser = 4,
        kNotificationTypeLast = 16
    };
    enum NotificationCode {
        kNotificationCodeAny = 0,
        kNotificationCodeUser = 32,
        kNotificationCodeLast = 64
    };
    enum FieldPresentFlag {
        kHasMemoryFields = 0x1,
        kHasGroupOffset = 0x2,
        kHasAnnotationOffset = 0x4,
        kHasSourceFileOffset = 0x8,
        kHasPoolName = 0x10,
        kHasCallStackOffset = 0x20,
        kHasClassNameOffset = 0x40,
        kHasMemberNameOffset = 0x80,
        kHasTagOffset = 0x100,
        kHasMarkerType = 0x200,
        kHasMarkerIndex = 0x400,
        kHasMarkerLabel = 0x800,
        kHasNotificationType = 0x1000,
        kHasNotificationCode = 0x2000,
        kHasNotificationMessage = 0x4000,
        kHasArguments = 0x8000
    };

    // The record's length byte can say at most this.
    static constexpr int kLargestRecordSize = 255;
    static int kMaxCallStackDepth;
    static constexpr const char* kEventTrackerObjectName = "MemoryData";
    static constexpr const char* kDefaultMemoryEventReportFormat = "ka(s)[i]: p(l)r', %s'";
    static constexpr const char* kDefaultMarkerEventReportFormat = "k[i] u v w j ";
    static constexpr const char* kDefaultNotificationEventReportFormat =
        "p(l)[i]: x: y - zc^s+o'0x%x' : f(l)^'\n    %s'";
    static constexpr const char* kDefaultCustomEventReportFormat = "k[i] t d";
    static constexpr int kFormatBufferSize = 8196;

    void userResetFields(bool) override;
    void userDestruct() override;

    virtual int activate();
    virtual int deactivate();
    virtual int reset();
    virtual int recordEvent(kvEventData* event, int skip);
    virtual int getEvent(int offset, kvEventData* out);
    virtual int getEventType(int offset, EventType& type);
    virtual int getMemoryEventAddress(int offset, void*& address);
    virtual int getMemoryEventSize(int offset, int& size);
    virtual int findMemoryEvent(const void* address);
    virtual void getEventStatistics(int first, int last, unsigned& events, unsigned* perType,
                                    unsigned& outstanding, unsigned& allocatedBytes, unsigned& freedBytes,
                                    unsigned& currentBytes, unsigned& peakBytes, unsigned& largestBlock,
                                    unsigned& bytesAtMarkerA, MarkerType markerA, int occurrenceA,
                                    unsigned& bytesAtMarkerB, MarkerType markerB, int occurrenceB);
    virtual void getObjectStatistics(int first, int last, const char* className, unsigned& created,
                                     unsigned& destroyed, unsigned& createdBytes, unsigned& destroyedBytes);
    virtual int nextRecordOffset(int offset);
    virtual int getOutstandingAllocationCount();
    virtual int nextOutstandingAllocationOffset(int& slot);
    virtual void forceDeallocationEvent(const char* pattern);
    virtual char* formatEvent(kvEventData* event, char* out, int length);
    virtual int ConvertAddressToString(uintptr_t address, const char* locationFormat, char* out, int length);
    virtual int ConvertAddressToComponents(uintptr_t address, char* symbol, int symbolLength, int& offset,
                                           char* file, int fileLength, int& line);
    virtual void printEvent(int offset);
    virtual void printEvent(kvEventData& event);
    virtual void printAllEvents();
    virtual void printOutstandingAllocations();
    virtual void printOutstandingAllocationRoots();
    virtual int writeToFile(const char* fileName);
    virtual void primeLocationTable();
    virtual void preExitSetup();
    virtual void inExitSetup();
    virtual unsigned hashMemoryEvent(const void* address);
    virtual void addHashMemoryEvent(const void* address, int offset);
    virtual void rehash(int size);

    static kvEventTracker* readFromFile(const char* fileName);
    static kvEventTracker* getGlobalEventTracker();
    static void setGlobalEventTracker(kvEventTracker* tracker);
    // The lock shared by the trackers that ask for a global one (the engine
    // core's, set from its start to its stop; null otherwise).
    static void setSharedLock(kvSemaphore* lock);

    int getCapacity() const { return _capacity; }
    void setCapacity(int capacity) { _capacity = capacity; }
    int getCount() const { return _count; }
    int getFlags() const { return _flags; }
    void setFlags(int flags) { _flags = flags; }
    void enableLock(bool on);
    void setEventTag(const char* tag);
    void setEventClassName(const char* className);
    int getRecordBytes() const { return _eventRecords->getCount(); }

    // Formats and names (the text side).
    const char* getEventFormat(int type) const;
    void setEventFormat(int type, const char* format);
    void setEventRangeFormat(int first, int last, const char* format);
    void setDefaultMemoryEventFormat(const char* format);
    const char* getEventTypeName(int type) const;
    void setEventTypeName(int type, const char* name);
    const char* getMarkerTypeName(int type) const;
    void setMarkerTypeName(int type, const char* name);
    const char* getNotificationTypeName(int type) const;
    void setNotificationTypeName(int type, const char* name);
    const char* getNotificationCodeName(int code) const;
    void setNotificationCodeName(int code, const char* name);
    const char* getFormatBuffer() const { return _formatBuffer; }
    // The process-wide default format of memory (kMemoryAllocation), marker or notification events
    // for trackers without a format of their own; null or empty restores the built-in one.
    static void setDefaultReportFormat(int kind, const char* format);
    static const char* getDefaultReportFormat(int kind);

    // LEB128 codec of the records; the readers stop at end and answer null
    // when the value does not end before it.
    static char* writeSignedValue(char* at, long long value);
    static char* writeUnsignedValue(char* at, unsigned long long value);
    static const char* readSignedValue(const char* at, const char* end, long long& value);
    static const char* readUnsignedValue(const char* at, const char* end, unsigned long long& value);

    static long long kvConvertAddressToComponentsCalls;
    static long long kvConvertAddressToComponentsHits;
    static long long kvConvertAddressToComponentsMisses;

    int32_t _flags = 0;
    uint32_t _eventTypeFilterFlags = 0xFFFFFFFFu;
    uint32_t _memoryFieldFilterFlags = 0xFFFFFFFFu;
    uint32_t _markerTypeFilterFlags = 0xFFFFFFFFu;
    uint32_t _notificationTypeFilterFlags = 0xFFFFFFFFu;
    uint32_t _notificationCodeFilterFlags = 0xFFFFFFFFu;
    int32_t _capacity = 0;
    int32_t _count = 0;
    int32_t _detachAllocationsCounter = 0;
    kvStringTable* _names = nullptr;
    kvStringTable* _groups = nullptr;
    kvStringTable* _classNames = nullptr;
    kvStringTable* _memberNames = nullptr;
    kvStringTable* _annotations = nullptr;
    kvStringTable* _sourceFileNames = nullptr;
    kvCallStackTable* _callStacks = nullptr;
    kvLocationTable* _locations = nullptr;
    kvCharListNoClean* _eventRecords = nullptr;
    kvIntListNoClean* _hashIndex = nullptr;
    uint64_t _codeReferenceAddress = 0;
    kvCallStackTracer* _callStackTracer = nullptr;
    int32_t _eventFormatOffsets[32];
    int32_t _eventTypeNameOffsets[32];
    int32_t _markerTypeNameOffsets[32];
    int32_t _notificationTypeNameOffsets[16];
    int32_t _notificationCodeNameOffsets[64];
    KV_FIELD_HANDLES(_flags, _eventTypeFilterFlags, _memoryFieldFilterFlags, _markerTypeFilterFlags,
                     _notificationTypeFilterFlags, _notificationCodeFilterFlags, _capacity, _count,
                     _detachAllocationsCounter, _names, _groups, _classNames, _memberNames, _annotations,
                     _sourceFileNames, _callStacks, _locations, _eventRecords, _hashIndex,
                     _codeReferenceAddress, _callStackTracer, _eventFormatOffsets, _eventTypeNameOffsets,
                     _markerTypeNameOffsets, _notificationTypeNameOffsets, _notificationCodeNameOffsets)

    // Not saved.
    char* _defaultMemoryEventFormat = nullptr;
    char _formatBuffer[kFormatBufferSize] = {};
    char _eventTag[256] = {};
    int _eventTagOffset = -1;
    char _eventClassName[256] = {};
    int _eventClassNameOffset = -1;
    kvSemaphore* _lock = nullptr;
    bool _enableLock = true;
    bool _useGlobalLock = false;
    // Set for a log read from a file: its addresses are not this process's.
    bool _readFromFile = false;

protected:
    void lock();
    void unlock();
    // Decodes the record at offset; false when it is not readable.
    bool decode(int offset, kvEventData* out, int* next) const;
    bool isOutstandingType(int type) const;
    void setNameOffset(int32_t* slots, int count, int index, const char* name);
    const char* nameAt(const int32_t* slots, int count, int index) const;
};

// The empty function whose address marks the program in saved logs.
void kvEventTrackerReferenceAddress();

} // namespace Zuz::Core
