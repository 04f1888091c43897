// Service switch counting, the copy to and from the public records, and the
// driver's text reports.
#include "main/io/zubJvioPrivate.h"

#include <cstdio>
#include <cstring>

using namespace nsZubJvio;

namespace {

// Bounded output: each piece is cut at the end of the buffer; the pieces'
// full lengths are summed, and nothing more is written once the sum has
// reached the size.
struct stOut {
    char* buf;
    int size;
    int total = 0;
    stOut(char* b, int s) : buf(b), size(s) {
        if (buf && size > 0)
            buf[0] = 0;
    }
    void operator()(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        if (!buf || size <= 0 || total >= size)
            return;
        va_list ap;
        va_start(ap, fmt);
        const int n = vsnprintf(buf + total, static_cast<std::size_t>(size - total), fmt, ap);
        va_end(ap);
        if (n > 0)
            total += n;
    }
};

void dump(stOut& o, const std::uint8_t* bytes, int n) {
    for (int i = 0; i < n; ++i) {
        o("%02X ", bytes[i]);
        if (i % 16 == 15)
            o("\n");
    }
    o("\n");
}

} // namespace

void zubJvioService() {
    for (int n = 1; n <= zubjvio_info.node_n && n < kZubJvioNodes; ++n) {
        stZubJvioData& d = zubjvio_data[n];
        stZubJvioServiceCh& s = d.service_ch[0];
        const bool pressed = (d.sw[0][0] & 0x4000) != 0;
        switch (s.mode) {
        case 0:
            if (pressed) {
                s.timer = 1;
                s.mode = 1;
            }
            break;
        case 1:
            if (pressed) {
                ++s.timer;
                if (s.timer == 6 && s.service < 0x3FFF)
                    ++s.service;
                if (s.timer > 600) {
                    s.timer = 0;
                    s.mode = 3;
                }
            } else if (s.timer < 6) {
                s.mode = 0;
            } else {
                s.timer = 0;
                s.mode = 2;
            }
            break;
        case 2:
        case 3:
            if (pressed) {
                s.timer = 0;
            } else if (++s.timer >= (s.mode == 2 ? 4 : 60)) {
                s.mode = 0;
            }
            break;
        default:
            s.mode = 0;
            break;
        }
        if (s.inc) {
            const unsigned v = s.service + s.inc;
            s.service = static_cast<std::uint16_t>(v > 0x3FFF ? 0x3FFF : v);
            s.inc = 0;
        }
        if (s.dec) {
            s.service = static_cast<std::uint16_t>(s.dec > s.service ? 0 : s.service - s.dec);
            s.dec = 0;
        }
    }
}

void zubJvioService2() {
    if (test_sw_latch)
        zubjvio_data[1].testsw |= 0x80;
    for (int n = 0; n < kZubJvioNodes; ++n) {
        const stZubJvioData& d = zubjvio_data[n];
        stZubJvioPublic& p = zubjvio[n];
        p.testsw = d.testsw;
        p.dipsw = d.dipsw;
        p.key = d.key;
        std::memcpy(p.sw, d.sw, sizeof p.sw);
        std::memcpy(p.coin_ch, d.coin_ch, sizeof p.coin_ch);
        std::memcpy(p.service_ch, d.service_ch, sizeof p.service_ch);
        std::memcpy(p.analogue_in, d.analogue_in, sizeof p.analogue_in);
        std::memcpy(p.gsw, d.gsw, sizeof p.gsw);
        std::memcpy(zubjvio_data[n].adout, p.adout, sizeof p.adout);
        std::memcpy(zubjvio_data[n].gout, p.gout, sizeof p.gout);
    }
}

void zubJvioClearTestSwitch() {
    test_sw_latch = 0;
}

// --- reports

int zubJvioTxReport(char* buffer, int size) {
    stOut o(buffer, size);
    const stZubJvioInfo& in = zubjvio_info;
    o("txbuf\n");
    dump(o, in.txbuf, in.txbuf[2] + 3);
    dump(o, in.txwire, in.txed_ix < 544 ? in.txed_ix : 544);
    return o.total;
}

int zubJvioRxReport(char* buffer, int size) {
    stOut o(buffer, size);
    const stZubJvioInfo& in = zubjvio_info;
    o("rxbuf\n");
    dump(o, in.rxbuf, in.rxbuf[2] + 3);
    dump(o, in.rxwire, in.rxed_ix < 544 ? in.rxed_ix : 544);
    return o.total;
}

