// Bring-up of the JVS line, reconnection, and the feature settings of the tick.
#include "main/io/zubJvioPrivate.h"

#include <cstring>
#include <type_traits>

using namespace nsZubJvio;

namespace {

stZubJvioInfo& I() {
    return zubjvio_info;
}
std::int32_t& W() {
    return zubjvio_data[0].ct;
}

void markLinked() {
    zubjvio_data[0].status = 1;
    for (int n = 1; n < kZubJvioNodes; ++n)
        if (zubjvio_data[n].flag)
            zubjvio_data[n].status = 2;
}

void sendReset(bool clear) {
    zubJvioTxReset(clear ? 1 : 0);
}

} // namespace

int zubJvioConnection(char* log, int logSize) {
    stZubJvioInfo& in = I();
    if (log && logSize > 0)
        log[0] = 0;
    int r;
    switch (in.con_mode) {
    case 0:
        logAppend(log, logSize, "Init\n");
        in.node_n = 0;
        in.node_ix = 1;
        W() = 0;
        in.con_mode = 1;
        break;
    case 1:
        if (++W() > 29) {
            logAppend(log, logSize, "Tx Reset command 1s\n");
            std::memset(zubjvio_data, 0, sizeof zubjvio_data);
            sendReset(false);
            W() = 0;
            in.con_mode = 2;
        }
        break;
    case 2:
        if (++W() > 29) {
            logAppend(log, logSize, "Tx Reset command 2s\n");
            sendReset(false);
            W() = 0;
            in.con_mode = 3;
        }
        break;
    case 3:
        if (W() + 1 > 39) {
            W() = 0;
            in.con_mode = 4;
        } else {
            ++W();
        }
        break;
    case 4:
        logAppend(log, logSize, "Tx Address command %d\n", in.node_ix);
        zubJvioTxAddress(in.node_ix);
        in.con_mode = 5;
        break;
    case 5:
        r = zubJvioAckTxAddress();
        if (r > 0) {
            logAppend(log, logSize, "Rx Address command %d: OK %d\n", in.node_ix, 1);
            ++in.node_ix;
            W() = 0;
            in.con_mode = 6;
        } else {
            logAppend(log, logSize, "Rx Address command %d: NG %d\n", in.node_ix, r);
            ++in.con_err_ct;
            in.node_ix = 1;
            W() = 0;
            in.con_mode = 7;
        }
        break;
    case 6:
        if (++W() > 2) {
            in.node_n = static_cast<std::uint8_t>(in.node_ix - 1);
            in.con_mode = 10;
        }
        break;
    case 7:
        if (++W() > 119) {
            logAppend(log, logSize, "Tx Reset command 1\n");
            std::memset(zubjvio_data, 0, sizeof zubjvio_data);
            sendReset(false);
            W() = 0;
            in.con_mode = 8;
        }
        break;
    case 8:
        if (++W() > 119) {
            logAppend(log, logSize, "Tx Reset command 2\n");
            sendReset(false);
            W() = 0;
            in.con_mode = 9;
        }
        break;
    case 9:
        if (++W() > 119)
            in.con_mode = 4;
        break;
    case 10:
        if (in.node_n == 0) {
            in.con_mode = 17;
        } else {
            in.node_ix = 1;
            in.con_mode = 11;
        }
        break;
    case 11:
        logAppend(log, logSize, "Tx Revision command %d\n", in.node_ix);
        zubJvioTxRevision(in.node_ix);
        in.con_mode = 12;
        break;
    case 12:
        r = zubJvioAckTxRevision();
        if (r > 0) {
            logAppend(log, logSize, "Rx Revision command %d: OK %d\n", in.node_ix, 1);
            if (in.node_ix + 1 <= in.node_n) {
                ++in.node_ix;
                in.con_mode = 11;
            } else {
                in.node_ix = 1;
                in.con_mode = 13;
            }
        } else {
            logAppend(log, logSize, "Rx Revision command %d: NG %d\n", in.node_ix, r);
            W() = 0;
            in.con_mode = 7;
        }
        break;
    case 13:
        logAppend(log, logSize, "Tx I/O ID command %d\n", in.node_ix);
        zubJvioTxIoId(in.node_ix);
        in.con_mode = 14;
        break;
    case 14:
        r = zubJvioAckTxIoId();
        if (r > 0) {
            logAppend(log, logSize, "Rx I/O ID command %d: OK %d\n", in.node_ix, 1);
            if (++in.node_ix > in.node_n) {
                in.node_ix = 1;
                in.con_mode = 15;
            } else {
                in.con_mode = 13;
            }
        } else {
            logAppend(log, logSize, "Rx I/O ID command %d: NG %d\n", in.node_ix, r);
            W() = 0;
            in.con_mode = 7;
        }
        break;
    case 15:
        logAppend(log, logSize, "Tx Function command %d\n", in.node_ix);
        zubJvioTxFunction(in.node_ix);
        in.con_mode = 16;
        break;
    case 16:
        r = zubJvioAckTxFunction();
        if (r > 0) {
            logAppend(log, logSize, "Rx Function command %d: OK %d\n", in.node_ix, 1);
            if (++in.node_ix > in.node_n)
                in.con_mode = 17;
            else
                in.con_mode = 15;
        } else {
            logAppend(log, logSize, "Rx Function command %d: NG %d\n", in.node_ix, r);
            W() = 0;
            in.con_mode = 7;
        }
        break;
    case 17:
        logAppend(log, logSize, "End NodeN=%d\n", in.node_n);
        markLinked();
        in.con_mode = 0;
        return 0;
    default:
        logAppend(log, logSize, "con_mode err %d\n", in.con_mode);
        break;
    }
    return in.con_mode;
}

