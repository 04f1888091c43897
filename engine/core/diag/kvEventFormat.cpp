// The text side of the event tracker: formats, names, printing and leak roots.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/diag/kvEventTracker.h"
#include "engine/core/io/kvOutput.h"

namespace Zuz::Core {

// Names and formats.

namespace {

// The engine's own defaults, set from its ini file; 127 characters at most.
char gDefaultFormats[3][128];

int defaultFormatSlot(int kind) {
    return kind == kvEventTracker::kMarker ? 1 : kind == kvEventTracker::kNotification ? 2 : 0;
}

} // namespace

void kvEventTracker::setDefaultReportFormat(int kind, const char* format) {
    std::snprintf(gDefaultFormats[defaultFormatSlot(kind)], sizeof gDefaultFormats[0], "%s",
                  format ? format : "");
}

const char* kvEventTracker::getDefaultReportFormat(int kind) {
    const char* set = gDefaultFormats[defaultFormatSlot(kind)];
    if (*set)
        return set;
    return kind == kMarker         ? kDefaultMarkerEventReportFormat
           : kind == kNotification ? kDefaultNotificationEventReportFormat
                                   : kDefaultMemoryEventReportFormat;
}

void kvEventTracker::setNameOffset(int32_t* slots, int count, int index, const char* name) {
    if (index < 0 || index >= count || !_names)
        return;
    slots[index] = name ? _names->appendUnique(name) : -1;
}

const char* kvEventTracker::nameAt(const int32_t* slots, int count, int index) const {
    if (index < 0 || index >= count || !_names)
        return nullptr;
    return slots[index] >= 0 ? _names->get(slots[index]) : nullptr;
}

const char* kvEventTracker::getEventFormat(int type) const {
    return nameAt(_eventFormatOffsets, 32, type);
}
void kvEventTracker::setEventFormat(int type, const char* format) {
    setNameOffset(_eventFormatOffsets, 32, type, format);
}
void kvEventTracker::setEventRangeFormat(int first, int last, const char* format) {
    for (int t = std::max(first, 0); t <= std::min(last, 31); ++t)
        setEventFormat(t, format);
}
void kvEventTracker::setDefaultMemoryEventFormat(const char* format) {
    if (_defaultMemoryEventFormat)
        free(_defaultMemoryEventFormat);
    _defaultMemoryEventFormat = format ? strdup(format) : nullptr;
}
const char* kvEventTracker::getEventTypeName(int type) const {
    return nameAt(_eventTypeNameOffsets, 32, type);
}
void kvEventTracker::setEventTypeName(int type, const char* name) {
    setNameOffset(_eventTypeNameOffsets, 32, type, name);
}
const char* kvEventTracker::getMarkerTypeName(int type) const {
    return nameAt(_markerTypeNameOffsets, 32, type);
}
void kvEventTracker::setMarkerTypeName(int type, const char* name) {
    setNameOffset(_markerTypeNameOffsets, 32, type, name);
}
const char* kvEventTracker::getNotificationTypeName(int type) const {
    return nameAt(_notificationTypeNameOffsets, 16, type);
}
void kvEventTracker::setNotificationTypeName(int type, const char* name) {
    setNameOffset(_notificationTypeNameOffsets, 16, type, name);
}
const char* kvEventTracker::getNotificationCodeName(int code) const {
    return nameAt(_notificationCodeNameOffsets, 64, code);
}
void kvEventTracker::setNotificationCodeName(int code, const char* name) {
    setNameOffset(_notificationCodeNameOffsets, 64, code, name);
}

namespace {

const char* baseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    return base;
}

bool hasText(const char* text) {
    return text && *text;
}

char kindLetter(int type) {
    switch (type) {
    case kvEventTracker::kMemoryAllocation:
        return '+';
    case kvEventTracker::kMemoryDetach:
        return '*';
    case kvEventTracker::kMemoryDeallocation:
        return '-';
    case kvEventTracker::kMemoryRead:
        return '<';
    case kvEventTracker::kMemoryWrite:
        return '>';
    case kvEventTracker::kObjectAllocation:
        return 'o';
    case kvEventTracker::kObjectDetach:
        return 't';
    case kvEventTracker::kObjectDeallocation:
        return 'd';
    case kvEventTracker::kObjectRead:
    case kvEventTracker::kMemberRead:
        return 'r';
    case kvEventTracker::kObjectWrite:
    case kvEventTracker::kMemberWrite:
        return 'w';
    case kvEventTracker::kMarker:
        return 'm';
    case kvEventTracker::kNotification:
        return 'n';
    default:
        return 'c';
    }
}

bool isProfilerEvent(const kvEventData& e) {
    return e.getCount() == 3;
}

bool endsFrames(const std::string& text) {
    return text.rfind("main", 0) == 0 || text.find(" main") != std::string::npos;
}

} // namespace

