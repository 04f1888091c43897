#include "main/link/clNet.h"

clNet::clNet() {
    m_connect[m_pcb_id] = true;
    m_allow[m_pcb_id] = true;
}

void clNet::update() {}

void clNet::initPlay() {
    m_join_list.clear();
    m_join_continue_end = false;
    m_join_play = false;
}

void clNet::setPcbId(int id) {
    if (id < 0 || id >= kCabinets)
        return;
    m_connect[m_pcb_id] = false;
    m_allow[m_pcb_id] = false;
    m_pcb_id = id;
    m_connect[id] = true;
    m_allow[id] = true;
}

bool clNet::isConnect(int cabinet) const {
    return cabinet >= 0 && cabinet < kCabinets && m_connect[cabinet];
}

bool clNet::isPlay(int cabinet) const {
    return cabinet >= 0 && cabinet < kCabinets && m_play[cabinet];
}

bool clNet::isAllow(int cabinet) const {
    return cabinet >= 0 && cabinet < kCabinets && m_allow[cabinet];
}

int clNet::getConnectCount() const {
    int n = 0;
    for (bool c : m_connect)
        n += c ? 1 : 0;
    return n;
}

unsigned clNet::getJoinPlayFlag(int cabinet) const {
    return cabinet >= 0 && cabinet < kCabinets ? m_join_play_flag[cabinet] : 0u;
}

bool clNet::getJoinPriority(int cabinet) const {
    return cabinet >= 0 && cabinet < kCabinets && m_join_priority[cabinet];
}

void clNet::getJoinContinue(int cabinet, bool& first, bool& second) const {
    first = second = false;
    if (cabinet < 0 || cabinet >= kCabinets)
        return;
    first = m_join_continue[cabinet][0];
    second = m_join_continue[cabinet][1];
}

void clNet::setJoinContinue(bool first, bool second) {
    m_join_continue[m_pcb_id][0] = first;
    m_join_continue[m_pcb_id][1] = second;
}

bool clNet::isJoinUnlink(int cabinet) const {
    return cabinet >= 0 && cabinet < kCabinets && m_join_unlink[cabinet];
}

unsigned clNet::getJoinEnableFlag() const {
    return m_join_enable ? 1u << m_pcb_id : 0u;
}

bool clNet::isJoinRequest() {
    const bool request = m_join_request;
    m_join_request = false;
    return request;
}

void clNet::sendJoinCard(const clK3V9Card&) {
    ++m_sent_cards;
}

void clNet::sendTarget(clTargetData&, int, bool) {
    ++m_sent_targets;
}

void clNet::sendCrownLockListRequest(int) {}

bool clNet::isCrownLock(int, int) const {
    return false;
}

void clNet::sendTitleSync(bool on) {
    // The loop count of the attract cycle moves with each title broadcast; a
    // false answers (and clears) a sync received from another cabinet.
    if (on)
        ++m_demo_loop_count;
    else
        m_title_sync = false;
}

void clNet::sendSyncTime(const clDateTime&) {}

void clNet::setSyncTime() {
    m_has_sync_time = false;
}
