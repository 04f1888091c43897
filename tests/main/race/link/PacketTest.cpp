// The race packet's byte layout, read back from the bytes in the test, and what a cabinet
// refuses on receipt.
#include "main/race/link/CLinx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace Vorq;

namespace {

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int16_t S16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | p[1] << 8));
}
float F32(const uint8_t* p) {
    const uint32_t v = U32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
void PutF(uint8_t* p, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

SLxPacket Sample() {
    SLxPacket p{};
    p.nPcbId = 2;
    p.nCnt = 0x01020304;
    p.Rival.Euler = geo::CEuler(geo::CAngle::FromUnits(100), geo::CAngle::FromUnits(-200),
                                geo::CAngle::FromUnits(300), geo::CEuler::ZXY);
    p.Rival.aSteer = geo::CAngle::FromUnits(-7);
    p.Rival.vPos = {1.5f, -2.5f, 3.5f};
    p.Rival.aSpin0 = geo::CAngle::FromUnits(11);
    p.Rival.aSpin2 = geo::CAngle::FromUnits(-12);
    for (int i = 0; i < 4; ++i)
        p.Rival.fCornerHeight[i] = 10.0f + float(i);
    p.Rival.fOdo = 123456.5f;
    p.Rival.fOdoSpeed = 33333.25f;
    p.Rival.fOdoMax = 123460.0f;
    p.Rival.fPX = -1800.0f;
    p.Rival.bBrakeLamp = 1;
    p.Rival.bPassing = 0;
    p.Rival.fRpm = 6500.0f;
    p.Rival.vVel = {4, 5, 6};
    p.Rival.vAcc = {7, 8, 9};
    p.Rival.fHeight = 0.25f;
    p.Rival.nAreaId = 3;
    p.OtherAry[1].nSerial = 101;
    p.OtherAry[1].eCarType = ECarType_RC2;
    p.OtherAry[1].Rot.order = geo::CEuler::ZXY;
    p.OtherAry[1].vPos = {1, 2, 3};
    p.eState = 2;
    for (int i = 0; i < 4; ++i) {
        p.Branch.fOdo[i] = 1000.0f * float(i + 1);
        p.Branch.fPX[i] = -0.5f + 0.25f * float(i);
        p.Finish.fOdo[i] = 2000.0f * float(i + 1);
    }
    p.fDecideOdo = 5e6f;
    p.eBranchState = 2;
    p.Finish.bFinished = true;
    return p;
}

} // namespace

TEST(RacePacket, FieldsSitAtTheirOffsetsLittleEndian) {
    ASSERT_EQ(SLxPacket::BYTES, 992u);
    uint8_t b[SLxPacket::BYTES];
    Sample().Encode(b);
    EXPECT_EQ(b[0] | b[1] << 8, 1); // version
    EXPECT_EQ(b[2], 2);             // sender
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(U32(b + 4), 0x01020304u);
    const uint8_t* r = b + 8;
    EXPECT_EQ(S16(r + 0), 100);
    EXPECT_EQ(S16(r + 2), -200);
    EXPECT_EQ(S16(r + 4), 300);
    EXPECT_EQ(U32(r + 8), 4u); // order ZXY
    EXPECT_EQ(S16(r + 12), -7);
    EXPECT_EQ(S16(r + 14), 11);
    EXPECT_EQ(S16(r + 16), -12);
    EXPECT_FLOAT_EQ(F32(r + 20), 1.5f);
    EXPECT_FLOAT_EQ(F32(r + 28), 3.5f);
    EXPECT_FLOAT_EQ(F32(r + 44), 13.0f);
    EXPECT_FLOAT_EQ(F32(r + 48), 123456.5f);
    EXPECT_FLOAT_EQ(F32(r + 52), 33333.25f);
    EXPECT_FLOAT_EQ(F32(r + 60), -1800.0f);
    EXPECT_EQ(r[64], 1);
    EXPECT_EQ(r[65], 0);
    EXPECT_FLOAT_EQ(F32(r + 68), 6500.0f);
    EXPECT_FLOAT_EQ(F32(r + 92), 9.0f);
    EXPECT_FLOAT_EQ(F32(r + 96), 0.25f);
    EXPECT_EQ(U32(r + 100), 3u);
    // the second traffic record: its serial at byte 48 of the 68-byte record
    EXPECT_EQ(U32(b + 112 + 68 + 48), 101u);
    EXPECT_EQ(U32(b + 928), 2u); // race state
    EXPECT_FLOAT_EQ(F32(b + 932 + 12), 4000.0f);
    EXPECT_FLOAT_EQ(F32(b + 932 + 16), -0.5f);
    EXPECT_FLOAT_EQ(F32(b + 964), 5e6f);
    EXPECT_EQ(U32(b + 968), 2u);
    EXPECT_FLOAT_EQ(F32(b + 972 + 8), 6000.0f);
    EXPECT_EQ(U32(b + 988), 1u);

    SLxPacket back{};
    ASSERT_TRUE(SLxPacket::Decode(b, sizeof b, &back));
    EXPECT_EQ(back.nPcbId, 2);
    EXPECT_FLOAT_EQ(back.Rival.fOdo, 123456.5f);
    EXPECT_EQ(back.OtherAry[1].nSerial, 101);
    EXPECT_TRUE(back.Finish.bFinished);
}

TEST(RacePacket, UnsoundBytesAreRefusedAndLeaveTheRecord) {
    uint8_t good[SLxPacket::BYTES];
    Sample().Encode(good);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        void (*spoil)(uint8_t*, float);
    } cases[] = {
        {"version", [](uint8_t* b, float) { b[0] = 2; }},
        {"cabinet id", [](uint8_t* b, float) { b[2] = 4; }},
        {"euler order", [](uint8_t* b, float) { b[8 + 8] = 6; }},
        {"odometer", [](uint8_t* b, float f) { PutF(b + 8 + 48, f); }},
        {"velocity", [](uint8_t* b, float) { PutF(b + 8 + 76, std::numeric_limits<float>::infinity()); }},
        {"lamp byte", [](uint8_t* b, float) { b[8 + 64] = 2; }},
        {"area id", [](uint8_t* b, float) { b[8 + 100] = 0xFF; }},
        {"traffic kind", [](uint8_t* b, float) { b[112 + 68 + 44] = 5; }},
        {"race state", [](uint8_t* b, float) { b[928] = 11; }},
        {"branch odometer", [](uint8_t* b, float f) { PutF(b + 932, f); }},
        {"branch state", [](uint8_t* b, float) { b[968] = 4; }},
        {"finish odometer", [](uint8_t* b, float f) { PutF(b + 976, f); }},
        {"finished flag", [](uint8_t* b, float) { b[988] = 2; }},
    };
    for (const Case& c : cases) {
        uint8_t b[SLxPacket::BYTES];
        std::memcpy(b, good, sizeof b);
        c.spoil(b, nan);
        SLxPacket out{};
        out.nPcbId = 3;
        EXPECT_FALSE(SLxPacket::Decode(b, sizeof b, &out)) << c.what;
        EXPECT_EQ(out.nPcbId, 3) << c.what;
    }
    SLxPacket out{};
    EXPECT_FALSE(SLxPacket::Decode(good, sizeof good - 1, &out));
    EXPECT_FALSE(SLxPacket::Decode(nullptr, sizeof good, &out));
}

