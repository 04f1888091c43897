#pragma once
// The archives of the target file: the Lua-text writer with a switch for the
// raw drive bytes, and the Lua-text reader that also reads the drive section
// from the stream behind the header's NUL byte. Both take every field kind a
// record's walk hands them: bounded values, plain flags and name characters
// (with or without the bit width the card's walks add).
#include "main/util/lua/clLuaReader.h"
#include "main/util/lua/clLuaWriter.h"
#include "main/util/text/teBound.h"

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>

class clTargetDataWriter : public clLuaWriter {
public:
    // `trails`: the drive bytes and their marker lines are written.
    clTargetDataWriter(std::ostream& out, bool trails) : clLuaWriter(out), out_(&out), trails_(trails) {}

    // A comment line. Control characters (a name unit 0 or a line end in a
    // name, say) are written as '?', so a comment stays one line of the
    // header and no NUL byte enters it.
    void operator()(const std::string& line);

    template <class F> void operator()(const F& value, const std::string& name, int = 0) {
        if constexpr (isBound<F>::value)
            clLuaWriter::operator()(value, name);
        else if constexpr (std::is_same_v<F, bool>)
            clLuaWriter::operator()(teBound<bool, false, true, false, true>(value), name);
        else
            clLuaWriter::operator()(
                teBound<unsigned short, 0, 65535, 0, 65535>(static_cast<unsigned short>(value)), name);
    }

    bool trails() const { return trails_; }
    std::ostream& stream() { return *out_; }

private:
    std::ostream* out_;
    bool trails_;
};

class clTargetDataReader : public clLuaReader {
public:
    // Reads `in` up to its NUL byte and runs that header as data; the drive
    // section is then read from where `in` stands. `contentSize` is the size
    // of the whole content: no area's drive can be longer.
    clTargetDataReader(std::istream& in, std::size_t contentSize)
        : clLuaReader(in), in_(&in), contentSize_(contentSize) {}

    void operator()(const std::string&) {}

    template <class F> void operator()(F& value, const std::string& name, int = 0) {
        if constexpr (isBound<F>::value) {
            clLuaReader::operator()(value, name);
        } else if constexpr (std::is_same_v<F, bool>) {
            teBound<bool, false, true, false, true> v(value);
            clLuaReader::operator()(v, name);
            value = v.get();
        } else {
            teBound<unsigned short, 0, 65535, 0, 65535> v(static_cast<unsigned short>(value));
            clLuaReader::operator()(v, name);
            value = static_cast<F>(v.get());
        }
    }

    // 1 once a value or the drive section was missing or damaged.
    int error() const { return clLuaReader::error() | trailError_; }
    void setTrailError() { trailError_ = 1; }

    std::istream& stream() { return *in_; }
    std::size_t contentSize() const { return contentSize_; }

private:
    std::istream* in_;
    std::size_t contentSize_;
    int trailError_ = 0;
};
