#pragma once
// The card's walks over the Lua-text writer: every field of the image becomes
// one line, plain bytes and character codes included, and the bit total
// follows the image's own widths, so the fill lines come out as in the image.
#include <string>

#include "main/card/BitWidth.h"
#include "main/util/lua/clLuaWriter.h"

class clCardTextArchive {
public:
    static constexpr bool kReading = false;

    explicit clCardTextArchive(clLuaWriter& out) : out_(out) {}

    void operator()(const std::string& comment) { out_(comment); }
    void push(const std::string& prefix) { out_.push(prefix); }
    void pop() { out_.pop(); }

    template <class F>
    void operator()(const F& value, const std::string& key, int width = nsBitWidth::of<F>()) {
        bits_ += width;
        if constexpr (isBound<F>::value)
            out_(value, key);
        else if constexpr (std::is_same_v<F, bool>)
            out_(teBound<bool, false, true, false, true>(value), key);
        else if constexpr (std::is_same_v<F, signed char>)
            out_(teBound<signed char, -128, 127, 0, 127>(value), key);
        else
            out_(teBound<unsigned short, 0, 65535, 0, 65535>(static_cast<unsigned short>(value)), key);
    }

    int bits() const { return bits_; }

private:
    clLuaWriter& out_;
    int bits_ = 0;
};
