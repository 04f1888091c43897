// The frame layout of the link, checked against bytes decoded here: message
// sizes, the stamped beat as it leaves a session, the byte sum, the cut of
// over-long frames, the receive checks and the printed forms.
#include "LinkTestSupport.h"

#include "main/link/clProtocolData.h"
#include "main/link/lan/clLanBasicSessionHandler.h"
#include "main/link/lan/clLanClient.h"
#include "main/link/lan/clLanEndPoint.h"
#include "main/link/lan/clLanSession.h"
#include "main/link/lan/clProtocol.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <array>
#include <sstream>

using namespace nsLinkTest;

namespace {

template <class T> void expectFreshFrame(std::size_t size, std::uint32_t type) {
    const clProtocol<T> message;
    const unsigned char* b = message.data();
    SCOPED_TRACE(type);
    EXPECT_EQ(message.getLength(), size);
    EXPECT_EQ(le16(b + 2), 0);      // sequence
    EXPECT_EQ(le16(b + 4), 0);      // sum
    EXPECT_EQ(le16(b + 6), 0xFFFF); // inverted sum
    EXPECT_EQ(le32(b + 8), 0u);     // address
    EXPECT_EQ(le16(b + 12), 0);     // port
    EXPECT_EQ(le16(b + 16), 0);     // hop count
    EXPECT_EQ(le32(b + 20), type);  // type
    EXPECT_EQ(le32(b + size - 4), 0xDEADBEEFu);
    EXPECT_TRUE(message.isWhole());
}

// A client controller whose session 0 streams to a raw listener on loopback.
struct StreamToListener {
    clRawListener listener;
    clLanClient client{1};
    clRawStream peer;

    StreamToListener() {
        EXPECT_TRUE(listener.listen(INADDR_LOOPBACK, 0));
        EXPECT_TRUE(client.start());
        clLanSession& session = *client[0];
        EXPECT_TRUE(session.setConnectAddress(INADDR_LOOPBACK, listener.port()));
        EXPECT_TRUE(session.connect());
        peer = listener.accept(std::chrono::seconds(5));
        EXPECT_TRUE(peer.isOpen());
        EXPECT_TRUE(waitFor([&] { return session.isRun(); }, std::chrono::seconds(5)));
    }
    clLanSession& session() { return *client[0]; }
};

} // namespace

TEST(LanFrame, FreshMessagesHaveTheirSizeTypeAndTrailer) {
    expectFreshFrame<clProtocolBeatData>(32, 0);
    expectFreshFrame<clProtocolAckData>(32, 0x801);
    expectFreshFrame<clProtocolStatusData>(36, 0x803);
    expectFreshFrame<clProtocolTimeSyncData>(56, 0x804);
    expectFreshFrame<clProtocolTitleSyncData>(32, 0x805);
    expectFreshFrame<clProtocolTestModeData>(32, 0x806);
    expectFreshFrame<clProtocolGameData>(68, 0x807);
    expectFreshFrame<clProtocolRaceData>(1052, 0x808);
    expectFreshFrame<clProtocolCrownLockListRequestData>(32, 0x809);
    expectFreshFrame<clProtocolCrownUnlockData>(44, 0x80A);
    expectFreshFrame<clProtocolJoinSelectRequestData>(32, 0x811);
    expectFreshFrame<clProtocolJoinSelectEndData>(32, 0x812);
    expectFreshFrame<clProtocolJoinCardData>(236, 0x813);
    expectFreshFrame<clProtocolJoinRequestData>(32, 0x814);
}

TEST(LanFrame, FreshJoinRecordAndStatusPayloads) {
    const clProtocol<clProtocolGameData> game;
    const unsigned char* p = game.payload();
    EXPECT_EQ(p[0], 0x20); // unlink
    EXPECT_EQ(p[6], 255);  // priority
    EXPECT_EQ(p[28], 4);   // master
    EXPECT_EQ(p[29], 4);   // selection holder
    for (int area = 0; area < 6; ++area)
        EXPECT_EQ(p[32 + area], 4) << area;
    const clProtocol<clProtocolStatusData> status;
    EXPECT_EQ(le16(status.payload() + 6), 0xFFFF); // link timer never set
}

TEST(LanFrame, BeatLeavesTheSessionAsTheWorkedExample) {
    StreamToListener link;
    const clProtocol<clProtocolBeatData> beat;
    const std::uint32_t group = (225u << 24) | 1u;
    ASSERT_TRUE(link.session().write(clLanEndPoint(group, 50765), beat));
    const tdBytes got = link.peer.readFrame();
    const tdBytes expected{0x20, 0x00, 0x01, 0x00, 0x4d, 0x07, 0xb2, 0xf8, 0x01, 0x00, 0x00,
                           0xe1, 0x4d, 0xc6, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xef, 0xbe, 0xad, 0xde};
    EXPECT_EQ(got, expected);
    std::uint32_t sum = 0;
    for (const unsigned char c : got)
        sum += c;
    EXPECT_EQ(sum & 0xFFFF, 0x074Du);
    // The caller's message is not stamped.
    EXPECT_EQ(beat.getSequence(), 0);
    EXPECT_EQ(beat.getHopCount(), 0);

    // The second frame of the session carries sequence 2; hop counts add up on echoes.
    ASSERT_TRUE(link.session().write(beat));
    const tdBytes second = link.peer.readFrame();
    ASSERT_EQ(second.size(), 32u);
    EXPECT_EQ(le16(&second[2]), 2);
    EXPECT_EQ(le32(&second[8]), 0u); // a stream write without destination
}

