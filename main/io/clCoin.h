#pragma once
// The cabinet's credits. Once per frame update() compares the board's coin
// count and the driver's service count with what it saw last, turns the
// increase into credits, reports it through the installed events and plays
// the coin sound (one every 20 frames). The game spends credits by cost kind.
#include "main/util/system/teSingleton.h"

#include <cstdint>

class clCoin {
public:
    enum COIN_COST {
        GAME_START = 0,
        CONTINUE = 1,
        FULL_COURSE = 2,
        BUY_CARD = 3,
        RENEW_CARD = 4,
        TRANSFER_CARD = 5
    };

    static clCoin* getInstance();
    ~clCoin();
    clCoin(const clCoin&) = delete;
    clCoin& operator=(const clCoin&) = delete;

    void update();
    int getCoin(int player) const;
    int getTotalCoin(int player) const;
    int getTotalService(int player) const;
    bool checkCoin(int player, COIN_COST kind) const;
    bool enoughCoin(int player, COIN_COST kind);
    bool addCoin(int player, int n);
    bool addService(int player, int n) { return addCoin(player, n); }
    bool isFreePlay() const;
    void setFreePlay(bool on);
    int getCost(COIN_COST kind) const;
    void setCost(COIN_COST kind, int price);
    void clear();
    bool getTestMode() const;
    int setTestMode(bool on, int player) const;
    int getDeviceCoin(int slot) const;
    int getDeviceService(int slot) const;
    void updateDevice(int player);

    // What plays the coin sound (one-shot sound 19 by default); tests watch it.
    using tdSound = void (*)();
    static void setSoundHook(tdSound hook);

    // What the credits report as it happens: coins and service credits seen on
    // the board, and credits spent by kind (under free play too). The
    // application installs the record that counts them in the operator's
    // bookkeeping; a null member reports nothing.
    struct stEvents {
        void (*m_coins)(int n) = nullptr;
        void (*m_services)(int n) = nullptr;
        void (*m_spent)(COIN_COST kind) = nullptr;
    };
    static void setEvents(const stEvents& events);

    struct stRecord {
        bool m_test_mode = false;
        bool m_free_play = false;
        bool m_clear = false;
        std::int32_t m_cost[6] = {2, 2, 4, 2, 2, 1};
        std::int32_t m_credit = 0;
        std::int32_t m_last_coin = -1;
        std::int32_t m_last_service = -1;
        std::int32_t m_total_coin = 0;
        std::int32_t m_total_service = 0;
        std::int32_t m_sound_pending = 0;
        std::int32_t m_sound_wait = 0;
        bool m_first = true;
    };
    stRecord* m_record;

private:
    clCoin();
    // Steps 1 to 4 of update; the increases seen.
    void count(int& dc, int& dv);
};
