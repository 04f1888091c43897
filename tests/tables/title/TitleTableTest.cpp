#include "tables/title/TitleDataTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using WixTitle::kTitleCount;
using WixTitle::TitleDataTable;

std::wstring textOf(int id) {
    return TitleDataTable[id].text;
}

std::wstring fullWidth(int n, int width) {
    std::wstring digits;
    for (char c : std::to_string(n))
        digits += static_cast<wchar_t>(L'０' + (c - '0'));
    while (static_cast<int>(digits.size()) < width)
        digits.insert(digits.begin(), L'０');
    return digits;
}

TEST(TitleTable, RowsKindsAndTexts) {
    std::map<int, int> kinds;
    for (int id = 0; id < kTitleCount; ++id) {
        const _TitleRecord_& r = TitleDataTable[id];
        EXPECT_EQ(id, r.id);
        EXPECT_EQ(0, r.spare);
        ++kinds[r.kind];
        const std::wstring text = r.text;
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_NE(L"NULL", text) << id;
        EXPECT_EQ(std::wstring::npos, text.find(L'/')) << id;
        EXPECT_LE(text.size(), 14u) << id;
    }
    EXPECT_EQ((std::map<int, int>{{0, 2052}, {1, 3273}, {2, 648}, {3, 124}, {4, 220}, {5, 2203}}), kinds);
    int blanks = 0;
    for (int id = 0; id < kTitleCount; ++id)
        blanks += textOf(id).find(L'\u3000') != std::wstring::npos;
    EXPECT_EQ(27, blanks);
}

TEST(TitleTable, CompositeRows) {
    std::map<int, std::pair<int, int>> expected; // row -> base, sub
    const std::pair<int, int> story[] = {{7, 7421},   {36, 7421},  {8, 7889},   {46, 7889},  {9, 6953},
                                         {56, 6953},  {11, 7928},  {76, 7928},  {12, 7967},  {86, 7967},
                                         {13, 8006},  {96, 8045},  {260, 8045}, {108, 8084}, {138, 8123},
                                         {158, 8162}, {168, 8201}, {178, 8240}, {342, 8279}};
    for (const auto& [row, base] : story)
        expected[row] = {base, 1};
    expected[345] = {8006, 0};
    expected[346] = {8045, 0};
    const int course[14] = {6719, 6719, 6758, 6758, 6797, 6797, 6836,
                            6875, 6914, 6914, 6914, 6914, 6680, 6680};
    for (int i = 0; i < 14; ++i)
        expected[707 + i] = {course[i], 1};
    for (int w = 1; w <= 17; ++w)
        expected[737 + w] = {8318, w};
    std::map<int, std::pair<int, int>> got;
    for (int id = 0; id < kTitleCount; ++id)
        if (TitleDataTable[id].base != 0)
            got[id] = {TitleDataTable[id].base, TitleDataTable[id].sub};
        else
            EXPECT_EQ(0, TitleDataTable[id].sub) << id;
    EXPECT_EQ(expected, got);
    EXPECT_EQ(1, TitleDataTable[345].kind);
    EXPECT_EQ(4, TitleDataTable[738].kind);
    EXPECT_EQ(L"色名称号２\u3000＋\u3000車種別称号", textOf(7));
    EXPECT_EQ(textOf(7), textOf(36));
    EXPECT_EQ(L"最低の\u3000\u3000\u3000＋車種別称号", textOf(342));
    EXPECT_EQ(L"栄光の＋車種称号", textOf(345));
}

