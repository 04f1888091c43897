#pragma once
// Writes a record as Lua text: one line "<prefix><name> = <integer>" per
// bounded value, comment lines as given. Records name their fields once in
//   template <class Archive> void apply(Archive& ar);
// and the same function serves clLuaWriter, clLuaReader, clLuaEqual and the
// card's bit archives. Archive::kReading tells an apply whether the archive
// fills the record (readers) or only looks at it.
#include "main/util/text/teBound.h"

#include <ostream>
#include <string>
#include <vector>

class clLuaWriter {
public:
    static constexpr bool kReading = false;

    explicit clLuaWriter(std::ostream& out) : out_(&out) {}

    // A comment line, written as given, then a newline (an empty string gives an empty line).
    void operator()(const std::string& line) {
        *out_ << line << '\n';
        out_->flush();
    }

    template <class T, T L, T H, T D, T F>
    void operator()(const teBound<T, L, H, D, F>& value, const std::string& name) {
        bitCount_ += teBound<T, L, H, D, F>::bitWidth();
        if constexpr (std::is_signed_v<T>)
            writeLine(name, static_cast<long long>(value.get()));
        else
            writeLine(name, static_cast<unsigned long long>(value.get()));
    }

    // One value line of a field whose packed width the record gives itself.
    void value(const std::string& name, long long v, int bits) {
        bitCount_ += bits;
        writeLine(name, v);
    }

    void push(const std::string& part);
    void pop();

    // The bits of all bounded values written so far.
    int bitCount() const { return bitCount_; }
    const std::string& prefix() const { return prefix_; }

private:
    template <class N> void writeLine(const std::string& name, N v) {
        *out_ << prefix_ << name << " = " << v << '\n';
        out_->flush();
    }

    int bitCount_ = 0;
    std::ostream* out_;
    std::vector<std::string> prefixes_;
    std::string prefix_;
};
