// Commands of the JVS line and their reply parsers: bring-up, coin and payout,
// the tick exchange, the PL command and the master identity.
#include "main/io/zubJvioBoards.h"
#include "main/io/zubJvioPrivate.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace nsZubJvio;

namespace {

stZubJvioInfo& I() {
    return zubjvio_info;
}
stZubJvioData& node(int n) {
    return zubjvio_data[n & 0x1F];
}

void put(int& p, int v) {
    if (p < static_cast<int>(sizeof zubjvio_info.txbuf) - 1)
        zubjvio_info.txbuf[p++] = static_cast<std::uint8_t>(v);
    else
        ++p;
}

// Receive and check the status, then the first report; the position after
// that report in `pos`.
int receiveFirstReport(int& pos) {
    const int r = receiveChecked();
    if (r < 0)
        return r;
    pos = replyDataBegin();
    if (pos >= replyDataEnd())
        return -24;
    return zubJvioCheckReport(I().rxbuf[pos++]);
}

} // namespace

namespace nsZubJvio {

void storeIoId(stZubJvioData& d, const std::uint8_t* text, int available) {
    int n = 0;
    while (n < available && n < 100 && text[n] != 0)
        ++n;
    std::memcpy(d.id, text, static_cast<std::size_t>(n));
    d.id[n] = 0;
    const std::string id(d.id);
    auto fieldOf = [&](int which) {
        // Field `which` (0 maker, 1 model, 3 comment) within the first 99 characters.
        const std::string head = id.substr(0, 99);
        std::size_t start = 0;
        for (int k = 0; k < which; ++k) {
            const std::size_t semi = head.find(';', start);
            if (semi == std::string::npos)
                return std::string();
            start = semi + 1;
        }
        const std::size_t stop = head.find(';', start);
        return head.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    };
    const std::string maker = fieldOf(0);
    static const char kMaker[] = "Quorvo ltd.";
    if (maker.compare(0, sizeof kMaker - 1, kMaker) != 0)
        return;
    d.uq_maker = 1;
    const std::string model = fieldOf(1);
    if (model == "I/O Tavrinel")
        d.uq_led = 1;
    d.uq_sys = 0;
    d.uq_pl = 0;
    for (const stZubJvioBoardModel* row = zubJvioBoardModels(); row->name[0] != ';'; ++row) {
        if (model == row->name) {
            d.uq_sys = row->uq_sys;
            d.uq_pl = row->uq_pl;
            break;
        }
    }
    const std::string comment = fieldOf(3);
    if (comment.substr(0, 256).find("Duvesk") != std::string::npos)
        d.uq_memory_card = 2;
}

void storeFunctions(stZubJvioData& d, const std::uint8_t* data, int available) {
    const bool fresh = d.rev_command >= 0x13 && d.rev_jv >= 0x30;
    for (int p = 0; p + 4 <= available && data[p] != 0; p += 4) {
        const std::uint8_t p1 = data[p + 1], p2 = data[p + 2], p3 = data[p + 3];
        switch (data[p]) {
        case 0x01:
            d.cap_player = p1;
            d.cap_button = p2;
            break;
        case 0x02:
            d.cap_coin = p1;
            break;
        case 0x03:
            d.cap_analogue_in = p1;
            d.cap_analogue_bit = fresh ? p2 : 0;
            break;
        case 0x04:
            d.cap_rotary = p1;
            break;
        case 0x05:
            d.cap_key = 1;
            break;
        case 0x06:
            d.cap_screen_xbit = p1;
            d.cap_screen_ybit = p2;
            d.cap_screen_channel = p3;
            break;
        case 0x07:
            if (fresh)
                d.cap_general_sw = static_cast<std::uint16_t>(p1 * 256 + p2);
            break;
        case 0x10:
            d.cap_card = p1;
            break;
        case 0x11:
            d.cap_hopper = p1;
            break;
        case 0x12:
            d.cap_gout = p1;
            break;
        case 0x13:
            d.cap_analogue_out = p1;
            break;
        case 0x14:
            d.cap_char_x = p1;
            d.cap_char_y = p2;
            d.cap_char_code = fresh ? p3 : 0;
            break;
        case 0x15:
            d.cap_backup = 1;
            break;
        default:
            break;
        }
    }
    for (auto& c : d.coin_ch)
        c.sinfo = 0;
    const int coins = std::min<int>(d.cap_coin, 4);
    const int all = std::min<int>(d.cap_coin + d.cap_card, 4);
    for (int i = 0; i < all; ++i)
        d.coin_ch[i].sinfo = i < coins ? 1 : 2;
}

} // namespace nsZubJvio

