#include "main/sprite/menu/clMsgBox.h"

#include "main/card/device/clCardDeviceGameService.h"
#include "main/io/clInputDevice.h"
#include "main/io/clMenuInput.h"
#include "main/sprite/menu/nsMenuCheck.h"
#include "main/testmode/clTestMode.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr unsigned kDecideSwitch = 0x10;
}

clMsgBase::clMsgBase() {
    m_anime.setZ(1.0f);
}

bool clMsgBase::decideInput() {
    if (const clMenuInput* menu = teSingleton<clMenuInput>::sm_instance)
        return menu->chkSW(kDecideSwitch);
    const clInputDevice* d = clInputDevice::getInstance(0);
    return d && (d->m_trg & kDecideSwitch) != 0;
}

void clMsgBase::setup(int anime, int duration, bool countDown, bool skippable, bool ranges) {
    m_anime.setAnime(anime, ANM_LOOP, 0, 0, 1);
    m_duration = duration;
    m_count_down = countDown;
    m_skippable = skippable;
    if (ranges) {
        m_open_start = 91, m_open_length = 9;
        m_loop_start = 1, m_loop_length = 59;
        m_close_start = 61, m_close_length = 9;
    }
}

void clMsgBase::setDraw(bool show) {
    m_hidden = !show;
    if (show) {
        m_state = 0;
        m_counter = m_duration;
    } else {
        m_counter = 0;
    }
}

void clMsgBase::update() {
    if (m_hidden)
        return;
    if (m_state == 0) {
        if (m_open_start >= 0) {
            m_anime.setAnime(ANM_HOLD, m_open_start, m_open_length, 1);
            m_state = 1;
        } else {
            m_state = 2;
        }
    }
    if (m_state == 1 && m_anime.isBound()) {
        if (m_loop_start >= 0)
            m_anime.setAnime(ANM_LOOP, m_loop_start, m_loop_length, 1);
        m_state = 2;
    }
    if (m_state == 2) {
        if (m_skippable && decideInput())
            m_counter = 0;
        if (m_count_down)
            m_counter = std::max(m_counter - 1, 0);
        if (m_counter <= 0) {
            if (m_close_start >= 0) {
                m_anime.setAnime(ANM_HOLD, m_close_start, m_close_length, 1);
                m_state = 3;
            } else {
                m_hidden = true;
            }
        }
    } else if (m_state == 3 && m_anime.isBound()) {
        m_hidden = true;
    }
    m_anime.update();
}

void clMsgBase::draw() {
    if (!m_hidden)
        m_anime.draw();
}

clMsgCardNoUse::clMsgCardNoUse() {
    setup(158, 600, true, true, true);
    m_anime.setImageReplace(6168, 6167);
}
clMsgCardNoPublish::clMsgCardNoPublish() {
    setup(158, 600, true, true, true);
    m_anime.setImageReplace(6168, 6166);
}
clMsgDataNoRead::clMsgDataNoRead() {
    setup(158, 180, true, false, true);
    m_anime.setImageReplace(6168, 6168);
    m_anime.setImageReplace(2319, 1);
}
clMsgDataBroken::clMsgDataBroken() {
    setup(158, 180, true, false, true);
    m_anime.setImageReplace(6168, 6169);
    m_anime.setImageReplace(2319, 1);
}
clMsgDataUnused::clMsgDataUnused() {
    setup(158, 600, true, true, true);
    m_anime.setImageReplace(6168, 6170);
}
clMsgCardBought::clMsgCardBought() {
    setup(302, 180, true, false, false);
}
clMsgTargetFileLock::clMsgTargetFileLock() {
    setup(256, 600, true, true, false);
    m_anime.setAnime(256, ANM_HOLD, 0, 0, 1);
}
clMsgEnemySelectWait::clMsgEnemySelectWait() {
    setup(581, 1, false, false, false);
}
void clMsgEnemySelectWait::setType(int kind) {
    m_anime.setAnime(581 + (kind != 0 ? 1 : 0), ANM_LOOP, 0, 0, 1);
}
clMsgUsedCardEject::clMsgUsedCardEject() {
    setup(318, 1, false, false, false);
    change(0);
}
void clMsgUsedCardEject::change(int ejecting) {
    if (ejecting != 0)
        m_anime.setAnime(318, ANM_LOOP, 101, 59, 1);
    else
        m_anime.setAnime(318, ANM_LOOP, 1, 59, 1);
    m_anime.setImageReplace(5682, 4870);
    m_anime.setImageReplace(5683, 4871);
}

