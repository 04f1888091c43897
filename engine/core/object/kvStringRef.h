#pragma once

#include <cstdint>
#include <cstring>

namespace Zuz::Core {

class kvStringPool;

// One-pointer handle to a pooled, counted, immutable text. Equal texts of one
// pool share one pointer, so equality is pointer equality.
class kvStringRef {
public:
    kvStringRef() = default;
    kvStringRef(const char* text, kvStringPool* pool = nullptr);
    kvStringRef(const kvStringRef& other) : _text(other._text) { addRef(_text); }
    kvStringRef& operator=(const kvStringRef& other) {
        addRef(other._text);
        releaseRef(_text);
        _text = other._text;
        return *this;
    }
    ~kvStringRef() { releaseRef(_text); }

    void set(const char* text, kvStringPool* pool = nullptr);
    const char* get() const { return _text; }
    const char* c_str() const { return _text ? _text : ""; }
    bool isNull() const { return _text == nullptr; }
    explicit operator bool() const { return _text != nullptr; }

    bool operator==(const kvStringRef& other) const { return _text == other._text; }
    bool operator!=(const kvStringRef& other) const { return _text != other._text; }
    // Item address order; the null reference sorts after every string.
    bool operator<(const kvStringRef& other) const { return orderKey(_text) < orderKey(other._text); }
    bool operator>(const kvStringRef& other) const { return other < *this; }

    // Takes over one reference the caller holds on pooled text.
    static kvStringRef adopt(const char* pooled) {
        kvStringRef r;
        r._text = pooled;
        return r;
    }
    // Hands the held reference to the caller.
    const char* detach() {
        const char* t = _text;
        _text = nullptr;
        return t;
    }

    // Counting on raw pooled pointers (the form string fields keep in objects).
    static void addRef(const char* pooled) {
        if (pooled)
            __atomic_add_fetch(countOf(pooled), 1, __ATOMIC_RELAXED);
    }
    static void releaseRef(const char* pooled);
    static int32_t getRefCount(const char* pooled) {
        return pooled ? __atomic_load_n(countOf(pooled), __ATOMIC_RELAXED) : 0;
    }
    static const char* intern(const char* text, kvStringPool* pool = nullptr);

private:
    static int32_t* countOf(const char* pooled) {
        return reinterpret_cast<int32_t*>(const_cast<char*>(pooled) - 4);
    }
    static uintptr_t orderKey(const char* p) { return p ? uintptr_t(p) - kItemHeader : uintptr_t(0) - 8; }
    static constexpr uintptr_t kItemHeader = 12;

    const char* _text = nullptr;
};

} // namespace Zuz::Core
