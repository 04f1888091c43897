// The target summary and the payloads of the link's target messages, checked
// byte by byte against their layouts, and whole files joined from their
// chunks into the store's merge queue.
#include "TargetFixture.h"

#include "main/card/clCarStyle.h"
#include "main/target_data/TargetLinkPayloads.h"
#include "main/target_data/stMergeJudgeData.h"

using namespace nsTargetTest;
using namespace nsTargetLink;

namespace {

std::uint32_t le32(const tdBytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// Bits [first, first + width) of a summary, least significant bit first.
std::uint32_t bits(const stMergeJudgeData& s, int first, int width) {
    std::uint32_t v = 0;
    for (int k = 0; k < width; ++k)
        v |= std::uint32_t((s.data_[(first + k) / 8] >> ((first + k) % 8)) & 1) << k;
    return v;
}

clTargetData recordWithDrive(unsigned long id1, unsigned long id2, std::size_t driveBytes) {
    clTargetData r;
    r.setId(playerId(id1, id2));
    std::string drive(driveBytes, '\0');
    std::uint32_t x = 12345;
    for (char& c : drive)
        c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24); // does not compress
    writeFile(REC_CAR0_FILE(), drive);
    r.setTrail(clEffAreaType(1));
    r.setOdoCount(clEffAreaType(1), 77);
    return r;
}

} // namespace

using TargetSummary = TargetFixture;
using TargetLink = TargetFixture;

TEST_F(TargetSummary, BitsFollowTheLayoutLeastSignificantFirst) {
    clTargetData r;
    r.setId(playerId(1, 2));
    r.setCrown(clEffAreaType(2), true);
    r.setCrownWinCount(clEffAreaType(2), 999999);
    r.setDateTime(clEffAreaType(2), clDateTime(2010, 6, 15, 10, 20, 30, 500));
    r.getCarStyle(clEffAreaType(2)).tune_power_ = 10;
    r.getCarStyle(clEffAreaType(2)).tune_handling_ = 7;
    r.setTrailSize(clEffAreaType(5), 1000000000);
    r.setFriendDateTime(date(2037, 12, 31, 23, 59, 59));
    stMergeJudgeData s;
    s.data_.fill(0xFF); // the writer sets or clears every bit it covers
    r.getMergeJudgeData(s);

    EXPECT_EQ(s.data_[0], 0x01);
    EXPECT_EQ(s.data_[1], 0x00);
    EXPECT_EQ(s.data_[2], 0x20);
    EXPECT_EQ(s.data_[3], 0x00);
    EXPECT_EQ(s.data_[4], 0x00);
    EXPECT_EQ(s.data_[5] & 1, 0);      // development flag
    EXPECT_EQ(s.data_[172] & 0x80, 0); // the pad bit
    const int area2 = 41 + 213 * 2;
    EXPECT_EQ(bits(s, area2, 1), 1u);
    EXPECT_EQ(bits(s, area2 + 1, 20), 999999u);
    // The area date: year 10, June 15th, 10:20:30.
    EXPECT_EQ(bits(s, area2 + 85, 6), 10u);
    EXPECT_EQ(bits(s, area2 + 91, 4), 6u);
    EXPECT_EQ(bits(s, area2 + 95, 5), 15u);
    EXPECT_EQ(bits(s, area2 + 100, 5), 10u);
    EXPECT_EQ(bits(s, area2 + 105, 6), 20u);
    EXPECT_EQ(bits(s, area2 + 111, 6), 30u);
    EXPECT_EQ(bits(s, area2 + 141, 5), 10u);
    EXPECT_EQ(bits(s, area2 + 146, 5), 7u);
    EXPECT_EQ(bits(s, 41 + 213 * 5 + 183, 30), 1000000000u);
    EXPECT_EQ(bits(s, 1319, 6), 37u);
    EXPECT_EQ(bits(s, 1319 + 26, 6), 59u);
    EXPECT_EQ(r.getMergeJudgeSize(), 173);
    // Taking the summary dropped the fraction of a second from the record.
    EXPECT_EQ(r.getDateTime(clEffAreaType(2)), date(2010, 6, 15, 10, 20, 30));

    const clTargetData back(s);
    EXPECT_TRUE(static_cast<bool>(back));
    EXPECT_EQ(back.getId(), playerId(1, 2));
    EXPECT_TRUE(back.hasCrown(clEffAreaType(2)));
    EXPECT_EQ(back.getCrownWinCount(clEffAreaType(2)), 999999);
    EXPECT_EQ(back.getDateTime(clEffAreaType(2)), date(2010, 6, 15, 10, 20, 30));
    EXPECT_EQ(back.getCarStyle(clEffAreaType(2)).tune_power_, 10);
    EXPECT_EQ(back.getCarStyle(clEffAreaType(2)).tune_handling_, 7);
    EXPECT_EQ(back.getFriendDateTime(), date(2037, 12, 31, 23, 59, 59));

    r.setId(clEffIdType(0));
    r.getMergeJudgeData(s);
    EXPECT_EQ(s.data_[5] & 1, 1);
}