// --- bring-up

int zubJvioTxReset(int clear) {
    if (clear)
        std::memset(zubjvio_data, 0, sizeof zubjvio_data);
    int p = frameStart(0xFF);
    put(p, 0xF0);
    put(p, 0xD9);
    return frameSend(p);
}

int zubJvioTxAddress(int address) {
    I().trx_node = static_cast<std::uint8_t>(address);
    int p = frameStart(0xFF);
    put(p, 0xF1);
    put(p, address);
    return frameSend(p);
}

int zubJvioTxRevision(int n) {
    I().trx_node = static_cast<std::uint8_t>(n);
    int p = frameStart(n);
    put(p, 0x11);
    put(p, 0x12);
    put(p, 0x13);
    return frameSend(p);
}

int zubJvioTxIoId(int n) {
    I().trx_node = static_cast<std::uint8_t>(n);
    int p = frameStart(n);
    put(p, 0x10);
    return frameSend(p);
}

int zubJvioTxFunction(int n) {
    I().trx_node = static_cast<std::uint8_t>(n);
    int p = frameStart(n);
    put(p, 0x14);
    return frameSend(p);
}

int zubJvioAckTxAddress() {
    int pos = 0;
    const int r = receiveFirstReport(pos);
    if (r < 0)
        return r;
    node(I().trx_node).flag = 1;
    node(I().trx_node).status = 1;
    return 1;
}

int zubJvioAckTxRevision() {
    const int r = receiveChecked();
    if (r < 0)
        return r;
    stZubJvioData& d = node(I().trx_node);
    std::uint8_t* fields[3] = {&d.rev_command, &d.rev_jv, &d.rev_comm};
    int pos = replyDataBegin();
    const int end = replyDataEnd();
    for (auto* f : fields) {
        if (pos + 2 > end)
            return -24;
        const int rep = zubJvioCheckReport(I().rxbuf[pos]);
        if (rep < 0)
            return rep;
        *f = I().rxbuf[pos + 1];
        pos += 2;
    }
    return 1;
}

int zubJvioAckTxIoId() {
    int pos = 0;
    const int r = receiveFirstReport(pos);
    if (r < 0)
        return r;
    storeIoId(node(I().trx_node), I().rxbuf + pos, replyDataEnd() - pos);
    return 1;
}

int zubJvioAckTxFunction() {
    int pos = 0;
    const int r = receiveFirstReport(pos);
    if (r < 0)
        return r;
    storeFunctions(node(I().trx_node), I().rxbuf + pos, replyDataEnd() - pos);
    return 1;
}

// --- coin and payout, single commands

namespace {

int coinCommand(int n, int code, int slot, int amount) {
    const stZubJvioData& d = node(n);
    if (d.pck_coin == 0 || slot < 1 || slot > d.pck_coin)
        return -13;
    I().trx_node = static_cast<std::uint8_t>(n);
    int p = frameStart(n);
    put(p, code);
    put(p, slot);
    put(p, (amount >> 8) & 0xFF);
    put(p, amount & 0xFF);
    frameSend(p);
    return p;
}

int hopperCommand(int n, int code, int channel, int amount, bool withAmount) {
    const stZubJvioData& d = node(n);
    if (d.pck_hopper == 0 || channel < 1 || channel > d.pck_hopper)
        return -13;
    I().trx_node = static_cast<std::uint8_t>(n);
    I().trx_channel = static_cast<std::uint8_t>(channel);
    int p = frameStart(n);
    put(p, code);
    put(p, channel);
    if (withAmount) {
        put(p, (amount >> 8) & 0xFF);
        put(p, amount & 0xFF);
    }
    frameSend(p);
    return p;
}

int plainAck() {
    int pos = 0;
    const int r = receiveFirstReport(pos);
    return r < 0 ? r : 1;
}

} // namespace