int zubJvioJvioInfoReport(char* buffer, int size) {
    if (size == 0)
        return 0;
    stOut o(buffer, size);
    const stZubJvioInfo& in = zubjvio_info;
    o("node_n=%d, node_ix=%d, ack_time=%d, trx_node=%d, trx_channel=%d\n", in.node_n, in.node_ix, in.ack_time,
      in.trx_node, in.trx_channel);
    o("receive_ct=%d, rx_packet_ct=%d, rx_step=%d, rx_byte=%d, rx_code=%02X\n", in.receive_ct,
      in.rx_packet_ct, in.rx_step, in.rx_byte, in.rx_code);
    o("tx_ix=%d, txed_ix=%d, rx_ix=%d, rxed_ix=%d\n", in.tx_ix, in.txed_ix, in.rx_ix, in.rxed_ix);
    o("con_mode=%d\n", in.con_mode);
    return o.total;
}

int zubJvioComReport(char* buffer, int size) {
    if (size == 0)
        return 0;
    stOut o(buffer, size);
    const stZubJvioInfo& in = zubjvio_info;
    o("term c_iflag=%x, c_oflag=%x, c_cflag=%x, c_lflag=%x\n", in.term.c_iflag, in.term.c_oflag,
      in.term.c_cflag, in.term.c_lflag);
    o("term keep c_iflag=%x, c_oflag=%x, c_cflag=%x, c_lflag=%x\n", in.term_keep.c_iflag,
      in.term_keep.c_oflag, in.term_keep.c_cflag, in.term_keep.c_lflag);
    o(" c_i IGNBRK=%x, BRKINT=%x, IGNPAR=%x, PARMRK=%x, INPCK=%x, ISTRIP=%x, INLCR=%x, IGNCR=%x, ICRNL=%x, "
      "IXON=%x, IXOFF=%x\n",
      IGNBRK, BRKINT, IGNPAR, PARMRK, INPCK, ISTRIP, INLCR, IGNCR, ICRNL, IXON, IXOFF);
    o(" c_o OPOST=%x, ONLCR=%x, OCRNL=%x\n", OPOST, ONLCR, OCRNL);
    o(" c_c CS5,6,7,8=%x,%x,%x,%x, CSTOPB=%x, CREAD=%x, PARENB=%x, PARODD=%x, HUPCL=%x, CLOCAL=%x, "
      "CRTSCTS=%x\n",
      CS5, CS6, CS7, CS8, CSTOPB, CREAD, PARENB, PARODD, HUPCL, CLOCAL, static_cast<unsigned>(CRTSCTS));
    o(" c_l ISIG=%x, ICANON=%x, ECHO=%x, ECHOE=%x, ECHOK=%x, ECHONL=%x, NOFLSH=%x, TOSTOP=%x, IEXTEN=%x\n",
      ISIG, ICANON, ECHO, ECHOE, ECHOK, ECHONL, NOFLSH, TOSTOP, IEXTEN);
    o("in speed=%x, out speed=%x\n", in.in_speed, in.out_speed);
    o("in speed keep=%x, out speed keep=%x\n", in.in_speed_keep, in.out_speed_keep);
    o(" B9600=%X, B115200=%X\n", B9600, B115200);
    o("exar config rx_trigger=%x, rx_hysteresis=%x, rs485_enable=%x, rs485_delay=%x\n", in.exar[0],
      in.exar[1], in.exar[2], in.exar[3]);
    o("exar config keep rx_trigger=%x, rx_hysteresis=%x, rs485_enable=%x, rs485_delay=%x\n", in.exar_keep[0],
      in.exar_keep[1], in.exar_keep[2], in.exar_keep[3]);
    return o.total;
}

