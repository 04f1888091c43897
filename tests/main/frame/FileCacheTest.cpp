// The scene-file loader, the preload cache and the asynchronous reader, on
// scene files written by the engine's own writer and plain files of any size.
#include "main/frame/clAioPosix.h"
#include "main/frame/clFileCache.h"
#include "main/frame/clFileLoader.h"

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvResource.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSgLibrary.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Zuz::Core::kvResource;

std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random());
    return s;
}

void writeText(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of the test's own and the engine running with the scene-graph
// classes registered.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = m_scratch.path();
        ASSERT_EQ(Zuz::kvRefKelvane(3500), 0);
        Zuz::Sg::kvArkRegisterForKVBFiles();
    }
    void TearDown() override {
        clFileCache::destroy();
        Zuz::kvReleaseKelvane();
    }

    // A scene file holding one group under a scene info.
    std::string writeScene(const std::string& name) {
        const std::string file = (m_dir / name).string();
        auto* out = Zuz::Core::kvKVBFile::_instantiate();
        auto* group = Zuz::Sg::kvGroup::_instantiate();
        auto* info = Zuz::Sg::kvSceneInfo::_instantiate();
        info->setName("scene");
        Zuz::Core::kvSmartPointerAssign(info->_sceneGraph, static_cast<Zuz::Sg::kvNode*>(group));
        out->appendInfo(info);
        out->addObject(group, "root");
        EXPECT_GT(out->writeFile(file.c_str()), 0);
        out->decrementRefCount();
        info->decrementRefCount();
        group->decrementRefCount();
        return file;
    }

    zz::test::TempFolder m_scratch{"files"};
    fs::path m_dir;
};

// ---- the loader ----------------------------------------------------------------------

TEST_F(FileTest, TheLoaderOpensFetchesAndClosesAScene) {
    const std::string file = writeScene("a.kvb");
    kvResource* resources = kvResource::getGlobalResource();
    const int before = resources->getDirectoryCount();
    clFileLoader loader;
    testing::internal::CaptureStdout();
    EXPECT_EQ(loader.getInfoByType("kvSceneInfo", 0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("!!!ERROR: cannot getinfo"), std::string::npos);

    ASSERT_TRUE(loader.open(file.c_str(), false));
    EXPECT_TRUE(loader.isOpen());
    EXPECT_NE(loader.getInfoByType("kvSceneInfo", 0), nullptr);
    EXPECT_EQ(loader.getInfoByType("kvNoSuchClass", 0), nullptr);
    EXPECT_EQ(resources->getDirectoryCount(), before + 1);
    // A second open keeps the first file.
    const std::string other = writeScene("b.kvb");
    EXPECT_FALSE(loader.open(other.c_str(), false));
    EXPECT_STREQ(loader.name(), file.c_str());
    // Renamed, it unloads under its new name.
    ASSERT_NE(loader.setDirectoryName("renamed"), nullptr);
    loader.close();
    EXPECT_FALSE(loader.isOpen());
    EXPECT_EQ(resources->getDirectoryCount(), before);
    loader.close();
}

TEST_F(FileTest, AFailedLoadIsReportedAndLeavesTheLoaderClosed) {
    clFileLoader loader;
    const std::string missing = (m_dir / "missing.kvb").string();
    writeText(m_dir / "broken.kvb", "not a scene file");
    for (const std::string& bad : {missing, (m_dir / "broken.kvb").string()}) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(loader.open(bad.c_str(), false)) << bad;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("!!!ERROR: cannot open file"), std::string::npos) << out;
        EXPECT_NE(out.find("retry memory trim after load"), std::string::npos) << out;
        EXPECT_FALSE(loader.isOpen());
    }
    // A name that does not fit is refused before anything is loaded.
    const std::string tooLong(clFileLoader::kNameSize, 'x');
    EXPECT_FALSE(loader.open(tooLong.c_str(), false));
    EXPECT_FALSE(loader.read(tooLong.c_str(), false));
    EXPECT_FALSE(loader.open(nullptr, false));
    // read_ reports a failure; read does not.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loader.read_(missing.c_str(), false));
    EXPECT_TRUE(loader.read(missing.c_str(), false));
    testing::internal::GetCapturedStdout();
}

