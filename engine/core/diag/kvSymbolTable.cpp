#include "engine/core/diag/kvSymbolTable.h"

#include <cstring>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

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
KV_OBJECT_FIELD(_symbolNames, kvStringTable)->_construct = true;
KV_OBJECT_FIELD(_sourceFileNames, kvStringTable)->_construct = true;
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
    if (kvPlaceInHashIndex(_hashIndex, hash(address), index))
        return true;
    rehash(2 * _hashIndex->getCount());
    return false;
}

void kvSymbolTable::rehash(int size) {
    if (size < 0)
        size = 0;
    _hashCapacity = size;
    computeIncrement();
    _hashIndex->setCount(size);
    kvClearHashIndex(_hashIndex);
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

void kvActivateNameTables(kvStringTable* names, kvStringTable* files, int capacity) {
    names->setCapacity(4 * capacity);
    names->setHashCapacity(capacity);
    names->activate();
    files->setCapacity(4096);
    files->setHashCapacity(256);
    files->activate();
}

void kvDeactivateNameTables(kvStringTable* names, kvStringTable* files) {
    names->deactivate();
    files->deactivate();
}

bool kvPlaceInHashIndex(kvIntListNoClean* index, unsigned home, int value) {
    const int slots = index->getCount();
    if (slots <= 0)
        return true;
    unsigned slot = home;
    for (int probe = 0; probe <= slots / 2; ++probe) {
        if (index->get(int(slot)) < 0) {
            index->set(int(slot), value);
            return true;
        }
        slot = (slot + 1) % unsigned(slots);
    }
    return false;
}

void kvClearHashIndex(kvIntListNoClean* index) {
    for (int i = 0; i < index->getCount(); ++i)
        index->set(i, -1);
}

} // namespace Zuz::Core