int zubJvioReport(char* buffer, int size, int node, const char* section) {
    stOut o(buffer, size);
    const stZubJvioData& d = zubjvio_data[node & 0x1F];
    if (node == 0) {
        o("Master\n");
        o(" flag=%d, status=%d, ct=%d\n", d.flag, d.status, d.ct);
        o(" id=\"%s\"\n", d.id);
        if (zubjvio_info.node_n == 0)
            o("I/O PCB is not connected.\n");
        return o.total;
    }
    switch (section ? section[0] : 0) {
    case 'V':
        o("I/O PCB %d\n", node);
        o(" flag=%d, status=%d, ct=%d\n", d.flag, d.status, d.ct);
        o(" revision: command=%x, jv=%x, comm=%x\n", d.rev_command, d.rev_jv, d.rev_comm);
        o(" id=\"%s\"\n", d.id);
        break;
    case 'F':
        o(" function:\n");
        o("   player=%d, button=%d, coin=%d, rotary=%d, key=%d\n", d.cap_player, d.cap_button, d.cap_coin,
          d.cap_rotary, d.cap_key);
        o("   analogue in: channel=%d, bit=%d\n", d.cap_analogue_in, d.cap_analogue_bit);
        o("   screen posion: channed=%d, xbit=%d, ybit=%d\n", d.cap_screen_channel, d.cap_screen_xbit,
          d.cap_screen_ybit);
        o("   card=%d, hopper=%d, backup=%d\n", d.cap_card, d.cap_hopper, d.cap_backup);
        o("   g out=%d, analogue out=%d, general sw=%d\n", d.cap_gout, d.cap_analogue_out, d.cap_general_sw);
        o("   character out: code=%x, x=%d, y=%d\n", d.cap_char_code, d.cap_char_x, d.cap_char_y);
        o("   unique: Quorvo=%d, sys=%d, pl=%d, led=%d, memory card=%d\n", d.uq_maker, d.uq_sys, d.uq_pl,
          d.uq_led, d.uq_memory_card);
        break;
    case 'P':
        o(" pck:\n");
        o("   player=%d, button=%d, coin=%d, rotary=%d, key=%d\n", d.pck_player, d.pck_button, d.pck_coin,
          d.pck_rotary, d.pck_key);
        o("   analogue in=%d, screen position=%d\n", d.pck_analogue_in, d.pck_screen);
        o("   hopper=%d, character out=%d\n", d.pck_hopper, d.pck_char);
        o("   g out=%d, analogue out=%d, general sw=%d\n", d.pck_gout, d.pck_analogue_out, d.pck_general_sw);
        o("   unique: sys=%d\n", d.pck_sys);
        break;
    case 'C':
        o("coin ");
        for (int c = 0; c < 4; ++c) {
            const stZubJvioCoinCh& k = d.coin_ch[c];
            o(" channel %d: coin=%x, inc=%x, dec=%x, status=%x, sinfo=%x, mode=%d, retry=%d, cid=%x\n", c + 1,
              k.coin, k.inc, k.dec, k.status, k.sinfo, k.mode, k.retry, k.cid);
        }
        o("service ");
        for (int c = 0; c < 4; ++c) {
            const stZubJvioServiceCh& k = d.service_ch[c];
            o(" channel %d: service=%x, inc=%x, dec=%x, timer=%x, mode=%d\n", c + 1, k.service, k.inc, k.dec,
              k.timer, k.mode);
        }
        break;
    case 'H':
        o("hopper ");
        for (int c = 0; c < 8; ++c) {
            const stZubJvioHopperCh& k = d.hopper_ch[c];
            o(" channel %d: hopper=%x, inc=%x, dec=%x, status=%x, mode=%d, retry=%d, cid=%x\n", c + 1,
              k.hopper, k.inc, k.dec, k.status, k.mode, k.retry, k.cid);
        }
        break;
    case 'I':
        o("testsw=%02X, dipsw=%02X, key=%02X\n", d.testsw, d.dipsw, d.key);
        for (int p = 0; p < 4; ++p) {
            o("sw%dp ", p + 1);
            for (int w = 0; w < 4; ++w)
                o("%04X ", d.sw[p][w]);
            o("\n");
        }
        o("analogue in ");
        for (int i = 0; i < 16; ++i)
            o("%04X ", d.analogue_in[i]);
        o("\nrotary encoder ");
        for (int i = 0; i < 8; ++i)
            o("%04X ", static_cast<unsigned>(static_cast<int>(d.rotary_enc[i])) & 0xFFFFFFFFu);
        o("\nscreen position\n");
        for (int i = 0; i < 2; ++i)
            o(" %d X=%04X Y=%04X\n", i + 1, d.screen_x[i], d.screen_y[i]);
        o("gsw ");
        for (int i = 0; i < 8; ++i)
            o("%04X ", d.gsw[i]);
        o("\n");
        break;
    case 'O':
        o("gout ");
        for (int i = 0; i < 30; ++i)
            o("%02X ", d.gout[i]);
        o("\nadout ");
        for (int i = 0; i < 8; ++i)
            o("%04X ", d.adout[i]);
        o("\nled ");
        o("master_id_get=%x\n", d.master_id_get);
        break;
    default:
        return 0;
    }
    return o.total;
}