// ---- insert coin ------------------------------------------------------------------------

namespace {
struct stLink {
    int anime, p4689, p4690;
};
constexpr stLink kLink[16] = {{0, 1, 1},      {24, 908, 1},   {26, 908, 1},   {26, 908, 1},
                              {26, 909, 1},   {26, 909, 1},   {25, 908, 909}, {25, 908, 909},
                              {26, 910, 1},   {26, 910, 1},   {25, 908, 910}, {25, 908, 910},
                              {25, 909, 910}, {25, 909, 910}, {25, 908, 910}, {25, 908, 910}};
constexpr int kCoinDigit = 572;
constexpr int kCoinPlace = 3698;
} // namespace

clMsgCoinInsert::clMsgCoinInsert() {
    m_duration = 1;
    m_count_down = false;
    m_skippable = false;
    m_anime.setAnime(21, ANM_LOOP, 1, 59, 1);
    m_anime.setPosition(0, 0);
}

void clMsgCoinInsert::place() {
    m_anime.setPosition(0.0f, m_title ? 0.0f : 10.0f * static_cast<float>(m_variant));
}

void clMsgCoinInsert::showCoin() {
    const int n = m_coins;
    if (n == 0) {
        m_anime.setAnime(m_start_anime, ANM_LOOP, 1, 59, 1);
    } else if (n == 1) {
        m_anime.setAnime(m_coin_anime, ANM_LOOP, 121, 59, 1);
        m_anime.setImageReplace(kCoinPlace, kCoinDigit + 1);
    } else if (n <= 9) {
        m_anime.setAnime(m_coin_anime, ANM_LOOP, 1, 59, 1);
        m_anime.setImageReplace(kCoinPlace, kCoinDigit + n);
    } else {
        m_anime.setAnime(m_coin_anime, ANM_LOOP, 61, 59, 1);
        m_anime.setImageReplace(kCoinPlace, kCoinDigit + n % 10);
        m_anime.setImageReplace(kCoinDigit + 1, kCoinDigit + n / 10);
    }
    place();
}

void clMsgCoinInsert::showLink() {
    const stLink& l = kLink[std::clamp(m_mask, 0, 15)];
    m_anime.setAnime(l.anime, ANM_LOOP, 1, 59, 1);
    m_anime.setImageReplace(4688, 907);
    m_anime.setImageReplace(4689, l.p4689);
    m_anime.setImageReplace(4690, l.p4690);
    place();
}

void clMsgCoinInsert::setNo(int coins, int variant) {
    coins = std::clamp(coins, 0, 19);
    variant = std::clamp(variant, 0, 2);
    if (coins == m_coins && variant == m_variant)
        return;
    m_coins = coins;
    m_variant = variant;
    m_link_shown = 0;
    showCoin();
}

void clMsgCoinInsert::setJoin(int mask) {
    mask = std::clamp(mask, 0, 15);
    if (mask == m_mask)
        return;
    m_mask = mask;
    m_link_shown = mask != 0 ? 1 : 0;
    if (mask != 0)
        showLink();
    else
        showCoin();
}

void clMsgCoinInsert::setTitle() {
    m_title = true;
    m_coin_anime = 9;
    m_start_anime = 22;
    setAnime();
}

void clMsgCoinInsert::setAnime() {
    if (m_link_shown && m_mask != 0)
        showLink();
    else
        showCoin();
}

void clMsgCoinInsert::update() {
    if (m_anime.isBound()) {
        m_anime.clrBound();
        if (!m_link_shown && m_mask != 0) {
            showLink();
            m_link_shown = 1;
        } else if (m_link_shown) {
            m_link_shown = 0;
            showCoin();
        }
    }
    clMsgBase::update();
}

// ---- the card line of the attract cycle --------------------------------------------------

clMsgCardAtruct::clMsgCardAtruct() {
    init(false);
}

void clMsgCardAtruct::init(bool title) {
    m_open_start = m_close_start = -1;
    m_counter = 1;
    m_duration = 1;
    m_skippable = false;
    m_count_down = false;
    const int loop = sm_loop ? sm_loop() : 0;
    m_anime.setPosition(0.0f, title ? 0.0f : 10.0f * static_cast<float>(((loop % 3) + 3) % 3));
    if (const clTestMode* test = clTestMode::getInstance(); test && test->isWithOutCardDevice())
        return;
    if (!nsMenuCheck::checkCardUse())
        m_anime.setAnime(20, ANM_LOOP, 1, 59, 1);
    else if (!nsMenuCheck::checkCardPublish())
        m_anime.setAnime(title ? 19 : 18, ANM_LOOP, 1, 59, 1);
}

