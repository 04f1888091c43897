// The target exchange on the receiving side: 0x80C chunks built byte by byte
// after their layout, joined per sending cabinet into whole record files that
// reach the store's merge queue on the main thread, and damaged chunks that
// are dropped without effect.
#include "LinkTestSupport.h"
#include "NetProbe.h"
#include "tests/main/target_data/TargetFixture.h"

#include "main/target_data/TargetLinkPayloads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace nsLinkTest;

namespace {

constexpr int kGroup = 10;

void put16(tdBytes& b, std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(tdBytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A 0x80C payload: ids, development flag, 0, n, total, offset, 0, the bytes.
tdBytes chunkPayload(std::uint32_t id1, std::uint32_t id2, const std::string& file, std::size_t offset,
                     std::size_t n) {
    tdBytes b;
    put32(b, id1);
    put32(b, id2);
    b.push_back(0);
    b.push_back(0);
    put16(b, static_cast<std::uint16_t>(n));
    put32(b, static_cast<std::uint32_t>(file.size()));
    put32(b, static_cast<std::uint32_t>(offset));
    put32(b, 0);
    b.insert(b.end(), file.begin() + static_cast<std::ptrdiff_t>(offset),
             file.begin() + static_cast<std::ptrdiff_t>(offset + n));
    return b;
}

std::string recordFile(unsigned long id1, unsigned long id2, int odo) {
    clTargetData r;
    r.setId(nsTargetTest::playerId(id1, id2));
    r.setOdoCount(clEffAreaType(1), odo);
    std::ostringstream out;
    EXPECT_TRUE(r.save(out, false));
    return out.str();
}

class NetTarget : public TargetFixture {
protected:
    void SetUp() override {
        TargetFixture::SetUp();
        net.setGroup(kGroup);
        net.setPcbId(0);
        p.address = clNet::cabinetAddress(kGroup, 0);
        p.mask = 0xFFFFFF00u;
        for (int i = 1; i < clNet::kCabinets; ++i)
            p.peers[i].address = clNet::cabinetAddress(kGroup, i);
        p.ownStatus.allow = 0x0F;
    }

    // A frame from cabinet `cabinet` on a TCP session, as the transport hands it over.
    void receive(int cabinet, std::uint32_t type, const tdBytes& payload) {
        receiveFrame(frame(type, payload, 1, 1, clNet::cabinetAddress(kGroup, cabinet), 50765));
    }
    void receiveFrame(const tdBytes& bytes) {
        std::array<unsigned char, 1400> area{};
        std::copy(bytes.begin(), bytes.end(), area.begin());
        clLanBuffer buffer(area.data(), area.size());
        clNetProbe::receive(net, buffer, false, true);
    }
    bool logged(const std::string& text) {
        const auto lines = takeLog();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    clNet net;
    clNet::clPimpl& p = clNetProbe::pimpl(net);
};

TEST_F(NetTarget, ChunksOfTwoCabinetsJoinIntoTheirFilesOnTheMainThread) {
    const std::string a = recordFile(12, 34, 5);
    const std::string b = recordFile(56, 78, 9);
    ASSERT_GT(a.size(), 40u);
    ASSERT_GT(b.size(), 40u);
    clTargetDataManager& store = *clTargetDataManager::getInstance();

    // The two files arrive interleaved, each in chunks of different sizes.
    receive(1, 0x80C, chunkPayload(12, 34, a, 0, 17));
    receive(2, 0x80C, chunkPayload(56, 78, b, 0, 30));
    receive(1, 0x80C, chunkPayload(12, 34, a, 17, 3));
    receive(2, 0x80C, chunkPayload(56, 78, b, 30, b.size() - 30));
    receive(1, 0x80C, chunkPayload(12, 34, a, 20, a.size() - 20));
    EXPECT_EQ(store.getMergeCount(), 0); // nothing touches the store on the LAN side

    clNetProbe::updateTarget(net);
    EXPECT_EQ(store.getMergeCount(), 2);
    store.merge(0);
    EXPECT_TRUE(store.has(nsTargetTest::playerId(12, 34)));
    EXPECT_TRUE(store.has(nsTargetTest::playerId(56, 78)));
}

TEST_F(NetTarget, AFileSpreadOverSeveralUpdatesCompletesOnce) {
    const std::string a = recordFile(1, 2, 3);
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    receive(3, 0x80C, chunkPayload(1, 2, a, 0, 10));
    clNetProbe::updateTarget(net);
    EXPECT_EQ(store.getMergeCount(), 0);
    receive(3, 0x80C, chunkPayload(1, 2, a, 10, a.size() - 10));
    clNetProbe::updateTarget(net);
    EXPECT_EQ(store.getMergeCount(), 1);
    clNetProbe::updateTarget(net);
    EXPECT_EQ(store.getMergeCount(), 1);
}

TEST_F(NetTarget, DamagedChunksAreDroppedWithoutEffect) {
    const std::string a = recordFile(12, 34, 5);
    const tdBytes good = chunkPayload(12, 34, a, 0, a.size());
    struct Case {
        const char* name;
        tdBytes payload;
    };
    tdBytes truncated(good.begin(), good.end() - 8); // n still counts the cut bytes
    tdBytes shortHead(good.begin(), good.begin() + 20);
    tdBytes zeroCount = chunkPayload(12, 34, a, 0, 0);
    tdBytes pastTotal = chunkPayload(12, 34, a, 0, a.size());
    pastTotal[16] = 1; // offset 1: offset + n > total
    tdBytes badFlag = good;
    badFlag[8] = 2;
    tdBytes badId = good;
    badId[0] = 0x40, badId[1] = 0x42, badId[2] = 0x0F; // 1000000
    tdBytes garbage(64, 0xA5);
    const std::vector<Case> cases = {
        {"truncated", truncated},      {"shorter than its head", shortHead}, {"no bytes", zeroCount},
        {"past the total", pastTotal}, {"development flag 2", badFlag},      {"id out of range", badId},
        {"garbage", garbage},
    };
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    // Every drop is logged here (lines of one reason and sender are otherwise held to one an interval).
    clNetProbe::pimpl(net).logLimiter.setInterval(std::chrono::milliseconds(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        takeLog();
        receive(1, 0x80C, c.payload);
        EXPECT_TRUE(logged("DROP 0x80c"));
        clNetProbe::updateTarget(net);
        EXPECT_EQ(store.getMergeCount(), 0);
    }
    // The link goes on: a good file afterwards completes.
    receive(1, 0x80C, good);
    clNetProbe::updateTarget(net);
    EXPECT_EQ(store.getMergeCount(), 1);
}

TEST_F(NetTarget, AChunkThatDoesNotContinueItsFileDropsTheFile) {
    const std::string a = recordFile(12, 34, 5);
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    receive(1, 0x80C, chunkPayload(12, 34, a, 0, 10));
    receive(1, 0x80C, chunkPayload(12, 34, a, 11, a.size() - 11)); // a gap of one byte
    clNetProbe::updateTarget(net);
    EXPECT_EQ(store.getMergeCount(), 0);
    EXPECT_TRUE(logged("TARGET FILE FROM 1 REFUSED"));
}

// A 0x80E payload: total, first, count, then the summaries of the records.
tdBytes listPayload(std::uint32_t total, std::uint32_t first, const std::vector<unsigned long>& ids) {
    tdBytes b;
    put32(b, total);
    put32(b, first);
    put32(b, static_cast<std::uint32_t>(ids.size()));
    for (unsigned long id : ids) {
        clTargetData r;
        r.setId(nsTargetTest::playerId(id, 1));
        stMergeJudgeData s;
        r.getMergeJudgeData(s);
        b.insert(b.end(), s.data_.begin(), s.data_.end());
    }
    return b;
}

TEST_F(NetTarget, AnnouncedListsAreKeptPerCabinetOnceWhole) {
    receive(2, 0x80E, listPayload(5, 0, {11, 12, 13, 14}));
    EXPECT_TRUE(net.getTargetList(2).empty()); // one summary still to come
    receive(1, 0x80E, listPayload(1, 0, {99}));
    receive(2, 0x80E, listPayload(5, 4, {15}));
    ASSERT_EQ(net.getTargetList(2).size(), 5u);
    ASSERT_EQ(net.getTargetList(1).size(), 1u);
    EXPECT_EQ(clTargetData(net.getTargetList(2)[4]).getId(), nsTargetTest::playerId(15, 1));
    EXPECT_EQ(clTargetData(net.getTargetList(1)[0]).getId(), nsTargetTest::playerId(99, 1));

    // A message that does not continue the list, or whose count disagrees
    // with its length, is dropped.
    takeLog();
    receive(3, 0x80E, listPayload(8, 4, {1, 2, 3, 4}));
    EXPECT_TRUE(logged("DROP 0x80e"));
    tdBytes lying = listPayload(2, 0, {1, 2});
    lying[8] = 3;
    receive(3, 0x80E, lying);
    EXPECT_TRUE(logged("DROP 0x80e"));
    EXPECT_TRUE(net.getTargetList(3).empty());
}

} // namespace
