#pragma once
// The player card: every screen, the race and the link read and change this
// record; it travels as a 207-byte image (bit-packed, two enciphered
// sections, a keyed code and a CRC).
#include <array>
#include <cstdint>
#include <list>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

#include "main/car/clEffIdType.h"
#include "main/car/clEffNameType.h"
#include "main/car/clEffTitleType.h"
#include "main/card/CardFill.h"
#include "main/card/clCarStyle.h"
#include "main/card/clDesIv.h"
#include "main/card/clMac.h"
#include "main/util/text/PrintFormat.h"
#include "main/util/text/teBound.h"

class clBitsWriter;
class clBitsReader;
class clBitsCounter;

class clK3V9Card {
public:
    template <class T, T Hi, T Def = 0> using B = teBound<T, 0, Hi, Def, Hi>;
    using teFlag = teBound<bool, false, true, false, true>;

    static constexpr int kImageSize = 207;
    static constexpr std::uint16_t kMarkK3V9 = 0x0FDE;
    static constexpr std::uint16_t kMarkLocationTest = 0x2B10;
    static constexpr std::uint16_t kMarkK2R5 = 0x4816;

    enum : std::uint32_t {
        STATUS_DAMAGED = 0x1,
        STATUS_UNKNOWN = 0x2,
        STATUS_CONVERT_FAILED = 0x4,
        STATUS_K2R5 = 0x400,
        STATUS_K3V9 = 0x800,
        STATUS_RENAME = 0x2000,
    };

    enum PASS_ID : int { PASS_LAST = 0 };

    // Track 1, system.
    B<unsigned short, 65535, kMarkK3V9> mark_;
    clDesIv iv1_;
    clEffNameType name_;
    B<unsigned char, 255> present_title_;
    teFlag has_present_title_;
    teFlag has_vexa2_nolose_point_;
    teFlag has_vexa2_fulltuned_point_;
    clEffIdType hp600_{0};
    clEffIdType id_{0};
    teFlag is_dtor_;

    // Track 1, the previous edition's record, carried along unchanged.
    B<unsigned char, 31> m_unTunePower;
    B<unsigned char, 31> m_unTuneHandle;
    std::array<B<unsigned char, 255>, 5> m_sName;
    B<unsigned char, 7> m_unCoolOrWild;
    B<unsigned char, 7> m_unSmoothOrRough;
    B<unsigned short, 8191> m_unBattleNum;
    B<unsigned char, 31> m_unTitleRankF;
    B<unsigned long, 1048575> m_unStoryFlag;
    B<unsigned char, 3> m_unStoryLap;
    teFlag m_bIsStoryLose;
    B<unsigned char, 7> m_unStoryLose;
    B<unsigned short, 8191> m_unBattleWin;
    B<unsigned short, 2047> m_unTitleRankB;
    B<unsigned char, 63> m_unWheel;
    teFlag m_bIsPresent;
    teFlag m_bIsAero;
    B<unsigned char, 31> m_eCarType;
    B<unsigned char, 7> m_unBodyColor;
    std::array<B<unsigned short, 65535>, 5> unTenRivalInfo;
    B<unsigned char, 255> m_unStoryClearLoop;
    teFlag m_bBGMSpecial;

    // Tracks 2 and 3.
    clDesIv iv2_;
    clCarStyle car_;
    B<signed char, 61, 60> overhaul_;
    B<unsigned char, 3, 3> disused_;
    B<unsigned short, 65535> renewal_;
    B<signed char, 1, 1> view_;
    B<signed char, 1> mission_;
    B<signed char, 1> retire_;
    B<signed char, 1> meter_;
    B<unsigned char, 3, 2> volume_;
    B<unsigned char, 2> disc_;
    B<signed char, 15> print_pass_type_;
    B<signed char, 15> last_pass_type_;
    clEffTitleType title_;
    B<signed char, 46> class_;
    B<int, 16777215> odo_count_;
    B<signed char, 20> tune_point_;
    B<short, 1000> dress_point_;
    B<int, 999999> join_play_count_;
    B<int, 999999> join_star_count_;
    B<signed char, 6, 3> cool_wild_;
    B<signed char, 6, 3> smooth_rough_;
    teFlag has_story_nolose_point_;
    teFlag has_story_lose_;
    B<unsigned long, 1048575> story_clear_bits_;
    B<short, 2047> story_clear_div_count_;
    std::array<B<signed char, 3>, 20> story_lose_count_;
    B<int, 999999> target_play_count_;
    B<int, 999999> target_win_count_;
    std::array<std::array<B<signed char, 3>, 10>, 10> ten_result_;
    std::array<B<signed char, 1>, 15> ta_car_;
    std::array<B<signed char, 23>, 15> ta_power_;
    std::array<B<int, 1048575>, 15> ta_time_;
    clMac mac_;
    B<unsigned short, 65535> sum_;

