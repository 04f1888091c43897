#include "main/util/lua/clLuaEqual.h"
#include "main/util/lua/clLuaReader.h"
#include "main/util/lua/clLuaWriter.h"
#include "main/util/lua/nsLuaData.h"
#include "main/util/system/nsProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stArea {
    teBound<unsigned char, 0, 3, 0, 3> crown;
    teBound<unsigned long, 0, 99999999, 0, 99999999> time;
    template <class A> void apply(A& ar) {
        ar(crown, "crown_");
        ar(time, "time_");
    }
};

struct stRecord {
    teBound<int, 0, 255, 0, 255> level;
    teBound<unsigned long, 0, 9999, 0, 9999> count;
    teBound<signed char, 0, 23, 0, 23> hour;
    teBound<bool, false, true, false, true> flag;
    teBound<int, 0, 96, 96, 96> closing;
    teBound<int, -10, 10, -10, 10> delta;
    teBound<unsigned short, 0, 65535, 0, 65535> name[5];
    stArea area[4];

    template <class A> void apply(A& ar) {
        ar("-- SYSTEM");
        ar(level, "level_");
        ar(count, "count_");
        ar(hour, "hour_");
        ar(flag, "flag_");
        ar(closing, "closing_");
        ar(delta, "delta_");
        ar("");
        ar("-- NAME");
        for (int i = 0; i < 5; ++i)
            ar(name[i], "name" + std::to_string(i) + "_");
        for (int i = 0; i < 4; ++i) {
            ar.push("area" + std::to_string(i) + "_");
            area[i].apply(ar);
            ar.pop();
        }
    }
};

stRecord sample() {
    stRecord r;
    r.level = 200;
    r.count = 1234;
    r.hour = 13;
    r.flag = true;
    r.closing = 40;
    r.delta = -7;
    const unsigned short nm[5] = {0x30A2, 0x30A4, 65, 0, 65535};
    for (int i = 0; i < 5; ++i)
        r.name[i] = nm[i];
    for (int i = 0; i < 4; ++i) {
        r.area[i].crown = static_cast<unsigned char>(i);
        r.area[i].time = 99999999u - static_cast<unsigned long>(i);
    }
    return r;
}

std::string write(stRecord& r) {
    std::ostringstream out;
    clLuaWriter w(out);
    r.apply(w);
    return out.str();
}

// A file in the test program's own scratch folder, which goes when the program ends.
std::string tempPath(const std::string& leaf) {
    static const zz::test::TempFolder folder("util_arch");
    return folder.file(leaf);
}

// Reads one int field "v_" of range lower..upper from `text`.
template <class B> B readOne(const std::string& text, int* error = nullptr) {
    std::istringstream in(text);
    clLuaReader r(in);
    B b;
    r(b, "v_");
    if (error)
        *error = r.error();
    return b;
}

} // namespace

TEST(clLuaWriter, TextFormatAndBitCount) {
    stRecord r = sample();
    std::ostringstream out;
    clLuaWriter w(out);
    r.apply(w);
    const std::string text = out.str();
    const std::string head = "-- SYSTEM\nlevel_ = 200\ncount_ = 1234\nhour_ = 13\nflag_ = 1\nclosing_ = 40\n"
                             "delta_ = -7\n\n-- NAME\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("\nname0_ = 12450\n"), std::string::npos);
    EXPECT_NE(text.find("\narea3_crown_ = 3\narea3_time_ = 99999996\n"), std::string::npos);
    EXPECT_EQ(text.find("area3_area"), std::string::npos);
    // 8 + 14 + 5 + 1 + 7 + 5 + 5 * 16 + 4 * (2 + 27)
    EXPECT_EQ(w.bitCount(), 8 + 14 + 5 + 1 + 7 + 5 + 80 + 4 * 29);
}

TEST(clLuaWriter, PrefixPushPop) {
    std::ostringstream out;
    clLuaWriter w(out);
    teBound<int, 0, 3, 0, 3> crown(2);
    w.push("area3_");
    w(crown, "crown_");
    w.pop();
    w(crown, "crown_");
    w.push("a_");
    w.push("b_");
    w(crown, "x_");
    w.pop();
    w(crown, "y_");
    EXPECT_EQ(out.str(), "area3_crown_ = 2\ncrown_ = 2\na_b_x_ = 2\na_y_ = 2\n");
}

TEST(clLuaWriter, OutputIsValidLuaForLuac) {
    stRecord r = sample();
    const std::string path = tempPath("rec.lua");
    {
        std::ofstream f(path);
        clLuaWriter w(f);
        r.apply(w);
        ASSERT_TRUE(f.good());
    }
    const auto res = nsProcess::run({"luac5.4", "-p", path});
    ASSERT_TRUE(res.started) << "luac5.4 not found";
    EXPECT_TRUE(res.ok());
    std::remove(path.c_str());
}