int zubJvioTxCoin(int n) {
    const stZubJvioData& d = node(n);
    if (d.pck_coin == 0)
        return -13;
    I().trx_node = static_cast<std::uint8_t>(n);
    int p = frameStart(n);
    put(p, 0x21);
    put(p, d.pck_coin);
    frameSend(p);
    return p;
}

int zubJvioTxDecCoin(int n, int slot, int amount) {
    return coinCommand(n, 0x30, slot, amount);
}
int zubJvioTxIncCoin(int n, int slot, int amount) {
    return coinCommand(n, 0x35, slot, amount);
}
int zubJvioTxHopper(int n, int channel) {
    return hopperCommand(n, 0x2E, channel, 0, false);
}
int zubJvioTxDecHopper(int n, int channel, int amount) {
    return hopperCommand(n, 0x36, channel, amount, true);
}
int zubJvioTxIncHopper(int n, int channel, int amount) {
    return hopperCommand(n, 0x31, channel, amount, true);
}

int zubJvioAckTxCoin() {
    stZubJvioData& d = node(I().trx_node);
    if (d.pck_coin == 0)
        return -13;
    int pos = 0;
    const int r = receiveFirstReport(pos);
    if (r < 0)
        return r;
    const int slots = std::min<int>(d.pck_coin, 4);
    if (pos + 2 * slots > replyDataEnd())
        return -24;
    for (int i = 0; i < slots; ++i, pos += 2) {
        d.coin_ch[i].status = static_cast<std::uint8_t>(I().rxbuf[pos] >> 6);
        d.coin_ch[i].coin = static_cast<std::uint16_t>((I().rxbuf[pos] & 0x3F) * 256 + I().rxbuf[pos + 1]);
    }
    return 1;
}

int zubJvioAckTxDecCoin() {
    return node(I().trx_node).pck_coin == 0 ? -13 : plainAck();
}
int zubJvioAckTxIncCoin() {
    return node(I().trx_node).pck_coin == 0 ? -13 : plainAck();
}
int zubJvioAckTxDecHopper() {
    return node(I().trx_node).pck_hopper == 0 ? -13 : plainAck();
}
int zubJvioAckTxIncHopper() {
    return node(I().trx_node).pck_hopper == 0 ? -13 : plainAck();
}

int zubJvioAckTxHopper() {
    stZubJvioData& d = node(I().trx_node);
    if (d.pck_hopper == 0)
        return -13;
    int pos = 0;
    const int r = receiveFirstReport(pos);
    if (r < 0)
        return r;
    if (pos + 4 > replyDataEnd())
        return -24;
    const int ch = I().trx_channel;
    if (ch < 1 || ch > 8)
        return -13;
    const std::uint8_t* b = I().rxbuf + pos;
    d.hopper_ch[ch - 1].status = b[0];
    d.hopper_ch[ch - 1].hopper = (static_cast<std::uint32_t>(b[1]) << 16) | (b[2] << 8) | b[3];
    return 1;
}