TEST(RacePacket, BranchPartAveragesAndPicksTheLeader) {
    SLxPacketBranch a{}, b{};
    a.Reset();
    b.Reset();
    a.fOdo[0] = 100.0f;
    a.fPX[0] = 0.5f;
    b.fOdo[1] = 100.0f;
    b.fPX[1] = -0.5f;
    a.Accumulate(b);
    a.Divide(2);
    EXPECT_FLOAT_EQ(a.fOdo[0], 50.0f);
    EXPECT_FLOAT_EQ(a.fPX[1], -0.25f);
    EXPECT_EQ(a.GetPcbId_OfMaxOdo(), 0); // equal odometers: the lower cabinet id leads
    a.Divide(0);
    EXPECT_FLOAT_EQ(a.fOdo[0], 50.0f);
}

class Link : public ::testing::Test {
protected:
    void SetUp() override {
        CLinx::nSelfPcbId = 0;
        const int32_t pcb[3] = {2, 3, 0};
        const int32_t no[3] = {1, 2, 0};
        CLinx::Init(0, 2, pcb, no);
    }
    void TearDown() override { CLinx::End(); }

    static std::vector<uint8_t> From(int pcb, float odo) {
        SLxPacket p = Sample();
        p.nPcbId = pcb;
        p.Rival.fOdo = odo;
        std::vector<uint8_t> b(SLxPacket::BYTES);
        p.Encode(b.data());
        return b;
    }
};

