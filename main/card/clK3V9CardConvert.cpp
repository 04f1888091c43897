// Reading a card of the previous edition into the current record.
#include <algorithm>
#include <bit>

#include "main/car/nsCarParts.h"
#include "main/card/GetClass.h"
#include "main/card/clK3V9Card.h"
#include "main/title/WixTitle.h"
#include "main/util/text/clDateTime.h"

namespace {

constexpr int X = -1;

// Old car by (body colour, car type) -> current car model.
constexpr int kOldCars[8][32] = {
    {X,  5,   10,  15,  21,  27,  32,  42,  46,  56,  61,  66,  71,  77,  83, 89,
     95, 101, 107, 118, 123, 128, 134, 140, 145, 150, 155, 160, 164, 170, X,  X},
    {X,  6,   11,  16,  22,  28,  33,  43,  47,  57,  62,  67,  72,  78,  84, 90,
     96, 102, 108, 119, 124, 129, 135, 141, 146, 151, 156, 161, 165, 171, X,  X},
    {X,  7,   12,  17,  23,  29,  34,  44,  48,  58,  63,  68,  73,  79,  85, 91,
     97, 103, 109, 120, 125, 130, 136, 142, 147, 152, 157, 162, 166, 172, X,  X},
    {X,  8,   13,  18,  24,  30,  35,  45,  49,  59,  64,  69,  74,  80,  86, 92,
     98, 104, 110, 121, 126, 131, 137, 143, 148, 153, 158, 163, 167, 173, X,  X},
    {X,  9,   14,  19,  25,  31,  36,  X,   50,  60,  65,  70, 75,  81,  87, 93,
     99, 105, 111, 122, 127, 132, 138, 144, 149, 154, 159, X,  168, 174, X,  X},
    {X,   X,   X, 20, 26, X,   37,  X, X, X, X, X, 76,  82,  88, 94,
     100, 106, X, X,  X,  133, 139, X, X, X, X, X, 169, 175, X,  X},
    {X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X},
    {X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X},
};

// Little-endian group of n bytes at `at`.
std::uint64_t group(const std::array<unsigned char, 207>& img, int at, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | img[at + i];
    return v;
}

unsigned bits(std::uint64_t v, int first, int width) {
    return static_cast<unsigned>((v >> first) & ((1ull << width) - 1));
}

} // namespace