int zubJvioDecCoin(int n, int kind, int channel, int direction, std::uint16_t amount) {
    const bool hopper = kind == 0x48;
    stZubJvioData& d = node(n);
    if (hopper ? (d.pck_hopper == 0 || channel < 1 || channel > d.pck_hopper)
               : (d.pck_coin == 0 || channel < 1 || channel > d.pck_coin))
        return -13;
    const std::uint32_t count = hopper ? d.hopper_ch[channel - 1].hopper : d.coin_ch[channel - 1].coin;
    const std::uint32_t limit = hopper ? 0xFFFFFFu : 0x3FFFu;
    std::uint32_t expected;
    if (direction <= 0) {
        if (count < amount)
            return -40;
        expected = count - amount;
    } else {
        if (count + amount > limit)
            return -40;
        expected = count + amount;
    }
    auto current = [&]() -> std::uint32_t {
        return hopper ? d.hopper_ch[channel - 1].hopper : d.coin_ch[channel - 1].coin;
    };
    int failed = 0;
    int lastError = 0;
    // Read-back: true when read; the failure's code in lastError otherwise.
    auto readBack = [&]() -> int {
        for (;;) {
            int r = hopper ? zubJvioTxHopper(n, channel) : zubJvioTxCoin(n);
            if (r >= 0)
                r = hopper ? zubJvioAckTxHopper() : zubJvioAckTxCoin();
            if (r > 0)
                return 1;
            lastError = r;
            if (++failed >= 3)
                return r;
        }
    };
    for (;;) {
        int r;
        if (hopper)
            r = direction <= 0 ? zubJvioTxDecHopper(n, channel, amount)
                               : zubJvioTxIncHopper(n, channel, amount);
        else
            r = direction <= 0 ? zubJvioTxDecCoin(n, channel, amount) : zubJvioTxIncCoin(n, channel, amount);
        if (r == -13)
            return -13;
        r = plainAck();
        if (r > 0) {
            const int b = readBack();
            return b > 0 ? 1 : b;
        }
        lastError = r;
        if (failed > 2)
            return lastError;
        const int b = readBack();
        if (b < 0)
            return b;
        if (current() == expected)
            return 1;
        ++failed;
    }
}

// --- tick exchange

