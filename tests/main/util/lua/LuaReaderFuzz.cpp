// Fuzz target: Lua text of a stored record read through clLuaReader (data-only loading).
#include "main/util/lua/clLuaReader.h"
#include "main/util/lua/lua40.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

struct stRecord {
    teBound<int, 0, 255, 0, 255> a;
    teBound<unsigned long, 0, 99999999, 0, 99999999> b;
    teBound<signed char, 0, 23, 0, 23> c;
    teBound<bool, false, true, false, true> d;
    teBound<unsigned short, 0, 65535, 0, 65535> name[3];
    teBound<unsigned char, 0, 3, 0, 3> crown[3];

    template <class A> void apply(A& ar) {
        ar("-- R");
        ar(a, "a");
        ar(b, "b");
        ar(c, "c_");
        ar(d, "d_");
        for (int i = 0; i < 3; ++i)
            ar(name[i], "name" + std::to_string(i) + "_");
        for (int i = 0; i < 3; ++i) {
            ar.push("area" + std::to_string(i) + "_");
            ar(crown[i], "crown_");
            ar.pop();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nsLua::setReportErrors(false);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    clLuaReader reader(in);
    stRecord r;
    r.apply(reader);
    if (r.a.get() < 0 || r.a.get() > 255 || r.c.get() < 0 || r.c.get() > 23 || r.b.get() > 99999999u)
        __builtin_trap();
    for (const auto& c : r.crown)
        if (c.get() > 3)
            __builtin_trap();
    return 0;
}
