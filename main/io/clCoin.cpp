#include "main/io/clCoin.h"

#include "main/audio/SND.h"
#include "main/io/clSystemZub.h"
#include "main/io/zubjvio.h"

namespace {

void playCoinSound() {
    nsAudio::SNDOneshotPlay(static_cast<nsAudio::emOneshotType>(19), 0.0f);
}
clCoin::tdSound g_sound = playCoinSound;
clCoin::stEvents g_events;

} // namespace

void clCoin::setEvents(const stEvents& events) {
    g_events = events;
}

void clCoin::setSoundHook(tdSound hook) {
    g_sound = hook ? hook : playCoinSound;
}

clCoin::clCoin() : m_record(new stRecord) {
    teSingleton<clCoin>::sm_instance = this;
    m_record->m_last_coin = getDeviceCoin(0);
    m_record->m_last_service = getDeviceService(0);
}

clCoin::~clCoin() {
    delete m_record;
    if (teSingleton<clCoin>::sm_instance == this)
        teSingleton<clCoin>::sm_instance = nullptr;
}

clCoin* clCoin::getInstance() {
    if (!teSingleton<clCoin>::sm_instance)
        new clCoin;
    return teSingleton<clCoin>::sm_instance;
}

int clCoin::getDeviceCoin(int slot) const {
    if (!clSystemZub::sm_jamma_flag || slot < 0 || slot > 3)
        return -1;
    const stZubJvioCoinCh& c = zubjvio[1].coin_ch[slot];
    if (c.status != 0 || c.inc != 0 || c.dec != 0)
        return -1;
    return c.coin;
}

int clCoin::getDeviceService(int slot) const {
    if (!clSystemZub::sm_jamma_flag || slot < 0 || slot > 3)
        return -1;
    const stZubJvioServiceCh& s = zubjvio[1].service_ch[slot];
    if (s.inc != 0 || s.dec != 0)
        return -1;
    return s.service;
}

void clCoin::count(int& dc, int& dv) {
    stRecord& r = *m_record;
    const int c = getDeviceCoin(0);
    const int v = getDeviceService(0);
    dc = 0;
    dv = 0;
    if (!r.m_test_mode) {
        if (r.m_last_coin == -1) {
            r.m_last_coin = c;
        } else if (r.m_last_coin < c) {
            dc = c - r.m_last_coin;
            if (g_events.m_coins)
                g_events.m_coins(dc);
            r.m_sound_pending += r.m_first ? 1 : dc;
        }
        if (r.m_last_service == -1) {
            r.m_last_service = v;
        } else if (r.m_last_service < v) {
            dv = v - r.m_last_service;
            if (g_events.m_services)
                g_events.m_services(dv);
            r.m_sound_pending += r.m_first ? 1 : dv;
        }
        if (!r.m_free_play) {
            if (dc)
                addCoin(0, dc);
            if (dv)
                addCoin(0, dv);
        }
        r.m_first = false;
    }
    if (c != -1)
        r.m_last_coin = c;
    if (v != -1)
        r.m_last_service = v;
    r.m_total_coin += dc;
    r.m_total_service += dv;
}

void clCoin::updateDevice(int) {
    int dc, dv;
    count(dc, dv);
}

void clCoin::update() {
    int dc, dv;
    count(dc, dv);
    stRecord& r = *m_record;
    if (r.m_clear) {
        if (!r.m_free_play && !r.m_test_mode)
            r.m_credit = 0;
        r.m_clear = false;
    }
    if (r.m_sound_wait > 0) {
        --r.m_sound_wait;
        if (r.m_sound_wait > 0)
            return;
    }
    if (r.m_sound_pending > 0) {
        g_sound();
        --r.m_sound_pending;
        r.m_sound_wait = 20;
    }
}

int clCoin::getCoin(int) const {
    return m_record->m_free_play ? -1 : m_record->m_credit;
}
int clCoin::getTotalCoin(int) const {
    return m_record->m_free_play ? -1 : m_record->m_total_coin;
}
int clCoin::getTotalService(int) const {
    return m_record->m_free_play ? -1 : m_record->m_total_service;
}

bool clCoin::checkCoin(int, COIN_COST kind) const {
    if (m_record->m_free_play)
        return true;
    const int k = static_cast<int>(kind);
    if (k < 0 || k > 5)
        return false;
    return m_record->m_credit >= m_record->m_cost[k];
}

bool clCoin::enoughCoin(int, COIN_COST kind) {
    const int k = static_cast<int>(kind);
    if (k < 0 || k > 5)
        return false;
    stRecord& r = *m_record;
    if (!r.m_free_play) {
        if (r.m_credit < r.m_cost[k])
            return false;
        r.m_credit -= r.m_cost[k];
    }
    if (g_events.m_spent)
        g_events.m_spent(kind);
    return true;
}

bool clCoin::addCoin(int, int n) {
    stRecord& r = *m_record;
    if (r.m_test_mode || r.m_free_play || n == 0)
        return true;
    const long long s = static_cast<long long>(r.m_credit) + n;
    if (s < 0)
        return false;
    r.m_credit = static_cast<std::int32_t>(s > 9998 ? 9998 : s);
    return true;
}

bool clCoin::isFreePlay() const {
    return m_record->m_free_play;
}
void clCoin::setFreePlay(bool on) {
    m_record->m_free_play = on;
}
int clCoin::getCost(COIN_COST kind) const {
    const int k = static_cast<int>(kind);
    return k >= 0 && k <= 5 ? m_record->m_cost[k] : 0;
}
void clCoin::setCost(COIN_COST kind, int price) {
    const int k = static_cast<int>(kind);
    if (k >= 0 && k <= 5)
        m_record->m_cost[k] = price;
}
void clCoin::clear() {
    m_record->m_clear = true;
}
bool clCoin::getTestMode() const {
    return m_record->m_test_mode;
}
int clCoin::setTestMode(bool on, int) const {
    m_record->m_test_mode = on;
    if (!on)
        m_record->m_clear = true;
    return m_record->m_free_play ? -1 : m_record->m_credit;
}