namespace {

template <class Ch, class Count>
void adjustRequest(Ch& c, Count count, std::uint32_t limit, int& p, int incCode, int decCode, int channel) {
    if (c.mode == 3)
        c.mode = 7;
    else if (c.mode == 4)
        c.mode = 8;
    if (c.mode == 0) {
        c.retry = 0;
        if (c.inc != 0) {
            if (static_cast<std::uint32_t>(count) + c.inc < limit) {
                c.cid = static_cast<decltype(c.cid)>(count + c.inc);
                c.mode = 1;
            } else {
                c.inc = 0;
            }
        } else if (c.dec != 0) {
            if (c.dec > count)
                c.dec = static_cast<std::uint16_t>(count);
            if (c.dec != 0) {
                c.cid = static_cast<decltype(c.cid)>(count - c.dec);
                c.mode = 2;
            }
        }
    }
    if (c.mode == 1) {
        put(p, incCode);
        put(p, channel);
        put(p, c.inc >> 8);
        put(p, c.inc & 0xFF);
        c.mode = 3;
    } else if (c.mode == 2) {
        put(p, decCode);
        put(p, channel);
        put(p, c.dec >> 8);
        put(p, c.dec & 0xFF);
        c.mode = 4;
    }
}

// A counter read confirms or retries an adjustment (modes 5..8).
template <class Ch, class Count> void adjustConfirm(Ch& c, Count count) {
    switch (c.mode) {
    case 5:
        c.inc = 0;
        c.mode = 0;
        break;
    case 6:
        c.dec = 0;
        c.mode = 0;
        break;
    case 7:
    case 8: {
        const bool inc = c.mode == 7;
        if (static_cast<std::uint32_t>(count) == static_cast<std::uint32_t>(c.cid)) {
            (inc ? c.inc : c.dec) = 0;
            c.mode = 0;
        } else if (++c.retry > 7) {
            (inc ? c.inc : c.dec) = 0;
            c.mode = 0;
        } else {
            c.mode = inc ? 1 : 2;
        }
        break;
    }
    default:
        break;
    }
}

// Walks the tick reply. With `store` false nothing changes and the walk only
// checks that the reply holds exactly what the frame asked for.
int walkVsync(stZubJvioData& d, bool store) {
    const std::uint8_t* rx = I().rxbuf;
    int pos = replyDataBegin();
    const int end = replyDataEnd();
    auto need = [&](int n) { return pos + n <= end; };
    auto report = [&]() -> int {
        if (!need(1))
            return -24;
        return zubJvioCheckReport(rx[pos++]);
    };
    int r;
    if (d.pck_player && d.pck_button) {
        if ((r = report()) < 0)
            return r;
        const int players = d.pck_player;
        const int bytes = (d.pck_button + 7) / 8;
        if (!need(1 + players * bytes))
            return -24;
        if (store)
            d.testsw = rx[pos];
        ++pos;
        for (int pl = 0; pl < players; ++pl) {
            for (int b = 0; b < bytes; b += 2) {
                const int hi = rx[pos + b];
                const int lo = b + 1 < bytes ? rx[pos + b + 1] : 0;
                if (store && pl < 4 && b / 2 < 4)
                    d.sw[pl][b / 2] = static_cast<std::uint16_t>(hi * 256 + lo);
            }
            pos += bytes;
        }
    }
    if (d.pck_coin) {
        if ((r = report()) < 0)
            return r;
        const int slots = std::min<int>(d.pck_coin, 4);
        if (!need(2 * slots))
            return -24;
        for (int i = 0; i < slots; ++i, pos += 2) {
            if (!store)
                continue;
            stZubJvioCoinCh& c = d.coin_ch[i];
            c.status = static_cast<std::uint8_t>(rx[pos] >> 6);
            c.coin = static_cast<std::uint16_t>((rx[pos] & 0x3F) * 256 + rx[pos + 1]);
            adjustConfirm(c, c.coin);
        }
        for (int i = 0; i < slots; ++i) {
            stZubJvioCoinCh& c = d.coin_ch[i];
            if (c.mode != 3 && c.mode != 4)
                continue;
            if (!need(1))
                return -24;
            const int rep = zubJvioCheckReport(rx[pos++]);
            if (store)
                c.mode = rep > 0 ? c.mode + 2 : c.mode + 4;
            if (rep < 0)
                return rep;
        }
    }
    if (d.pck_analogue_in) {
        if ((r = report()) < 0)
            return r;
        const int n = d.pck_analogue_in;
        if (!need(2 * n))
            return -24;
        for (int i = 0; i < n; ++i, pos += 2)
            if (store && i < 16)
                d.analogue_in[i] = static_cast<std::uint16_t>(rx[pos] * 256 + rx[pos + 1]);
    }
    if (d.pck_rotary) {
        if ((r = report()) < 0)
            return r;
        const int n = d.pck_rotary;
        if (!need(2 * n))
            return -24;
        for (int i = 0; i < n; ++i, pos += 2)
            if (store && i < 8)
                d.rotary_enc[i] = static_cast<std::int16_t>(rx[pos] * 256 + rx[pos + 1]);
    }
    if (d.pck_key) {
        if ((r = report()) < 0)
            return r;
        if (!need(1))
            return -24;
        if (store)
            d.key = rx[pos];
        ++pos;
    }
    for (int ch = 0; ch < d.pck_screen; ++ch) {
        if ((r = report()) < 0)
            return r;
        if (!need(4))
            return -24;
        if (store && ch < 2) {
            d.screen_x[ch] = static_cast<std::uint16_t>(rx[pos] * 256 + rx[pos + 1]);
            d.screen_y[ch] = static_cast<std::uint16_t>(rx[pos + 2] * 256 + rx[pos + 3]);
        }
        pos += 4;
    }
    if (d.pck_general_sw) {
        if ((r = report()) < 0)
            return r;
        const int bytes = (d.pck_general_sw + 7) / 8;
        if (!need(bytes))
            return -24;
        for (int b = 0; b < bytes; b += 2) {
            const int hi = rx[pos + b];
            const int lo = b + 1 < bytes ? rx[pos + b + 1] : 0;
            if (store && b / 2 < 8)
                d.gsw[b / 2] = static_cast<std::uint16_t>(hi * 256 + lo);
        }
        pos += bytes;
    }
    if (d.pck_hopper) {
        const int channels = std::min<int>(d.pck_hopper, 8);
        for (int ch = 0; ch < channels; ++ch) {
            if ((r = report()) < 0)
                return r;
            if (!need(4))
                return -24;
            if (store) {
                stZubJvioHopperCh& h = d.hopper_ch[ch];
                h.status = rx[pos];
                h.hopper = (static_cast<std::uint32_t>(rx[pos + 1]) << 16) | (rx[pos + 2] << 8) | rx[pos + 3];
                adjustConfirm(h, h.hopper);
            }
            pos += 4;
        }
        for (int ch = 0; ch < channels; ++ch) {
            stZubJvioHopperCh& h = d.hopper_ch[ch];
            if (h.mode != 3 && h.mode != 4)
                continue;
            if (!need(1))
                return -24;
            const int rep = zubJvioCheckReport(rx[pos++]);
            if (store)
                h.mode = rep > 0 ? h.mode + 2 : h.mode + 4;
            if (rep < 0)
                return rep;
        }
    }
    if (d.pck_gout && (r = report()) < 0)
        return r;
    if (d.pck_analogue_out && (r = report()) < 0)
        return r;
    if (d.pck_char && d.char_len > 0) {
        if ((r = report()) < 0)
            return r;
        if (store && d.char_mode != 1)
            d.char_len = 0;
    }
    if (d.pck_sys) {
        if ((r = report()) < 0)
            return r;
        if (!need(1))
            return -24;
        if (store)
            d.dipsw = rx[pos];
        ++pos;
    }
    if (pos != end)
        return -24; // bytes after what the frame asked for
    return 1;
}

} // namespace