char* kvEventTracker::formatEvent(kvEventData* event, char* out, int length) {
    if (!out || length <= 0)
        return out;
    out[0] = '\0';
    if (!event)
        return out;
    kvEventData e = *event;
    const int type = e._type;
    const char* format = type >= 0 && type < 32 ? getEventFormat(type) : nullptr;
    if (!hasText(format)) {
        if (type >= 1 && type <= 12)
            format = hasText(_defaultMemoryEventFormat) ? _defaultMemoryEventFormat
                                                        : getDefaultReportFormat(kMemoryAllocation);
        else if (type == kMarker)
            format = getDefaultReportFormat(kMarker);
        else if (type == kNotification)
            format = getDefaultReportFormat(kNotification);
        else
            format = kDefaultCustomEventReportFormat;
    }
    const uintptr_t* frames = e._callStack;
    if (type == kObjectDeallocation && !hasText(e._sourceFile) && frames) {
        // Start at the first frame outside the release machinery.
        for (const uintptr_t* f = frames; *f; ++f) {
            char symbol[256], file[256];
            int offset = 0, line = 0;
            ConvertAddressToComponents(*f, symbol, sizeof symbol, offset, file, sizeof file, line);
            if (!std::strstr(symbol, "kvObject::internalRelease") &&
                !std::strstr(symbol, "kvObject::release") && !std::strstr(symbol, "::~kvSmartPointer<")) {
                frames = f;
                e._line = unsigned(line);
                static thread_local std::string keptFile;
                keptFile = file;
                e._sourceFile = keptFile.c_str();
                break;
            }
        }
    }
    std::string text;
    auto frameTexts = [&](const std::string& locationFormat) {
        std::vector<std::string> texts;
        if (!frames)
            return texts;
        for (const uintptr_t* f = frames; *f; ++f) {
            char location[256];
            ConvertAddressToString(*f, locationFormat.empty() ? nullptr : locationFormat.c_str(), location,
                                   sizeof location);
            texts.emplace_back(location);
            if (endsFrames(texts.back()))
                break;
        }
        return texts;
    };
    for (const char* p = format; *p;) {
        const char code = *p++;
        if (code == '"') {
            text += kvReadQuotedFormat(p, '"', 8192);
            continue;
        }
        if (code == '\\') {
            const char c = *p;
            if (!c)
                break;
            ++p;
            if (c == 'n')
                text += '\n';
            else if (c == 'r')
                text += '\r';
            else if (c == 't')
                text += '\t';
            continue;
        }
        int number = -1;
        if (*p >= '0' && *p <= '9') {
            number = 0;
            while (*p >= '0' && *p <= '9') {
                if (number < 1000)
                    number = number * 10 + (*p - '0');
                ++p;
            }
        }
        std::string custom, locationFormat;
        bool hasCustom = false;
        while (*p == '\'' || *p == '^') {
            const char delimiter = *p++;
            if (delimiter == '\'') {
                custom = kvReadQuotedFormat(p, '\'', 127);
                hasCustom = true;
            } else {
                locationFormat = kvReadQuotedFormat(p, '^', 127);
            }
        }
        const char* own = hasCustom ? custom.c_str() : nullptr;
        auto number_ = [&](const char* fallback, long long value) {
            text += kvFormatValue(own, fallback, kvFormatKind::kSigned, value, nullptr);
        };
        auto unsigned_ = [&](const char* fallback, unsigned long long value) {
            text += kvFormatValue(own, fallback, kvFormatKind::kUnsigned, (long long)value, nullptr);
        };
        auto string_ = [&](const char* value) {
            text += kvFormatValue(own, "%s", kvFormatKind::kString, 0, value);
        };
        switch (code) {
        case 'a':
            unsigned_("0x%08x", reinterpret_cast<uintptr_t>(e._memory));
            break;
        case 'c':
            for (const std::string& t : frameTexts(locationFormat))
                text += kvFormatValue(own, "\n%s", kvFormatKind::kString, 0, t.c_str());
            break;
        case 'd': {
            const int count = e.getCount();
            for (int i = 0; i < count; ++i) {
                if (number >= 0 && i != number)
                    continue;
                if (number < 0 && i > 0)
                    text += ' ';
                const int argType = e.getType(i);
                if (argType == kvEventData::kSigned)
                    text += kvFormatValue(nullptr, "%d", kvFormatKind::kSigned, e.getInteger(i), nullptr);
                else if (argType == kvEventData::kUnsigned)
                    text += kvFormatValue(nullptr, "%u", kvFormatKind::kUnsigned,
                                          (long long)e.getUnsignedInteger(i), nullptr);
                else
                    text += kvFormatValue(nullptr, "%s", kvFormatKind::kString, 0,
                                          e.getString(i) ? e.getString(i) : "");
            }
            break;
        }
        case 'e':
            number_("%d", e._alignment);
            break;
        case 'f':
            if (hasText(e._sourceFile) && *baseName(e._sourceFile))
                string_(baseName(e._sourceFile));
            break;
        case 'g':
            if (hasText(e._group))
                string_(e._group);
            break;
        case 'i':
            number_("%d", e._index);
            break;
        case 'j':
            if (hasText(e._tag)) {
                text += kvFormatValue(nullptr, "%s", kvFormatKind::kString, 0, e._tag);
            } else if (isProfilerEvent(e) && e.getUnsignedInteger(2) != 0) {
                text += kvFormatValue(nullptr, "%d", kvFormatKind::kSigned,
                                      (long long)(unsigned)e.getUnsignedInteger(2), nullptr);
            }
            break;
        case 'k':
            text += kvFormatValue(own, "%c", kvFormatKind::kChar, kindLetter(type), nullptr);
            break;
        case 'l':
            number_("%d", e._line);
            break;
        case 'm':
            if (hasText(e._memberName))
                string_(e._memberName);
            break;
        case 'n':
            if (hasText(e._annotation))
                string_(e._annotation);
            break;
        case 'o':
            if (hasText(e._className))
                string_(e._className);
            break;
        case 'p':
            if (hasText(e._sourceFile))
                string_(e._sourceFile);
            break;
        case 'q':
            if (hasText(e._poolName))
                string_(e._poolName);
            break;
        case 'r': {
            const std::vector<std::string> texts = frameTexts(locationFormat);
            for (size_t i = 0; i < texts.size(); ++i) {
                if (!hasCustom && i > 0)
                    text += ' ';
                text += kvFormatValue(own, "%s", kvFormatKind::kString, 0, texts[i].c_str());
            }
            break;
        }
        case 's':
            unsigned_("0x%06x", unsigned(e._size));
            break;
        case 't': {
            const char* name = getEventTypeName(type);
            string_(name ? name : "(Unknown)");
            break;
        }
        case 'u':
            if (e._markerType != 0) {
                const char* name = getMarkerTypeName(e._markerType);
                string_(name ? name : "(Unknown)");
            }
            break;
        case 'v':
            if (e._markerIndex != 0)
                number_("%d", e._markerIndex);
            else if (isProfilerEvent(e))
                number_("%d", (long long)(unsigned)e.getUnsignedInteger(1));
            break;
        case 'w':
            if (hasText(e._markerLabel))
                text += kvFormatValue(nullptr, "%s", kvFormatKind::kString, 0, e._markerLabel);
            else if (isProfilerEvent(e))
                text += kvFormatValue(nullptr, "%u", kvFormatKind::kUnsigned,
                                      (long long)(unsigned)e.getUnsignedInteger(0), nullptr);
            break;
        case 'x':
            if (e._notificationType != 0) {
                const char* name = getNotificationTypeName(e._notificationType);
                string_(name ? name : "(Unknown)");
            }
            break;
        case 'y':
            if (e._notificationCode != 0) {
                const char* name = getNotificationCodeName(e._notificationCode);
                if (name)
                    text += kvFormatValue(own, "%s", kvFormatKind::kString, 0, name);
                else
                    text += kvFormatValue(nullptr, "%d", kvFormatKind::kSigned, e._notificationCode, nullptr);
            }
            break;
        case 'z':
            if (hasText(e._notificationMessage))
                string_(e._notificationMessage);
            break;
        default:
            text += kvFormatValue(own, "%c", kvFormatKind::kChar, (unsigned char)code, nullptr);
            break;
        }
    }
    text += '\n';
    const size_t limit = size_t(length - 1);
    if (text.size() > limit) {
        text.resize(limit);
        if (limit > 0)
            text[limit - 1] = '\n';
    }
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return out;
}