// ---- card eject ---------------------------------------------------------------------------

clMsgCardEject::clMsgCardEject() {
    m_anime.setAnime(318, ANM_LOOP, 0, 0, 1);
    m_anime.setImageReplace(5682, 2316);
    m_anime.setImageReplace(5683, 2317);
    m_anime.setZ(1.0f);
    m_anime.setAnime(318, ANM_ONCE_HIDE, 0, 0, 1);
}

void clMsgCardEject::setDraw(bool show) {
    m_hidden = !show;
    if (show) {
        m_anime.setAnime(318, ANM_ONCE_HIDE, 0, 0, 1);
        m_state = -1;
    }
}

void clMsgCardEject::change(int ejecting) {
    if (ejecting == 0) {
        m_anime.setAnime(ANM_LOOP, 1, 59, 1);
        m_state = 0;
    } else if (m_state == 0) {
        m_anime.setAnime(ANM_HOLD, 66, 14, 1);
        m_state = 1;
    } else {
        m_anime.setAnime(ANM_LOOP, 101, 59, 1);
        m_state = 3;
    }
}

void clMsgCardEject::update() {
    if (m_hidden)
        return;
    if (m_state == 1 && m_anime.isBound()) {
        m_anime.setAnime(ANM_HOLD, 85, 15, 1);
        m_state = 2;
    } else if (m_state == 2 && m_anime.isBound()) {
        m_anime.setAnime(ANM_LOOP, 101, 59, 1);
        m_state = 3;
    }
    m_anime.update();
}

void clMsgCardEject::draw() {
    if (!m_hidden)
        m_anime.draw();
}

// ---- card device error -------------------------------------------------------------------

clMsgCardDeviseError::clMsgCardDeviseError() {
    for (int i = 0; i < 2; ++i) {
        m_text[i]->setFontType(FONT_28_BLACK);
        m_text[i]->setDatrums(DATRUMS_CENTER);
        m_text[i]->setString("");
    }
}

void clMsgCardDeviseError::setDraw(bool show) {
    if (show) {
        const clCardDeviceGameService* service = teSingleton<clCardDeviceGameService>::sm_instance;
        setErrorMessage(service ? static_cast<int>(service->getResult()) : -1);
        m_anime.setAnime(331, ANM_LOOP, 0, 0, 1);
        m_anime.setImageReplace(1750, m_text[0]);
        m_anime.setImageReplace(1751, m_text[1]);
    } else {
        m_anime.setAnime(ANM_ONCE_HIDE, 0, 0, 1);
        m_text[0]->setString("");
        m_text[1]->setString("");
    }
}

void clMsgCardDeviseError::setErrorMessage(int result) {
    struct stRow {
        const wchar_t* message;
        int number; // 0: none
    };
    static const stRow kRows[14] = {{L"NO_EXECUTE", 0},
                                    {L"EXECUTE", 0},
                                    {L"EMPTY_DISPENSER", 0},
                                    {L"リーダライタの接続を確認してください", 51},
                                    {L"データを正しく保存できませんでした", 52},
                                    {L"部分的にカードのデータが読み込めません", 58},
                                    {L"カードが詰まりました", 53},
                                    {L"データを正しく印字できませんでした", 54},
                                    {L"SYSTEM_ERROR", 0},
                                    {L"カードが不正に抜き取られました", 56},
                                    {L"カードが詰まりました", 53},
                                    {L"バックアップ電池の電圧が低下しています", 57},
                                    {L"COMPLETE", 0},
                                    {L"TERMINAL", 0}};
    m_text[0]->setString("");
    m_text[1]->setString("");
    if (result < 0 || result > 13)
        return;
    m_text[1]->setString(kRows[result].message, false);
    if (kRows[result].number != 0) {
        char line[16];
        std::snprintf(line, sizeof line, "E%d", kRows[result].number);
        m_text[0]->setString(line);
    }
}

void clMsgCardDeviseError::update() {
    m_anime.update();
    m_text.update();
}

void clMsgCardDeviseError::draw() {
    m_anime.draw();
    m_text.draw();
}