int zubJvioTxVsync(int n) {
    stZubJvioInfo& in = I();
    if (in.node_n == 0)
        return -11;
    if (n > in.node_n || n < 0)
        return -12;
    if (in.recon_enable == kZubJvioReconMarker) {
        zubJvioReconnection();
        if (in.recon_active == kZubJvioReconMarker)
            return -19;
    }
    in.trx_node = static_cast<std::uint8_t>(n);
    stZubJvioData& d = node(n);
    int p = frameStart(n);
    if (d.pck_player && d.pck_button) {
        put(p, 0x20);
        put(p, d.pck_player);
        put(p, (d.pck_button + 7) / 8);
    }
    if (d.pck_coin) {
        put(p, 0x21);
        put(p, d.pck_coin);
        for (int i = 0; i < std::min<int>(d.pck_coin, 4); ++i)
            adjustRequest(d.coin_ch[i], d.coin_ch[i].coin, 0x4000u, p, 0x35, 0x30, i + 1);
    }
    if (d.pck_analogue_in) {
        put(p, 0x22);
        put(p, d.pck_analogue_in);
    }
    if (d.pck_rotary) {
        put(p, 0x23);
        put(p, d.pck_rotary);
    }
    if (d.pck_key)
        put(p, 0x24);
    for (int ch = 1; ch <= d.pck_screen; ++ch) {
        put(p, 0x25);
        put(p, ch);
    }
    if (d.pck_general_sw) {
        put(p, 0x26);
        put(p, (d.pck_general_sw + 7) / 8);
    }
    if (d.pck_hopper) {
        const int channels = std::min<int>(d.pck_hopper, 8);
        for (int ch = 1; ch <= channels; ++ch) {
            put(p, 0x2E);
            put(p, ch);
        }
        for (int ch = 0; ch < channels; ++ch)
            adjustRequest(d.hopper_ch[ch], d.hopper_ch[ch].hopper, 0x1000000u, p, 0x31, 0x36, ch + 1);
    }
    if (d.pck_gout) {
        const int bytes = (d.pck_gout + 7) / 8;
        put(p, 0x32);
        put(p, bytes);
        for (int i = 0; i < bytes; ++i)
            put(p, i < 30 ? d.gout[i] : 0);
    }
    if (d.pck_analogue_out) {
        put(p, 0x33);
        put(p, d.pck_analogue_out);
        for (int i = 0; i < d.pck_analogue_out; ++i) {
            const int v = i < 8 ? d.adout[i] : 0;
            put(p, v >> 8);
            put(p, v & 0xFF);
        }
    }
    if (d.pck_char && d.char_len > 0) {
        put(p, 0x34);
        put(p, d.char_len);
        for (int i = 0; i < d.char_len; ++i)
            put(p, d.char_text[i]);
    }
    if (d.pck_sys) {
        put(p, 0x70);
        put(p, 0x03);
    }
    // Logical length after the sync: node, length, data, sum.
    const int logical = p; // node..last data byte is p - 1 bytes, plus the sum
    if (logical > 255)
        return -16;
    const int w = frameSend(p);
    if (w < 0)
        return w;
    ++zubjvio_data[0].ct;
    return in.tx_ix;
}

