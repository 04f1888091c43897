#pragma once
// One warning per call site for an id from a card or another cabinet that lies
// outside its table; the caller then answers its fallback row.
#include <atomic>

namespace nsCarParts {

class clBadIdWarning {
public:
    explicit constexpr clBadIdWarning(const char* where) : where_(where) {}
    // Writes "<where>: id <id> outside its table" to standard error the first time.
    void report(long id);

private:
    const char* where_;
    std::atomic<bool> done_{false};
};

} // namespace nsCarParts
