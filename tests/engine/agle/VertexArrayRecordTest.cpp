// A back-end vertex array written to a scene file, decoded here from the file
// layout: it is stored under the plain vertex array class, and its record
// holds exactly the fields that class's descriptors name.

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "AgleFixture.h"
#include "engine/agle/kvAGLEVertexArray1_1.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/gfx/kvVertexArray1_1.h"
#include "tests/support/engine/SceneFiles.h"

using namespace Zuz;
using namespace Zuz::Gfx;

namespace {

struct SceneLayout {
    struct Class {
        std::string name;
        std::vector<uint16_t> sizes; // the byte count of each descriptor
    };
    struct Record {
        uint32_t cls = 0;
        uint32_t size = 0;
    };
    std::vector<Class> classes;
    std::vector<Record> objects;
};

class Reader {
public:
    explicit Reader(const std::vector<unsigned char>& d) : _d(d) {}
    uint32_t word() {
        uint32_t v;
        std::memcpy(&v, take(4), 4);
        return v;
    }
    uint16_t half() {
        uint16_t v;
        std::memcpy(&v, take(2), 2);
        return v;
    }
    std::string text(size_t n) {
        const char* p = reinterpret_cast<const char*>(take(n));
        return std::string(p, strnlen(p, n));
    }
    void skip(size_t n) { take(n); }
    size_t at() const { return _at; }
    void seek(size_t to) {
        if (to > _d.size())
            throw std::out_of_range("seek past the end");
        _at = to;
    }

private:
    const unsigned char* take(size_t n) {
        if (_at + n > _d.size())
            throw std::out_of_range("past the end");
        const unsigned char* p = &_d[_at];
        _at += n;
        return p;
    }
    const std::vector<unsigned char>& _d;
    size_t _at = 0;
};

// Header (12 words), string table, meta-field table, alignment table,
// meta-object table, optional pool names, entries, optional index and info
// word, then the object records; little-endian, as the writer's default.
SceneLayout decodeLayout(const std::vector<unsigned char>& bytes) {
    Reader r(bytes);
    uint32_t h[12];
    for (auto& w : h)
        w = r.word();
    if (h[10] != 0xFADA)
        throw std::runtime_error("no magic");
    r.skip(r.word() - 4); // string table: its size includes its size word
    r.skip(h[8]);         // meta-field table
    const size_t alignmentStart = r.at();
    r.seek(alignmentStart + r.word());
    SceneLayout out;
    std::vector<std::array<uint32_t, 6>> heads(h[3]);
    for (auto& head : heads)
        for (auto& w : head)
            w = r.word();
    for (const auto& head : heads) {
        SceneLayout::Class c;
        c.name = r.text(head[0]);
        for (uint32_t k = 0; k < head[3]; ++k) {
            r.half();
            r.half();
            c.sizes.push_back(r.half());
        }
        out.classes.push_back(c);
    }
    if (h[11] & (1u << 28)) {
        const size_t start = r.at();
        r.seek(start + r.word());
    }
    r.skip(h[0]); // entries
    if (h[11] & (1u << 29)) {
        const size_t start = r.at();
        r.seek(start + r.word());
    }
    if (h[11] & (1u << 31))
        r.word();
    const size_t objectsStart = r.at();
    for (uint32_t i = 0; i < h[5]; ++i) {
        SceneLayout::Record rec;
        const size_t start = r.at();
        rec.cls = r.word();
        rec.size = r.word();
        if (rec.size < 8)
            throw std::runtime_error("record too short");
        r.seek(start + rec.size);
        out.objects.push_back(rec);
    }
    if (r.at() - objectsStart != h[4])
        throw std::runtime_error("object records do not fill their section");
    return out;
}

class VertexArrayRecordTest : public AgleTest {};

TEST_F(VertexArrayRecordTest, BackEndArrayIsStoredAsThePlainClassWithOnlyItsFields) {
    openContext();
    kvVertexArray* array = coloredArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0xff0000ffu);
    ASSERT_NE(array, nullptr);
    ASSERT_NE(dynamic_cast<kvAGLEVertexArray1_1*>(array), nullptr) << "the back end made the array";
    // Processor skinning state of the back end: never part of the plain record.
    auto* agle = static_cast<kvAGLEVertexArray1_1*>(array);
    agle->_internalWeightCount = 2;

    const std::string file = agleDataPath("vertex-record.kvb");
    ASSERT_TRUE(zz::test::writeSceneFile(file, {{array, "array"}}));
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};

    SceneLayout layout;
    ASSERT_NO_THROW(layout = decodeLayout(bytes));
    bool found = false;
    for (const auto& record : layout.objects) {
        ASSERT_LT(record.cls, layout.classes.size());
        const auto& cls = layout.classes[record.cls];
        EXPECT_NE(cls.name, "kvAGLEVertexArray1_1") << "the back-end class never reaches a file";
        size_t expected = 8;
        for (uint16_t size : cls.sizes)
            expected += (size + 3u) & ~3u;
        EXPECT_EQ(record.size, expected) << cls.name;
        if (cls.name == "kvVertexArray1_1") {
            found = true;
            EXPECT_EQ(cls.sizes.size(), 8u);
            EXPECT_EQ(record.size, 40u);
        }
    }
    EXPECT_TRUE(found);

    // And the engine's own reader takes the file back.
    Core::kvKVBFile* back = Core::kvKVBFile::_instantiate();
    EXPECT_GT(back->readFile(file.c_str()), 0);
    back->release();
    array->release();
}

} // namespace
