// The JVS link layer and commands against a line whose far end the test
// writes byte by byte.
#include "RawPty.h"

#include "main/io/zubjvio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

class JvsLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(pty.path.empty());
        setenv("ARCADE_TTY_JVS", pty.path.c_str(), 1);
        char log[1024] = {};
        ASSERT_EQ(zubJvioInit("R", log, sizeof log), 1) << log;
    }
    void TearDown() override { zubJvioEnd(); }

    // A board at node 1 with the requests of the cabinet's tick frame.
    void cabinetNode() {
        zubjvio_info.node_n = 1;
        stZubJvioData& d = zubjvio_data[1];
        d.flag = 1;
        d.status = 2;
        d.pck_player = 2;
        d.pck_button = 24;
        d.pck_coin = 2;
        d.pck_analogue_in = 8;
        d.pck_general_sw = 16;
        d.pck_gout = 6;
        d.pck_analogue_out = 4;
    }

    std::vector<std::uint8_t> sent() const { return pty.readAll(200, 20); }

    RawPty pty;
};

TEST_F(JvsLink, BringUpFramesGoOnTheWireAsSpecified) {
    struct stCase {
        const char* what;
        int (*build)();
        std::vector<std::uint8_t> wire;
    };
    const stCase cases[] = {
        {"reset", [] { return zubJvioTxReset(0); }, {0xE0, 0xFF, 0x03, 0xF0, 0xD9, 0xCB}},
        {"address 1", [] { return zubJvioTxAddress(1); }, {0xE0, 0xFF, 0x03, 0xF1, 0x01, 0xF4}},
        {"revisions", [] { return zubJvioTxRevision(1); }, {0xE0, 0x01, 0x04, 0x11, 0x12, 0x13, 0x3B}},
        {"identity", [] { return zubJvioTxIoId(1); }, {0xE0, 0x01, 0x02, 0x10, 0x13}},
        {"features", [] { return zubJvioTxFunction(1); }, {0xE0, 0x01, 0x02, 0x14, 0x17}},
        // Address E0: the address and the sum (0xF1 + 0xE0 + 3 = 0xD4... ) are escaped after the sync.
        {"address E0", [] { return zubJvioTxAddress(0xE0); }, {0xE0, 0xFF, 0x03, 0xF1, 0xD0, 0xDF, 0xD3}},
        {"address D0", [] { return zubJvioTxAddress(0xD0); }, {0xE0, 0xFF, 0x03, 0xF1, 0xD0, 0xCF, 0xC3}},
    };
    for (const auto& c : cases) {
        const int r = c.build();
        EXPECT_EQ(r, static_cast<int>(c.wire.size())) << c.what;
        EXPECT_EQ(sent(), c.wire) << c.what;
    }
}

TEST_F(JvsLink, ResetClearsNodeRecordsOnlyWhenAsked) {
    zubjvio_data[3].flag = 1;
    zubJvioTxReset(0);
    EXPECT_EQ(zubjvio_data[3].flag, 1);
    zubJvioTxReset(1);
    EXPECT_EQ(zubjvio_data[3].flag, 0);
}

TEST_F(JvsLink, ReceiveTable) {
    const std::vector<std::uint8_t> good = jvsWire(0x00, {0x01, 0x01, 0x13});
    std::vector<std::uint8_t> noisy{0x11, 0x22, 0xD0};
    noisy.insert(noisy.end(), good.begin(), good.end());
    std::vector<std::uint8_t> restarted{0xE0, 0x00, 0x05, 0x01};
    restarted.insert(restarted.end(), good.begin(), good.end());
    const std::vector<std::uint8_t> escapedData = jvsWire(0x00, {0x01, 0x01, 0xE0, 0xD0});
    struct stCase {
        const char* what;
        std::vector<std::uint8_t> wire;
        int result;
    };
    const stCase cases[] = {
        {"good", good, 7},
        {"node not 0", jvsWire(0x01, {0x01}), -23},
        {"length 0", {0xE0, 0x00, 0x00}, -24},
        {"wrong sum", jvsWire(0x00, {0x01, 0x01}, 1), -25},
        {"noise before the sync", noisy, 7},
        {"sync inside a frame restarts", restarted, 7},
        {"escaped data", escapedData, 8},
    };
    for (const auto& c : cases) {
        pty.write(c.wire);
        EXPECT_EQ(zubJvioRx(), c.result) << c.what;
    }
    pty.write(escapedData);
    ASSERT_EQ(zubJvioRx(), 8);
    EXPECT_EQ(zubjvio_info.rxbuf[5], 0xE0);
    EXPECT_EQ(zubjvio_info.rxbuf[6], 0xD0);
}

