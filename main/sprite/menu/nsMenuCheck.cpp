#include "main/sprite/menu/nsMenuCheck.h"

#include "main/audio/clAudio.h"
#include "main/bookkeeping/clBookKeeping.h"
#include "main/card/clK3V9Card.h"
#include "main/card/device/clCardDeviceGameService.h"
#include "main/io/clCoin.h"
#include "main/testmode/clTestMode.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

template <class T, std::size_t N> const T& clamped(const T (&table)[N], int i) {
    return table[std::clamp(i, 0, static_cast<int>(N) - 1)];
}

// Crowns by area: medium, rival select, matching information and large, small, message.
constexpr int kCrown[6][5] = {{1521, 1483, 1514, 1528, 2323}, {1525, 1486, 1518, 1531, 2326},
                              {1526, 1487, 1519, 1532, 2327}, {1527, 1488, 1520, 1533, 2328},
                              {1524, 1485, 1517, 1530, 2325}, {1523, 1484, 1516, 1529, 2324}};

struct stDecide {
    int course, ramp, day, night;
};
constexpr stDecide kDecide[17] = {
    {3152, 2724, 2392, 3122}, {3153, 2724, 2393, 3123}, {3152, 2420, 2394, 3124}, {3153, 2421, 2397, 3127},
    {3154, 2422, 2398, 3128}, {3155, 2423, 2401, 3131}, {3157, 2424, 2402, 3132}, {3156, 2425, 2404, 3134},
    {3157, 2725, 2405, 3135}, {3156, 2725, 2406, 3136}, {3159, 2426, 2408, 3138}, {3158, 2427, 2409, 3139},
    {3158, 2726, 2411, 3141}, {3159, 2726, 2412, 3142}, {3160, 2032, 2024, 2719}, {3161, 2428, 2413, 3143},
    {3162, 2429, 2414, 3144}};
constexpr int kTimeOfDay[2] = {3778, 2723};

struct stRamp {
    int ramp, day, night, story;
};
constexpr stRamp kRamp[23] = {
    {0, 2392, 3122, 1},  {1, 2394, 3124, 1},  {2, 2396, 3126, 1},  {3, 2393, 3123, 1},  {4, 2395, 3125, 1},
    {5, 2397, 3127, 1},  {6, 2398, 3128, 1},  {7, 2400, 3130, 1},  {8, 2399, 3129, 1},  {9, 2401, 3131, 1},
    {10, 2402, 3132, 1}, {11, 2403, 3133, 1}, {12, 2405, 3135, 1}, {13, 2404, 3134, 1}, {14, 2406, 3136, 1},
    {15, 2407, 3137, 1}, {16, 2409, 3139, 1}, {17, 2411, 3141, 1}, {18, 2408, 3138, 1}, {19, 2412, 3142, 1},
    {20, 2024, 2719, 1}, {21, 2413, 3143, 1}, {22, 2414, 3144, 1}};

struct stTaCourse {
    int course, day, night, name, ramp;
};
constexpr stTaCourse kTaCourse[13] = {
    {0, 2394, 3124, 3152, 2420}, {1, 2397, 3127, 3153, 2421},  {2, 2400, 3130, 3154, 2422},
    {3, 2399, 3129, 3155, 2423}, {5, 2402, 3132, 3157, 2424},  {4, 2404, 3134, 3156, 2425},
    {6, 2408, 3138, 3159, 2426}, {7, 2409, 3139, 3158, 2427},  {8, 2024, 2719, 3160, 2032},
    {9, 2413, 3143, 3161, 2428}, {10, 2414, 3144, 3162, 2429}, {11, 3151, 4449, 3163, 1},
    {12, 4936, 5338, 3164, 1}};

constexpr int kStoryRows = 80;

constexpr int kStCharCar[43] = {5469, 5470, 5015, 2810, 1658, 1657, 4008, 3438, 2809, 1396, 2811,
                                3439, 2489, 2488, 2491, 4684, 4010, 4011, 4680, 4012, 2812, 5016,
                                2490, 2813, 4009, 4682, 4683, 4681, 3440, 4013, 2172, 2494, 4014,
                                1660, 2493, 1659, 2492, 3441, 2495, 3442, 4015, 4685, 4679};

constexpr int kBgm0[] = {101, 35, 44, 38, 36, 37, 39, 47, 46, 48, 45, 49, 50, 51, 52, 53, -1};
constexpr int kBgm1[] = {101, 17, 8,  3,  7,  0, 15, 9, 1,  11, 5,  14, 4,
                         10,  16, 12, 20, 19, 2, 21, 6, 13, 18, 22, -1};
constexpr int kBgm2[] = {101, 30, 33, 23, 32, 24, 28, 25, 26, 34, 29, 31, 27, -1};
struct stBgmGroup {
    const int* entries;
    int count;
    int icon;
};
constexpr stBgmGroup kBgm[3] = {{kBgm0, 17, 4503}, {kBgm1, 25, 4501}, {kBgm2, 14, 5208}};
constexpr int kBgmRandom = 101;