TEST(TitleTable, FillerAndVacantRows) {
    int filler = 0;
    for (int id = 0; id < kTitleCount; ++id) {
        const std::wstring text = textOf(id);
        if (text.rfind(L"Kessun", 0) == 0 && text.back() == L'号' && text.size() > 7 &&
            text.find_first_not_of(L"0123456789", 6) == text.size() - 1) {
            EXPECT_EQ(L"Kessun" + std::to_wstring(filler) + L"号", text) << id;
            const int kind = TitleDataTable[id].kind;
            if (id == 349 || id == 350 || id == 604 || id == 605 || id == 632 || id == 633 || id == 689)
                EXPECT_EQ(1, kind) << id;
            else if (id == 650)
                EXPECT_EQ(2, kind);
            else
                EXPECT_EQ(0, kind) << id;
            ++filler;
        }
    }
    EXPECT_EQ(318, filler);
    EXPECT_EQ(L"Kessun0号", textOf(2));
    EXPECT_EQ(L"Kessun13号", textOf(348));
    EXPECT_EQ(L"Kessun14号", textOf(349));
    EXPECT_EQ(L"Kessun317号", textOf(8519));
    EXPECT_EQ(L"Kessun315号", textOf(8451));

    int vacant = 0;
    for (int id = 3679; id <= 6678; ++id) {
        const std::wstring text = textOf(id);
        EXPECT_EQ(L'［', text.front());
        EXPECT_EQ(L'］', text.back());
        EXPECT_EQ(id == 3679 ? 0 : 1, TitleDataTable[id].kind);
        if (text.rfind(L"［空番", 0) == 0) {
            EXPECT_EQ(L"［空番" + fullWidth(id - 3678, 4) + L"］", text) << id;
            ++vacant;
        }
    }
    EXPECT_EQ(1019, vacant);
    EXPECT_EQ(L"［空番０００９］", textOf(3687));
    EXPECT_EQ(L"［空番３０００］", textOf(6678));
    EXPECT_NE(std::wstring::npos, textOf(3686).find(L"ランナー"));
}

TEST(TitleTable, TellingRowsOfEveryFamily) {
    const std::pair<int, const wchar_t*> rows[] = {{0, L"Kessun称号"},
                                                   {1, L"Kessunの新人"},
                                                   {14, L"ロケテスト制覇"},
                                                   {4, L"走り屋見習い"},
                                                   {21, L"走り屋見習い"},
                                                   {17, L"腕利きの外科医"},
                                                   {78, L"Ｒ\u3000ＫＩＬＬＥＲ"},
                                                   {323, L"ジェットコースター"},
                                                   {351, L"まだまだ走るゾ"},
                                                   {374, L"充実した日々"},
                                                   {473, L"祝１００００話！"},
                                                   {499, L"キツイぜコレは――"},
                                                   {598, L"祝２００００話！"},
                                                   {603, L"Vexa３完全制覇"},
                                                   {651, L"伝説のＲＸ－７"},
                                                   {688, L"伝説のタクシー"},
                                                   {692, L"Ｃ１内回り修行中"},
                                                   {697, L"横羽線下り修行中"},
                                                   {748, L"コース名＋Quorvo"},
                                                   {964, L"ナイス雰囲気"},
                                                   {1034, L"Zヒストリー"},
                                                   {1099, L"１０撃墜達人"},
                                                   {1116, L"２０００撃墜勇者"},
                                                   {1196, L"６５０００撃墜皇帝"},
                                                   {1197, L"伝説の撃墜皇帝"},
                                                   {1200, L"拾撃墜武闘派"},
                                                   {1222, L"参千撃墜壊し屋"},
                                                   {1228, L"四千二百撃墜壊し屋"},
                                                   {1232, L"五千撃墜の鬼"},
                                                   {1286, L"五万四千撃墜大魔王"},
                                                   {1297, L"六万五千撃墜大魔王"},
                                                   {1298, L"伝説の撃墜大魔王"},
                                                   {1305, L"お正月仕様"},
                                                   {1351, L"チョコゲッター"},
                                                   {1366, L"１／４歳"},
                                                   {1758, L"残念ハズレです"},
                                                   {2150, L"うるう記念日"},
                                                   {2235, L"ハイオク１８L"},
                                                   {2476, L"また来年！！"},
                                                   {2477, L"Kessun130号"},
                                                   {3049, L"旗振り役"},
                                                   {3076, L"ジェットコースター"},
                                                   {3666, L"フルマラソン"},
                                                   {3676, L"Vexa２無敗"},
                                                   {3677, L"Kessun214号"},
                                                   {3679, L"［Kessunの新人］"},
                                                   {3680, L"［走り屋見習い］"},
                                                   {3689, L"［真紅の怪鳥］"},
                                                   {3699, L"［蒼き雷電］"},
                                                   {3752, L"［藍色の貴公子］"},
                                                   {3757, L"［藍色の貴公子］"},
                                                   {3833, L"［獅子色の家族車］"},
                                                   {3879, L"［赤い怪鳥］"},
                                                   {4024, L"［山吹の仕事車］"},
                                                   {4107, L"［選ばれし仕事車］"},
                                                   {4108, L"［空番０４３０］"},
                                                   {4306, L"［ぷ～～～］"},
                                                   {4401, L"［踏むぜぇ―――］"},
                                                   {4679, L"［首都高無敗］"},
                                                   {4739, L"［Kessunの帝王］"},
                                                   {4979, L"［Ｃ１アタッカー］"},
                                                   {5091, L"［箱根のQuorvo］"},
                                                   {5135, L"［走り屋気取り］"},
                                                   {5288, L"［１００撃墜達人］"},
                                                   {5453, L"［３９５０撃墜帝王］"},
                                                   {5455, L"［伝説の撃墜皇帝］"},
                                                   {5579, L"［１０撃墜武闘派］"},
                                                   {5698, L"［１２００撃墜魔人］"},
                                                   {6020, L"［おっぱい星人］"},
                                                   {6038, L"［１／４歳］"},
                                                   {6349, L"［伝説の怪鳥］"},
                                                   {6379, L"［８０話の伝説］"},
                                                   {6503, L"［祝１００００話！］"},
                                                   {6504, L"［１００８０話伝説］"},
                                                   {6633, L"［Vexa２完全制覇］"},
                                                   {6640, L"［月まで到達］"},
                                                   {6679, L"Kessun216号"},
                                                   {6681, L"首都高の怪鳥"},
                                                   {7422, L"赤い怪鳥"},
                                                   {8007, L"栄光の怪鳥"},
                                                   {8319, L"首都高のジャスト"},
                                                   {8449, L"箱根のサイボーグ"},
                                                   {8452, L"Kessunの帝王"},
                                                   {8468, L"首都高最速"},
                                                   {8473, L"全国制覇"},
                                                   {8479, L"７代目全国制覇"},
                                                   {8481, L"無冠の帝王"},
                                                   {8500, L"Quorvo賞"},
                                                   {8517, L"Kessun☆セレナード"}};
    for (const auto& [id, text] : rows)
        EXPECT_EQ(std::wstring(text), textOf(id)) << id;
    EXPECT_EQ(textOf(993), textOf(8468));
    EXPECT_EQ(textOf(128), textOf(302)); // two rows told alike
    EXPECT_EQ(L"［" + textOf(8452) + L"］", textOf(4739));
    EXPECT_EQ(L"［" + textOf(8453) + L"］", textOf(4740));
}