// The line hands over a reply in the pieces given, one piece per read, with
// an empty read between them.
std::vector<std::vector<std::uint8_t>> g_pieces;
std::size_t g_piece = 0;
bool g_gap = false;
long pieceRead(int, void* buf, std::size_t n) {
    if (g_gap || g_piece >= g_pieces.size()) {
        g_gap = false;
        errno = EAGAIN;
        return -1;
    }
    const auto& p = g_pieces[g_piece++];
    const std::size_t k = p.size() < n ? p.size() : n;
    std::memcpy(buf, p.data(), k);
    g_gap = true;
    return static_cast<long>(k);
}

TEST_F(JvsLink, ReplySplitOverReadsIsAssembled) {
    const std::vector<std::uint8_t> good = jvsWire(0x00, {0x01, 0x01, 0x42, 0xE0, 0x43});
    g_pieces.clear();
    for (std::size_t i = 0; i < good.size(); i += 2)
        g_pieces.emplace_back(good.begin() + static_cast<long>(i),
                              good.begin() + static_cast<long>(std::min(i + 2, good.size())));
    g_piece = 0;
    zubJvioSetReadHook(pieceRead);
    const int r = zubJvioRx();
    zubJvioSetReadHook(nullptr);
    EXPECT_EQ(r, 9);
    EXPECT_EQ(zubjvio_info.rxbuf[6], 0xE0);
}

TEST_F(JvsLink, SilenceTimesOutAfterTwentyOnePollUnits) {
    timespec a{}, b{};
    clock_gettime(CLOCK_MONOTONIC, &a);
    EXPECT_EQ(zubJvioRx(), -22);
    clock_gettime(CLOCK_MONOTONIC, &b);
    const long long ns = (b.tv_sec - a.tv_sec) * 1000000000LL + (b.tv_nsec - a.tv_nsec);
    EXPECT_GE(ns, 21LL * kZubJvioTmcUnitNs);
}

TEST_F(JvsLink, EndlessEscapeMarkersNeverOverrunTheBuffers) {
    std::vector<std::uint8_t> junk{0xE0, 0x00, 0x10};
    junk.insert(junk.end(), 2000, 0xD0);
    pty.write(junk);
    EXPECT_EQ(zubJvioRx(), -22);
    EXPECT_LE(zubjvio_info.rxed_ix, static_cast<int>(sizeof zubjvio_info.rxwire));
}

TEST_F(JvsLink, StatusAndReportCodesAndTheirTexts) {
    struct stCase {
        std::vector<std::uint8_t> reply; // after node 0 and length
        int code;
        const char* text;
    };
    const stCase cases[] = {
        {{0x02}, -27, " Acknowledge status is command unknown 1\n"},
        {{0x03}, -28, " Acknowledge status is sum err 1\n"},
        {{0x04}, -29, " Acknowledge status is overflow 1\n"},
        {{0x09}, -30, " Acknowledge status is err 1\n"},
        {{0x01, 0x02}, -31, " Acknowledge parameter err2 1\n"},
        {{0x01, 0x03}, -32, " Acknowledge parameter err3 1\n"},
        {{0x01, 0x04}, -50, " Acknowledge parameter busy 1\n"},
        {{0x01, 0x07}, -33, " Acknowledge parameter err 1\n"},
    };
    for (const auto& c : cases) {
        zubJvioTxIoId(1);
        sent();
        pty.write(jvsWire(0x00, c.reply));
        const int r = zubJvioAckTxIoId();
        EXPECT_EQ(r, c.code);
        char text[128] = {};
        zubJvioSetError(text, sizeof text, 0, r, 0, 0, 1, 0);
        EXPECT_STREQ(text, c.text);
    }
    char text[64] = {};
    zubJvioSetError(text, sizeof text, 0, -99, 0, 0, 0, 0);
    EXPECT_STREQ(text, " ? -99\n");
}

