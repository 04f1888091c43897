// The data one event carries: its kind, its fields and their values.

#include "engine/core/diag/kvEventTracker.h"

#include <cstdarg>
#include <cstring>

namespace Zuz::Core {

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

} // namespace Zuz::Core
