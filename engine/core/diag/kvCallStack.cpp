#include "engine/core/diag/kvCallStack.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/core/diag/kvSymbolTable.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

int compareCallStacks(const uintptr_t* a, const uintptr_t* b) {
    if (a == b)
        return 0;
    if (!a)
        return 1;
    if (!b)
        return -1;
    for (;; ++a, ++b) {
        if (*a != *b) {
            if (*a == 0)
                return 1;
            if (*b == 0)
                return -1;
            return *a < *b ? 1 : -1;
        }
        if (*a == 0)
            return 0;
    }
}

// Call-stack table.

KV_IMPLEMENT_CLASS(kvCallStackTable, kvObject)
KV_FIELDS(kvCallStackTable)
KV_FIELD(_capacity, kvIntMetaField)->setDefault(0);
KV_FIELD(_hashCapacity, kvIntMetaField)->setDefault(0);
KV_OBJECT_FIELD(_callStacks, kvUnsignedLongList)->_construct = true;
KV_OBJECT_FIELD(_hashIndex, kvIntListNoClean);
KV_FIELDS_END

void kvCallStackTable::userDestruct() {
    kvSmartPointerAssign(_hashIndex, static_cast<kvIntListNoClean*>(nullptr));
}

int kvCallStackTable::getCount() const {
    int n = 0;
    const uintptr_t* w = words();
    for (int i = 0; i < _callStacks->getCount(); ++i)
        if (w[i] == 0)
            ++n;
    return n;
}

int kvCallStackTable::setCount(int n) {
    if (n < 0)
        return kFailure;
    if (n == 0) {
        _callStacks->setCount(0);
        return kSuccess;
    }
    const uintptr_t* w = words();
    int seen = 0;
    for (int i = 0; i < _callStacks->getCount(); ++i) {
        if (w[i] == 0 && ++seen == n) {
            _callStacks->setCount(i + 1);
            return kSuccess;
        }
    }
    return kFailure;
}

const uintptr_t* kvCallStackTable::get(int index) const {
    const int n = _callStacks->getCount();
    if (index < 0 || index >= n)
        return nullptr;
    const uintptr_t* w = words();
    if (index > 0 && w[index - 1] != 0)
        return nullptr;
    // A table read from a file must still end its last stack.
    for (int i = index; i < n; ++i)
        if (w[i] == 0)
            return w + index;
    return nullptr;
}

unsigned kvCallStackTable::hash(const uintptr_t* stack) const {
    if (!stack || !_hashIndex || _hashIndex->getCount() <= 0)
        return 0;
    uint32_t sum = 0;
    for (; *stack; ++stack)
        sum += uint32_t(*stack) + uint32_t(uint64_t(*stack) >> 32);
    return sum % unsigned(_hashIndex->getCount());
}

int kvCallStackTable::find(const uintptr_t* stack) const {
    if (!stack)
        return -1;
    const int n = _callStacks->getCount();
    if (_hashIndex && _hashIndex->getCount() > 0) {
        const int slots = _hashIndex->getCount();
        unsigned slot = hash(stack);
        for (int probe = 0; probe < slots; ++probe) {
            const int index = _hashIndex->get(int(slot));
            if (index < 0)
                return -1;
            const uintptr_t* stored = get(index);
            if (stored && compareCallStacks(stored, stack) == 0)
                return index;
            slot = (slot + 1) % unsigned(slots);
        }
        return -1;
    }
    for (int index = 0; index < n;) {
        const uintptr_t* stored = get(index);
        if (!stored)
            return -1;
        if (compareCallStacks(stored, stack) == 0)
            return index;
        while (index < n && words()[index] != 0)
            ++index;
        ++index;
    }
    return -1;
}

bool kvCallStackTable::addHashCallStack(const uintptr_t* stack, int index) {
    if (!_hashIndex || _hashIndex->getCount() <= 0)
        return true;
    const int slots = _hashIndex->getCount();
    unsigned slot = hash(stack);
    for (int probe = 0; probe <= slots / 2; ++probe) {
        if (_hashIndex->get(int(slot)) < 0) {
            _hashIndex->set(int(slot), index);
            return true;
        }
        slot = (slot + 1) % unsigned(slots);
    }
    rehash(2 * slots);
    return false;
}

void kvCallStackTable::rehash(int size) {
    if (size <= 0) {
        _hashCapacity = 0;
        kvSmartPointerAssign(_hashIndex, static_cast<kvIntListNoClean*>(nullptr));
        return;
    }
    _hashCapacity = size;
    if (!_hashIndex) {
        kvIntListNoClean* list = kvIntListNoClean::_instantiate(getMemoryPool());
        kvSmartPointerAssign(_hashIndex, list);
        if (list)
            list->release();
        if (!_hashIndex)
            return;
    }
    _hashIndex->setCount(size);
    for (int i = 0; i < size; ++i)
        _hashIndex->set(i, -1);
    const int n = _callStacks->getCount();
    for (int index = 0; index < n;) {
        const uintptr_t* stored = get(index);
        if (!stored)
            break;
        if (!addHashCallStack(stored, index))
            return;
        while (index < n && words()[index] != 0)
            ++index;
        ++index;
    }
}

