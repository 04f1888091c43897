// A request frame and its reply described in words, for diagnosis.
#include "main/io/zubJvioPrivate.h"

#include <cstdarg>
#include <cstdio>

namespace {

struct stText {
    char* buf;
    int size;
    int total = 0;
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

} // namespace

int zubJvioAnalyzePacket(const std::uint8_t* sent, const std::uint8_t* received, char* buffer, int size) {
    stText o{buffer, size};
    if (buffer && size > 0)
        buffer[0] = 0;
    o("?\n");
    if (!sent || sent[0] != 0xE0)
        return 0;
    const int node = sent[1];
    if (!((node >= 1 && node <= 31) || node == 0xFF)) {
        o.total = 0;
        if (buffer && size > 0)
            buffer[0] = 0;
        o("Node Err\n");
        return o.total;
    }
    o.total = 0;
    if (buffer && size > 0)
        buffer[0] = 0;
    o("-> %02X\n", node);
    const int len = sent[2];
    const int end = 2 + len; // sum position; data 3 .. end - 1
    int p = 3;
    if (len >= 2 && sent[3] == 0xF0) {
        o(" %s\n", len >= 3 && sent[4] == 0xD9 ? "Reset ->" : "?");
        return o.total;
    }
    if (len >= 2 && sent[3] == 0xF2) {
        o(" Change Communication ->\n");
        return o.total;
    }
    if (!received || received[0] != 0xE0) {
        o("  Rx ?\n");
        return o.total;
    }
    if (received[1] != 0) {
        o("  Rx Node Err\n");
        return o.total;
    }
    if (received[3] != 1) {
        o("  Rx Status Err\n");
        return o.total;
    }
    const int rend = 2 + received[2];
    int q = 4;
    auto rx = [&](int i) -> int { return i < rend ? received[i] : 0; };
    while (p < end) {
        const int cmd = sent[p];
        auto arg = [&](int k) -> int { return p + k < end ? sent[p + k] : 0; };
        int consumed = 1;
        bool hasReply = true;
        switch (cmd) {
        case 0x10:
            o(" Get I/O ID\n");
            break;
        case 0x11:
            o(" %s\n", "Command Revision");
            break;
        case 0x12:
            o(" %s\n", "Jv Revision");
            break;
        case 0x13:
            o(" %s\n", "Communication Revision");
            break;
        case 0x14:
            o(" Function\n");
            break;
        case 0x15: {
            o(" MasterID ");
            int k = 1;
            while (p + k < end && sent[p + k] != 0)
                o("%c", sent[p + k++]);
            o("\n");
            consumed = k + 1;
            break;
        }
        case 0x20:
            o(" Sw %dplayer, %dbyte\n", arg(1), arg(2));
            consumed = 3;
            break;
        case 0x21:
            o(" Coin %dchannel\n", arg(1));
            consumed = 2;
            break;
        case 0x22:
            o(" %s %dchannel\n", "AnalogueInput", arg(1));
            consumed = 2;
            break;
        case 0x23:
            o(" %s %dchannel\n", "RotaryEncoder", arg(1));
            consumed = 2;
            break;
        case 0x24:
            o(" KeyCode=%02X\n", rx(q + 1));
            break;
        case 0x25:
            o(" ScreenPositionInput%d ", arg(1));
            consumed = 2;
            break;
        case 0x26:
            o(" GeneralSw %dbyte\n", arg(1));
            consumed = 2;
            break;
        case 0x2E:
            o(" Hopper%d ", arg(1));
            consumed = 2;
            break;
        case 0x2F:
            o("  Repeat\n");
            return o.total;
        case 0x30:
        case 0x35:
        case 0x31:
        case 0x36:
            o(" %s channel%d %04X\n",
              cmd == 0x30   ? "DecCoin"
              : cmd == 0x35 ? "IncCoin"
              : cmd == 0x31 ? "IncHopper"
                            : "DecHopper",
              arg(1), arg(2) * 256 + arg(3));
            consumed = 4;
            break;
        case 0x32: {
            o(" GeneralOutput %dbyte ", arg(1));
            for (int k = 0; k < arg(1); ++k)
                o("%02X ", arg(2 + k));
            o("\n");
            consumed = 2 + arg(1);
            break;
        }
        case 0x33: {
            o(" AnalogueOutput %dchannel ", arg(1));
            for (int k = 0; k < arg(1); ++k)
                o("%04X ", arg(2 + 2 * k) * 256 + arg(3 + 2 * k));
            o("\n");
            consumed = 2 + 2 * arg(1);
            break;
        }
        case 0x34: {
            o(" CharacterOutputCode %dbyte ", arg(1));
            for (int k = 0; k < arg(1); ++k)
                o("%02X ", arg(2 + k));
            o("\n");
            consumed = 2 + arg(1);
            break;
        }
        case 0x70:
            if (arg(1) == 0x03) {
                o(" Unique DipSw\n");
                consumed = 2;
            } else if (arg(1) == 0x18) {
                o(" Unique PL\n");
                consumed = 6;
            } else {
                o("  ?\n");
                return o.total;
            }
            break;
        case 0xF1:
            o(" Set Address %02X\n", arg(1));
            consumed = 2;
            break;
        default:
            o("  Undefined\n");
            return o.total;
        }
        if (hasReply) {
            const int report = rx(q++);
            if (report != 1) {
                o("  %s\n", report == 2   ? "Parameter Err 2"
                            : report == 3 ? "Parameter Err 3"
                            : report == 4 ? "Busy"
                                          : "?");
                return o.total;
            }
            switch (cmd) {
            case 0x10: {
                o("  ");
                while (q < rend && received[q] != 0)
                    o("%c", received[q++]);
                ++q;
                o("\n");
                break;
            }
            case 0x11:
            case 0x12:
            case 0x13:
                o("  %d.%d\n", rx(q) >> 4, rx(q) & 0xF);
                ++q;
                break;
            case 0x14:
                while (q + 4 <= rend && received[q] != 0) {
                    const int c = received[q], a = received[q + 1], b = received[q + 2], e = received[q + 3];
                    switch (c) {
                    case 1:
                        o("  %dPlayer, %dButton\n", a, b);
                        break;
                    case 2:
                        o("  %dCoin\n", a);
                        break;
                    case 3:
                        o("  %dAnalogueInput, %dBit\n", a, b);
                        break;
                    case 4:
                        o("  %dRotaryEncoder\n", a);
                        break;
                    case 5:
                        o("  KeyCode\n");
                        break;
                    case 6:
                        o("  %dScreenPositionInput, X%dbit, Y%dbit\n", e, a, b);
                        break;
                    case 7:
                        o("  %dGeneralSw\n", a * 256 + b);
                        break;
                    case 0x10:
                        o("  %dCardSystem\n", a);
                        break;
                    case 0x11:
                        o("  %dHopper\n", a);
                        break;
                    case 0x12:
                        o("  %dGeneralOutput\n", a);
                        break;
                    case 0x13:
                        o("  %dAnalogueOutput\n", a);
                        break;
                    case 0x14:
                        o("  Panel %dCharacter, %dLine, Code%d\n", a, b, e);
                        break;
                    case 0x15:
                        o("  Backup\n");
                        break;
                    default:
                        break;
                    }
                    q += 4;
                }
                ++q;
                break;
            case 0x15:
            case 0x30:
            case 0x35:
            case 0x31:
            case 0x36:
            case 0x32:
            case 0x33:
            case 0x34:
            case 0xF1:
                o("  OK\n");
                break;
            case 0x20: {
                o("  TestSw=%02X\n", rx(q++));
                for (int pl = 0; pl < arg(1); ++pl) {
                    o("  %dP ", pl + 1);
                    for (int k = 0; k < arg(2); ++k)
                        o("%02X ", rx(q++));
                    o("\n");
                }
                break;
            }
            case 0x21:
                o("  ");
                for (int k = 0; k < arg(1); ++k, q += 2)
                    o("%01X %04X ", rx(q) >> 6, (rx(q) & 0x3F) * 256 + rx(q + 1));
                o("\n");
                break;
            case 0x22:
            case 0x23:
                o("  ");
                for (int k = 0; k < arg(1); ++k, q += 2)
                    o("%04X ", rx(q) * 256 + rx(q + 1));
                o("\n");
                break;
            case 0x24:
                ++q;
                break;
            case 0x25:
                o("X=%04X, Y=%04X\n", rx(q) * 256 + rx(q + 1), rx(q + 2) * 256 + rx(q + 3));
                q += 4;
                break;
            case 0x26:
                o("  ");
                for (int k = 0; k < arg(1); ++k)
                    o("%02X ", rx(q++));
                o("\n");
                break;
            case 0x2E:
                o("%08X, Status=%02X\n", (rx(q + 1) << 16) | (rx(q + 2) << 8) | rx(q + 3), rx(q));
                q += 4;
                break;
            case 0x70:
                if (arg(1) == 0x03)
                    o("  %02X\n", rx(q++));
                else
                    o("  %s\n", arg(4) == 0 ? "Stop" : "Start");
                break;
            default:
                break;
            }
        }
        p += consumed;
    }
    return o.total;
}
