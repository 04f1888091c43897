#pragma once
// Least form of the cabinet link: a cabinet alone in its shop. It keeps what
// the game tells it and answers as a link with no other cabinet would; the
// state it would receive from other cabinets is held in public fields, so
// that a test can stand in for them. The sessions, the multicast and the
// link protocol come with the link itself.
#include "main/util/text/clDateTime.h"

#include <vector>

class clK3V9Card;
class clTargetData;

class clNet {
public:
    static constexpr int kCabinets = 4;
    static constexpr int kJoinStateIdle = 269;

    clNet();

    void update();
    void initPlay();
    void setPlay(bool on) { m_play[m_pcb_id] = on; }
    void setGroup(int group) { m_group = group; }
    void setPcbId(int id);
    void setTotalMachine(int n) { m_total_machine = n; }
    int getGroup() const { return m_group; }
    int getPcbId() const { return m_pcb_id; }
    int getTotalMachine() const { return m_total_machine; }

    bool isConnect(int cabinet) const;
    bool isPlay(int cabinet) const;
    bool isAllow(int cabinet) const;
    int getConnectCount() const;

    const std::vector<int>& getJoinList() const { return m_join_list; }
    void setJoinList(const std::vector<int>& list) { m_join_list = list; }
    int getJoinCount() const { return static_cast<int>(m_join_list.size()); }
    int getJoinLeader() const { return m_join_list.empty() ? m_pcb_id : m_join_list.front(); }
    unsigned getJoinPlayFlag(int cabinet) const;
    bool getJoinPriority(int cabinet) const;
    void getJoinContinue(int cabinet, bool& first, bool& second) const;
    void setJoinContinue(bool first, bool second);
    void setJoinContinueEnd(bool on) { m_join_continue_end = on; }
    bool isJoinUnlink(int cabinet) const;
    void setJoinUnlink(bool on) { m_join_unlink[m_pcb_id] = on; }
    void setJoinState(int state) { m_join_state = state; }
    int getJoinState() const { return m_join_state; }
    void setJoinWinCount(int n) { m_join_win_count = n; }
    bool isJoinEnable() const { return m_join_enable; }
    void sendJoinEnable(bool on) { m_join_enable = on; }
    unsigned getJoinEnableFlag() const;
    unsigned getJoinSelectJoinFlag() const { return m_join_select_flag; }
    void sendJoinSelectEnd(int value) { m_join_select_end = value; }
    bool isJoinNoJoin() const { return m_join_no_join; }
    // Reads and clears a join request of another cabinet.
    bool isJoinRequest();
    void startJoinPlay() { m_join_play = true; }
    void endJoinPlay() { m_join_play = false; }
    bool isJoinPlay() const { return m_join_play; }
    void sendJoinCard(const clK3V9Card& card);
    void sendTarget(clTargetData& target, int mask, bool withTrails);
    void sendCrownLockListRequest(int area);
    bool isCrownLock(int area, int cabinet) const;
    void sendCrownUnlock() {}
    bool isTitleSync() const { return m_title_sync; }
    void sendTitleSync(bool on);
    int getDemoLoopCount() const { return m_demo_loop_count; }
    void sendTestModeSetting() {}
    void sendSyncTime(const clDateTime& time);
    bool hasSyncTime() const { return m_has_sync_time; }
    void setSyncTime();
    bool isWinsAndRemains() const { return m_wins_and_remains; }
    void setWinsAndRemains(bool on) { m_wins_and_remains = on; }

    // What the other cabinets would tell this one.
    bool m_connect[kCabinets] = {};
    bool m_play[kCabinets] = {};
    bool m_allow[kCabinets] = {};
    bool m_join_unlink[kCabinets] = {};
    unsigned m_join_play_flag[kCabinets] = {};
    bool m_join_priority[kCabinets] = {};
    bool m_join_continue[kCabinets][2] = {};
    bool m_join_request = false;
    bool m_title_sync = false;
    bool m_join_no_join = true;
    unsigned m_join_select_flag = 0;
    bool m_wins_and_remains = true;
    int m_demo_loop_count = 0;
    bool m_has_sync_time = false;

    // What this cabinet told the link.
    int m_group = 0;
    int m_pcb_id = 0;
    int m_total_machine = 1;
    std::vector<int> m_join_list;
    bool m_join_continue_end = false;
    int m_join_state = kJoinStateIdle;
    int m_join_win_count = 0;
    bool m_join_enable = false;
    int m_join_select_end = -1;
    bool m_join_play = false;
    int m_sent_cards = 0;
    int m_sent_targets = 0;
};