int kvCallStackTable::append(const uintptr_t* stack) {
    if (!stack)
        return -1;
    const int index = _callStacks->getCount();
    int length = 0;
    while (stack[length])
        ++length;
    for (int i = 0; i <= length; ++i)
        _callStacks->append(uint64_t(stack[i]));
    addHashCallStack(get(index), index);
    return index;
}

int kvCallStackTable::appendUnique(const uintptr_t* stack) {
    const int found = find(stack);
    return found >= 0 ? found : append(stack);
}

void kvCallStackTable::activate() {
    if (_capacity > _callStacks->getCapacity())
        _callStacks->setCapacity(_capacity, sizeof(uint64_t));
    rehash(_hashCapacity);
}

void kvCallStackTable::deactivate() {
    _callStacks->setCount(0);
    _callStacks->setCapacity(0, sizeof(uint64_t));
    rehash(0);
}

void kvCallStackTable::reset() {
    setCount(0);
    if (_hashIndex)
        for (int i = 0; i < _hashIndex->getCount(); ++i)
            _hashIndex->set(i, -1);
}

// Format pieces.

std::string kvReadQuotedFormat(const char*& p, char delimiter, size_t limit) {
    std::string out;
    while (*p && *p != delimiter) {
        char c = *p++;
        if (c == '\\') {
            const char e = *p;
            if (e == '\0')
                break;
            ++p;
            if (e == 'n')
                c = '\n';
            else if (e == 'r')
                c = '\r';
            else if (e == 't')
                c = '\t';
            else
                continue;
        }
        if (out.size() < limit)
            out += c;
    }
    if (*p == delimiter)
        ++p;
    return out;
}

namespace {

// Splits format into text before, the conversion (flags, width, precision
// and letter) and text after; false unless there is exactly one conversion
// that suits kind.
bool splitConversion(const std::string& format, kvFormatKind kind, std::string& before, std::string& spec,
                     char& letter, std::string& after) {
    bool found = false;
    std::string b, s, a;
    char l = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        std::string& text = found ? a : b;
        if (c != '%') {
            text += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            text += "%%";
            ++i;
            continue;
        }
        if (found)
            return false;
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0", format[j]))
            ++j;
        while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '.'))
            ++j;
        while (j < format.size() && std::strchr("hlLqjzt", format[j]))
            ++j; // length modifiers are replaced by the value's own
        if (j >= format.size())
            return false;
        l = format[j];
        size_t specEnd = i + 1;
        while (specEnd < j && !std::strchr("hlLqjzt", format[specEnd]))
            ++specEnd;
        s = format.substr(i + 1, specEnd - (i + 1));
        i = j;
        found = true;
    }
    if (!found)
        return false;
    switch (kind) {
    case kvFormatKind::kSigned:
    case kvFormatKind::kUnsigned:
        if (!std::strchr("diouxXc", l))
            return false;
        break;
    case kvFormatKind::kChar:
        if (!std::strchr("cdiouxX", l))
            return false;
        break;
    case kvFormatKind::kString:
        if (l != 's')
            return false;
        break;
    }
    before = b;
    spec = s;
    letter = l;
    after = a;
    return true;
}

std::string applyConversion(const std::string& before, const std::string& spec, char letter,
                            const std::string& after, kvFormatKind kind, long long number, const char* text) {
    std::string f = before + "%" + spec;
    char buffer[1024];
    if (kind == kvFormatKind::kString) {
        f += "s" + after;
        std::snprintf(buffer, sizeof buffer, f.c_str(), text ? text : "");
    } else if (letter == 'c') {
        f += "c" + after;
        std::snprintf(buffer, sizeof buffer, f.c_str(), int(number));
    } else {
        f += "ll";
        f += letter;
        f += after;
        std::snprintf(buffer, sizeof buffer, f.c_str(), number);
    }
    return buffer;
}

} // namespace

std::string kvFormatValue(const char* format, const char* fallback, kvFormatKind kind, long long number,
                          const char* text) {
    std::string before, spec, after;
    char letter = 0;
    if (!format || !splitConversion(format, kind, before, spec, letter, after)) {
        if (!fallback || !splitConversion(fallback, kind, before, spec, letter, after))
            return {};
    }
    return applyConversion(before, spec, letter, after, kind, number, text);
}

// Tracer.

namespace {

std::string gDefaultFormat;
kvSymbolTable* gGlobalSymbolTable = nullptr;
bool gStopHookAdded = false;

void dropGlobalSymbolTable() {
    kvCallStackTracer::setGlobalSymbolTable(nullptr);
}

} // namespace

