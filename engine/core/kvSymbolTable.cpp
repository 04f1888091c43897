#include "engine/core/kvSymbolTable.h"

#include <cstring>

#include "engine/core/kvFieldDeclarer.h"
#include "engine/core/kvRefMetaField.h"
#include "engine/core/kvScalarMetaField.h"

namespace Zuz::Core {

void kvCopyText(char* out, int length, const char* text) {
    if (!out || length <= 0)
        return;
    if (!text)
        text = "";
    const size_t n = strnlen(text, size_t(length - 1));
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Text table.

KV_IMPLEMENT_CLASS(kvSymbolTextTable, kvObject)
KV_FIELDS(kvSymbolTextTable)
KV_FIELD(_capacity, kvIntMetaField)->setDefault(0);
KV_FIELD(_hashCapacity, kvIntMetaField)->setDefault(0);
KV_OBJECT_FIELD(_text, kvCharListNoClean)->_construct = true;
KV_OBJECT_FIELD(_hashIndex, kvIntListNoClean)->_construct = true;
KV_FIELDS_END

unsigned kvSymbolTextTable::slotOf(const char* text) const {
    const int slots = _hashIndex->getCount();
    if (slots <= 0)
        return 0;
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        h = (h ^ *p) * 16777619u;
    return h % unsigned(slots);
}

void kvSymbolTextTable::activate() {
    if (_capacity > _text->getCapacity())
        _text->setCapacity(_capacity, 1);
    rehash(_hashCapacity);
}

void kvSymbolTextTable::deactivate() {
    _text->setCount(0);
    _text->setCapacity(0, 1);
    _hashIndex->setCount(0);
    _hashIndex->setCapacity(0, 4);
}

void kvSymbolTextTable::reset() {
    _text->setCount(0);
    kvClearHashIndex(_hashIndex);
}

const char* kvSymbolTextTable::get(int offset) const {
    const int n = _text->getCount();
    if (offset < 0 || offset >= n)
        return nullptr;
    const char* base = _text->data();
    if (offset > 0 && base[offset - 1] != '\0')
        return nullptr;
    // Tables read from files are checked for their terminator too.
    if (!std::memchr(base + offset, '\0', size_t(n - offset)))
        return nullptr;
    return base + offset;
}

int kvSymbolTextTable::find(const char* text) const {
    if (!text)
        return -1;
    const int slots = _hashIndex->getCount();
    if (slots > 0) {
        unsigned slot = slotOf(text);
        for (int probe = 0; probe < slots; ++probe) {
            const int offset = _hashIndex->get(int(slot));
            if (offset < 0)
                return -1;
            const char* stored = get(offset);
            if (stored && std::strcmp(stored, text) == 0)
                return offset;
            slot = (slot + 1) % unsigned(slots);
        }
        return -1;
    }
    const int n = _text->getCount();
    for (int offset = 0; offset < n;) {
        const char* stored = get(offset);
        if (!stored)
            return -1;
        if (std::strcmp(stored, text) == 0)
            return offset;
        offset += int(std::strlen(stored)) + 1;
    }
    return -1;
}

bool kvSymbolTextTable::addHash(int offset) {
    const int slots = _hashIndex->getCount();
    if (slots <= 0)
        return true;
    const char* text = get(offset);
    if (!text)
        return true;
    unsigned slot = slotOf(text);
    for (int probe = 0; probe <= slots / 2; ++probe) {
        if (_hashIndex->get(int(slot)) < 0) {
            _hashIndex->set(int(slot), offset);
            return true;
        }
        slot = (slot + 1) % unsigned(slots);
    }
    rehash(2 * slots);
    return false;
}

void kvSymbolTextTable::rehash(int size) {
    if (size < 0)
        size = 0;
    _hashCapacity = size;
    _hashIndex->setCount(size);
    for (int i = 0; i < size; ++i)
        _hashIndex->set(i, -1);
    const int n = _text->getCount();
    for (int offset = 0; offset < n;) {
        const char* stored = get(offset);
        if (!stored)
            break;
        if (!addHash(offset))
            return;
        offset += int(std::strlen(stored)) + 1;
    }
}

int kvSymbolTextTable::appendUnique(const char* text) {
    if (!text)
        return -1;
    const int found = find(text);
    if (found >= 0)
        return found;
    const int offset = _text->getCount();
    const int length = int(std::strlen(text)) + 1;
    _text->kvDataList::append(length, text, 1);
    if (_text->getCount() != offset + length)
        return -1;
    addHash(offset);
    return offset;
}

// Symbol table.

KV_IMPLEMENT_CLASS(kvSymbolTable, kvObject)
KV_FIELDS(kvSymbolTable)
KV_FIELD(_capacity, kvIntMetaField)->setDefault(0);
KV_FIELD(_hashCapacity, kvIntMetaField)->setDefault(0);
KV_FIELD(_lowAddress, kvUnsignedLongMetaField)->setDefault(uint64_t(0));
KV_FIELD(_highAddress, kvUnsignedLongMetaField)->setDefault(~uint64_t(0));
KV_FIELD(_hashIncrement, kvUnsignedLongMetaField)->setDefault(uint64_t(1));
KV_OBJECT_FIELD(_symbols, kvUnsignedLongList)->_construct = true;
KV_OBJECT_FIELD(_hashIndex, kvIntListNoClean)->_construct = true;
KV_OBJECT_FIELD(_symbolNames, kvSymbolTextTable)->_construct = true;
KV_OBJECT_FIELD(_sourceFileNames, kvSymbolTextTable)->_construct = true;
KV_FIELDS_END

namespace {
enum SymbolWord { kName = 0, kStart = 1, kSize = 2, kFile = 3 };
}

int kvSymbolTable::getCount() const {
    return _symbols->getCount() / kWordsPerSymbol;
}

int kvSymbolTable::setCount(int n) {
    if (n < 0 || n > getCount())
        return kFailure;
    _symbols->setCount(n * kWordsPerSymbol);
    return kSuccess;
}

void kvSymbolTable::computeIncrement() {
    if (_hashCapacity <= 0) {
        _hashIncrement = 1;
        return;
    }
    const uint64_t span = _highAddress >= _lowAddress ? _highAddress - _lowAddress : 0;
    const uint64_t slots = uint64_t(_hashCapacity);
    _hashIncrement = span / slots + (span % slots ? 1 : 0);
    if (_hashIncrement == 0)
        _hashIncrement = 1;
}

void kvSymbolTable::setAddressRange(uintptr_t low, uintptr_t high) {
    _lowAddress = low;
    _highAddress = high;
    computeIncrement();
}

unsigned kvSymbolTable::hash(uintptr_t address) const {
    const int slots = _hashIndex->getCount();
    if (slots <= 0 || _hashIncrement == 0)
        return 0;
    return unsigned(((uint64_t(address) - _lowAddress) / _hashIncrement) % uint64_t(slots));
}

bool kvSymbolTable::covers(int index, uintptr_t address) const {
    const uint64_t* w = _symbols->data() + size_t(index) * kWordsPerSymbol;
    const uint64_t start = w[kStart];
    const uint64_t size = w[kSize] ? w[kSize] : 1;
    return start <= address && address - start <= size;
}

bool kvSymbolTable::addHashSymbol(uintptr_t address, int index) {
    const int slots = _hashIndex->getCount();
    if (slots <= 0)
        return true;
    unsigned slot = hash(address);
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

void kvSymbolTable::rehash(int size) {
    if (size < 0)
        size = 0;
    _hashCapacity = size;
    computeIncrement();
    _hashIndex->setCount(size);
    for (int i = 0; i < size; ++i)
        _hashIndex->set(i, -1);
    const int n = getCount();
    for (int i = 0; i < n; ++i)
        if (!addHashSymbol(uintptr_t(_symbols->get(i * kWordsPerSymbol + kStart)), i))
            return;
}

int kvSymbolTable::find(uintptr_t address) const {
    const int slots = _hashIndex->getCount();
    const int count = getCount();
    if (slots <= 0) {
        for (int i = 0; i < count; ++i)
            if (covers(i, address))
                return i;
        return -1;
    }
    auto entry = [&](int slot) {
        const int index = _hashIndex->get(slot);
        return index < count ? index : -1;
    };
    const unsigned home = hash(address);
    unsigned slot = home;
    for (int probe = 0; probe < slots; ++probe) {
        const int index = entry(int(slot));
        if (index < 0)
            break;
        if (covers(index, address))
            return index;
        slot = (slot + 1) % unsigned(slots);
    }
    // A long function may start in a lower slot than the address. Slot 0 is
    // searched too: a function starting there covers higher slots as well.
    int below = int(home) - 1;
    while (below >= 0 && entry(below) < 0)
        --below;
    for (; below >= 0; --below) {
        const int index = entry(below);
        if (index < 0)
            return -1;
        if (covers(index, address))
            return index;
    }
    return -1;
}

int kvSymbolTable::get(int index, char* name, int nameLength, uintptr_t& start, int& size, char* file,
                       int fileLength) const {
    if (index < 0 || index >= getCount()) {
        kvCopyText(name, nameLength, "");
        kvCopyText(file, fileLength, "");
        start = 0;
        size = 0;
        return kFailure;
    }
    const uint64_t* w = _symbols->data() + size_t(index) * kWordsPerSymbol;
    kvCopyText(name, nameLength, _symbolNames->get(int(int64_t(w[kName]))));
    kvCopyText(file, fileLength, _sourceFileNames->get(int(int64_t(w[kFile]))));
    start = uintptr_t(w[kStart]);
    size = int(w[kSize]);
    return kSuccess;
}

int kvSymbolTable::find(uintptr_t address, char* name, int nameLength, uintptr_t& start, int& size,
                        char* file, int fileLength, int& line) const {
    line = 0;
    return get(find(address), name, nameLength, start, size, file, fileLength);
}

int kvSymbolTable::append(const char* name, uintptr_t address, int size, const char* file) {
    const int nameOffset = name && *name ? _symbolNames->appendUnique(name) : -1;
    const int fileOffset = file && *file ? _sourceFileNames->appendUnique(file) : -1;
    const int index = getCount();
    _symbols->append(uint64_t(int64_t(nameOffset)));
    _symbols->append(uint64_t(address));
    _symbols->append(uint64_t(uint32_t(size)));
    _symbols->append(uint64_t(int64_t(fileOffset)));
    addHashSymbol(address, index);
    return index;
}

int kvSymbolTable::appendUnique(const char* name, uintptr_t address, int size, const char* file) {
    const int found = find(address);
    return found >= 0 ? found : append(name, address, size, file);
}

void kvSymbolTable::activate() {
    _symbols->setCapacity(kWordsPerSymbol * _capacity, sizeof(uint64_t));
    rehash(_hashCapacity);
    kvActivateNameTables(_symbolNames, _sourceFileNames, _capacity);
}

void kvSymbolTable::deactivate() {
    _symbols->setCount(0);
    _symbols->setCapacity(0, sizeof(uint64_t));
    _hashIndex->setCount(0);
    _hashIndex->setCapacity(0, 4);
    kvDeactivateNameTables(_symbolNames, _sourceFileNames);
}

void kvSymbolTable::reset() {
    setCount(0);
    kvClearHashIndex(_hashIndex);
}

void kvActivateNameTables(kvSymbolTextTable* names, kvSymbolTextTable* files, int capacity) {
    names->setCapacity(4 * capacity);
    names->setHashCapacity(capacity);
    names->activate();
    files->setCapacity(4096);
    files->setHashCapacity(256);
    files->activate();
}

void kvDeactivateNameTables(kvSymbolTextTable* names, kvSymbolTextTable* files) {
    names->deactivate();
    files->deactivate();
}

void kvClearHashIndex(kvIntListNoClean* index) {
    for (int i = 0; i < index->getCount(); ++i)
        index->set(i, -1);
}

} // namespace Zuz::Core
