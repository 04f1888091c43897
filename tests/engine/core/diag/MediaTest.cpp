#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "DiagFixture.h"
#include "engine/core/io/kvMedia.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/object/kvFieldDeclarer.h"

using namespace Zuz;
using namespace Zuz::Core;

namespace diagtest {

// A medium over files held in memory; it serves one prefix.
class tstMemoryMedia : public kvMedia {
    KV_DECLARE_CLASS(tstMemoryMedia)

public:
    struct Open {
        std::string path;
        long position = 0;
    };
    static inline std::map<std::string, std::string> files;
    static inline int maxRead = 1 << 30;

    int obtainHandle() override { return ++_handles; }
    void releaseHandle(int) override { ++_released; }
    int openFile(int handle, const char* path, int mode) override {
        const bool writes = mode == kvFile::kWrite || mode == kvFile::kWriteBinary;
        if (!writes && !files.count(path))
            return kFailure;
        if (writes)
            files[path].clear();
        _open[handle] = {path, 0};
        _opened = path;
        return kSuccess;
    }
    void closeFile(int handle) override { _open.erase(handle); }
    int write(int handle, const void* buffer, int bytes) override {
        Open& o = _open[handle];
        std::string& f = files[o.path];
        if (bytes <= 0)
            return 0;
        if (f.size() < size_t(o.position + bytes))
            f.resize(size_t(o.position + bytes));
        std::memcpy(&f[size_t(o.position)], buffer, size_t(bytes));
        o.position += bytes;
        return bytes;
    }
    int read(int handle, void* buffer, int bytes) override {
        Open& o = _open[handle];
        const std::string& f = files[o.path];
        long n = std::min<long>(bytes, long(f.size()) - o.position);
        n = std::min<long>(n, maxRead);
        if (n <= 0)
            return 0;
        std::memcpy(buffer, f.data() + o.position, size_t(n));
        o.position += n;
        return int(n);
    }
    void readAsynchronous(int handle, void* buffer, int bytes, Completion completion, void* user) override {
        completion(read(handle, buffer, bytes), user);
    }
    bool seek(int handle, int offset, int whence) override {
        Open& o = _open[handle];
        const long base = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? o.position
                                               : long(files[o.path].size());
        if (base + offset < 0)
            return false;
        o.position = base + offset;
        return true;
    }
    int tell(int handle) override { return int(_open[handle].position); }
    bool servesPrefix(const char* path, int length) override {
        return std::string(path, size_t(length)) == _prefix.substr(0, _prefix.size());
    }

    std::string _prefix = "mem";
    std::string _opened;
    int _handles = 0;
    int _released = 0;
    std::map<int, Open> _open;
};

KV_IMPLEMENT_CLASS(tstMemoryMedia, kvMedia)
KV_NO_FIELDS(tstMemoryMedia)

} // namespace diagtest