    // Not in the image.
    std::uint32_t status_ = STATUS_K3V9;
    std::array<unsigned char, kImageSize> image_;

    clK3V9Card();
    // A card around a car style, as opponent cars and ranking displays use it:
    // a new card's fields with a blank name, no status flags and no mark.
    explicit clK3V9Card(const clCarStyle& style);

    // Identity and status.
    bool hasCard() const { return !(id_ == clEffIdType(0)); }
    explicit operator bool() const { return (status_ & 0xFF) == 0; }
    bool isK2R5() const { return status_ & STATUS_K2R5; }
    bool isK3V9() const { return status_ & STATUS_K3V9; }
    bool isLocationTest() const { return mark_.get() == kMarkLocationTest; }
    void setK3V9();
    bool isNeedRename() const { return status_ & STATUS_RENAME; }
    void setNeedRename(bool) { status_ |= STATUS_RENAME; }
    const clEffNameType& getName() const { return name_; }
    void setName(clEffNameType name) { name_ = name; }

    // Image.
    char* data(bool renewIv2);
    void assign(const char* image);
    bool operator==(const clK3V9Card& other) const;
    bool comapre(const clK3V9Card& other, int track) const;
    std::uint16_t getSum() const;
    void setSum(std::uint16_t sum);
    int getIv1Start() const { return 2; }
    int getData1EncStart() const { return 10; }
    int getData1EncSize() const { return 56; }
    int getIv2Start() const { return 69; }
    int getData2EncStart() const { return 77; }
    int getData2EncSize() const { return 120; }
    int getMacStart() const { return 197; }
    int getSha1EncStart() const { return 0; }
    int getSha1EncSize() const { return 197; }
    int getSumStart() const { return 205; }
    int getSumEncStart() const { return 0; }
    int getSumEncSize() const { return 205; }

    // Present title, present card, bonus points.
    clEffTitleType getPresentTitle() const;
    bool hasPresentTitle() const { return has_present_title_; }
    void setPresentTitle(bool has, int title);
    bool isPresentCard() const { return overhaul_.get() == 61; }
    void setPresentCard(bool present) { overhaul_ = static_cast<signed char>(present ? 61 : 60); }
    bool hasVexa2NoLosePoint() const { return has_vexa2_nolose_point_; }
    void setVexa2NoLosePoint(bool v) { has_vexa2_nolose_point_ = v; }
    bool hasVexa2FullTunePoint() const { return has_vexa2_fulltuned_point_; }
    void setVexa2FullTunePoint(bool v) { has_vexa2_fulltuned_point_ = v; }

    // Class, odometer, settings, scrapped car, join grade, target level.
    B<signed char, 46> getClass() const { return class_; }
    void setClass(B<signed char, 46> cls) { class_ = cls; }
    const char* getClassStr() const;
    bool hasOdoCount() const { return odo_count_.get() != 0; }
    B<int, 16777215> getOdoCount() const { return odo_count_.get() == 0 ? 0 : odo_count_.get() - 1; }
    void setOdoCount(B<int, 16777215> n) { odo_count_ = n.get() >= 16777215 ? 16777215 : n.get() + 1; }
    int getMeter() const { return meter_; }
    void setMeter(int m) { meter_ = static_cast<signed char>(m != 0 && has_vexa2_nolose_point_ ? 1 : 0); }
    bool isDtor() const;
    void setDtor(bool dtor);
    bool isJoinTiger() const { return join_star_count_ >= 20000 && join_star_count_ <= 29999; }
    bool isJoinHorse() const { return join_star_count_ >= 30000 && join_star_count_ <= 44999; }
    bool isJoinDragon() const { return join_star_count_ >= 45000 && join_star_count_ <= 65534; }
    bool isJoinPhoenix() const { return join_star_count_ >= 65535; }
    int getTargetLevel() const { return car_.getTargetLevel(target_win_count_); }

