#pragma once
// Compares two records of one type field by field through their apply().
//
//   clLuaEqual eq(a, b);
//   a.apply(eq);
//   bool same = eq.isEqual();
//
// The values a's apply passes are compared, in order, with those b's apply
// passes; names and comments are ignored. Working from the two apply runs
// rather than from field offsets also covers values an apply forms on the
// spot (the date's components in clDateTime::applyDateTime).
#include "main/util/text/teBound.h"

#include <cstdint>
#include <string>
#include <vector>

// An archive that only notes the values passed to it.
class clLuaValueList {
public:
    static constexpr bool kReading = false;

    void operator()(const std::string&) {}
    template <class T, T L, T H, T D, T F>
    void operator()(const teBound<T, L, H, D, F>& value, const std::string&) {
        values_.push_back(static_cast<std::uint64_t>(value.get()));
    }
    void push(const std::string&) {}
    void pop() {}

    const std::vector<std::uint64_t>& values() const { return values_; }

private:
    std::vector<std::uint64_t> values_;
};

class clLuaEqual {
public:
    static constexpr bool kReading = false;

    template <class R>
    clLuaEqual(R& first, R& second)
        : second_(&second),
          applySecond_([](void* r, clLuaValueList& list) { static_cast<R*>(r)->apply(list); }) {
        (void)first;
    }

    void operator()(const std::string&) {}
    template <class T, T L, T H, T D, T F>
    void operator()(const teBound<T, L, H, D, F>& value, const std::string& name) {
        first_(value, name);
    }
    void push(const std::string&) {}
    void pop() {}

    // After first.apply(*this): true when every value equals its counterpart.
    bool isEqual() {
        if (!done_) {
            clLuaValueList second;
            applySecond_(second_, second);
            equal_ = equal_ && first_.values() == second.values();
            done_ = true;
        }
        return equal_;
    }

    // Compares two records in one call.
    template <class R> static bool compare(R& a, R& b) {
        clLuaEqual eq(a, b);
        a.apply(eq);
        return eq.isEqual();
    }

private:
    void* second_;
    void (*applySecond_)(void*, clLuaValueList&);
    clLuaValueList first_;
    bool equal_ = true;
    bool done_ = false;
};