const stBgmGroup& bgmGroup(int g) {
    return clamped(kBgm, g);
}
int bgmEntry(int g, int i) {
    const stBgmGroup& group = bgmGroup(g);
    return group.entries[std::clamp(i, 0, group.count - 1)];
}

bool coinCheck(clCoin::COIN_COST kind, int* missing) {
    clCoin* coin = clCoin::getInstance();
    if (!coin || coin->isFreePlay()) {
        if (missing)
            *missing = 0;
        return true;
    }
    if (missing)
        *missing = std::max(0, coin->getCost(kind) - coin->getCoin(0));
    return coin->checkCoin(0, kind);
}

} // namespace

namespace nsMenuCheck {

bool checkCoinPlay(int* missing) {
    return coinCheck(clCoin::GAME_START, missing);
}
bool checkCoinContinue(int* missing) {
    return coinCheck(clCoin::CONTINUE, missing);
}
bool checkCoinCardBuy(int* missing) {
    return coinCheck(clCoin::BUY_CARD, missing);
}
bool subCoinContinue() {
    clCoin* coin = clCoin::getInstance();
    return coin && coin->enoughCoin(0, clCoin::CONTINUE);
}
bool subCoinCardBuy() {
    clCoin* coin = clCoin::getInstance();
    return coin && coin->enoughCoin(0, clCoin::BUY_CARD);
}
int getCostContinue() {
    clCoin* coin = clCoin::getInstance();
    return !coin || coin->isFreePlay() ? 0 : coin->getCost(clCoin::CONTINUE);
}
int getCostCardBuy() {
    clCoin* coin = clCoin::getInstance();
    return !coin || coin->isFreePlay() ? 0 : coin->getCost(clCoin::BUY_CARD);
}
int getCoinIn() {
    clCoin* coin = clCoin::getInstance();
    return coin ? coin->getCoin(0) : 0;
}

bool checkCardCleaning() {
    const clBookKeeping* books = clBookKeeping::getInstance();
    return books && books->getCardCleaning() > 99;
}

bool checkCardUse() {
    const clTestMode* test = clTestMode::getInstance();
    if (!test)
        return true;
    return !test->isWithOutCardDevice() && test->isEnableCardDevice() && !test->isClosingTime();
}

bool checkCardPublish() {
    if (!checkCardUse())
        return false;
    const clCardDeviceGameService* service = teSingleton<clCardDeviceGameService>::sm_instance;
    return !(service && service->isEmptyDispenser());
}

bool evtTimeOut() {
    return true;
}
bool evtCardMustBuy() {
    return false;
}
bool evtPasswordDraw() {
    return true;
}

int getCarLogoSprite(nsCarParts::emCarModelID model, int kind) {
    if (kind != 0 && kind != 1)
        return 1;
    const stCarModelData* data = get_car_model_data(model);
    if (!data)
        return 1;
    return kind == 0 ? data->namePlate : data->logo;
}

int getCrownSpriteM(int area) {
    return area < 0 ? 1 : clamped(kCrown, area)[0];
}
int getCrownSprite4RivalSelect(int area) {
    return area < 0 ? 1 : clamped(kCrown, area)[1];
}
int getCrownSprite4MatchingInformation(int area) {
    return area < 0 ? 1 : clamped(kCrown, area)[2];
}
int getCrownSprite4CrownGetL(int area) {
    return getCrownSprite4MatchingInformation(area);
}
int getCrownSprite4CrownGetS(int area) {
    return area < 0 ? 1 : clamped(kCrown, area)[3];
}
int getCrownSprite4CrownGetMsg(int area) {
    return area < 0 ? 1 : clamped(kCrown, area)[4];
}

int getCourseNameSprite4CourseDecide(int index) {
    return clamped(kDecide, index).course;
}
int getRampNameSprite4CourseDecide(int index) {
    return clamped(kDecide, index).ramp;
}
int getBgSprite4CourseDecide(int index, int night) {
    return night == 0 ? clamped(kDecide, index).day : clamped(kDecide, index).night;
}
int getTimeSprite4CourseDecide(int time) {
    return clamped(kTimeOfDay, time);
}

int getRampImageIdx(int ramp) {
    for (int r = 0; r < static_cast<int>(std::size(kRamp)); ++r)
        if (kRamp[r].ramp == ramp)
            return r;
    return 0;
}
int getRampImageBg(int row, int night) {
    return night == 0 ? clamped(kRamp, row).day : clamped(kRamp, row).night;
}
int getRampImageStoryInfo(int row) {
    return clamped(kRamp, row).story;
}

int getCourseImageTaIdx(int course) {
    for (int r = 0; r < static_cast<int>(std::size(kTaCourse)); ++r)
        if (kTaCourse[r].course == course)
            return r;
    return 0;
}
int getCourseImageTaBg(int row, int night) {
    return night == 0 ? clamped(kTaCourse, row).day : clamped(kTaCourse, row).night;
}
int getCourseImageTaCourseName(int row) {
    return clamped(kTaCourse, row).name;
}
int getCourseImageTaRampName(int row) {
    return clamped(kTaCourse, row).ramp;
}

int getStoryImageIdx(int story) {
    return story >= 1 && story <= kStoryRows ? story - 1 : 0;
}
int getStoryImageScenario(int row) {
    return 3166 + std::clamp(row, 0, kStoryRows - 1);
}
int getStoryImageTitle(int row) {
    return 3782 + std::clamp(row, 0, kStoryRows - 1);
}
int getCarImageTitle(int) {
    return 1;
}
int getStCharCarImage(nsCarParts::emCarModelID model) {
    const int i = static_cast<int>(model) - 201;
    return i >= 0 && i < static_cast<int>(std::size(kStCharCar)) ? kStCharCar[i] : 1;
}

bool checkSrotyIrregularRival(int story, int slot) {
    static constexpr int kPairs[5][2] = {{0, 2}, {30, 2}, {46, 2}, {70, 2}, {72, 1}};
    for (const auto& p : kPairs)
        if (p[0] == story && p[1] == slot)
            return true;
    return false;
}
bool checkSrotyIrregularRival(ECharacter character) {
    const int c = static_cast<int>(character);
    return c == 2 || c == 57 || c == 82 || c == 123 || c == 126;
}

int getBgmSelect1st(int) {
    return 0;
}
int getBgmSelectNext(int group, int entry) {
    const int n = bgmGroup(group).count;
    return (std::clamp(entry, 0, n - 1) + 1) % n;
}
int getBgmSelectId(int group, int entry) {
    const int id = bgmEntry(group, entry);
    if (id != kBgmRandom)
        return id;
    const stBgmGroup& g = bgmGroup(group);
    return g.entries[1 + static_cast<int>(random() % (g.count - 2))];
}
int getBgmSelectIdx(int group, nsAudio::emBgmType bgm) {
    const stBgmGroup& g = bgmGroup(group);
    for (int i = 0; i < g.count; ++i)
        if (g.entries[i] == static_cast<int>(bgm))
            return i;
    return 0;
}
std::wstring getBgmSelectName(int group, int entry) {
    const int id = bgmEntry(group, entry);
    if (id == kBgmRandom)
        return L"RANDOM";
    if (id == -1)
        return L"NO BGM";
    return nsAudio::getMusicTitle(static_cast<nsAudio::emBgmType>(id));
}
int getBgmSelectIcon(int group, int) {
    return bgmGroup(group).icon;
}
int getBgmIcon(int group, nsAudio::emBgmType) {
    return bgmGroup(group).icon;
}
std::wstring getBgmName(int, nsAudio::emBgmType bgm) {
    return nsAudio::getMusicTitle(bgm);
}

std::wstring getAreaName(int area) {
    static const wchar_t* const kNames[6] = {L"Ｃ１エリア",   L"新環状エリア", L"Kessun線エリア",
                                             L"横羽線エリア", L"大阪エリア",   L"箱根エリア"};
    return area < 0 ? std::wstring() : clamped(kNames, area);
}

std::wstring getHandleName(int handling) {
    static const wchar_t* const kNames[5] = {L"ＤＧ", L"Ｄ", L"Ｂ", L"Ｇ", L"ＨＧ"};
    return handling < 0 ? std::wstring() : clamped(kNames, handling);
}

std::wstring getPowerName(int horsePower) {
    if (horsePower < 0)
        return {};
    const int hp = std::min(horsePower, 999);
    std::wstring out;
    out += hp >= 100 ? static_cast<wchar_t>(0xFF10 + hp / 100) : L'\u3000';
    out += static_cast<wchar_t>(0xFF10 + (hp % 100) / 10);
    out += static_cast<wchar_t>(0xFF10 + hp % 10);
    return out;
}

bool checkAura(const clK3V9Card& card, int* type, float* scale) {
    const int odo = static_cast<int>(card.getOdoCount().get());
    const float x = static_cast<float>(card.cool_wild_.get()) * 0.33333334f - 1.0f;
    const float y = static_cast<float>(card.smooth_rough_.get()) * 0.33333334f - 1.0f;
    if (odo <= 4999) {
        *type = -1;
        *scale = 0.0f;
        return false;
    }
    if (x >= 0.0f)
        *type = y >= 0.0f ? 0 : 3;
    else
        *type = y >= 0.0f ? 1 : 2;
    *scale = odo > 500000 ? 1.4f : odo > 100000 ? 1.2f : odo > 30000 ? 1.0f : odo > 10000 ? 0.8f : 0.6f;
    return true;
}

} // namespace nsMenuCheck