TEST_F(JvsLink, IdentityClassifiesTheBoard) {
    struct stCase {
        const char* id;
        int maker, led, sys, pl, memory;
    };
    const stCase cases[] = {
        {"Quorvo ltd.;I/O Tavrinel;Ver1.0;JPN", 1, 1, 1, 0, 0},
        {"Quorvo ltd.;Unknown board;Ver1.0;has Duvesk", 1, 0, 0, 0, 2},
        {"Quorvo ltd. extra;I/O Brenmark;x;y", 1, 0, 1, 1, 0},
        {"Other maker;I/O Tavrinel;Ver1.0;Duvesk", 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::memset(&zubjvio_data[1], 0, sizeof zubjvio_data[1]);
        zubJvioTxIoId(1);
        sent();
        std::vector<std::uint8_t> reply{0x01, 0x01};
        reply.insert(reply.end(), c.id, c.id + std::strlen(c.id));
        reply.push_back(0);
        pty.write(jvsWire(0x00, reply));
        ASSERT_EQ(zubJvioAckTxIoId(), 1) << c.id;
        const stZubJvioData& d = zubjvio_data[1];
        EXPECT_STREQ(d.id, c.id);
        EXPECT_EQ(d.uq_maker, c.maker) << c.id;
        EXPECT_EQ(d.uq_led, c.led) << c.id;
        EXPECT_EQ(d.uq_sys, c.sys) << c.id;
        EXPECT_EQ(d.uq_pl, c.pl) << c.id;
        EXPECT_EQ(d.uq_memory_card, c.memory) << c.id;
    }
    // A text of 150 characters is kept cut to 100.
    zubJvioTxIoId(1);
    sent();
    std::vector<std::uint8_t> reply{0x01, 0x01};
    reply.insert(reply.end(), 150, 'x');
    reply.push_back(0);
    pty.write(jvsWire(0x00, reply));
    ASSERT_EQ(zubJvioAckTxIoId(), 1);
    EXPECT_EQ(std::strlen(zubjvio_data[1].id), 100u);
}

TEST_F(JvsLink, FeaturesAndCoinSlotKinds) {
    zubjvio_data[1].rev_command = 0x13;
    zubjvio_data[1].rev_jv = 0x30;
    zubJvioTxFunction(1);
    sent();
    pty.write(jvsWire(0x00, {0x01, 0x01, 0x01, 0x02, 0x0D, 0x00, 0x02, 0x02, 0x00, 0x00, 0x10, 0x03,
                             0x00, 0x00, 0x03, 0x08, 0x0A, 0x00, 0x07, 0x00, 0x10, 0x00, 0x00}));
    ASSERT_EQ(zubJvioAckTxFunction(), 1);
    const stZubJvioData& d = zubjvio_data[1];
    EXPECT_EQ(d.cap_player, 2);
    EXPECT_EQ(d.cap_button, 13);
    EXPECT_EQ(d.cap_analogue_bit, 10);
    EXPECT_EQ(d.cap_general_sw, 16);
    EXPECT_EQ(d.coin_ch[0].sinfo, 1);
    EXPECT_EQ(d.coin_ch[1].sinfo, 1);
    EXPECT_EQ(d.coin_ch[2].sinfo, 2);
    EXPECT_EQ(d.coin_ch[3].sinfo, 2);

    zubjvio_info.node_n = 1;
    EXPECT_EQ(zubJvioSetFuncIo(1, "B", 24), 13);
    EXPECT_EQ(zubJvioSetFuncIo(1, "B", 65), -13);
    EXPECT_EQ(zubJvioSetFuncIo(1, "R", 1), -14);
    EXPECT_EQ(zubJvioSetFuncIo(1, "Z", 1), -15);
    EXPECT_EQ(zubJvioSetFuncIo(2, "B", 1), -12);
}

TEST_F(JvsLink, TickFrameOfTheCabinetAndItsReply) {
    cabinetNode();
    zubjvio_data[1].gout[0] = 0x88;
    zubjvio_data[1].adout[0] = 0x1234;
    const int r = zubJvioTxVsync(1);
    ASSERT_GT(r, 0);
    const std::vector<std::uint8_t> frame = jvsUnescape(sent());
    const std::vector<std::uint8_t> head{0xE0, 0x01, 0x17, 0x20, 0x02, 0x03, 0x21, 0x02, 0x22, 0x08,
                                         0x26, 0x02, 0x32, 0x01, 0x88, 0x33, 0x04, 0x12, 0x34};
    ASSERT_GE(frame.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), frame.begin()));
    EXPECT_EQ(frame.size(), 0x17u + 3u);
    EXPECT_EQ(r, 0x17 + 2);

    std::vector<std::uint8_t> reply{0x01};
    reply.insert(reply.end(), {0x01, 0x80, 0xA1, 0xB2, 0xC3, 0x00, 0x00, 0x00}); // switches
    reply.insert(reply.end(), {0x01, 0xC1, 0x23, 0x00, 0x05});                   // coins
    reply.push_back(0x01);                                                       // analogue
    for (int i = 0; i < 8; ++i)
        reply.insert(reply.end(), {0x79, static_cast<std::uint8_t>(i)});
    reply.insert(reply.end(), {0x01, 0x12, 0x34}); // misc switches
    reply.insert(reply.end(), {0x01, 0x01});       // outputs
    pty.write(jvsWire(0x00, reply));
    ASSERT_EQ(zubJvioAckTxVsync(), 1);
    const stZubJvioData& d = zubjvio_data[1];
    EXPECT_EQ(d.sw[0][0], 0xA1B2);
    EXPECT_EQ(d.sw[0][1], 0xC300);
    EXPECT_EQ(d.coin_ch[0].status, 3);
    EXPECT_EQ(d.coin_ch[0].coin, 0x0123);
    EXPECT_EQ(d.coin_ch[1].coin, 5);
    EXPECT_EQ(d.analogue_in[0], 0x7900);
    EXPECT_EQ(d.analogue_in[7], 0x7907);
    EXPECT_EQ(d.gsw[0], 0x1234);
    EXPECT_EQ(test_sw_latch, 1);

    // The test switch stays latched after it is released, until the game clears it.
    zubJvioTxVsync(1);
    sent();
    reply[2] = 0x00;
    pty.write(jvsWire(0x00, reply));
    ASSERT_EQ(zubJvioAckTxVsync(), 1);
    EXPECT_EQ(zubjvio_data[1].testsw & 0x80, 0x80);
    zubJvioService2();
    EXPECT_EQ(zubjvio[1].testsw & 0x80, 0x80);
    zubJvioClearTestSwitch();
    EXPECT_EQ(test_sw_latch, 0);
}

