#pragma once

#include "engine/core/object/kvDataLists.h"

namespace Zuz::Core {

// Short texts stored back to back in one character list, each known by its
// byte offset, with an optional open-addressing index over the offsets.
class kvStringTable : public kvObject {
    KV_DECLARE_CLASS(kvStringTable)

public:
    virtual int hash(const char* text) const;
    virtual bool addHashString(const char* text, int offset);
    virtual void rehash(int slots);

    int getCapacity() const { return _capacity; }
    void setCapacity(int n) { _capacity = n; }
    int getHashCapacity() const { return _hashCapacity; }
    void setHashCapacity(int n) { _hashCapacity = n; }
    void activate();
    void deactivate();
    bool isActive() const { return _strings && _strings->getCapacity() != 0; }
    void reset() { setCount(0); }
    int getCount() const;
    int setCount(int n);
    const char* get(int offset) const;
    int next(int offset) const;
    int append(const char* text);
    int appendUnique(const char* text);
    int find(const char* text) const;

    int _capacity = 0;
    int _hashCapacity = 0;
    kvCharListNoClean* _strings = nullptr;
    kvIntListNoClean* _hashIndex = nullptr;
    KV_FIELD_HANDLES(_capacity, _hashCapacity, _strings, _hashIndex)

private:
    int slotCount() const { return _hashIndex ? _hashIndex->getCount() : 0; }
};

} // namespace Zuz::Core
