// Versus race parameters: each member publishes its choices in its join
// record and every member computes the same agreed values from the members'
// records, ties broken by the leader's pick random.
#include "main/link/clNet.h"

#include "main/card/clK3V9Card.h"
#include "main/link/clNetPimpl.h"
#include "main/util/system/FileHelpers.h"
#include "main/util/text/clDateTime.h"
#include "main/util/text/clRandom.h"

#include <algorithm>
#include <array>

namespace {

using Game = clProtocolGameData;

constexpr int kAreas = 6;
constexpr int kRamps = 17;
constexpr int kAreaWithFixedRamp = 4;
constexpr int kFixedRamp = 14;
constexpr float kDistBonus[16] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f,
                                  0.9f, 1.1f, 1.0f, 1.2f, 1.3f, 1.5f, 2.0f, 4.0f};

bool isShortRamp(int ramp) {
    return ramp == 15 || ramp == 16;
}

// The value with the most votes; among equals, the one at `pick` modulo their number.
template <std::size_t N> int agreed(const std::array<int, N>& votes, int pick) {
    const int most = *std::max_element(votes.begin(), votes.end());
    std::array<int, N> tied{};
    int count = 0;
    for (std::size_t v = 0; v < N; ++v)
        if (votes[v] == most)
            tied[count++] = static_cast<int>(v);
    return tied[static_cast<std::size_t>(pick % count)];
}

} // namespace

void clNet::drawRaceRandom() {
    m_pimpl->ownGame.raceRandom = clRandom(0, 2147483647).draw();
}

void clNet::drawPickRandom() {
    m_pimpl->ownGame.pickRandom = static_cast<signed char>(clRandom(0, 99).draw());
}

void clNet::applyArea(int area, bool chosen) {
    m_pimpl->ownGame.area = static_cast<signed char>(area);
    m_pimpl->ownGame.setChoice(Game::kAreaChosen, chosen);
    if (!chosen) {
        drawRaceRandom();
        drawPickRandom();
    }
    markDirty();
}

void clNet::applyRamp(int ramp, bool chosen) {
    m_pimpl->ownGame.ramp = static_cast<signed char>(ramp);
    m_pimpl->ownGame.setChoice(Game::kRampChosen, chosen);
    if (!chosen) {
        drawRaceRandom();
        drawPickRandom();
    }
    markDirty();
}

void clNet::applyDayTime(int dayTime, bool chosen) {
    m_pimpl->ownGame.dayTime = dayTime != 0 ? 1 : 0;
    m_pimpl->ownGame.setChoice(Game::kDayTimeChosen, chosen);
    if (!chosen)
        drawPickRandom();
    markDirty();
}

void clNet::applyDistBonus() {
    m_pimpl->ownGame.distBonus = static_cast<signed char>(clDateTime().getSecond() % 16);
    markDirty();
}

void clNet::setJoinArea(int area, bool chosen) {
    clMutexLock lock(m_mutex);
    applyArea(area, chosen);
}

void clNet::setJoinRamp(int ramp, bool chosen) {
    clMutexLock lock(m_mutex);
    applyRamp(ramp, chosen);
}

void clNet::setJoinDayTime(int dayTime, bool chosen) {
    clMutexLock lock(m_mutex);
    applyDayTime(dayTime, chosen);
}

void clNet::setJoinBgm(int bgm) {
    clMutexLock lock(m_mutex);
    m_pimpl->ownGame.bgm = static_cast<unsigned char>(bgm);
    markDirty();
}

void clNet::setJoinDistBonus() {
    clMutexLock lock(m_mutex);
    applyDistBonus();
}

void clNet::setJoinNoRubberBand(bool on) {
    clMutexLock lock(m_mutex);
    m_pimpl->ownGame.setChoice(Game::kNoRubberBand, on);
    markDirty();
}

void clNet::setJoinNoJoin(bool on) {
    clMutexLock lock(m_mutex);
    m_pimpl->ownGame.setChoice(Game::kNoJoin, on);
    markDirty();
}

void clNet::setJoinWinCount(int count) {
    clMutexLock lock(m_mutex);
    m_pimpl->ownGame.winCount = static_cast<signed char>(count);
    markDirty();
}

void clNet::setTargetSendCount(int count) {
    clMutexLock lock(m_mutex);
    if (m_pimpl->ownGame.targetSendCount.get() == count)
        return;
    m_pimpl->ownGame.targetSendCount = count;
    markDirty();
}

void clNet::setTargetRecvCount(int count) {
    clMutexLock lock(m_mutex);
    if (m_pimpl->ownGame.targetRecvCount.get() == count)
        return;
    m_pimpl->ownGame.targetRecvCount = count;
    markDirty();
}

