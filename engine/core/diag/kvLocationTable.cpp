#include "engine/core/diag/kvLocationTable.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvLocationTable, kvObject)
KV_FIELDS(kvLocationTable)
KV_FIELD(_capacity, kvIntMetaField)->setDefault(0);
KV_FIELD(_hashCapacity, kvIntMetaField)->setDefault(0);
KV_OBJECT_FIELD(_locations, kvUnsignedLongList)->_construct = true;
KV_OBJECT_FIELD(_hashIndex, kvIntListNoClean)->_construct = true;
KV_OBJECT_FIELD(_symbolNames, kvStringTable)->_construct = true;
KV_OBJECT_FIELD(_sourceFileNames, kvStringTable)->_construct = true;
KV_FIELDS_END

namespace {
enum LocationWord { kAddress = 0, kSymbol = 1, kOffset = 2, kFile = 3, kLine = 4 };
}

int kvLocationTable::getCount() const {
    return _locations->getCount() / kWordsPerLocation;
}

int kvLocationTable::setCount(int n) {
    if (n < 0 || n > getCount())
        return kFailure;
    _locations->setCount(n * kWordsPerLocation);
    return kSuccess;
}

unsigned kvLocationTable::hash(uintptr_t address) const {
    const int slots = _hashIndex->getCount();
    return slots > 0 ? unsigned(uint64_t(address) % uint64_t(slots)) : 0;
}

bool kvLocationTable::addHashLocation(uintptr_t address, int index) {
    if (kvPlaceInHashIndex(_hashIndex, hash(address), index))
        return true;
    rehash(2 * _hashIndex->getCount());
    return false;
}

void kvLocationTable::rehash(int size) {
    if (size < 0)
        size = 0;
    _hashCapacity = size;
    _hashIndex->setCount(size);
    kvClearHashIndex(_hashIndex);
    const int n = getCount();
    for (int i = 0; i < n; ++i)
        if (!addHashLocation(uintptr_t(_locations->get(i * kWordsPerLocation + kAddress)), i))
            return;
}

int kvLocationTable::find(uintptr_t address) const {
    const int slots = _hashIndex->getCount();
    const int count = getCount();
    if (slots <= 0) {
        for (int i = 0; i < count; ++i)
            if (_locations->get(i * kWordsPerLocation + kAddress) == address)
                return i;
        return -1;
    }
    unsigned slot = hash(address);
    for (int probe = 0; probe < slots; ++probe) {
        const int index = _hashIndex->get(int(slot));
        if (index < 0 || index >= count)
            return -1;
        if (_locations->get(index * kWordsPerLocation + kAddress) == address)
            return index;
        slot = (slot + 1) % unsigned(slots);
    }
    return -1;
}

int kvLocationTable::get(int index, uintptr_t& address, char* symbol, int symbolLength, int& offset,
                         char* file, int fileLength, int& line) const {
    if (index < 0 || index >= getCount())
        return kFailure;
    const uint64_t* w = _locations->data() + size_t(index) * kWordsPerLocation;
    address = uintptr_t(w[kAddress]);
    kvCopyText(symbol, symbolLength, _symbolNames->get(int(int64_t(w[kSymbol]))));
    offset = int(int64_t(w[kOffset]));
    kvCopyText(file, fileLength, _sourceFileNames->get(int(int64_t(w[kFile]))));
    line = int(int64_t(w[kLine]));
    return kSuccess;
}

int kvLocationTable::find(uintptr_t address, char* symbol, int symbolLength, int& offset, char* file,
                          int fileLength, int& line) const {
    uintptr_t stored = 0;
    return get(find(address), stored, symbol, symbolLength, offset, file, fileLength, line);
}

int kvLocationTable::append(uintptr_t address, const char* symbol, int offset, const char* file, int line) {
    const int existing = find(address);
    if (existing >= 0)
        return existing;
    const int symbolOffset = symbol && *symbol ? _symbolNames->appendUnique(symbol) : -1;
    const int fileOffset = file && *file ? _sourceFileNames->appendUnique(file) : -1;
    const int index = getCount();
    _locations->append(uint64_t(address));
    _locations->append(uint64_t(int64_t(symbolOffset)));
    _locations->append(uint64_t(int64_t(offset)));
    _locations->append(uint64_t(int64_t(fileOffset)));
    _locations->append(uint64_t(int64_t(line)));
    addHashLocation(address, index);
    return index;
}

int kvLocationTable::appendUnique(uintptr_t address, const char* symbol, int offset, const char* file,
                                  int line) {
    const int found = find(address);
    return found >= 0 ? found : append(address, symbol, offset, file, line);
}

void kvLocationTable::activate() {
    _locations->setCapacity(kWordsPerLocation * _capacity, sizeof(uint64_t));
    rehash(_hashCapacity);
    kvActivateNameTables(_symbolNames, _sourceFileNames, _capacity);
}

void kvLocationTable::deactivate() {
    _locations->setCount(0);
    _locations->setCapacity(0, sizeof(uint64_t));
    _hashIndex->setCount(0);
    _hashIndex->setCapacity(0, 4);
    kvDeactivateNameTables(_symbolNames, _sourceFileNames);
}

void kvLocationTable::reset() {
    setCount(0);
    kvClearHashIndex(_hashIndex);
}

} // namespace Zuz::Core
