#pragma once

#include <cstdint>

#include "engine/core/diag/kvSymbolTable.h"

namespace Zuz::Core {

// Cache of resolved code addresses: five words per location (address,
// symbol-name offset, offset into the symbol, file-name offset, line).
class kvLocationTable : public kvObject {
    KV_DECLARE_CLASS(kvLocationTable)

public:
    static constexpr int kWordsPerLocation = 5;

    virtual int getCount() const;
    virtual int setCount(int n);
    virtual int get(int index, uintptr_t& address, char* symbol, int symbolLength, int& offset, char* file,
                    int fileLength, int& line) const;
    virtual int find(uintptr_t address) const;
    virtual int find(uintptr_t address, char* symbol, int symbolLength, int& offset, char* file,
                     int fileLength, int& line) const;
    virtual int appendUnique(uintptr_t address, const char* symbol, int offset, const char* file, int line);
    virtual int append(uintptr_t address, const char* symbol, int offset, const char* file, int line);
    virtual unsigned hash(uintptr_t address) const;
    virtual bool addHashLocation(uintptr_t address, int index);
    virtual void rehash(int size);

    int getCapacity() const { return _capacity; }
    void setCapacity(int n) { _capacity = n; }
    int getHashCapacity() const { return _hashCapacity; }
    void setHashCapacity(int n) { _hashCapacity = n; }
    void activate();
    void deactivate();
    bool isActive() const { return _capacity != 0; }
    void reset();

    int _capacity = 0;
    int _hashCapacity = 0;
    kvUnsignedLongList* _locations = nullptr;
    kvIntListNoClean* _hashIndex = nullptr;
    kvStringTable* _symbolNames = nullptr;
    kvStringTable* _sourceFileNames = nullptr;
    KV_FIELD_HANDLES(_capacity, _hashCapacity, _locations, _hashIndex, _symbolNames, _sourceFileNames)
};

} // namespace Zuz::Core