bool clNet::getJoinArea(int j, int& area, bool& chosen) const {
    const Game& game = record(j);
    area = game.area.get();
    chosen = game.hasChoice(Game::kAreaChosen);
    return chosen;
}

bool clNet::getJoinRamp(int j, int& ramp, bool& chosen) const {
    const Game& game = record(j);
    ramp = game.ramp.get();
    chosen = game.hasChoice(Game::kRampChosen);
    return chosen;
}

bool clNet::getJoinDayTime(int j, int& dayTime, bool& chosen) const {
    const Game& game = record(j);
    dayTime = game.dayTime & 1;
    chosen = game.hasChoice(Game::kDayTimeChosen);
    return chosen;
}

int clNet::getJoinBgm(int j) const {
    return record(j).bgm.get();
}
bool clNet::getJoinNoRubberBand(int j) const {
    return record(j).hasChoice(Game::kNoRubberBand);
}
bool clNet::getJoinNoJoin(int j) const {
    return record(j).hasChoice(Game::kNoJoin);
}
int clNet::getTargetSendCount(int j) const {
    return record(j).targetSendCount.get();
}
int clNet::getTargetRecvCount(int j) const {
    return record(j).targetRecvCount.get();
}

int clNet::getJoinWinCount(int j) const {
    if (j == getPcbId()) {
        clMutexLock lock(m_mutex);
        return m_pimpl->ownGame.winCount.get();
    }
    return record(j).winCount.get();
}

int clNet::getJoinArea() const {
    std::array<int, kAreas> votes{};
    for (const int j : getJoinList()) {
        const Game& game = record(j);
        if (game.hasChoice(Game::kAreaChosen))
            ++votes[static_cast<std::size_t>(game.area.get())];
    }
    if (*std::max_element(votes.begin(), votes.end()) == 0)
        return 0;
    return agreed(votes, record(getJoinLeader()).pickRandom.get());
}

int clNet::getJoinRamp() const {
    if (getJoinArea() == kAreaWithFixedRamp)
        return kFixedRamp;
    std::array<int, kRamps> votes{};
    for (const int j : getJoinList()) {
        const Game& game = record(j);
        if (game.hasChoice(Game::kRampChosen))
            ++votes[static_cast<std::size_t>(game.ramp.get())];
    }
    return agreed(votes, record(getJoinLeader()).pickRandom.get());
}

int clNet::getJoinDayTime() const {
    int votes[2] = {0, 0};
    for (const int j : getJoinList()) {
        const Game& game = record(j);
        if (game.hasChoice(Game::kDayTimeChosen))
            ++votes[game.dayTime & 1];
    }
    return votes[1] > votes[0] ? 1 : 0;
}

int clNet::getJoinBgm() const {
    return record(getJoinLeader()).bgm.get();
}

bool clNet::isJoinNoRubberBand() const {
    const std::vector<int> members = getJoinList();
    return !members.empty() && std::all_of(members.begin(), members.end(), [this](int j) {
        return record(j).hasChoice(Game::kNoRubberBand);
    });
}

bool clNet::isJoinNoJoin() const {
    const std::vector<int> members = getJoinList();
    return !members.empty() && std::all_of(members.begin(), members.end(),
                                           [this](int j) { return record(j).hasChoice(Game::kNoJoin); });
}

int clNet::getJoinRaceRandom() const {
    return record(getJoinLeader()).raceRandom.get();
}

float clNet::getJoinDistBase() const {
    if (isShortRamp(getJoinRamp()))
        return 8.5f;
    bool anyCard = false;
    bool allMild = true;
    for (const int j : getJoinList()) {
        const clK3V9Card& card = getJoinCard(j);
        if (!card.hasCard())
            continue;
        anyCard = true;
        if (card.car_.getTunePower() + card.car_.getTuneHandling() > 20)
            allMild = false;
    }
    if (!anyCard)
        return 8.0f;
    return allMild ? 10.0f : 13.0f;
}

float clNet::getJoinDistPlayers() const {
    return isShortRamp(getJoinRamp()) ? 0.0f : static_cast<float>(getJoinCount());
}

float clNet::getJoinDistBonus() const {
    if (isShortRamp(getJoinRamp()))
        return 0.0f;
    return kDistBonus[static_cast<std::size_t>(record(getJoinLeader()).distBonus.get())];
}

float clNet::getJoinDist() const {
    return getJoinDistBase() + getJoinDistPlayers() + getJoinDistBonus();
}