TEST_F(Link, AcknowledgedOnceEveryCabinetHasSentASoundPacket) {
    EXPECT_FALSE(CLinx::CheckAck());
    auto a = From(2, 10.0f);
    ASSERT_TRUE(CLinx::Deliver(2, a.data(), a.size()));
    CLinx::ReqRecv();
    EXPECT_FALSE(CLinx::CheckAck());
    auto b = From(3, 20.0f);
    ASSERT_TRUE(CLinx::Deliver(3, b.data(), b.size()));
    CLinx::ReqRecv();
    EXPECT_TRUE(CLinx::CheckAck());
    EXPECT_FLOAT_EQ(CLinx::LxPcb[0].GetRecv().Rival.fOdo, 10.0f);
    EXPECT_FLOAT_EQ(CLinx::LxPcb[1].GetRecv().Rival.fOdo, 20.0f);
}

TEST_F(Link, PacketsFromStrangersOrOfTheWrongSenderAreRefused) {
    auto a = From(1, 10.0f);
    EXPECT_FALSE(CLinx::Deliver(1, a.data(), a.size())); // cabinet 1 is not in this race
    EXPECT_FALSE(CLinx::Deliver(2, a.data(), a.size() - 1));
    // delivered on cabinet 2's line but claiming to be cabinet 1: latched never
    ASSERT_TRUE(CLinx::Deliver(2, a.data(), a.size()));
    CLinx::ReqRecv();
    EXPECT_FALSE(CLinx::LxPcb[0].bRecv);
    EXPECT_EQ(CLinx::LxPcb[0].nRejected, 1u);
}

TEST_F(Link, ARefusedPacketKeepsTheLastSoundOne) {
    auto good = From(2, 10.0f);
    CLinx::Deliver(2, good.data(), good.size());
    CLinx::ReqRecv();
    auto bad = From(2, 99.0f);
    PutF(bad.data() + 8 + 48, std::numeric_limits<float>::quiet_NaN());
    CLinx::Deliver(2, bad.data(), bad.size());
    CLinx::ReqRecv();
    EXPECT_FLOAT_EQ(CLinx::LxPcb[0].GetRecv().Rival.fOdo, 10.0f);
    EXPECT_EQ(CLinx::LxPcb[0].nRejected, 1u);
}

TEST_F(Link, TheSendBufferCarriesThisCabinetsIdAndFrame) {
    struct Sink : ILxTransport {
        std::vector<uint8_t> last;
        void Send(const uint8_t* b, size_t n) override { last.assign(b, b + n); }
    } sink;
    CLinx::SetTransport(&sink);
    CLinx::nCnt = 77;
    CLinx::GetSend().Rival.fOdo = 5.0f;
    CLinx::PrepSend();
    CLinx::ReqSend();
    CLinx::SetTransport(nullptr);
    ASSERT_EQ(sink.last.size(), SLxPacket::BYTES);
    EXPECT_EQ(sink.last[2], 0);
    EXPECT_EQ(U32(sink.last.data() + 4), 77u);
    EXPECT_FLOAT_EQ(F32(sink.last.data() + 8 + 48), 5.0f);
}