TEST(clLuaReader, RoundTripAndEqual) {
    stRecord r = sample();
    std::istringstream in(write(r));
    stRecord back;
    clLuaReader reader(in);
    back.apply(reader);
    EXPECT_EQ(reader.error(), 0);
    EXPECT_TRUE(clLuaEqual::compare(r, back));
    EXPECT_EQ(back.level.get(), 200);
    EXPECT_EQ(back.delta.get(), -7);
    EXPECT_EQ(back.area[2].time.get(), 99999997u);
    EXPECT_TRUE(back.flag.get());

    back.area[1].crown = 0;
    EXPECT_FALSE(clLuaEqual::compare(r, back));
    stRecord defaults;
    clLuaEqual eq(r, defaults);
    r.apply(eq);
    EXPECT_FALSE(eq.isEqual());
}

TEST(clLuaReader, MissingKeyGivesDefaultAndErrorNextKeysStillRead) {
    std::istringstream in("level_ = 7\n-- count_ missing\nhour_ = 5\n");
    clLuaReader reader(in);
    teBound<int, 0, 255, 0, 255> level;
    teBound<int, 0, 96, 96, 96> closing(10);
    teBound<signed char, 0, 23, 0, 23> hour;
    reader(level, "level_");
    EXPECT_EQ(reader.error(), 0);
    reader(closing, "closing_");
    EXPECT_EQ(closing.get(), 96);
    EXPECT_EQ(reader.error(), 1);
    reader(hour, "hour_");
    EXPECT_EQ(hour.get(), 5);
    EXPECT_EQ(reader.error(), 1);
}

TEST(clLuaReader, ClampAndConversion) {
    using Int255 = teBound<int, 0, 255, 0, 255>;
    using Signed = teBound<int, -10, 10, -10, 10>;
    using ULong = teBound<unsigned long, 0, 9999, 0, 9999>;
    using SChar = teBound<signed char, 0, 23, 0, 23>;
    using Bool = teBound<bool, false, true, false, true>;
    int e = 0;
    EXPECT_EQ(readOne<Int255>("v_ = 300", &e).get(), 255);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(readOne<Int255>("v_ = -4").get(), 0);
    EXPECT_EQ(readOne<Int255>("v_ = 2.9").get(), 2);
    EXPECT_EQ(readOne<Signed>("v_ = -2.9").get(), -2);
    EXPECT_EQ(readOne<Int255>("v_ = -2.9").get(), 0);
    EXPECT_EQ(readOne<ULong>("v_ = -1").get(), 9999u);
    EXPECT_EQ(readOne<SChar>("v_ = 300").get(), 23);
    EXPECT_EQ(readOne<SChar>("v_ = 256").get(), 0);
    EXPECT_TRUE(readOne<Bool>("v_ = 7").get());
    EXPECT_FALSE(readOne<Bool>("v_ = 0").get());
    EXPECT_EQ(readOne<Int255>("v_ = 1e300").get(), 0); // saturates to INT64_MAX, low 32 bits are -1
    EXPECT_EQ(readOne<ULong>("v_ = 1e300").get(), 9999u);
    EXPECT_EQ(readOne<Int255>("v_ = 0/0", &e).get(), 0);
    EXPECT_EQ(e, 1);
}

TEST(clLuaReader, StringsNilAndUndefinedNames) {
    using Int255 = teBound<int, 0, 255, 0, 255>;
    int e = 0;
    EXPECT_EQ(readOne<Int255>("v_ = \"42\"", &e).get(), 42);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(readOne<Int255>("v_ = nil", &e).get(), 0);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(readOne<Int255>("v_ = undefined_name", &e).get(), 0);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(readOne<Int255>("v_ = 'abc'", &e).get(), 0);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(readOne<Int255>("v_ = {}", &e).get(), 0);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(readOne<Int255>("w_ = 3 v_ = w_ * 4 + 1", &e).get(), 13);
    EXPECT_EQ(e, 0);
}

TEST(clLuaReader, EmptyStreamAndBrokenChunk) {
    using Int255 = teBound<int, 0, 255, 5, 255>;
    int e = 0;
    EXPECT_EQ(readOne<Int255>("", &e).get(), 5);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(readOne<Int255>("v_ = 9 x = = 1", &e).get(), 5); // does not compile: runs nothing
    EXPECT_EQ(e, 1);
    EXPECT_EQ(readOne<Int255>("v_ = 9\nx = nil + 1\ny = 3", &e).get(), 9); // failure keeps earlier globals
    EXPECT_EQ(e, 0);
}