    // Print-pass choice.
    int getPrintPassType() const { return print_pass_type_; }
    void setPrintPassType(int type) { print_pass_type_ = static_cast<signed char>(type); }
    void setPrintPassTypeLastPass() { print_pass_type_ = 0; }
    void setPrintPassTypeOdoCount() { print_pass_type_ = 1; }
    void setPrintPassTypeNoPrint() { print_pass_type_ = 15; }
    void setPrintPassTypeTimeAttack(int course) {
        print_pass_type_ = static_cast<signed char>(2 + clampCourse(course));
    }
    bool isPrintPassTypeLastPass() const { return print_pass_type_ == 0; }
    bool isPrintPassTypeOdoCount() const { return print_pass_type_ == 1; }
    bool isPrintPassTypeNoPrint() const { return print_pass_type_ == 15; }
    bool isPrintPassTypeTimeAttack() const { return isTaType(print_pass_type_); }
    int getPrintPassCourse() const { return isTaType(print_pass_type_) ? print_pass_type_ - 2 : 0; }
    void setLastPassTypeOdoCount() { last_pass_type_ = 1; }
    void setLastPassTypeNoPrint() { last_pass_type_ = 15; }
    void setLastPassTypeTimeAttack(int course) {
        last_pass_type_ = static_cast<signed char>(2 + clampCourse(course));
    }
    bool isLastPassTypeOdoCount() const { return last_pass_type_ == 1; }
    bool isLastPassTypeTimeAttack() const { return isTaType(last_pass_type_); }
    int getLassPassCourse() const { return isTaType(last_pass_type_) ? last_pass_type_ - 2 : 0; }

    // Print-pass texts, 26 characters each (blanks when there is none).
    std::string getOdoCountPass() const;
    std::string getTimeAttackPass(int course) const;
    std::string getPrintPass() const;
    std::string getLastPass() const;
    std::string getPass(PASS_ID id) const;

    // Story (stage numbers taken modulo 80).
    bool isStoryClear(int stage) const;
    bool isStoryClearOnce(int stage) const;
    void setStoryClear(int stage);
    int getStoryClearBits() const { return static_cast<int>(story_clear_bits_.get()); }
    void setStoryClearBits(int bits) {
        story_clear_bits_ = static_cast<unsigned long>(static_cast<unsigned>(bits));
    }
    int getStoryClearLoop() const { return story_clear_div_count_ / 4; }
    void setStoryClearLoop(int loop);
    void setStoryClearDivCount(int value);
    int getStoryClearTotal() const;
    int getStoryLoseCount(int stage) const;
    void setStoryLoseCount(int stage, int count);

    // Ten results (indices clamped to 0-9).
    int getTenResult(int entry, int value) const;
    void setTenResult(int entry, int value, int result);

    // Previous-edition conversion; only assign calls it.
    bool k2r5ToK3V9();

    // Start-up walk through the bit counter.
    void assertion();

    // Text dump of every field of the image.
    std::ostream& operator<<(std::ostream& out);

    template <class Ar> void apply1(Ar& ar);
    template <class Ar> void apply2(Ar& ar);

private:
    static int clampCourse(int course) { return course < 0 ? 0 : course > 12 ? 12 : course; }
    static bool isTaType(int t) { return t >= 2 && t <= 14; }
    std::string passOfType(int type) const;
    std::string titleUtf8() const;
};

std::list<clEffTitleType> judgeTitle2to3(const clK3V9Card& card);

// Whether an archive prints comment lines (the text walks do, the bit walks don't).
template <class Ar>
inline constexpr bool kCardWantsComments =
    !std::is_same_v<Ar, clBitsWriter> && !std::is_same_v<Ar, clBitsReader> &&
    !std::is_same_v<Ar, clBitsCounter>;

inline std::string CardFormatKey(const char* format, int index) {
    std::ostringstream key;
    const char* rest = PrintFormatApply(key, format);
    key << index;
    key << rest;
    return key.str();
}