bool clK3V9Card::k2r5ToK3V9() {
    if ((status_ & STATUS_K3V9) || !(status_ & STATUS_K2R5))
        return false;
    const auto& img = image_;

    const auto tune = group(img, 2, 2);
    m_unTunePower = static_cast<unsigned char>(bits(tune, 0, 5));
    m_unTuneHandle = static_cast<unsigned char>(bits(tune, 5, 5));
    std::string oldName;
    for (int i = 0; i < 5; ++i) {
        m_sName[i] = img[4 + i];
        oldName += static_cast<char>(img[4 + i]);
    }
    m_unCoolOrWild = static_cast<unsigned char>(bits(img[9], 0, 3));
    m_unSmoothOrRough = static_cast<unsigned char>(bits(img[9], 3, 3));
    m_eCarType = static_cast<unsigned char>(bits(img[11], 0, 5));
    m_unBodyColor = static_cast<unsigned char>(bits(img[11], 5, 3));
    m_unBattleNum = static_cast<unsigned short>(bits(group(img, 12, 4), 0, 13));
    const auto story = group(img, 16, 4);
    m_unStoryFlag = bits(story, 0, 20);
    m_unStoryLap = static_cast<unsigned char>(bits(story, 20, 2));
    m_bIsStoryLose = bits(story, 22, 1) != 0;
    m_unStoryLose = static_cast<unsigned char>(bits(story, 23, 3));
    const auto battle = group(img, 20, 4);
    m_unBattleWin = static_cast<unsigned short>(bits(battle, 0, 13));
    m_unTitleRankB = static_cast<unsigned short>(bits(battle, 13, 11));
    m_unWheel = static_cast<unsigned char>(bits(battle, 24, 6));
    const auto flags = group(img, 24, 4);
    m_bIsPresent = bits(flags, 30, 1) != 0;
    m_bIsAero = bits(flags, 31, 1) != 0;
    for (int i = 0; i < 5; ++i)
        unTenRivalInfo[i] = static_cast<unsigned short>(group(img, 28 + 2 * i, 2));
    m_unTitleRankF = static_cast<unsigned char>(bits(img[63], 2, 5));
    m_bBGMSpecial = bits(img[63], 7, 1) != 0;
    m_unStoryClearLoop = img[64];

    name_ = clEffNameType(oldName);
    if (!name_.isLocaleOnly())
        return false;
    if (!name_.isValidName()) {
        name_ = clEffNameType(L"\u3000\u3000\u3000\u3000\u3000");
        status_ |= STATUS_RENAME;
    }

    const int model = kOldCars[img[11] >> 5][img[11] & 31];
    if (model < 0)
        return false;
    car_.car_ = model;

    mission_ = static_cast<signed char>(bits(img[19], 5, 1));
    join_play_count_ = static_cast<int>(m_unBattleNum.get());
    join_star_count_ = static_cast<int>(m_unBattleWin.get());
    odo_count_ = static_cast<int>(std::min<std::uint64_t>(group(img, 59, 3) + 1, 16777215));
    retire_ = static_cast<signed char>(bits(img[9], 7, 1));

    const int flagBits = static_cast<int>(std::bit_width(static_cast<unsigned>(m_unStoryFlag.get())));
    const int p = 80 * m_unStoryClearLoop + 20 * m_unStoryLap + flagBits;
    const int lost = m_unStoryLose;
    const int t = m_unTunePower + m_unTuneHandle;
    const auto setTune = [this](int power, int handling) {
        car_.setTunePower(static_cast<signed char>(std::min(power, 23)));
        car_.setTuneHandling(static_cast<signed char>(std::min(handling, 23)));
    };
    const auto setTunePoint = [this](int v) { tune_point_ = static_cast<signed char>(std::clamp(v, 0, 20)); };
    if (p < 80) {
        const int block = p < 40 ? m_unStoryLap.get() : p < 60 ? 2 : 3;
        setStoryClearDivCount(block);
        story_clear_bits_ = m_unStoryFlag.get();
        has_story_lose_ = m_bIsStoryLose.get();
        if (p < 40)
            setTune(m_unTunePower, m_unTuneHandle);
        else if (p < 50)
            setTune(15, 15);
        else if (p < 60)
            setTune(16, 15);
        else
            setTune(16, 16);
        if (p < 20)
            setTunePoint(t > 9 ? 21 - 7 * lost : 20 - 10 * lost);
        else if (p < 40)
            setTunePoint(20 - 5 * lost);
        else if (p < 60)
            setTunePoint(2 * (p % 10));
        else
            setTunePoint(p % 20);
    } else {
        setStoryClearDivCount(4);
        story_clear_bits_ = 0;
        setTune(17, 16);
        setTunePoint(0);
        if (!m_bIsStoryLose) {
            has_story_nolose_point_ = true;
            has_vexa2_nolose_point_ = true;
            meter_ = 1;
        }
    }
    has_vexa2_fulltuned_point_ = t == 32;
    class_ = static_cast<signed char>(GetClass(*this));
    const auto titles = judgeTitle2to3(*this);
    if (!titles.empty())
        title_ = titles.front();
    return true;
}

std::list<clEffTitleType> judgeTitle2to3(const clK3V9Card& card) {
    WixTitle::_TitleData_ d;
    const clCarStyle& car = card.car_;
    d.carType = nsCarParts::TrindleCarIDGetFromCarModelID(car.car_.get());
    d.titleColor = GetTitleColor(car.car_);
    d.odoCount = static_cast<float>(card.getOdoCount().get());
    d.cardMark = card.has_story_nolose_point_;
    const clDateTime now;
    d.year = now.getYear();
    d.month = now.getMonth();
    d.day = now.getDay();
    d.hour = now.getHour();
    d.minute = now.getMinute();
    d.second = now.getSecond();
    d.tunePower = car.getTunePower();
    d.tuneHandling = car.getTuneHandling();
    if (car.fixed_tune_)
        d.normalCar = 0; // the fixed car carries vinyl 41
    else
        d.normalCar = car.custom_color_ == 0 && car.vinyl_ == 0 && car.bonnet_ == 0 && car.wing_ == 0 &&
                      car.aero_ == 0 && car.aero_mirror_ == 0 && car.wheel_ == 0 && car.neon_ == 0;
    d.style1 = 1.0f - static_cast<float>(card.cool_wild_.get()) * 0.33333334f;
    d.style2 = 1.0f - static_cast<float>(card.smooth_rough_.get()) * 0.33333334f;
    d.playerName = std::wstring(card.name_);
    d.playerClass = card.overhaul_;
    d.specialModel = car.car_.get() == 194;
    d.hasVexa2NoLose = card.has_vexa2_nolose_point_;
    d.hasVexa2FullTune = card.has_vexa2_fulltuned_point_;
    d.hasVexa2NoLose2 = card.has_vexa2_nolose_point_;

    WixTitle::_TITLEDATALIST_ list;
    std::list<clEffTitleType> out;
    if (!WixTitle::GetVexa2TitleList(d, list))
        return out;
    for (int id : list.id)
        out.emplace_back(id);
    out.remove(card.title_);
    out.remove(clEffTitleType(0));
    out.unique();
    return out;
}