TEST_F(TargetSummary, OutOfRangeFieldsAreClampedWhenRead) {
    stMergeJudgeData s;
    auto set = [&](int first, int width, std::uint32_t v) {
        for (int k = 0; k < width; ++k) {
            unsigned char& byte = s.data_[(first + k) / 8];
            const unsigned char mask = static_cast<unsigned char>(1u << ((first + k) % 8));
            byte = static_cast<unsigned char>(((v >> k) & 1) ? (byte | mask) : (byte & ~mask));
        }
    };
    set(0, 20, 0xFFFFF);           // id part 1 of 1048575
    set(41 + 21 + 6, 4, 13);       // area 0 crown-get month 13
    set(41 + 21 + 10, 5, 0);       // area 0 crown-get day 0
    set(41 + 85 + 6, 4, 0);        // area 0 date month 0
    set(41 + 85 + 10, 5, 1);       // day 1
    set(41 + 141, 5, 31);          // tune power 31
    set(41 + 183, 30, 1073741823); // drive size 2^30 - 1
    const clTargetData r(s);
    EXPECT_EQ(r.getId().id1_.get(), 999999u);
    EXPECT_EQ(r.getCrownGetDateTime(clEffAreaType(0)).getMonth(), 12);
    EXPECT_EQ(r.getDateTime(clEffAreaType(0)).getMonth(), 1);
    EXPECT_EQ(r.getCarStyle(clEffAreaType(0)).tune_power_, 23);
    EXPECT_EQ(r.getTrailSize(clEffAreaType(0)), 1000000000u);
}

TEST_F(TargetLink, AFileTravelsInLittleEndianChunksAndJoinsIntoTheMergeQueue) {
    clTargetData r = recordWithDrive(12, 34, 70000);
    std::ostringstream whole;
    ASSERT_TRUE(r.save(whole, true));
    const std::string file = whole.str();
    const std::vector<tdBytes> messages = makeTargetDataMessages(r, true);
    ASSERT_EQ(messages.size(), (file.size() + kChunkBytes - 1) / kChunkBytes);
    ASSERT_GE(messages.size(), 3u);

    std::string joined;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const tdBytes& m = messages[i];
        const std::size_t n = m[10] | std::size_t(m[11]) << 8;
        EXPECT_EQ(le32(m, 0), 12u);
        EXPECT_EQ(le32(m, 4), 34u);
        EXPECT_EQ(m[8], 0);
        EXPECT_EQ(m[9], 0);
        EXPECT_EQ(le32(m, 12), file.size());
        EXPECT_EQ(le32(m, 16), i * kChunkBytes);
        EXPECT_EQ(le32(m, 20), 0u);
        EXPECT_EQ(m.size(), 24 + n);
        joined.append(m.begin() + 24, m.end());
    }
    EXPECT_EQ(joined, file);

    clTargetDataManager& store = *clTargetDataManager::getInstance();
    clTargetFileAssembler assembler;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto chunk = decodeTargetData(messages[i].data(), messages[i].size());
        ASSERT_TRUE(chunk);
        EXPECT_EQ(assembler.take(*chunk, store), i + 1 < messages.size()
                                                     ? clTargetFileAssembler::emResult::kPart
                                                     : clTargetFileAssembler::emResult::kComplete);
    }
    EXPECT_EQ(store.getMergeCount(), 1);
    store.merge(0);
    ASSERT_TRUE(store.has(playerId(12, 34)));
    EXPECT_EQ(store[playerId(12, 34)].getTrailSize(clEffAreaType(1)), 70000u);
}