template <class Ar> void clK3V9Card::apply1(Ar& ar) {
    ar(std::string("-- truck1"));
    ar(std::string("-- system"));
    ar(mark_, "mark_");
    ar.push("iv1_");
    iv1_.apply(ar);
    ar.pop();
    name_.apply(ar);
    ar(present_title_, "present_title_");
    ar(has_present_title_, "has_present_title_");
    ar(has_vexa2_nolose_point_, "has_vexa2_nolose_point_");
    ar(has_vexa2_fulltuned_point_, "has_vexa2_fulltuned_point_");
    ar.push("hp600");
    hp600_.apply(ar);
    ar.pop();
    id_.apply(ar);
    ar(is_dtor_, "is_dtor_");
    ar(m_unTunePower, "m_unTunePower");
    ar(m_unTuneHandle, "m_unTuneHandle");
    for (int i = 0; i < 5; ++i)
        ar(m_sName[i], CardFormatKey("m_sName_%d", i));
    ar(m_unCoolOrWild, "m_unCoolOrWild");
    ar(m_unSmoothOrRough, "m_unSmoothOrRough");
    ar(m_unBattleNum, "m_unBattleNum");
    ar(m_unTitleRankF, "m_unTitleRankF");
    ar(m_unStoryFlag, "m_unStoryFlag");
    ar(m_unStoryLap, "m_unStoryLap");
    ar(m_bIsStoryLose, "m_bIsStoryLose");
    ar(m_unStoryLose, "m_unStoryLose");
    ar(m_unBattleWin, "m_unBattleWin");
    ar(m_unTitleRankB, "m_unTitleRankB");
    ar(m_unWheel, "m_unWheel");
    ar(m_bIsPresent, "m_bIsPresent");
    ar(m_bIsAero, "m_bIsAero");
    ar(m_eCarType, "m_eCarType");
    ar(m_unBodyColor, "m_unBodyColor");
    for (int i = 0; i < 5; ++i)
        ar(unTenRivalInfo[i], CardFormatKey("unTenRivalInfo_%d", i));
    ar(m_unStoryClearLoop, "m_unStoryClearLoop");
    ar(m_bBGMSpecial, "m_bBGMSpecial");
    CardFill(ar, iv1_.bytes[0], 552, "-- pad1", "pad1_byte", "pad1_bit");
}

template <class Ar> void clK3V9Card::apply2(Ar& ar) {
    const auto n = [](const char* stem, int i) { return stem + std::to_string(i) + "_"; };
    ar(std::string("-- truck2"));
    ar.push("iv2_");
    iv2_.apply(ar);
    ar.pop();
    ar(std::string("-- car"));
    car_.apply(ar);
    ar(std::string("-- limit"));
    ar(overhaul_, "overhaul_");
    ar(disused_, "disused_");
    ar(renewal_, "renewal_");
    ar(std::string("-- usr setting"));
    ar(view_, "view_");
    ar(mission_, "mission_");
    ar(retire_, "retire_");
    ar(meter_, "meter_");
    ar(volume_, "volume_");
    ar(disc_, "disc_");
    ar(print_pass_type_, "print_pass_type_", 5);
    ar(last_pass_type_, "last_pass_type_", 5);
    if constexpr (kCardWantsComments<Ar>) {
        ar("-- print pass " + getPrintPass());
        ar("-- odo pass " + getOdoCountPass());
        for (int c = 0; c <= 12; ++c)
            ar("-- ta pass " + getTimeAttackPass(c));
    }
    ar(std::string("-- common"));
    if constexpr (kCardWantsComments<Ar>)
        ar("-- " + titleUtf8());
    ar(title_.title_, "title_");
    ar(class_, "class_");
    ar(odo_count_, "odo_count_");
    ar(tune_point_, "tune_point_");
    ar(dress_point_, "dress_point_");
    ar(std::string("-- battle"));
    ar(join_play_count_, "join_play_count_");
    ar(join_star_count_, "join_star_count_");
    ar(cool_wild_, "cool_wild_");
    ar(smooth_rough_, "smooth_rough_");
    ar(std::string("-- story"));
    ar(has_story_nolose_point_, "has_story_nolose_point_");
    ar(has_story_lose_, "has_story_lose_");
    ar(story_clear_bits_, "story_clear_bits_");
    ar(story_clear_div_count_, "story_clear_div_count_");
    for (int i = 0; i < 20; ++i)
        ar(story_lose_count_[i], n("story_lose_count_", i));
    ar(std::string("-- target"));
    ar(target_play_count_, "target_play_count_");
    ar(target_win_count_, "target_win_count_");
    ar(std::string("-- ten"));
    for (int j = 0; j < 10; ++j)
        for (int k = 0; k < 10; ++k)
            ar(ten_result_[j][k], "ten_result_" + std::to_string(j) + "_" + std::to_string(k) + "_");
    ar(std::string("-- ta"));
    for (int c = 0; c < 15; ++c) {
        ar(ta_car_[c], n("ta_car_", c));
        ar(ta_power_[c], n("ta_power_", c));
        ar(ta_time_[c], n("ta_time_", c));
    }
    for (int i = 0; i < 3; ++i)
        ar(std::string("-- "));
    CardFill(ar, iv1_.bytes[1], 1576, "-- pad2", "pad2_byte", "pad2_bit");
    ar(std::string("--"));
    ar.push("mac_");
    mac_.apply(ar);
    ar.pop();
    ar(sum_, "sum_");
}