namespace {

char g_saved_id[102];

void restart() {
    I().node_ix = 1;
    W() = 0;
    I().recon_mode = 2;
}

} // namespace

int zubJvioReconnection() {
    stZubJvioInfo& in = I();
    stZubJvioData* d = zubjvio_data;
    switch (in.recon_mode) {
    case 0: {
        if (in.node_n == 0)
            break;
        int ok = 0;
        for (int n = 1; n <= in.node_n && n < kZubJvioNodes; ++n)
            if (d[n].flag && d[n].status == 2 && d[n].ct < 192)
                ++ok;
        if (ok != in.node_n) {
            in.recon_active = kZubJvioReconMarker;
            in.recon_mode = 1;
        }
        break;
    }
    case 1:
        for (int n = 0; n < kZubJvioNodes; ++n) {
            d[n].flag = 0;
            d[n].status = 0;
            d[n].ct = 0;
        }
        sendReset(false);
        in.node_ix = 1;
        W() = 0;
        in.recon_mode = 3;
        break;
    case 2:
    case 3:
        if (++W() > 119) {
            sendReset(false);
            W() = 0;
            ++in.recon_mode;
        }
        break;
    case 4:
        if (++W() > 119) {
            in.node_ix = 1;
            in.recon_mode = 5;
        }
        break;
    case 5:
        zubJvioTxAddress(in.node_ix);
        in.recon_mode = 6;
        break;
    case 6:
        if (zubJvioAckTxAddress() > 0) {
            ++in.node_ix;
            W() = 0;
            in.recon_mode = 7;
        } else {
            restart();
        }
        break;
    case 7:
        if (++W() > 2) {
            if (in.node_n != in.node_ix - 1) {
                restart();
            } else {
                in.node_ix = 1;
                in.recon_mode = 8;
            }
        }
        break;
    case 8:
        std::memcpy(g_saved_id, d[in.node_ix & 0x1F].id, sizeof g_saved_id);
        zubJvioTxIoId(in.node_ix);
        in.recon_mode = 9;
        break;
    case 9:
        if (zubJvioAckTxIoId() > 0) {
            if (std::memcmp(d[in.node_ix & 0x1F].id, g_saved_id, sizeof g_saved_id) != 0) {
                restart();
            } else if (++in.node_ix <= in.node_n) {
                in.recon_mode = 8;
            } else {
                in.recon_mode = 10;
            }
        } else {
            restart();
        }
        break;
    case 10:
        if (d[0].id[0] != 0) {
            in.node_ix = 1;
            in.recon_mode = 11;
        } else {
            in.recon_mode = 14;
        }
        break;
    case 11: {
        if (in.node_ix > in.node_n) {
            in.recon_mode = 13;
            break;
        }
        const stZubJvioData& n = d[in.node_ix & 0x1F];
        if (n.uq_maker == 0 && n.master_id_get != kZubJvioMasterIdMarker) {
            in.recon_mode = 13;
            break;
        }
        zubJvioTxMasterId(in.node_ix, d[0].id);
        in.recon_mode = 12;
        break;
    }
    case 12:
        if (zubJvioAckTxMasterId() > 0)
            in.recon_mode = 13;
        else
            restart();
        break;
    case 13:
        ++in.node_ix;
        in.recon_mode = in.node_ix <= in.node_n ? 11 : 14;
        break;
    case 14:
        in.node_ix = 1;
        in.recon_mode = 15;
        break;
    case 15:
        if (in.node_ix > in.node_n || d[in.node_ix & 0x1F].uq_pl == 0) {
            in.recon_mode = 17;
            break;
        }
        zubJvioTxPl(in.node_ix, 0x14, 0x40, 0);
        in.recon_mode = 16;
        break;
    case 16:
        if (zubJvioAckTxPl() > 0)
            in.recon_mode = 17;
        else
            restart();
        break;
    case 17:
        ++in.node_ix;
        in.recon_mode = in.node_ix <= in.node_n ? 15 : 18;
        break;
    case 18:
        markLinked();
        in.recon_mode = 0;
        in.recon_active = 0;
        break;
    default:
        in.recon_mode = 0;
        break;
    }
    return in.recon_mode;
}

