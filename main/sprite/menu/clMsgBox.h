#pragma once
// Message boxes: small overlays over a screen's own layout, each one
// animation of a fixed animation id with a few image replacements. Most share
// clMsgBase, which plays an opening, a loop and a closing range of frames and
// closes after a count of frames or on the decide input. The owner shows a box
// with setDraw(true) and calls update() then draw() once per frame.
#include "main/sprite/clSpriteAnime.h"
#include "main/sprite/clSpriteFont.h"

class clMsgBase {
public:
    clMsgBase();
    virtual ~clMsgBase() = default;

    void setDraw(bool show);
    bool isDraw() const { return !m_hidden; }
    void update();
    void draw();

    int getState() const { return m_state; }
    int getCounter() const { return m_counter; }
    const clSpriteAnime& anime() const { return m_anime; }

    // The box's decide input: the decide switch newly pressed on the first
    // input device, or on the menu switches when they exist.
    static bool decideInput();

protected:
    // Loads the box's animation over the whole file, looping, and the fixed values.
    void setup(int anime, int duration, bool countDown, bool skippable, bool ranges);

    clSpriteAnime m_anime;
    int m_counter = 0;
    int m_duration = 1;
    bool m_count_down = true;
    bool m_skippable = true;
    int m_open_start = -1, m_open_length = -1;
    int m_loop_start = -1, m_loop_length = -1;
    int m_close_start = -1, m_close_length = -1;
    int m_state = 0; // 0 to open, 1 opening, 2 shown, 3 closing
    bool m_hidden = true;
};

class clMsgCardNoUse : public clMsgBase {
public:
    clMsgCardNoUse();
};
class clMsgCardNoPublish : public clMsgBase {
public:
    clMsgCardNoPublish();
};
class clMsgDataNoRead : public clMsgBase {
public:
    clMsgDataNoRead();
};
class clMsgDataBroken : public clMsgBase {
public:
    clMsgDataBroken();
};
class clMsgDataUnused : public clMsgBase {
public:
    clMsgDataUnused();
};
class clMsgCardBought : public clMsgBase {
public:
    clMsgCardBought();
};
class clMsgTargetFileLock : public clMsgBase {
public:
    clMsgTargetFileLock();
};
class clMsgEnemySelectWait : public clMsgBase {
public:
    clMsgEnemySelectWait();
    void setType(int kind);
};
class clMsgUsedCardEject : public clMsgBase {
public:
    clMsgUsedCardEject();
    void change(int ejecting);
};

class clMsgCoinInsert : public clMsgBase {
public:
    clMsgCoinInsert();
    void setNo(int coins, int variant);
    void setJoin(int mask);
    void setTitle();
    void setAnime();
    void update();

    int m_coin_anime = 8;
    int m_start_anime = 21;
    int m_coins = 0;
    int m_variant = 0;
    int m_mask = 0;
    bool m_title = false;
    int m_link_shown = 0;

private:
    void showCoin();
    void showLink();
    void place();
};

class clMsgCardAtruct : public clMsgBase {
public:
    clMsgCardAtruct();
    void init(bool title);
    void setTitle() { init(true); }

    // The attract cycle's loop count (the link object's), installed by the application.
    using tdLoopCount = int (*)();
    static void setLoopSource(tdLoopCount source) { sm_loop = source; }

private:
    static inline tdLoopCount sm_loop = nullptr;
};

class clMsgCardEject {
public:
    clMsgCardEject();
    void setDraw(bool show);
    bool isDraw() const { return !m_hidden; }
    void change(int ejecting);
    void update();
    void draw();
    int getState() const { return m_state; }
    const clSpriteAnime& anime() const { return m_anime; }

private:
    clSpriteAnime m_anime;
    bool m_hidden = true;
    int m_state = -1;
};

class clMsgCardDeviseError {
public:
    clMsgCardDeviseError();
    void setDraw(bool show);
    void setErrorMessage(int result);
    void update();
    void draw();
    clSpriteFontCluster& texts() { return m_text; }

private:
    clSpriteAnime m_anime;
    clSpriteFontCluster m_text;
};