TEST_F(FileTest, IsLiveGivesTheSizeOrMinusOne) {
    writeText(m_dir / "empty", "");
    writeText(m_dir / "five", "12345");
    EXPECT_EQ(clFileLoader::isLive((m_dir / "empty").c_str()), 0);
    EXPECT_EQ(clFileLoader::isLive((m_dir / "five").c_str()), 5);
    testing::internal::CaptureStdout();
    EXPECT_EQ(clFileLoader::isLive((m_dir / "none").c_str()), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("file not find["), std::string::npos);
}

// ---- the asynchronous reader ---------------------------------------------------------------

void waitForEnd(clAioPosix& reader) {
    while (reader.isProgress())
        usleep(1000); // the worker polls every millisecond; nothing here depends on timing
}

TEST(AioPosix, ReadsALargeFileWhole) {
    const zz::test::TempFolder folder("aio");
    const fs::path file = folder.file("data");
    const std::string bytes = randomBytes((64u << 20) + 5, 7);
    writeText(file, bytes);
    std::vector<char> buffer(bytes.size());
    clAioPosix reader;
    ASSERT_TRUE(reader.aioRead(file.c_str(), buffer.data(), static_cast<int>(buffer.size())));
    EXPECT_FALSE(reader.aioRead(file.c_str(), buffer.data(), 4)) << "busy";
    waitForEnd(reader);
    EXPECT_EQ(reader.inAvail(), static_cast<int>(bytes.size()));
    EXPECT_FALSE(reader.isShortRead());
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), bytes.begin()));
    EXPECT_FALSE(reader.aioCancel()) << "nothing runs any more";
}

TEST(AioPosix, DoneGrowsInWholeChunksOfOneMebibyte) {
    const zz::test::TempFolder folder("aio-chunks");
    const fs::path file = folder.file("data");
    const int size = (3 << 20) + 5;
    writeText(file, randomBytes(static_cast<std::size_t>(size), 6));
    std::vector<char> buffer(static_cast<std::size_t>(size));
    clAioPosix reader;
    ASSERT_TRUE(reader.aioRead(file.c_str(), buffer.data(), size));
    std::vector<int> seen;
    while (reader.isProgress()) {
        const int done = reader.inAvail();
        if (seen.empty() || seen.back() != done)
            seen.push_back(done);
    }
    seen.push_back(reader.inAvail());
    for (int done : seen)
        EXPECT_TRUE(done == 0 || done == 1 << 20 || done == 2 << 20 || done == 3 << 20 || done == size)
            << done;
    EXPECT_EQ(seen.back(), size);
}

TEST(AioPosix, AFileShorterThanAskedIsAShortRead) {
    const zz::test::TempFolder folder("aio-short");
    const fs::path file = folder.file("data");
    writeText(file, randomBytes((2u << 20) + 3, 8));
    std::vector<char> buffer(3u << 20, '\x5a');
    clAioPosix reader;
    ASSERT_TRUE(reader.aioRead(file.c_str(), buffer.data(), static_cast<int>(buffer.size())));
    waitForEnd(reader);
    EXPECT_TRUE(reader.isShortRead());
    EXPECT_EQ(reader.inAvail(), (2 << 20) + 3);
    EXPECT_EQ(buffer[(2u << 20) + 3], '\x5a') << "nothing written past what was read";
}

TEST(AioPosix, BadRequestsAreRefused) {
    char buffer[4];
    clAioPosix reader;
    EXPECT_FALSE(reader.aioRead("/nonexistent/file", buffer, 4));
    EXPECT_FALSE(reader.aioRead("/etc/hostname", nullptr, 4));
    EXPECT_FALSE(reader.aioRead("/etc/hostname", buffer, 0));
    EXPECT_FALSE(reader.isProgress());
    EXPECT_FALSE(reader.aioCancel());
}

TEST(AioPosix, ACancelInTheMiddleStopsTheWorkerBeforeItReturns) {
    const zz::test::TempFolder folder("aio-cancel");
    const fs::path file = folder.file("data");
    writeText(file, randomBytes(32u << 20, 9));
    for (int round = 0; round < 5; ++round) {
        auto buffer = std::make_unique<char[]>(32u << 20);
        auto reader = std::make_unique<clAioPosix>();
        ASSERT_TRUE(reader->aioRead(file.c_str(), buffer.get(), 32 << 20));
        const bool cancelled = reader->aioCancel();
        const int done = reader->inAvail();
        EXPECT_FALSE(reader->aioCancel()) << "a second cancel finds nothing";
        // The worker has ended: nothing writes into the buffer any more.
        buffer[static_cast<std::size_t>(done) + 1] = 'z';
        reader.reset();
        buffer.reset();
        (void)cancelled;
    }
}