int zubJvioGetConnectionInfo(int n) {
    stZubJvioInfo& in = I();
    if (in.recon_mode != 0)
        return -19;
    if (zubjvio_data[0].status == 0)
        return 0;
    if (in.node_n == 0)
        return -11;
    if (n > in.node_n)
        return -12;
    auto linked = [](int k) {
        const stZubJvioData& d = zubjvio_data[k & 0x1F];
        return d.flag && d.status == 2 && d.ct <= 63;
    };
    if (n >= 1)
        return linked(n) ? in.node_n : -18;
    for (int k = 1; k <= in.node_n; ++k) {
        if (in.recon_mode != 0)
            return -19;
        if (!linked(k))
            return -18;
    }
    return in.node_n;
}

int zubJvioCheckRevisionError() {
    for (int n = 1; n <= zubjvio_info.node_n && n < kZubJvioNodes; ++n)
        if (zubjvio_data[n].rev_jv == 0x10 && zubjvio_data[n].rev_command == 0x10)
            return -17;
    return 1;
}

int zubJvioGetSense() {
    return 0;
}

char* zubJvioGetIoId(int n, const char* which, char* out) {
    out[0] = 0;
    const char* id = zubjvio_data[n & 0x1F].id;
    const std::size_t len = strnlen(id, 99);
    int field;
    switch (which ? which[0] : 0) {
    case 'A':
    case 'a':
        std::memcpy(out, id, len);
        out[len] = 0;
        return out;
    case 'M':
    case 'm':
        field = 0;
        break;
    case 'I':
    case 'i':
        field = 1;
        break;
    case 'V':
    case 'v':
        field = 2;
        break;
    case 'D':
    case 'd':
        field = 3;
        break;
    default:
        return out;
    }
    std::size_t start = 0;
    for (int k = 0; k < field; ++k) {
        const void* semi = std::memchr(id + start, ';', len - start);
        if (!semi)
            return out;
        start = static_cast<std::size_t>(static_cast<const char*>(semi) - id) + 1;
    }
    std::size_t stop = start;
    while (stop < len && id[stop] != ';')
        ++stop;
    std::memcpy(out, id + start, stop - start);
    out[stop - start] = 0;
    return out;
}

int zubJvioSetFuncIo(int n, const char* letter, int amount) {
    stZubJvioInfo& in = I();
    if (in.node_n == 0)
        return -11;
    if (n > in.node_n || n < 0)
        return -12;
    if (amount < 0)
        return -14;
    stZubJvioData& d = zubjvio_data[n & 0x1F];
    const bool fresh = d.rev_command >= 0x13 && d.rev_jv >= 0x30;
    auto limited = [&](int cap, int limit, auto& field) {
        if (cap == 0)
            return -14;
        if (amount > limit)
            return -13;
        const int v = amount < cap ? amount : cap;
        field = static_cast<std::remove_reference_t<decltype(field)>>(v);
        return v;
    };
    auto onOff = [&](bool cap, std::uint8_t& field) {
        if (!cap)
            return -14;
        field = amount > 0 ? 1 : 0;
        return static_cast<int>(field);
    };
    switch (letter ? letter[0] : 0) {
    case 'P':
        return limited(d.cap_player, 4, d.pck_player);
    case 'B':
        return limited(d.cap_button, 64, d.pck_button);
    case 'C':
        return limited(fresh ? d.cap_coin + d.cap_card : d.cap_coin, 4, d.pck_coin);
    case 'A':
        return limited(d.cap_analogue_in, 16, d.pck_analogue_in);
    case 'R':
        return limited(d.cap_rotary, 8, d.pck_rotary);
    case 'K':
        return onOff(d.cap_key != 0, d.pck_key);
    case 'S':
        return limited(d.cap_screen_channel, 2, d.pck_screen);
    case 'H':
        return limited(d.cap_hopper, 8, d.pck_hopper);
    case 'G':
        return limited(d.cap_gout, 240, d.pck_gout);
    case 'O':
        return limited(d.cap_analogue_out, 8, d.pck_analogue_out);
    case 'W':
        return limited(d.cap_general_sw, 64, d.pck_general_sw);
    case 'T':
        return onOff(d.cap_char_x != 0 && d.cap_char_y != 0, d.pck_char);
    default:
        return -15;
    }
}

int zubJvioSetFuncIoUnique(int n, const char* letter, int on) {
    stZubJvioInfo& in = I();
    if (in.node_n == 0)
        return -11;
    if (n > in.node_n || n < 0)
        return -12;
    if (!letter || letter[0] != 'D')
        return -15;
    stZubJvioData& d = zubjvio_data[n & 0x1F];
    if (d.uq_sys == 0)
        return -14;
    d.pck_sys = on > 0 ? 1 : 0;
    return d.pck_sys;
}

int zubJvioTxMasterIdOpenGate(int n) {
    stZubJvioInfo& in = I();
    if (n == 0) {
        for (int k = 1; k <= in.node_n && k < kZubJvioNodes; ++k)
            zubjvio_data[k].master_id_get = kZubJvioMasterIdMarker;
        return 1;
    }
    if (n > in.node_n || n < 0)
        return -12;
    zubjvio_data[n & 0x1F].master_id_get = kZubJvioMasterIdMarker;
    return 1;
}