int zubJvioAckTxVsync() {
    stZubJvioInfo& in = I();
    if (in.node_n == 0)
        return -11;
    if (in.recon_enable == kZubJvioReconMarker && in.recon_active == kZubJvioReconMarker)
        return -19;
    stZubJvioData& d = node(in.trx_node);
    const int r = zubJvioRx();
    if (r < 0) {
        ++d.ct;
        return r;
    }
    int s = zubJvioCheckStatus();
    if (s > 0 && walkVsync(d, false) == -24) {
        ++d.ct; // the reply does not hold what the frame asked for: no good reply
        return -24;
    }
    d.ct = 0;
    if (s < 0)
        return s;
    s = walkVsync(d, true);
    if (zubjvio_data[1].testsw & 0x80)
        test_sw_latch = 1;
    if (test_sw_latch)
        zubjvio_data[1].testsw |= 0x80;
    return s;
}

// --- PL command and master identity

int zubJvioTxPl(int n, int p1, int p2, std::uint32_t force) {
    stZubJvioInfo& in = I();
    auto sendOne = [&](int target) {
        in.trx_node = static_cast<std::uint8_t>(target);
        int p = frameStart(target);
        put(p, 0x70);
        put(p, 0x18);
        put(p, 0x50);
        put(p, 0x4C);
        put(p, p1);
        put(p, p2);
        return frameSend(p);
    };
    if (n >= 1) {
        if (n > in.node_n)
            return -12;
        if (force != kZubJvioPlForce && node(n).uq_pl == 0)
            return -14;
        sendOne(n);
        return 1;
    }
    for (int t = 1; t <= in.node_n; ++t) {
        if (!(node(t).uq_pl || force == kZubJvioPlForce))
            continue;
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (sendOne(t) < 0)
                break;
            const int r = zubJvioAckTxPl();
            zubJvioWaitVsync();
            if (r > 0)
                break;
        }
    }
    return 1;
}

int zubJvioAckTxPl() {
    return plainAck();
}

int zubJvioTxMasterId(int n, const char* text) {
    stZubJvioInfo& in = I();
    const std::size_t len = text ? strnlen(text, 100) : 0;
    std::memcpy(zubjvio_data[0].id, text ? text : "", len);
    zubjvio_data[0].id[len] = 0;
    auto allowed = [&](int t) { return node(t).uq_maker || node(t).master_id_get == kZubJvioMasterIdMarker; };
    auto sendOne = [&](int target) {
        in.trx_node = static_cast<std::uint8_t>(target);
        int p = frameStart(target);
        put(p, 0x15);
        for (std::size_t i = 0; i < len; ++i)
            put(p, static_cast<std::uint8_t>(text[i]));
        put(p, 0);
        return frameSend(p);
    };
    if (n >= 1) {
        if (n > in.node_n)
            return -12;
        if (!allowed(n))
            return -14;
        sendOne(n);
        return 1;
    }
    for (int t = 1; t <= in.node_n; ++t) {
        if (!allowed(t))
            continue;
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (sendOne(t) < 0)
                break;
            const int r = zubJvioAckTxMasterId();
            zubJvioWaitVsync();
            if (r > 0)
                break;
        }
    }
    return 1;
}

int zubJvioAckTxMasterId() {
    return plainAck();
}