void kvEventTracker::printEvent(kvEventData& event) {
    formatEvent(&event, _formatBuffer, kFormatBufferSize - 1);
    lock();
    const size_t n = std::strlen(_formatBuffer);
    for (size_t at = 0; at < n; at += 128) {
        kvOutput::toStandardOut("%.*s", int(std::min<size_t>(128, n - at)), _formatBuffer + at);
        kvOutput::flushStandardOut();
    }
    unlock();
}

void kvEventTracker::printEvent(int offset) {
    kvEventData e;
    if (getEvent(offset, &e) == kSuccess)
        printEvent(e);
}

void kvEventTracker::printAllEvents() {
    for (int offset = 0; offset >= 0 && offset < _eventRecords->getCount();
         offset = nextRecordOffset(offset)) {
        kvEventData e;
        if (getEvent(offset, &e) != kSuccess)
            break;
        printEvent(e);
    }
}

void kvEventTracker::printOutstandingAllocations() {
    int slot = 0;
    for (int offset; (offset = nextOutstandingAllocationOffset(slot)) >= 0;)
        printEvent(offset);
}

void kvEventTracker::printOutstandingAllocationRoots() {
    std::vector<kvEventData> blocks;
    int slot = 0;
    for (int offset; (offset = nextOutstandingAllocationOffset(slot)) >= 0;) {
        kvEventData e;
        if (getEvent(offset, &e) == kSuccess && e._type >= 1 && e._type <= 12)
            blocks.push_back(e);
    }
    const size_t n = blocks.size();
    std::vector<bool> referenced(n, false);
    // A log read from a file names another process's memory: nothing to scan.
    if (!_readFromFile && n > 0) {
        const size_t slots = 4 * n;
        std::vector<long> table(slots, -1);
        auto slotOf = [&](uintptr_t address) { return size_t((address / 4) % slots); };
        for (size_t i = 0; i < n; ++i) {
            size_t s = slotOf(reinterpret_cast<uintptr_t>(blocks[i]._memory));
            while (table[s] >= 0)
                s = (s + 1) % slots;
            table[s] = long(i);
        }
        for (size_t i = 0; i < n; ++i) {
            const auto* words = static_cast<const uintptr_t*>(blocks[i]._memory);
            const size_t count = blocks[i]._size > 0 ? size_t(blocks[i]._size) / sizeof(uintptr_t) : 0;
            if (!words)
                continue;
            for (size_t w = 0; w < count; ++w) {
                uintptr_t value;
                std::memcpy(&value, words + w, sizeof value);
                for (size_t s = slotOf(value), probes = 0; table[s] >= 0 && probes < slots;
                     s = (s + 1) % slots, ++probes) {
                    if (reinterpret_cast<uintptr_t>(blocks[size_t(table[s])]._memory) == value) {
                        referenced[size_t(table[s])] = true;
                        break;
                    }
                }
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (referenced[i])
            continue;
        printEvent(blocks[i]);
    }
}

} // namespace Zuz::Core
