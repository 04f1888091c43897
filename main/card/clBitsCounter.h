#pragma once
// Counts the bits of a walk; given a stream, lists the layout one line per field.
#include <ostream>
#include <string>
#include <vector>

#include "main/card/BitWidth.h"
#include "main/util/text/PrintFormat.h"

class clBitsCounter {
public:
    static constexpr bool kReading = false;

    clBitsCounter() = default;
    explicit clBitsCounter(std::ostream* out) : out_(out) {}

    void operator()(const std::string&) {}
    void push(const std::string& prefix) { prefixes_.push_back(prefix); }
    void pop() {
        if (!prefixes_.empty())
            prefixes_.pop_back();
    }

    template <class F> void operator()(const F&, const std::string& key, int width = nsBitWidth::of<F>()) {
        total_ += width;
        if (!out_)
            return;
        *out_ << tePrintFormat<char>("%-30s %2dbits, total %4dbits, %3dbytes\n") % (prefix() + key) % width %
                     total_ % (total_ / 8);
    }

    std::string prefix() const {
        std::string joined;
        for (const auto& p : prefixes_)
            joined += p;
        return joined;
    }

    int bits() const { return total_; }

private:
    int total_ = 0;
    std::vector<std::string> prefixes_;
    std::ostream* out_ = nullptr;
};