KV_IMPLEMENT_CLASS(kvCallStackTracer, kvUnsignedLongList)
KV_NO_FIELDS(kvCallStackTracer)

KV_IMPLEMENT_ABSTRACT_CLASS(kvStackTrace, kvObject)
KV_NO_FIELDS(kvStackTrace)

const char* kvCallStackTracer::getDefaultFormat() {
    return gDefaultFormat.c_str();
}
void kvCallStackTracer::setDefaultFormat(const char* format) {
    gDefaultFormat = format ? format : "";
}

kvSymbolTable* kvCallStackTracer::getGlobalSymbolTable() {
    return gGlobalSymbolTable;
}

void kvCallStackTracer::setGlobalSymbolTable(kvSymbolTable* table) {
    if (table && !gStopHookAdded) {
        gStopHookAdded = true;
        kvAddCoreService({nullptr, &dropGlobalSymbolTable});
    }
    kvSmartPointerAssign(gGlobalSymbolTable, table);
}

const uintptr_t* kvCallStackTracer::traceCallStack(unsigned, unsigned) {
    // No frames are captured on this platform: the stack is empty.
    setCount(0);
    append(0);
    return reinterpret_cast<const uintptr_t*>(data());
}

bool kvCallStackTracer::supportsSymbols() const {
    return gGlobalSymbolTable && gGlobalSymbolTable->getCount() > 0;
}

int kvCallStackTracer::ConvertAddressToComponents(uintptr_t address, char* symbol, int symbolLength,
                                                  int& offset, char* file, int fileLength, int& line) {
    if (supportsSymbols()) {
        uintptr_t start = 0;
        int size = 0;
        if (gGlobalSymbolTable->find(address, symbol, symbolLength, start, size, file, fileLength, line) ==
            kSuccess) {
            offset = int(address - start);
            return kSuccess;
        }
    }
    if (symbol && symbolLength > 0)
        std::snprintf(symbol, size_t(symbolLength), "0x%08" PRIxPTR, address);
    offset = 0;
    kvCopyText(file, fileLength, "");
    line = 0;
    return kFailure;
}

int kvCallStackTracer::ConvertAddressToString(uintptr_t address, const char* format, char* out, int length) {
    char symbol[256];
    char file[256];
    int offset = 0;
    int line = 0;
    const int result =
        ConvertAddressToComponents(address, symbol, sizeof symbol, offset, file, sizeof file, line);
    FormatLocationString(address, symbol, offset, file, line, format, out, length);
    return result;
}

int kvCallStackTracer::FormatLocationString(uintptr_t address, const char* symbol, int offset,
                                            const char* file, int line, const char* format, char* out,
                                            int length) {
    if (!out || length <= 0)
        return kSuccess;
    const char* f =
        format && *format ? format : (!gDefaultFormat.empty() ? gDefaultFormat.c_str() : "s+o'0x%x'");
    const char* path = file ? file : "";
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    std::string text;
    for (const char* p = f; *p;) {
        const char code = *p++;
        if (code == '"') {
            text += kvReadQuotedFormat(p, '"', 4096);
            continue;
        }
        if (code == '\\') {
            const char e = *p;
            if (e == '\0')
                break;
            ++p;
            if (e == 'n')
                text += '\n';
            else if (e == 'r')
                text += '\r';
            else if (e == 't')
                text += '\t';
            continue;
        }
        std::string custom;
        bool hasCustom = false;
        if (*p == '\'') {
            ++p;
            custom = kvReadQuotedFormat(p, '\'', 255);
            hasCustom = true;
        }
        const char* own = hasCustom ? custom.c_str() : nullptr;
        switch (code) {
        case 'a':
            text += kvFormatValue(own, "0x%08x", kvFormatKind::kUnsigned, (long long)address, nullptr);
            break;
        case 'f':
            if (*base)
                text += kvFormatValue(own, "%s", kvFormatKind::kString, 0, base);
            break;
        case 'l':
            text += kvFormatValue(own, "%d", kvFormatKind::kSigned, line, nullptr);
            break;
        case 'o':
            text += kvFormatValue(own, "%d", kvFormatKind::kSigned, offset, nullptr);
            break;
        case 'p':
            if (*path)
                text += kvFormatValue(own, "%s", kvFormatKind::kString, 0, path);
            break;
        case 's':
            text += kvFormatValue(own, "%s", kvFormatKind::kString, 0, symbol ? symbol : "");
            break;
        default:
            text += kvFormatValue(own, "%c", kvFormatKind::kChar, (unsigned char)code, nullptr);
            break;
        }
    }
    kvCopyText(out, length, text.c_str());
    return kSuccess;
}

} // namespace Zuz::Core