TEST_F(TargetLink, ChunksOutOfOrderOrFromAnotherFileAreRefused) {
    clTargetData r = recordWithDrive(1, 1, 70000);
    const std::vector<tdBytes> messages = makeTargetDataMessages(r, true);
    ASSERT_GE(messages.size(), 3u);
    clTargetDataManager& store = *clTargetDataManager::getInstance();
    clTargetFileAssembler assembler;
    auto take = [&](const tdBytes& m) {
        return assembler.take(*decodeTargetData(m.data(), m.size()), store);
    };
    EXPECT_EQ(take(messages[1]), clTargetFileAssembler::emResult::kRefused); // no start
    EXPECT_EQ(take(messages[0]), clTargetFileAssembler::emResult::kPart);
    EXPECT_EQ(take(messages[2]), clTargetFileAssembler::emResult::kRefused); // a gap
    EXPECT_FALSE(assembler.busy());
    EXPECT_EQ(take(messages[0]), clTargetFileAssembler::emResult::kPart);
    clTargetData other = recordWithDrive(2, 2, 70000);
    const std::vector<tdBytes> otherMessages = makeTargetDataMessages(other, true);
    EXPECT_EQ(take(otherMessages[1]), clTargetFileAssembler::emResult::kRefused); // another id
    EXPECT_EQ(store.getMergeCount(), 0);
}

TEST_F(TargetLink, MalformedPayloadsAreRefused) {
    clProtocolTargetData chunk;
    chunk.id = playerId(5, 6);
    chunk.total = 10;
    chunk.offset = 6;
    chunk.chunk = {1, 2, 3, 4};
    const tdBytes good = encode(chunk);
    ASSERT_TRUE(decodeTargetData(good.data(), good.size()));

    struct stCase {
        const char* what;
        std::size_t at;
        unsigned char value;
    };
    const stCase cases[] = {
        {"id part 1 above 999999", 2, 0x10}, {"development flag 2", 8, 2},   {"reserved byte", 9, 1},
        {"chunk length 0", 10, 0},           {"chunk past the file", 16, 7}, {"total of 0", 12, 0},
        {"total above the limit", 15, 0x7F}, {"reserved word", 23, 1},
    };
    for (const stCase& c : cases) {
        tdBytes bad = good;
        bad[c.at] = c.value;
        EXPECT_FALSE(decodeTargetData(bad.data(), bad.size())) << c.what;
    }
    tdBytes longer = good;
    longer.push_back(0);
    EXPECT_FALSE(decodeTargetData(longer.data(), longer.size()));
    EXPECT_FALSE(decodeTargetData(good.data(), good.size() - 1));
    EXPECT_FALSE(decodeTargetData(good.data(), 23));

    const tdBytes request = encode(clProtocolTargetListRequestData{3});
    EXPECT_EQ(request, (tdBytes{3, 0, 0, 0}));
    EXPECT_TRUE(decodeTargetListRequest(request.data(), 4));
    const tdBytes badRequest{4, 0, 0, 0};
    EXPECT_FALSE(decodeTargetListRequest(badRequest.data(), 4));
    EXPECT_FALSE(decodeTargetListRequest(request.data(), 3));
}

TEST_F(TargetLink, ListsCarryFourSummariesAMessage) {
    std::vector<clTargetData> records(6);
    std::vector<clTargetData*> pointers;
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].setId(playerId(100 + i, 7));
        pointers.push_back(&records[i]);
    }
    const std::vector<tdBytes> messages = makeTargetListMessages(pointers);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].size(), 12u + 4 * 192);
    EXPECT_EQ(messages[1].size(), 12u + 2 * 192);
    EXPECT_EQ(le32(messages[1], 0), 6u);
    EXPECT_EQ(le32(messages[1], 4), 4u);
    EXPECT_EQ(le32(messages[1], 8), 2u);
    stMergeJudgeData fifth;
    records[5].getMergeJudgeData(fifth);
    EXPECT_TRUE(std::equal(fifth.data_.begin(), fifth.data_.end(), messages[1].begin() + 12 + 192));
    EXPECT_TRUE(std::all_of(messages[1].begin() + 12 + 173, messages[1].begin() + 12 + 192,
                            [](unsigned char b) { return b == 0; }));

    clTargetListAssembler list;
    for (const tdBytes& m : messages) {
        EXPECT_FALSE(list.complete());
        const auto decoded = decodeTargetList(m.data(), m.size());
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(list.take(*decoded));
    }
    EXPECT_TRUE(list.complete());
    ASSERT_EQ(list.summaries().size(), 6u);
    EXPECT_EQ(clTargetData(list.summaries()[5]).getId(), playerId(105, 7));

    const std::vector<tdBytes> none = makeTargetListMessages({});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0], tdBytes(12, 0));

    struct stCase {
        const char* what;
        std::size_t at;
        unsigned char value;
    };
    const stCase cases[] = {{"five summaries", 8, 5}, {"past the total", 4, 5}, {"count of 0", 8, 0}};
    for (const stCase& c : cases) {
        tdBytes bad = messages[1];
        bad[c.at] = c.value;
        EXPECT_FALSE(decodeTargetList(bad.data(), bad.size())) << c.what;
    }
    EXPECT_FALSE(decodeTargetList(messages[1].data(), messages[1].size() - 1));
}
