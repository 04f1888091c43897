#pragma once

// Code-address tables of the diagnostics: symbols with an address-range hash,
// their names kept once in string tables. Addresses are native width.

#include <cstdint>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvStringTable.h"

namespace Zuz::Core {

class kvSymbolTable : public kvObject {
    KV_DECLARE_CLASS(kvSymbolTable)

public:
    static constexpr int kWordsPerSymbol = 4;

    virtual int getCount() const;
    virtual int setCount(int n);
    virtual int get(int index, char* name, int nameLength, uintptr_t& start, int& size, char* file,
                    int fileLength) const;
    virtual int find(uintptr_t address) const;
    virtual int find(uintptr_t address, char* name, int nameLength, uintptr_t& start, int& size, char* file,
                     int fileLength, int& line) const;
    virtual int appendUnique(const char* name, uintptr_t address, int size, const char* file);
    virtual int append(const char* name, uintptr_t address, int size, const char* file);
    virtual unsigned hash(uintptr_t address) const;
    virtual bool addHashSymbol(uintptr_t address, int index);
    virtual void rehash(int size);

    int getCapacity() const { return _capacity; }
    void setCapacity(int n) { _capacity = n; }
    int getHashCapacity() const { return _hashCapacity; }
    void setHashCapacity(int n) { _hashCapacity = n; }
    void activate();
    void deactivate();
    bool isActive() const { return _capacity != 0; }
    void reset();
    uintptr_t getLowAddress() const { return _lowAddress; }
    uintptr_t getHighAddress() const { return _highAddress; }
    uintptr_t getHashIncrement() const { return _hashIncrement; }
    void setAddressRange(uintptr_t low, uintptr_t high);

    int _capacity = 0;
    int _hashCapacity = 0;
    uint64_t _lowAddress = 0;
    uint64_t _highAddress = ~uint64_t(0);
    uint64_t _hashIncrement = 1;
    kvUnsignedLongList* _symbols = nullptr;
    kvIntListNoClean* _hashIndex = nullptr;
    kvStringTable* _symbolNames = nullptr;
    kvStringTable* _sourceFileNames = nullptr;
    KV_FIELD_HANDLES(_capacity, _hashCapacity, _lowAddress, _highAddress, _hashIncrement, _symbols,
                     _hashIndex, _symbolNames, _sourceFileNames)

private:
    bool covers(int index, uintptr_t address) const;
    void computeIncrement();
};

// Copies text into a buffer of length characters (terminator included); a
// null text gives an empty one. Nothing for a null buffer or length <= 0.
void kvCopyText(char* out, int length, const char* text);

// The name and file tables that symbol and location tables keep beside their
// words: sized for `capacity` names when the owner is activated, emptied when
// it is deactivated.
void kvActivateNameTables(kvStringTable* names, kvStringTable* files, int capacity);
void kvDeactivateNameTables(kvStringTable* names, kvStringTable* files);
// Marks every slot of an address hash index empty.
void kvClearHashIndex(kvIntListNoClean* index);
// Puts value in the first empty slot within half the index from home; false
// when none is free (the owner then rehashes). An index without slots takes
// nothing and answers true.
bool kvPlaceInHashIndex(kvIntListNoClean* index, unsigned home, int value);

} // namespace Zuz::Core