namespace {

using diagtest::tstMemoryMedia;

class MediaTest : public DiagEngineTest {
protected:
    void SetUp() override {
        DiagEngineTest::SetUp();
        tstMemoryMedia::files.clear();
        tstMemoryMedia::maxRead = 1 << 30;
        _media = tstMemoryMedia::_instantiate();
        kvMedia::registerMedia(_media);
        kvFile::setSearchPath(nullptr);
    }
    void TearDown() override {
        kvMedia::unregisterMedia(_media);
        kvMedia::setDefaultMedia(nullptr);
        _media->release();
        DiagEngineTest::TearDown();
    }
    tstMemoryMedia* _media = nullptr;
};

TEST_F(MediaTest, FindsTheMediumByPrefix) {
    tstMemoryMedia* second = tstMemoryMedia::_instantiate();
    kvMedia::registerMedia(second);
    EXPECT_EQ(kvMedia::findMedia("mem:x"), second); // the last registered serves first
    EXPECT_EQ(kvMedia::findMedia("disk:x"), nullptr);
    EXPECT_EQ(kvMedia::findMedia("plain"), nullptr);
    kvMedia::setDefaultMedia(_media);
    EXPECT_EQ(kvMedia::findMedia("plain"), _media); // no colon: the default
    EXPECT_EQ(kvMedia::findMedia("disk:x"), _media);
    kvMedia::unregisterMedia(second);
    second->release();
    EXPECT_EQ(kvMedia::findMedia("mem:x"), _media);
}

TEST_F(MediaTest, TextModeWorksOnItsBuffer) {
    tstMemoryMedia::files["mem:notes"] = "0123456789";
    kvMediaFile file;
    ASSERT_NE(file.fopen("mem:notes", "r+"), nullptr);
    EXPECT_FALSE(file.isBinary());
    EXPECT_EQ(file.fseek(3, SEEK_SET), 0);
    EXPECT_EQ(file.fputs("ab"), 2); // overwrites without shortening
    EXPECT_EQ(file.getContentSize(), 10);
    EXPECT_EQ(tstMemoryMedia::files["mem:notes"], "0123456789"); // nothing reaches the medium yet
    EXPECT_EQ(file.fseek(-5, SEEK_SET), 0);
    EXPECT_EQ(file.ftell(), 0);
    EXPECT_EQ(file.ungetc('x'), -1);
    EXPECT_EQ(file.ftell(), 0);
    EXPECT_EQ(file.fseek(1000, SEEK_SET), 0);
    EXPECT_EQ(file.ftell(), 10);
    EXPECT_EQ(file.fgetc(), -1);
    EXPECT_EQ(file.fprintf("+%d", 42), 3);
    EXPECT_EQ(file.fseek(7, SEEK_CUR), 0); // clamped to the end
    EXPECT_EQ(file.ftell(), 13);
    file.fseek(0, SEEK_SET);
    char line[8];
    EXPECT_STREQ(file.fgets(line, sizeof line), "012ab56");
    EXPECT_EQ(file.fgetc(), '7');
    EXPECT_EQ(file.ungetc('7'), '7');
    EXPECT_EQ(file.ungetc('x'), -1); // the byte there is 6
    file.fclose();
    EXPECT_EQ(tstMemoryMedia::files["mem:notes"], "012ab56789+42");
    EXPECT_EQ(file.fgetc(), -1); // closed
    EXPECT_EQ(file.fgets(line, sizeof line), nullptr);
}

TEST_F(MediaTest, AppendStartsAtTheEnd) {
    tstMemoryMedia::files["mem:log"] = "one\n";
    kvMediaFile file;
    ASSERT_NE(file.fopen("mem:log", "a"), nullptr);
    EXPECT_EQ(file.ftell(), 4);
    file.fseek(0, SEEK_SET);
    EXPECT_EQ(file.fwrite("two\n", 1, 4), 4);
    file.fclose();
    EXPECT_EQ(tstMemoryMedia::files["mem:log"], "one\ntwo\n");
}

TEST_F(MediaTest, ScansTextContent) {
    tstMemoryMedia::files["mem:values"] = "12 abc 3.5 rest";
    kvMediaFile file;
    ASSERT_NE(file.fopen("mem:values", "r"), nullptr);
    int number = 0;
    char word[16] = {};
    float real = 0;
    EXPECT_EQ(file.fscanf("%d %15s %f", &number, word, &real), 3);
    EXPECT_EQ(number, 12);
    EXPECT_STREQ(word, "abc");
    EXPECT_FLOAT_EQ(real, 3.5f);
    EXPECT_EQ(file.ftell(), 10);
    EXPECT_EQ(file.fscanf("%d", &number), 0);
    file.fclose();
}

TEST_F(MediaTest, BinaryModeGoesToTheMedium) {
    tstMemoryMedia::files["mem:data"] = "ABCDEFGHIJ";
    kvMediaFile file;
    ASSERT_NE(file.fopen("mem:data", "rb"), nullptr);
    EXPECT_TRUE(file.isBinary());
    char buffer[12] = {};
    EXPECT_EQ(file.fread(buffer, 4, 3), 2); // 10 bytes: two whole elements
    EXPECT_EQ(file.ftell(), 8);
    EXPECT_EQ(file.fgetc(), 'I');
    EXPECT_EQ(file.fputs("no"), -1);
    EXPECT_EQ(file.fprintf("no"), -1);
    EXPECT_EQ(file.ungetc('I'), -1);
    struct Result {
        int bytes = -2;
        void* user = nullptr;
    } result;
    file.fseek(0, SEEK_SET);
    file.freadAsynchronous(
        buffer, 3, [](int bytes, void* user) { static_cast<Result*>(user)->bytes = bytes; }, &result);
    EXPECT_EQ(result.bytes, 3);
    file.fclose();
    result.bytes = -2;
    file.freadAsynchronous(
        buffer, 3, [](int bytes, void* user) { static_cast<Result*>(user)->bytes = bytes; }, &result);
    EXPECT_EQ(result.bytes, -1);
}

TEST_F(MediaTest, FailedOpensReleaseTheHandle) {
    kvMediaFile file;
    EXPECT_EQ(file.fopen("mem:data", "rw"), nullptr); // not a mode
    EXPECT_EQ(file.fopen("mem:absent", "r"), nullptr);
    EXPECT_EQ(_media->_released, 1);
    EXPECT_EQ(file.getMedia(), nullptr);
    EXPECT_EQ(file.fopen("nowhere:x", "r"), nullptr); // no medium at all
    tstMemoryMedia::files["mem:ok"] = "x";
    ASSERT_NE(file.fopen("mem:ok", "w"), nullptr);
    EXPECT_EQ(file.open(kvFile::kRead), kFailure); // already open
    file.fclose();
    EXPECT_EQ(tstMemoryMedia::files["mem:ok"], "");
}

TEST_F(MediaTest, SearchPathPrefixesRelativeNames) {
    tstMemoryMedia::files["mem:/data/file"] = "found";
    kvFile::setSearchPath("mem:/nothing,mem:/data");
    kvMediaFile file;
    ASSERT_NE(file.fopen("file", "r"), nullptr);
    char text[8] = {};
    EXPECT_EQ(file.fread(text, 1, 7), 5);
    EXPECT_STREQ(text, "found");
    EXPECT_STREQ(_media->_opened.c_str(), "mem:/data/file");
    file.fclose();
    kvFile::setSearchPath(nullptr);
}

} // namespace
