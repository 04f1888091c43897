#pragma once
// A store root of its own per test, the run files inside it, the log captured
// line by line, fixed random seeds and a fixed clock, and the recording form
// of the system actions.
#include "main/target_data/TargetPaths.h"
#include "main/target_data/clTargetData.h"
#include "main/target_data/clTargetDataManager.h"
#include "main/util/system/FileHelpers.h"
#include "main/util/system/clSystemActions.h"
#include "main/util/text/clLog.h"
#include "main/util/text/clRandom.h"

#include <gtest/gtest.h>

#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace nsTargetTest {

inline std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
inline std::vector<std::string>& logLines() {
    static std::vector<std::string> lines;
    return lines;
}
inline void captureLine(int, const char* text) {
    std::lock_guard<std::mutex> lock(logMutex());
    logLines().emplace_back(text);
}

// Seconds since 1970 of the fixed clock.
inline std::int64_t& nowSeconds() {
    static std::int64_t s = 1700000000; // 2023-11-14 22:13:20 UTC
    return s;
}
inline void fixedNow(std::int64_t& seconds, std::int64_t& micro) {
    seconds = nowSeconds();
    micro = 0;
}
inline std::uint32_t fixedSeed() {
    static std::uint32_t n = 1;
    return n++;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Plain bytes of gzip data, decoded with zlib itself.
inline std::string gunzip(const std::string& packed) {
    z_stream z{};
    inflateInit2(&z, 16 + MAX_WBITS);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    char buf[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

// A gzip stream of `plain` made with zlib itself.
inline std::string gzip(const std::string& plain) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    std::string out;
    char buf[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = deflate(&z, Z_FINISH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    deflateEnd(&z);
    return out;
}

inline clEffIdType playerId(unsigned long id1, unsigned long id2) {
    clEffIdType id;
    id.id1_ = id1;
    id.id2_ = id2;
    id.id_devel_ = false;
    return id;
}

inline clDateTime date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return clDateTime(y, mo, d, h, mi, s, 0);
}

} // namespace nsTargetTest

class TargetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = scratch_.path();
        setenv("ARCADE_STORE_ROOT", root_.c_str(), 1);
        setenv("ARCADE_CAR0_TRAIL", (root_ + "/car0.trail").c_str(), 1);
        setenv("ARCADE_REC_CAR0_TRAIL", (root_ + "/rec-car0.trail").c_str(), 1);
        std::filesystem::create_directories(nsTargetPaths::targetFolder());
        nsTargetTest::logLines().clear();
        clLogBuf::setSink(nsTargetTest::captureLine);
        clRandom::setSeedSource(nsTargetTest::fixedSeed);
        clDateTime::setNowSource(nsTargetTest::fixedNow);
        auto recording = std::make_unique<clRecordingSystemActions>();
        actions_ = recording.get();
        clSystemActions::install(std::move(recording));
        clTargetData::clrUSB();
    }

    void TearDown() override {
        clTargetDataManager::destroy();
        clTargetData::clrUSB();
        clLogBuf::setSink(nullptr);
        clRandom::setSeedSource(nullptr);
        clDateTime::setNowSource(nullptr);
        clSystemActions::install(nullptr);
    }

    std::vector<std::string> takeLog() {
        std::lock_guard<std::mutex> lock(nsTargetTest::logMutex());
        std::vector<std::string> lines;
        lines.swap(nsTargetTest::logLines());
        return lines;
    }

    std::vector<std::string> targetFiles() const {
        std::vector<std::string> names;
        for (const auto& p : GetFileLists(nsTargetPaths::targetFolder(), "*.target.gz"))
            names.push_back(SplitPath(p.data()).second);
        return names;
    }

    zz::test::TempFolder scratch_{"target-test"};
    std::string root_;
    clRecordingSystemActions* actions_ = nullptr;
};