TEST_F(JvsLink, TickReplyThatDoesNotFitIsRejectedAndCounted) {
    cabinetNode();
    zubjvio_data[1].pck_coin = 0;
    zubjvio_data[1].pck_analogue_in = 0;
    zubjvio_data[1].pck_general_sw = 0;
    zubjvio_data[1].pck_gout = 0;
    zubjvio_data[1].pck_analogue_out = 0;
    struct stCase {
        const char* what;
        std::vector<std::uint8_t> reply;
        int result;
        int ct;
    };
    const stCase cases[] = {
        {"short", {0x01, 0x01, 0x00, 0x11}, -24, 1},
        {"trailing bytes", {0x01, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}, -24, 2},
        {"exact", {0x01, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, 1, 0},
        {"report 3 keeps what came before", {0x01, 0x03}, -32, 0},
    };
    for (const auto& c : cases) {
        zubJvioTxVsync(1);
        sent();
        pty.write(jvsWire(0x00, c.reply));
        EXPECT_EQ(zubJvioAckTxVsync(), c.result) << c.what;
        EXPECT_EQ(zubjvio_data[1].ct, c.ct) << c.what;
    }
    EXPECT_EQ(zubjvio_data[1].sw[0][0], 0x1122);
}

TEST_F(JvsLink, OversizedTickFrameIsNotSent) {
    cabinetNode();
    zubjvio_data[1].pck_char = 1;
    zubjvio_data[1].char_len = 127;
    zubjvio_data[1].pck_hopper = 8;
    zubjvio_data[1].pck_screen = 2;
    zubjvio_data[1].pck_gout = 240;
    zubjvio_data[1].pck_analogue_out = 8;
    zubjvio_data[1].pck_coin = 4;
    for (auto& c : zubjvio_data[1].coin_ch)
        c.inc = 1;
    for (auto& h : zubjvio_data[1].hopper_ch)
        h.inc = 1;
    EXPECT_EQ(zubJvioTxVsync(1), -16);
    EXPECT_TRUE(sent().empty());
}

// Coin adjustments riding on the tick frame: the frame carries 35/30 with the
// amount, and the board's reports and later counter reads settle them.
TEST_F(JvsLink, CoinAdjustmentTable) {
    struct stCase {
        const char* what;
        std::uint16_t coin;
        std::uint16_t inc, dec;
        bool sent;             // an adjust command goes out
        std::uint16_t cid;     // expected count
        std::uint16_t decLeft; // dec after the request was taken
    };
    const stCase cases[] = {
        {"decrease 5 of 3 becomes 3", 3, 0, 5, true, 0, 3},
        {"decrease of an empty counter is dropped", 0, 0, 5, false, 0, 0},
        {"increase to 0x4000 is dropped", 0x3FFE, 2, 0, false, 0, 0},
        {"increase to 0x3FFF is sent", 0x3FFD, 2, 0, true, 0x3FFF, 0},
    };
    for (const auto& c : cases) {
        cabinetNode();
        zubjvio_data[1].pck_player = 0;
        zubjvio_data[1].pck_analogue_in = 0;
        zubjvio_data[1].pck_general_sw = 0;
        zubjvio_data[1].pck_gout = 0;
        zubjvio_data[1].pck_analogue_out = 0;
        zubjvio_data[1].pck_coin = 1;
        stZubJvioCoinCh& ch = zubjvio_data[1].coin_ch[0];
        ch = stZubJvioCoinCh{};
        ch.coin = c.coin;
        ch.inc = c.inc;
        ch.dec = c.dec;
        ASSERT_GT(zubJvioTxVsync(1), 0);
        const std::vector<std::uint8_t> f = jvsUnescape(sent());
        const bool carried = f.size() > 7 && (f[5] == 0x35 || f[5] == 0x30);
        EXPECT_EQ(carried, c.sent) << c.what;
        if (c.sent) {
            EXPECT_EQ(ch.cid, c.cid) << c.what;
            EXPECT_EQ(f[5], c.inc ? 0x35 : 0x30) << c.what;
            const int amount = f[7] * 256 + f[8];
            EXPECT_EQ(amount, c.inc ? c.inc : c.decLeft) << c.what;
        } else {
            EXPECT_EQ(ch.inc, 0) << c.what;
            EXPECT_EQ(ch.dec, 0) << c.what;
            EXPECT_EQ(ch.mode, 0) << c.what;
        }
        zubJvioAckTxVsync(); // nothing answers; the next tick decides
    }
}

TEST_F(JvsLink, LostAcknowledgementConfirmedByTheCounter) {
    cabinetNode();
    zubjvio_data[1] = stZubJvioData{};
    zubjvio_data[1].flag = 1;
    zubjvio_data[1].status = 2;
    zubjvio_data[1].pck_coin = 1;
    stZubJvioCoinCh& ch = zubjvio_data[1].coin_ch[0];
    ch.coin = 4;
    ch.inc = 2;
    zubJvioTxVsync(1);
    sent();
    EXPECT_EQ(zubJvioAckTxVsync(), -22); // the reply is lost
    EXPECT_EQ(ch.mode, 3);
    zubJvioTxVsync(1); // unconfirmed now: only the read goes out
    const auto f = jvsUnescape(sent());
    EXPECT_EQ(f.size(), 6u); // E0 01 03 21 01 sum
    EXPECT_EQ(ch.mode, 7);
    pty.write(jvsWire(0x00, {0x01, 0x01, 0x00, 0x06})); // counter shows 6: it did take effect
    ASSERT_EQ(zubJvioAckTxVsync(), 1);
    EXPECT_EQ(ch.mode, 0);
    EXPECT_EQ(ch.inc, 0);
}

TEST_F(JvsLink, RefusedIncreaseIsResentSevenTimesThenDropped) {
    cabinetNode();
    zubjvio_data[1] = stZubJvioData{};
    zubjvio_data[1].flag = 1;
    zubjvio_data[1].status = 2;
    zubjvio_data[1].pck_coin = 1;
    stZubJvioCoinCh& ch = zubjvio_data[1].coin_ch[0];
    ch.coin = 4;
    ch.inc = 1;
    int sends = 0;
    for (int tick = 0; tick < 40 && (ch.inc != 0); ++tick) {
        zubJvioTxVsync(1);
        const auto f = jvsUnescape(sent());
        const bool adjust = f.size() > 7 && f[5] == 0x35;
        sends += adjust ? 1 : 0;
        std::vector<std::uint8_t> reply{0x01, 0x01, 0x00, 0x04};
        if (adjust)
            reply.push_back(0x02); // refused
        pty.write(jvsWire(0x00, reply));
        zubJvioAckTxVsync();
    }
    EXPECT_EQ(sends, 8);
    EXPECT_EQ(ch.inc, 0);
    EXPECT_EQ(ch.mode, 0);
}

TEST_F(JvsLink, GroupCommandsAndGuards) {
    zubjvio_info.node_n = 1;
    EXPECT_EQ(zubJvioTxPl(1, 0x14, 0xFE, 0), -14);
    EXPECT_EQ(zubJvioTxPl(2, 0x14, 0xFE, kZubJvioPlForce), -12);
    EXPECT_EQ(zubJvioTxPl(1, 0x14, 0xFE, kZubJvioPlForce), 1);
    EXPECT_EQ(jvsUnescape(sent()),
              (std::vector<std::uint8_t>{0xE0, 0x01, 0x07, 0x70, 0x18, 0x50, 0x4C, 0x14, 0xFE, 0x3E}));
    EXPECT_EQ(zubJvioTxMasterId(5, "Quorvo ltd.;Zub;Ver0.50;JPN"), -12);
    EXPECT_STREQ(zubjvio_data[0].id, "Quorvo ltd.;Zub;Ver0.50;JPN");
    EXPECT_EQ(zubJvioTxMasterId(0, "x"), 1); // nobody takes it: nothing is sent
    EXPECT_TRUE(sent().empty());
    zubjvio_info.node_n = 0;
    EXPECT_EQ(zubJvioTxVsync(1), -11);
    EXPECT_EQ(zubJvioTxCoin(1), -13);
}

TEST_F(JvsLink, ServiceSwitchIsDebounced) {
    zubjvio_info.node_n = 1;
    auto hold = [](int ticks, bool pressed) {
        for (int i = 0; i < ticks; ++i) {
            zubjvio_data[1].sw[0][0] = pressed ? 0x4000 : 0;
            zubJvioService();
        }
    };
    stZubJvioServiceCh& s = zubjvio_data[1].service_ch[0];
    hold(5, true);
    hold(1, false);
    EXPECT_EQ(s.service, 0);
    hold(6, true);
    EXPECT_EQ(s.service, 1);
    hold(3, false);
    hold(1, true); // pressed again within 4 ticks of a counted release: not counted
    EXPECT_EQ(s.service, 1);
    hold(4, false);
    hold(700, true);
    EXPECT_EQ(s.service, 2);
    hold(59, false);
    hold(6, true);
    EXPECT_EQ(s.service, 2); // stuck switch: ignored until released for 60 ticks
    hold(60, false);
    hold(6, true);
    EXPECT_EQ(s.service, 3);
    s.service = 0x3FF0;
    s.inc = 0x20;
    hold(1, false);
    EXPECT_EQ(s.service, 0x3FFF);
    s.service = 3;
    s.dec = 5;
    hold(1, false);
    EXPECT_EQ(s.service, 0);
}

TEST_F(JvsLink, ReportsAndMonitorLines) {
    char buf[256];
    EXPECT_EQ(zubJvioReport(buf, sizeof buf, 1, "Z"), 0);
    zubjvio_data[1].status = 2;
    zubjvio_data[1].ct = 64;
    EXPECT_STREQ(zubJvioGetIoMonitor(1, 0, buf, sizeof buf), "I/O PCB 1:  Link Error 64");
    zubjvio_data[1].ct = 3;
    EXPECT_STREQ(zubJvioGetIoMonitor(1, 0, buf, sizeof buf), "I/O Board 1:  Link OK");
    // A small buffer takes what fits; the length says what the whole text needs.
    char small[8];
    const int n = zubJvioJvioInfoReport(small, sizeof small);
    EXPECT_GE(n, 8);
    EXPECT_EQ(std::strlen(small), 7u);
}

TEST_F(JvsLink, PacketAnalysis) {
    const std::uint8_t sent[] = {0xE0, 0x01, 0x04, 0x11, 0x12, 0x13, 0x3B};
    const std::uint8_t rx[] = {0xE0, 0x00, 0x08, 0x01, 0x01, 0x13, 0x01, 0x30, 0x01, 0x10, 0x00};
    char buf[256];
    zubJvioAnalyzePacket(sent, rx, buf, sizeof buf);
    EXPECT_STREQ(buf,
                 "-> 01\n Command Revision\n  1.3\n Jv Revision\n  3.0\n Communication Revision\n  1.0\n");
    const std::uint8_t bad[] = {0x00};
    EXPECT_EQ(zubJvioAnalyzePacket(bad, rx, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "?\n");
}

} // namespace
