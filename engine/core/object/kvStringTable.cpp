#include "engine/core/object/kvStringTable.h"

#include <cstring>

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvStringTable, kvObject)
KV_FIELDS(kvStringTable)
KV_FIELD(_capacity, kvIntMetaField);
KV_FIELD(_hashCapacity, kvIntMetaField);
KV_OBJECT_FIELD(_strings, kvCharListNoClean)->_construct = true;
KV_OBJECT_FIELD(_hashIndex, kvIntListNoClean);
KV_FIELDS_END

int kvStringTable::hash(const char* text) const {
    const int slots = slotCount();
    if (!text || slots == 0)
        return 0;
    uint32_t h = 0;
    for (const char* p = text; *p; ++p)
        h ^= (h << 5) + (h >> 2) + uint32_t(int32_t(static_cast<signed char>(*p)));
    return int(h % uint32_t(slots));
}

bool kvStringTable::addHashString(const char* text, int offset) {
    const int slots = slotCount();
    if (slots == 0)
        return true;
    int slot = hash(text);
    int passed = 0;
    while (_hashIndex->get(slot) != -1) {
        if (++passed >= slots / 2) {
            rehash(2 * slots);
            return false;
        }
        slot = (slot + 1) % slots;
    }
    _hashIndex->set(slot, offset);
    return true;
}

void kvStringTable::rehash(int slots) {
    _hashCapacity = slots;
    if (slots <= 0) {
        kvSmartPointerAssign(_hashIndex, static_cast<kvIntListNoClean*>(nullptr));
        return;
    }
    if (!_hashIndex) {
        kvIntListNoClean* index = kvIntListNoClean::_instantiate(getMemoryPool());
        kvSmartPointerAssignNoRef(_hashIndex, index);
        if (!_hashIndex)
            return;
    }
    _hashIndex->setCount(0);
    _hashIndex->setCapacity(slots, sizeof(int));
    _hashIndex->setCount(slots);
    for (int i = 0; i < slots; ++i)
        _hashIndex->set(i, -1);
    if (!_strings)
        return;
    for (int offset = 0; offset >= 0 && offset < _strings->getCount(); offset = next(offset)) {
        const char* text = get(offset);
        if (!text || !addHashString(text, offset))
            break;
    }
}

void kvStringTable::activate() {
    if (_strings && _capacity >= _strings->getCount())
        _strings->setCapacity(_capacity, 1);
    rehash(_hashCapacity);
}

void kvStringTable::deactivate() {
    if (_strings) {
        _strings->setCount(0);
        _strings->setCapacity(0, 1);
    }
    if (_hashIndex) {
        _hashIndex->setCount(0);
        _hashIndex->setCapacity(0, sizeof(int));
    }
}

int kvStringTable::getCount() const {
    if (!_strings)
        return 0;
    int n = 0;
    for (int i = 0; i < _strings->getCount(); ++i)
        if (_strings->get(i) == 0)
            ++n;
    return n;
}

int kvStringTable::setCount(int n) {
    if (!_strings || n < 0)
        return kFailure;
    if (n == 0) {
        _strings->setCount(0);
        rehash(_hashCapacity);
        return kSuccess;
    }
    int seen = 0;
    for (int i = 0; i < _strings->getCount(); ++i)
        if (_strings->get(i) == 0 && ++seen == n) {
            _strings->setCount(i + 1);
            rehash(_hashCapacity);
            return kSuccess;
        }
    return kFailure;
}

const char* kvStringTable::get(int offset) const {
    if (!_strings || offset < 0 || offset >= _strings->getCount())
        return nullptr;
    const char* base = _strings->data();
    if (offset != 0 && base[offset - 1] != 0)
        return nullptr;
    // Tables read from scene files may lack their last terminator.
    if (!std::memchr(base + offset, 0, size_t(_strings->getCount() - offset)))
        return nullptr;
    return base + offset;
}

int kvStringTable::next(int offset) const {
    if (!_strings || offset < 0 || offset >= _strings->getCount())
        return -1;
    int i = offset;
    while (i < _strings->getCount() && _strings->get(i) != 0)
        ++i;
    return i + 1 < _strings->getCount() ? i + 1 : -1;
}

int kvStringTable::append(const char* text) {
    if (!_strings || !text)
        return -1;
    const int length = int(std::strlen(text)) + 1;
    const int offset = _strings->getCount();
    if (_strings->getCapacity() - offset < length && _strings->getCapacity() > 0)
        _strings->setCapacity(_strings->getCapacity() * 2, 1);
    _strings->kvDataList::append(length, text, 1);
    if (_strings->getCount() != offset + length)
        return -1;
    if (slotCount() > 0)
        addHashString(_strings->data() + offset, offset);
    return offset;
}

int kvStringTable::appendUnique(const char* text) {
    const int found = find(text);
    return found >= 0 ? found : append(text);
}

int kvStringTable::find(const char* text) const {
    if (!text || !_strings)
        return -1;
    const int slots = slotCount();
    if (slots > 0) {
        int slot = hash(text);
        for (int probe = 0; probe < slots; ++probe) {
            const int offset = _hashIndex->get(slot);
            if (offset == -1)
                return -1;
            // An index read from a file may hold offsets that start no text.
            if (const char* stored = get(offset); stored && std::strcmp(stored, text) == 0)
                return offset;
            slot = (slot + 1) % slots;
        }
        return -1;
    }
    for (int offset = 0; offset >= 0 && offset < _strings->getCount(); offset = next(offset)) {
        const char* stored = get(offset);
        if (!stored)
            return -1;
        if (std::strcmp(stored, text) == 0)
            return offset;
    }
    return -1;
}

} // namespace Zuz::Core
