#include "engine/core/diag/kvEventTracker.h"

#include <cstring>

#include "engine/core/diag/kvMemoryTracking.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/sys/kvSemaphore.h"

namespace Zuz::Core {

void kvEventTrackerReferenceAddress() {}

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
// core sets it from its start to its stop.
kvSemaphore* gSharedLock = nullptr;
kvSemaphore* globalLock() {
    return gSharedLock;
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

void kvEventTracker::setSharedLock(kvSemaphore* lock) {
    gSharedLock = lock;
}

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
    if (kvClassRegistry::current()) {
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