TEST(clLuaReader, StreamEndsAtNulAndKeepsTheRest) {
    std::string data = "v_ = 12\n";
    data.push_back('\0');
    data += "w_ = 3\nBINARY";
    std::istringstream in(data);
    clLuaReader r(in);
    teBound<int, 0, 255, 0, 255> v, w;
    r(v, "v_");
    r(w, "w_");
    EXPECT_EQ(v.get(), 12);
    EXPECT_EQ(w.get(), 0);
    EXPECT_EQ(r.error(), 1);
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, "w_ = 3\nBINARY");
}

TEST(clLuaReader, StreamStateClearedAtEnd) {
    std::istringstream in("v_ = 1\n");
    in.setstate(std::ios::eofbit);
    clLuaReader r(in);
    EXPECT_TRUE(in.good());
}

TEST(clLuaReader, PrefixedKeys) {
    std::istringstream in("area3_crown_ = 2\ncrown_ = 1\n");
    clLuaReader r(in);
    teBound<int, 0, 3, 0, 3> a, b;
    r.push("area3_");
    r(a, "crown_");
    r.pop();
    r(b, "crown_");
    EXPECT_EQ(a.get(), 2);
    EXPECT_EQ(b.get(), 1);
    EXPECT_EQ(r.error(), 0);
}

TEST(clLuaReader, NullObjectReadsNothing) {
    clLuaReader r(static_cast<clLuaObject*>(nullptr));
    teBound<int, 0, 255, 0, 255> v(77);
    r(v, "v_");
    EXPECT_EQ(v.get(), 77);
    EXPECT_EQ(r.error(), 0);
}

TEST(clLuaReader, OverExistingObject) {
    auto lua = clLuaObject::fromData("v_ = 33");
    clLuaReader r(lua.get());
    teBound<int, 0, 255, 0, 255> v;
    r(v, "v_");
    EXPECT_EQ(v.get(), 33);
    EXPECT_EQ(r.lua(), lua.get());
}

TEST(clLuaReader, RecordHoldingCodeRunsNothing) {
    const std::string marker = tempPath("marker");
    std::remove(marker.c_str());
    const std::string codes[] = {
        "level_ = 9\nos.execute('touch " + marker + "')\n",
        "level_ = 9\ndofile('" + marker + "')\n",
        "level_ = 9\nprint('x')\n",
        "level_ = 9\nwhile true do end\n",
        "level_ = 9\nfor i = 1, 3 do count_ = i end\n",
        "level_ = 9\nio.open('" + marker + "', 'w')\n",
        "level_ = (function() return 9 end)()\n",
    };
    for (const auto& text : codes) {
        std::istringstream in(text);
        clLuaReader reader(in);
        stRecord r;
        r.apply(reader);
        EXPECT_EQ(reader.error(), 1) << text;
        EXPECT_EQ(r.level.get(), 0) << text;
        EXPECT_EQ(r.closing.get(), 96) << text;
        EXPECT_TRUE(clLuaEqual::compare(r, *std::make_unique<stRecord>())) << text;
    }
    struct stat st;
    EXPECT_NE(stat(marker.c_str(), &st), 0);
}

TEST(clLuaReader, HandEditedFileReorderedWithExpressions) {
    stRecord r = sample();
    std::string text = write(r);
    // Move the first value line to the end and compute one value.
    const auto pos = text.find("level_ = 200\n");
    text.erase(pos, 13);
    text += "level_ = 100 * 2\n";
    std::istringstream in(text);
    clLuaReader reader(in);
    stRecord back;
    back.apply(reader);
    EXPECT_EQ(reader.error(), 0);
    EXPECT_TRUE(clLuaEqual::compare(r, back));
}

TEST(clLuaReader, AStreamLongerThanARecordRunsNothingAndIsLeftFailed) {
    using Int255 = teBound<int, 0, 255, 5, 255>;
    std::string text = "v_ = 9\n--";
    text.append(nsLuaData::kMaxRecordBytes - text.size(), 'x');
    {
        std::istringstream in(text);
        clLuaReader r(in);
        Int255 v;
        r(v, "v_");
        EXPECT_EQ(v.get(), 9);
        EXPECT_EQ(r.error(), 0);
        EXPECT_TRUE(in.good());
    }
    text += "x\nmore";
    std::istringstream in(text);
    clLuaReader r(in);
    Int255 v;
    r(v, "v_");
    EXPECT_EQ(v.get(), 5);
    EXPECT_EQ(r.error(), 1);
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(r.lua()->failed());
}
