#include "main/link/clProtocolData.h"

using nsLanFrame::get16;
using nsLanFrame::get32;
using nsLanFrame::put16;
using nsLanFrame::put32;

void clProtocolStatusData::write(unsigned char* p) const {
    p[0] = life;
    p[1] = group;
    p[2] = id;
    p[3] = totalMachine;
    p[4] = allow;
    p[5] = sessionFlags;
    put16(p + 6, linkTimer);
}

void clProtocolStatusData::read(const unsigned char* p) {
    life = p[0];
    group = p[1];
    id = p[2];
    totalMachine = p[3];
    allow = p[4];
    sessionFlags = p[5];
    linkTimer = get16(p + 6);
}

void clProtocolTimeSyncData::write(unsigned char* p) const {
    std::memset(p, 0, kWireSize);
    p[0] = flag;
    put16(p + 2, static_cast<std::uint16_t>(year.get()));
    p[4] = static_cast<unsigned char>(month.get());
    p[5] = static_cast<unsigned char>(day.get());
    p[6] = static_cast<unsigned char>(hour.get());
    p[7] = static_cast<unsigned char>(minute.get());
    p[8] = static_cast<unsigned char>(second.get());
    put16(p + 10, static_cast<std::uint16_t>(millisecond.get()));
    nsLanFrame::putF64(p + 12, firstArrival);
    nsLanFrame::putF64(p + 20, roundTrip);
}

void clProtocolTimeSyncData::read(const unsigned char* p) {
    flag = p[0];
    year = get16(p + 2);
    month = p[4];
    day = p[5];
    hour = p[6];
    minute = p[7];
    second = p[8];
    millisecond = get16(p + 10);
    firstArrival = nsLanFrame::getF64(p + 12);
    roundTrip = nsLanFrame::getF64(p + 20);
}

void clProtocolGameData::write(unsigned char* p) const {
    std::memset(p, 0, kWireSize);
    p[0] = flags;
    p[1] = playFlag.get();
    put16(p + 2, joinState);
    put16(p + 4, joinStateSync);
    p[6] = priority.get();
    put32(p + 8, static_cast<std::uint32_t>(raceRandom.get()));
    p[12] = static_cast<unsigned char>(pickRandom.get());
    p[13] = bgm.get();
    p[14] = static_cast<unsigned char>(distBonus.get());
    p[15] = dayTime & 1;
    p[16] = static_cast<unsigned char>(area.get());
    p[17] = static_cast<unsigned char>(ramp.get());
    p[18] = choiceFlags;
    p[19] = static_cast<unsigned char>(winCount.get());
    put32(p + 20, static_cast<std::uint32_t>(targetSendCount.get()));
    put32(p + 24, static_cast<std::uint32_t>(targetRecvCount.get()));
    p[28] = master.get();
    p[29] = selectHolder.get();
    p[30] = selectable.get();
    p[31] = selectPending.get();
    for (std::size_t i = 0; i < crownLock.size(); ++i)
        p[32 + i] = crownLock[i].get();
}

void clProtocolGameData::read(const unsigned char* p) {
    flags = p[0];
    playFlag = p[1];
    joinState = get16(p + 2);
    joinStateSync = get16(p + 4);
    priority = p[6];
    raceRandom = static_cast<int>(get32(p + 8));
    pickRandom = static_cast<signed char>(p[12]);
    bgm = p[13];
    distBonus = static_cast<signed char>(p[14]);
    dayTime = p[15] & 1;
    area = static_cast<signed char>(p[16]);
    ramp = static_cast<signed char>(p[17]);
    choiceFlags = p[18];
    winCount = static_cast<signed char>(p[19]);
    targetSendCount = static_cast<int>(get32(p + 20));
    targetRecvCount = static_cast<int>(get32(p + 24));
    master = p[28];
    selectHolder = p[29];
    selectable = p[30];
    selectPending = p[31];
    for (std::size_t i = 0; i < crownLock.size(); ++i)
        crownLock[i] = p[32 + i];
}

void clProtocolCrownUnlockData::write(unsigned char* p) const {
    std::memset(p, 0, kWireSize);
    put32(p, static_cast<std::uint32_t>(area));
    put32(p + 4, static_cast<std::uint32_t>(id.id1_.get()));
    put32(p + 8, static_cast<std::uint32_t>(id.id2_.get()));
    p[12] = id.id_devel_ ? 1 : 0;
}

void clProtocolCrownUnlockData::read(const unsigned char* p) {
    area = static_cast<std::int32_t>(get32(p));
    id.id1_ = get32(p + 4);
    id.id2_ = get32(p + 8);
    id.id_devel_ = p[12] != 0;
}