TEST(LanFrame, SumTakenWithoutTheComplementPairIsOff510AtEveryReceiver) {
    StreamToListener link;
    clProtocol<clProtocolAckData> ack;
    ack.setInvertedSum(0); // the pair 0 / 0 instead of a value and its complement
    ASSERT_TRUE(link.session().write(ack));
    tdBytes got = link.peer.readFrame();
    ASSERT_EQ(got.size(), 32u);
    std::uint32_t sum = 0;
    for (const unsigned char c : got)
        sum += c;
    EXPECT_EQ((sum - le16(&got[4])) & 0xFFFF, 510u);
    EXPECT_EQ(nsLanFrame::checkStream(got.data(), got.size()), nsLanFrame::RECEIPT_BAD_SUM);
}

TEST(LanFrame, OverLongFrameIsCutTo1380WithoutTrailer) {
    StreamToListener link;
    std::array<unsigned char, 1600> storage{};
    clLanBuffer big(storage.data(), storage.size());
    big.setLength(1500);
    big.setInvertedSum(0xFFFF);
    big.setType(0x807);
    for (std::size_t i = 24; i < 1500; ++i)
        storage[i] = static_cast<unsigned char>(i);
    nsLanFrame::put32(storage.data() + 1496, nsLanFrame::kTrailer);
    ASSERT_TRUE(link.session().write(big));
    const tdBytes got = link.peer.readFrame();
    ASSERT_EQ(got.size(), 1380u);
    EXPECT_EQ(le16(&got[0]), 1380);
    EXPECT_EQ(got[1000], static_cast<unsigned char>(1000));
    EXPECT_NE(le32(&got[1376]), 0xDEADBEEFu);
    EXPECT_EQ(nsLanFrame::checkStream(got.data(), got.size()), nsLanFrame::RECEIPT_OK);
    // The link refuses it: its length does not end in its trailer.
    tdBytes copy = got;
    EXPECT_FALSE(clLanBuffer(copy.data(), copy.size()).isWhole());
}

TEST(LanFrame, FrameLongerThanItsStorageIsNotQueued) {
    StreamToListener link;
    std::array<unsigned char, 64> storage{};
    clLanBuffer lying(storage.data(), storage.size());
    lying.setLength(200);
    EXPECT_FALSE(link.session().write(lying));
    lying.setLength(12);
    EXPECT_FALSE(link.session().write(lying));
    EXPECT_EQ(link.session().getWriteCount(), 0);
}

TEST(LanFrame, ReceiptChecks) {
    const tdBytes good = frame(0x801, tdBytes(4, 0));
    struct Case {
        const char* name;
        tdBytes bytes;
        bool datagram;
        nsLanFrame::emReceipt expected;
    };
    tdBytes badSum = good;
    badSum[25] ^= 1;
    tdBytes longer = good;
    longer.push_back(0); // the sum over all bytes stays right
    const tdBytes shorter(good.begin(), good.end() - 1);
    const tdBytes tiny(good.begin(), good.begin() + 10);
    tdBytes header20 = frame(0x801, {});
    header20.resize(20);
    header20[0] = 20;
    reseal(header20);
    const Case cases[] = {
        {"stream good", good, false, nsLanFrame::RECEIPT_OK},
        {"stream bad sum", badSum, false, nsLanFrame::RECEIPT_BAD_SUM},
        {"stream length 20", header20, false, nsLanFrame::RECEIPT_SHORTER_THAN_HEADER},
        {"datagram good", good, true, nsLanFrame::RECEIPT_OK},
        {"datagram one byte longer", longer, true, nsLanFrame::RECEIPT_LONGER_THAN_LENGTH},
        {"datagram one byte shorter", shorter, true, nsLanFrame::RECEIPT_SHORTER_THAN_LENGTH},
        {"datagram shorter than header", tiny, true, nsLanFrame::RECEIPT_SHORTER_THAN_HEADER},
        {"datagram bad sum", badSum, true, nsLanFrame::RECEIPT_BAD_SUM},
    };
    for (const Case& c : cases) {
        const auto got = c.datagram ? nsLanFrame::checkDatagram(c.bytes.data(), c.bytes.size())
                                    : nsLanFrame::checkStream(c.bytes.data(), le16(c.bytes.data()));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(LanFrame, HexDumpAndEndPointPrintedForms) {
    tdBytes bytes = frame(0, tdBytes(4, 0), 1, 1, (225u << 24) | 1u, 50765);
    std::ostringstream dump;
    clLanBuffer(bytes.data(), bytes.size()).operator<<(dump);
    EXPECT_EQ(dump.str(), "0x20, 0x00, 0x01, 0x00, 0x4d, 0x07, 0xb2, 0xf8, \n"
                          "0x01, 0x00, 0x00, 0xe1, 0x4d, 0xc6, 0x00, 0x00, \n"
                          "0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, \n"
                          "0x00, 0x00, 0x00, 0x00, 0xef, 0xbe, 0xad, 0xde, \n");
    // A count that is not a multiple of eight ends its last line too; the stream keeps its number form.
    tdBytes ten(10, 0xAB);
    ten[0] = 10;
    ten[1] = 0;
    std::ostringstream partial;
    partial << clLanBuffer(ten.data(), ten.size()) << 42;
    EXPECT_EQ(partial.str(), "0x0a, 0x00, 0xab, 0xab, 0xab, 0xab, 0xab, 0xab, \n0xab, 0xab, \n42");
    tdBytes empty(24, 0);
    std::ostringstream none;
    none << clLanBuffer(empty.data(), empty.size());
    EXPECT_EQ(none.str(), "");

    std::ostringstream endPoint;
    endPoint << clLanEndPoint((198u << 24) | (51u << 16) | (100u << 8) | 7u, 50765);
    EXPECT_EQ(endPoint.str(), "198.51.100.7:50765");
}