char* zubJvioGetIoMonitor(int node, int line, char* buffer, int size) {
    if (!buffer || size <= 0)
        return buffer;
    buffer[0] = 0;
    const std::size_t n = static_cast<std::size_t>(size);
    const stZubJvioData& d = zubjvio_data[node & 0x1F];
    if (node == 0) {
        if (line == 0) {
            if (d.status != 0)
                snprintf(buffer, n, "Master (%c.%c%c):  %d", '1', '0', '3', d.ct);
            else
                snprintf(buffer, n, "Master (%c.%c%c):  Reset %d", '1', '0', '3', d.ct);
        } else {
            snprintf(buffer, n, " %s", d.id);
        }
        return buffer;
    }
    if (line == 0) {
        if (d.status == 0)
            snprintf(buffer, n, "I/O PCB %d:  Nothing", node);
        else if (d.status == 1)
            snprintf(buffer, n, "I/O PCB %d:  Address", node);
        else if (d.ct < 64)
            snprintf(buffer, n, "I/O Board %d:  Link OK", node);
        else
            snprintf(buffer, n, "I/O PCB %d:  Link Error %d", node, d.ct);
    } else if (line == 1) {
        if (d.status > 1)
            snprintf(buffer, n, " %s", d.id);
    } else if (d.status > 1) {
        snprintf(buffer, n, " %dP-%dSw,%dCoin,%dAdin,%dGout,%dAdout,%dSpi", d.cap_player, d.cap_button,
                 d.cap_coin, d.cap_analogue_in, d.cap_gout, d.cap_analogue_out, d.cap_screen_channel);
    }
    return buffer;
}

int zubJvioSetError(char* buffer, int size, int used, int code, int result, int err, int send, int receive) {
    stZubJvioInfo& in = zubjvio_info;
    in.err_code = code;
    in.err_result = result;
    in.err_no = err;
    in.err_send = static_cast<std::uint8_t>(send);
    in.err_receive = static_cast<std::uint8_t>(receive);
    if (!buffer || used >= size || used < 0)
        return 0;
    char* out = buffer + used;
    const std::size_t room = static_cast<std::size_t>(size - used);
    int n;
    switch (code) {
    case -1:
        n = snprintf(out, room, " open err %d, errno %d\n", result, err);
        break;
    case -2:
        n = snprintf(out, room, " tcgetattr err %d, errno %d\n", result, err);
        break;
    case -3:
        n = snprintf(out, room, " tcsetattr err %d, errno %d\n", result, err);
        break;
    case -4:
        n = snprintf(out, room, " ioctl get err %d, errno %d\n", result, err);
        break;
    case -5:
        n = snprintf(out, room, " ioctl set err %d, errno %d\n", result, err);
        break;
    case -11:
        n = snprintf(out, room, " I/O PCB is not connected\n");
        break;
    case -34:
        n = snprintf(out, room, " Node mismatch: Send=%x, Receive=%x\n", send & 0xFF, receive & 0xFF);
        break;
    default: {
        const char* f = nullptr;
        switch (code) {
        case -12:
            f = " Node err %x\n";
            break;
        case -13:
            f = " Function err %x\n";
            break;
        case -14:
            f = " I/O PCB dose not have this function %x\n";
            break;
        case -15:
            f = " Undefined function %x\n";
            break;
        case -16:
            f = " Overflow of send buffer %x\n";
            break;
        case -21:
            f = " Receive err %x\n";
            break;
        case -22:
            f = " Acknowledge time out %x\n";
            break;
        case -23:
            f = " Node err of received packet %x\n";
            break;
        case -24:
            f = " Byte count err of received packet %x\n";
            break;
        case -25:
            f = " Sum err of received packet %x\n";
            break;
        case -26:
            f = " Step err %x\n";
            break;
        case -27:
            f = " Acknowledge status is command unknown %x\n";
            break;
        case -28:
            f = " Acknowledge status is sum err %x\n";
            break;
        case -29:
            f = " Acknowledge status is overflow %x\n";
            break;
        case -30:
            f = " Acknowledge status is err %x\n";
            break;
        case -31:
            f = " Acknowledge parameter err2 %x\n";
            break;
        case -32:
            f = " Acknowledge parameter err3 %x\n";
            break;
        case -33:
            f = " Acknowledge parameter err %x\n";
            break;
        case -40:
        case -41:
            f = " Dec coin err %x\n";
            break;
        case -50:
            f = " Acknowledge parameter busy %x\n";
            break;
        default:
            break;
        }
        if (code == -17)
            n = snprintf(out, room, " JV revision mismatch %x %x\n", send & 0xFF, receive & 0xFF);
        else if (f)
            n = snprintf(out, room, f, send & 0xFF);
        else
            n = snprintf(out, room, " ? %d\n", code);
        break;
    }
    }
    return n < 0 ? 0 : n;
}