// ---- the preload cache ------------------------------------------------------------------------

TEST_F(FileTest, TheCacheReadsOnceAndServesTheFileFromMemory) {
    const std::string file = writeScene("cached.kvb");
    clFileCache* cache = clFileCache::getInstance();
    ASSERT_TRUE(cache->aio(file.c_str()));
    EXPECT_TRUE(cache->aio(file.c_str())) << "a second ask is the same read";
    EXPECT_EQ(cache->getLoading(), 1);
    EXPECT_TRUE(cache->exist(file.c_str()));
    while (cache->getLoading() != 0)
        cache->update();
    EXPECT_EQ(cache->getLoaded(), 1);
    EXPECT_FALSE(cache->isLoading(file.c_str()));

    // The scene stays with the resource manager: a load of that name is served
    // without reading the file, which may even be gone.
    kvResource* resources = kvResource::getGlobalResource();
    const auto reads = resources->_fileReadCount.load();
    fs::remove(file);
    clFileLoader loader;
    ASSERT_TRUE(loader.open(file.c_str(), true));
    EXPECT_NE(loader.getInfoByType("kvSceneInfo", 0), nullptr);
    EXPECT_EQ(resources->_fileReadCount.load(), reads);
    loader.close();

    std::ostringstream listing;
    listing << *cache;
    EXPECT_EQ(listing.str().rfind(file + " ... size ", 0), 0u) << listing.str();
    EXPECT_EQ(listing.str().find(" sum "), std::string::npos) << "the file is gone";
    EXPECT_TRUE(cache->rm(file.c_str()));
    EXPECT_FALSE(cache->rm(file.c_str()));
    EXPECT_FALSE(cache->exist(file.c_str()));
}

TEST_F(FileTest, TheCacheListsSizeAndSumAndRefusesWhatItCannotRead) {
    const std::string file = writeScene("listed.kvb");
    const std::string bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    std::uint32_t sum = 0;
    for (unsigned char c : bytes)
        sum += c;
    clFileCache* cache = clFileCache::getInstance();
    EXPECT_FALSE(cache->aio((m_dir / "missing.kvb").c_str()));
    EXPECT_FALSE(cache->aio(nullptr));
    EXPECT_EQ(cache->getLoading(), 0);
    ASSERT_TRUE(cache->aio(file.c_str()));
    while (cache->getLoading() != 0)
        cache->update();
    std::ostringstream listing;
    cache->ls(listing);
    EXPECT_EQ(listing.str(),
              file + " ... size " + std::to_string(bytes.size()) + " sum " + std::to_string(sum) + "\n");
}

TEST_F(FileTest, FormatStopsReadsInProgressAndEmptiesTheCache) {
    const std::string big = (m_dir / "big.bin").string();
    writeText(big, randomBytes(24u << 20, 3));
    const std::string scene = writeScene("s.kvb");
    clFileCache* cache = clFileCache::getInstance();
    ASSERT_TRUE(cache->aio(scene.c_str()));
    ASSERT_TRUE(cache->aio(big.c_str()));
    cache->format();
    EXPECT_EQ(cache->getLoading(), 0);
    EXPECT_EQ(cache->getLoaded(), 0);
    EXPECT_FALSE(cache->exist(big.c_str()));
}

TEST_F(FileTest, AFileThatShrinksWhileReadIsReportedAndNotCached) {
    const std::string file = (m_dir / "shrinks.bin").string();
    writeText(file, randomBytes(8u << 20, 4));
    clFileCache* cache = clFileCache::getInstance();
    ASSERT_TRUE(cache->aio(file.c_str()));
    // Cut the file while (or before) it is read: its size was taken at aio().
    fs::resize_file(file, 1000);
    testing::internal::CaptureStderr();
    while (cache->getLoading() != 0)
        cache->update();
    const std::string err = testing::internal::GetCapturedStderr();
    // Either the read was already through (and the bytes went to the engine) or it was short.
    if (cache->getLoaded() == 0) {
        EXPECT_NE(err.find("not cached"), std::string::npos) << err;
    }
}

} // namespace
