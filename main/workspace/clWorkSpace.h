#pragma once
// Least form of the per-credit workspace: the play state every screen and the
// race read, kept as plain fields with the accessors the chains of screens
// use. The play-flow screens fill it when they are built.
#include "main/target_data/clTargetData.h"
#include "main/workspace/clPlayerWork.h"

#include <string>
#include <vector>

class clWorkSpace {
public:
    static constexpr int kModeJoin = 53;

    // Clears all play state at the start of a credit (the previous coin count stays).
    void initPlay();
    clPlayerWork& getPlayerWork() { return m_player; }
    const clPlayerWork& getPlayerWork() const { return m_player; }
    void setPrevCoin(int n) { m_prev_coin = n; }
    int getPrevCoin() const { return m_prev_coin; }
    void setModeSelect(int mode) { m_mode_select = mode; }
    int getModeSelect() const { return m_mode_select; }
    bool isJoinMode() const { return m_mode_select == kModeJoin; }
    void setLastJoinEnable(bool on) { m_last_join_enable = on; }
    bool getLastJoinEnable() const { return m_last_join_enable; }
    // Judges the titles after a race (a null card: the player's); the least form finds none.
    std::vector<int> judgeTitle(const clK3V9Card* card);
    bool hasNewTitle() const { return m_new_title; }
    bool isRetire() const { return m_retire; }
    bool isTimeUp() const { return m_time_up; }
    int getRank() const { return m_rank; }
    bool isPlayResultBgm() const { return m_play_result_bgm; }
    void setRaceBgm(int bgm) { m_race_bgm = bgm; }
    int getRaceBgm() const { return m_race_bgm; }
    void setDayTimeSelect(int t) { m_day_time = t; }
    int getDayTimeSelect() const { return m_day_time; }
    void setStorySeqTime(float t) { m_story_seq_time = t; }
    int getStorySelect() const { return m_story_select; }
    void setTenSeqTime(float t) { m_ten_seq_time = t; }
    void setTen31Mode(bool on) { m_ten31 = on; }
    bool isTen31Mode() const { return m_ten31; }
    int getTenCourseSelect() const { return m_ten_course; }
    // The round the last Ten run reached and its result when it ended normally.
    int getInfoTenRound() const { return m_ten_round; }
    int getTenResult() const { return m_ten_result; }
    void setTenLevelSelect(int level) { m_ten_level = level; }
    int getTenLevelSelect() const { return m_ten_level; }
    void setTaOtherCar(bool on) { m_ta_other_car = on; }
    bool isTaMyCar() const { return m_ta_my_car; }
    void setTarget(const clTargetData& target) { m_target = target; }
    clTargetData& getTarget() { return m_target; }
    // A random record of the manager as the target (the least form keeps the one it has).
    void setRandomTarget() { ++m_random_targets; }
    void setTargetList(const std::vector<clTargetData>& list) { m_target_list = list; }
    const std::vector<clTargetData>& getTargetList() const { return m_target_list; }
    int getTargetSelect() const { return m_target_select; }
    void setTargetFirstPlay(bool on) { m_target_first_play = on; }
    bool isTargetFirstPlay() const { return m_target_first_play; }
    void setTargetRevenge(bool on) { m_target_revenge = on; }
    void setTargetSeqTime(float t) { m_target_seq_time = t; }
    int getTargetLevelSelect() const { return m_target_level; }
    int getTargetAreaSelect() const { return m_target_area; }
    void setTargetAreaSelect(int area) { m_target_area = area; }
    void setTargetChallengeCrown(bool on) { m_target_challenge_crown = on; }
    void setTargetNameSelectFriendPoint(bool on) { m_target_friend_point = on; }
    void setTargetSearchNameSelect(const std::wstring& name) { m_target_search_name = name; }
    void setTargetSearchNameSelectByNumber(bool on) { m_target_search_by_number = on; }

    clPlayerWork m_player;
    int m_prev_coin = 0;
    int m_mode_select = 0;
    bool m_last_join_enable = false;
    bool m_new_title = false;
    bool m_retire = false;
    bool m_time_up = false;
    int m_rank = 0;
    bool m_play_result_bgm = false;
    int m_race_bgm = -1;
    int m_day_time = 0;
    float m_story_seq_time = 0.0f;
    int m_story_select = 0;
    float m_ten_seq_time = 0.0f;
    bool m_ten31 = false;
    int m_ten_course = 0;
    int m_ten_level = 0;
    int m_ten_round = 0;
    int m_ten_result = 0;
    bool m_ta_other_car = false;
    bool m_ta_my_car = true;
    clTargetData m_target;
    int m_random_targets = 0;
    std::vector<clTargetData> m_target_list;
    int m_target_select = 0;
    bool m_target_first_play = true;
    bool m_target_revenge = false;
    float m_target_seq_time = 0.0f;
    int m_target_level = 0;
    int m_target_area = 0;
    bool m_target_challenge_crown = false;
    bool m_target_friend_point = false;
    std::wstring m_target_search_name;
    bool m_target_search_by_number = false;
    int m_judged = 0;
};
