#pragma once
// Least form of the operator's bookkeeping: the counters the cabinet I/O and
// the card services add to, kept in memory only. The persistent store and the
// rest of the statistics come with the bookkeeping itself.
class clBookKeeping {
public:
    static constexpr long COUNT_MAX = 99999999;

    // The bookkeeping, or null before it is made (callers then skip counting).
    static clBookKeeping* getInstance() { return sm_instance; }
    static void create();
    static void destroy();

    void addGamePlayCount() { add(m_game_play); }
    void addContinueCount() { add(m_continue); }
    void addCardOutCount() { add(m_card_out); }
    void addTotalCoin(int n) { add(m_total_coin, n); }
    void addTotalService(int n) { add(m_total_service, n); }
    void addCardCleaning() { add(m_card_cleaning); }

    long m_game_play = 0;
    long m_continue = 0;
    long m_card_out = 0;
    long m_total_coin = 0;
    long m_total_service = 0;
    long m_card_cleaning = 0;

private:
    static void add(long& c, long n = 1) {
        c += n;
        if (c > COUNT_MAX)
            c = COUNT_MAX;
        if (c < 0)
            c = 0;
    }
    static inline clBookKeeping* sm_instance = nullptr;
};
