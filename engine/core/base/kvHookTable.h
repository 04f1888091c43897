#pragma once

// The one installed table of hooks through which a lower layer reaches the layer above it. Until
// the upper layer installs its table (and after it puts back null), callers see an empty table of
// the same type, whose members they test before calling. Constant-initialised: it may be read
// before any static constructor has run. Knows no engine type.

#include <atomic>

namespace Zuz::Core {

template <class Table> class kvHookTable {
public:
    constexpr kvHookTable() : _current(&_none) {}
    kvHookTable(const kvHookTable&) = delete;
    kvHookTable& operator=(const kvHookTable&) = delete;

    // The table stays the caller's; null puts back the empty table.
    void install(const Table* table) { _current.store(table ? table : &_none); }
    const Table& get() const { return *_current.load(); }

private:
    const Table _none{};
    std::atomic<const Table*> _current;
};

} // namespace Zuz::Core