// The arithmetic by which a composite row names a block row.
int resolve(int row, int carType, int colour, int group) {
    const _TitleRecord_& r = TitleDataTable[row];
    if (carType >= 38 && carType <= 40)
        carType -= 3;
    if (r.base == 6953 || r.base == 7421)
        return r.base + 39 * colour + carType;
    if (r.base == 8318)
        return r.base + 19 * group + r.sub;
    return r.base ? r.base + carType : row;
}

TEST(TitleTable, CompositeRowsResolveIntoTheirBlocks) {
    EXPECT_EQ(7422, resolve(7, 1, 0, 0));
    EXPECT_EQ(7458, resolve(7, 40, 0, 0));
    EXPECT_EQ(7419, resolve(9, 37, 11, 0));
    EXPECT_EQ(8007, resolve(13, 1, 0, 0));
    EXPECT_EQ(8319, resolve(738, 0, 0, 0));
    EXPECT_EQ(8449, resolve(754, 0, 0, 6));
    EXPECT_EQ(L"Kessun217号", textOf(resolve(719, 0, 0, 0))); // car type 0: a filler slot
    EXPECT_EQ(resolve(13, 5, 0, 0), resolve(345, 5, 0, 0));
    EXPECT_EQ(L"仕事車", textOf(resolve(9, 40, 11, 0)).substr(3));
    const std::set<std::wstring> nicknames = {L"騎兵", L"槍手", L"彗星"};
    for (int row : {7, 8, 9, 11, 12, 13, 96, 108, 138, 158, 168, 178, 342, 345, 346, 707, 713, 715, 720})
        for (int car = 1; car <= 40; ++car) {
            if (car >= 35 && car <= 37)
                continue;
            for (int colour = 0; colour < 12; ++colour) {
                const int id = resolve(row, car, colour, 0);
                ASSERT_GE(id, 6680) << row << " " << car;
                ASSERT_LE(id, 8317) << row << " " << car;
                const int slot = (id - 6680) % 39;
                EXPECT_EQ(car >= 38 ? car - 3 : car, slot) << row;
                EXPECT_EQ(0, TitleDataTable[id].kind);
            }
        }
    for (int g = 0; g < 7; ++g)
        for (int row = 738; row <= 754; ++row) {
            const int id = resolve(row, 1, 0, g);
            EXPECT_EQ(row - 737, (id - 8318) % 19);
            EXPECT_EQ(g, (id - 8318) / 19);
        }
}

} // namespace
