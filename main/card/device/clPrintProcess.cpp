// The card face print layouts: the upper and lower halves of a current card,
// the used mark of any other card, and the operator's test print.
#include "main/car/clEffNameType.h"
#include "main/car/nsCarParts.h"
#include "main/card/device/clCardPrinter.h"
#include "main/card/device/clCardServiceProcesses.h"
#include "main/util/text/TextConvert.h"
#include "main/util/text/clRandom.h"
#include "tables/card/CardTables.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using tdPrint = clCardDeviceGameService::clPrintProcess;

std::string sjis(const wchar_t* text) {
    return Unicode2Sjis(text);
}

const wchar_t* const kMarksA[5] = {L"\u3000", L"\u25CB", L"\u25C7", L"\u25B3", L"\u2606"};
const wchar_t* const kMarksB[5] = {L"\u3000", L"\u25CF", L"\u25C6", L"\u25B2", L"\u2605"};

// Full-width digit of '0'..'9'; anything else the full-width space.
std::string wideDigit(char c) {
    if (c < '0' || c > '9')
        return sjis(L"\u3000");
    const wchar_t w[2] = {static_cast<wchar_t>(0xFF10 + (c - '0')), 0};
    return sjis(w);
}

std::string nameChar(int code) {
    if (code == 48 || code == 107 || code >= 254)
        return sjis(L"\u3000");
    const wchar_t w[2] = {GetCardNameChar(static_cast<unsigned char>(code)), 0};
    return sjis(w);
}

std::string carName(int model) {
    const int row = nsCarParts::CarIDGetFromModelID(model, true);
    return g_cardCarPrintNames[(row >= 0 && row < 46) ? row : 0];
}

bool disusedFace(const clK3V9Card& c) {
    return c.overhaul_.get() <= 0 && c.car_.getHorsePower() > 599 && c.getStoryClearTotal() > 19 &&
           c.disused_.get() <= 2;
}

const wchar_t* const* marksOf(const clK3V9Card& c) {
    return (!c.has_story_nolose_point_.get() && c.has_story_lose_.get()) ? kMarksB : kMarksA;
}

std::string storyBlock(const wchar_t* const* marks, const int S[20], const int R[4], int loop,
                       bool withLoop) {
    std::string out;
    for (int line = 0; line < 4; ++line) {
        out += "      ";
        for (int k = 0; k < 5; ++k)
            out += sjis(marks[S[line * 5 + k]]);
        out += "  ";
        out += sjis(marks[R[3 - line]]);
        if (line < 3)
            out += "\r";
    }
    if (withLoop && loop >= 1) {
        char n[16];
        std::snprintf(n, sizeof n, "%3d\r", loop);
        out += n;
    } else {
        out += "\r";
    }
    return out;
}

std::string storyOf(const clK3V9Card& c) {
    int R[4], S[20];
    for (int r = 0; r < 4; ++r) {
        bool all = true;
        for (int s = 0; s < 20; ++s)
            all = all && c.isStoryClear(r * 20 + s);
        R[r] = all ? r + 1 : 0;
    }
    const int b = c.story_clear_div_count_.get() % 4;
    bool all = true;
    for (int k = 0; k < 20; ++k) {
        S[k] = c.isStoryClear(b * 20 + k) ? b + 1 : 0;
        all = all && S[k] != 0;
    }
    if (all)
        for (int& s : S)
            s = 0;
    return storyBlock(marksOf(c), S, R, c.getStoryClearLoop() + 1, c.getStoryClearLoop() >= 1);
}

std::string horsePower(int hp) {
    char d[8];
    std::snprintf(d, sizeof d, "%03d", hp < 0 ? 0 : hp % 1000);
    if (d[0] == '0')
        return " " + wideDigit(d[1]) + wideDigit(d[2]);
    return wideDigit(d[0]) + wideDigit(d[1]) + wideDigit(d[2]);
}

std::string pad3(const std::string& s) {
    return s.size() >= 3 ? s : std::string(3 - s.size(), ' ') + s;
}

std::string titleOf(const clK3V9Card& c) {
    std::wstring first, second;
    c.title_.get2(first, second);
    return Unicode2Sjis(first);
}

void send(const std::string& text, unsigned char code, bool a, bool b) {
    if (clCardPrinter* p = clCardPrinter::get()) {
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back(0);
        p->sendStringCommand(buf.data(), code, a, b);
    }
}

} // namespace

std::string tdPrint::upperText(const clK3V9Card& c) {
    const bool disused = disusedFace(c);
    std::string names;
    if (disused) {
        for (int i = 0; i < 5; ++i)
            names += nameChar(48);
    } else {
        int codes[5] = {255, 255, 255, 255, 255};
        for (int i = 0; i < 5; ++i) {
            const wchar_t ch = static_cast<wchar_t>(c.name_.name_[static_cast<std::size_t>(i)]);
            if (ch == 0)
                break;
            const int code = GetWchar2CardNameChar(ch);
            codes[i] = code > 255 ? 255 : code;
        }
        for (int code : codes)
            names += nameChar(code);
    }
    const std::string scrapped = c.isDtor() ? sjis(L" \u4F7F\u7528\u6E08 ") : std::string(8, ' ');
    std::string id;
    if (!disused) {
        const unsigned long id2 = c.id_.id2_.get();
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02lu-%02lu", (id2 % 10000) / 100, id2 % 100);
        id = buf;
    }
    std::string cls = disused ? "   " : std::string(c.getClassStr()) + sjis(L"\u7D1A");
    std::string title;
    if (disused) {
        const int d = c.disused_.get();
        const wchar_t* marks = d == 2 ? L"\u25CB\u25CB" : (d == 1 ? L"\u25CF\u25CB" : L"\u25CF\u25CF");
        title = sjis(L"\u5EC3\u8ECA\u30AB\u30FC\u30C9 ") + "\x14" + sjis(marks) + "\x11";
    } else {
        title = titleOf(c);
    }
    return "\x11" + names + "\x14 " + pad3(scrapped) + " " + id + "\x14\r" + carName(c.car_.car_.get()) +
           "\r\x11" + cls + " " + title + "\x14";
}

std::string tdPrint::lowerText(const clK3V9Card& c) {
    const bool disused = disusedFace(c);
    std::string hp, handling, story, odo, pass;
    if (disused) {
        hp = sjis(L"\uFF16\uFF10\uFF10");
        handling = "B";
        int S[20] = {}, R[4] = {1, 0, 0, 0};
        story = storyBlock(kMarksA, S, R, 0, false);
        odo = "\x14" + std::string(14, ' ');
    } else {
        hp = horsePower(c.car_.getHorsePower());
        handling = c.car_.getHandlingStr();
        story = storyOf(c);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%6d\x14km", static_cast<int>(c.getOdoCount().get()));
        odo = buf;
        pass = c.getPrintPass();
    }
    return "\x11" + hp + sjis(L"\u99AC\u529B\uFF0F") + "\x14" + handling + "\r" + story + "\x1bs12" + odo +
           "\r" + pass + "\r";
}

std::string tdPrint::testText(const clK3V9Card& c) {
    auto draw = [](int lo, int hi) { return clRandom(lo, hi).draw(); };
    char id[16];
    std::snprintf(id, sizeof id, "%02d-%02d", draw(0, 99), draw(0, 99));
    const std::string car = carName(draw(0, 200));
    const wchar_t* const* marks = !c.has_story_nolose_point_.get() ? kMarksB : kMarksA;
    int S[20], R[4];
    for (int& s : S)
        s = 1;
    for (int& r : R)
        r = 1;
    const std::string story = storyBlock(marks, S, R, draw(0, 999), c.getStoryClearLoop() >= 1);
    char odo[16];
    std::snprintf(odo, sizeof odo, "%6d", draw(0, 999999));
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string pass;
    for (int i = 0; i < 26; ++i)
        pass += kChars[draw(0, 61)];
    return "\x11" + sjis(L"\u2606\uFF14\uFF11\uFF13\u2606") + "\x14 " + pad3(std::string(8, ' ')) + " " + id +
           "\x14\r" + car + "\r\x11" + c.getClassStr() + sjis(L"\u7D1A") + " " + sjis(L"TEST PRINT") +
           "\x14\r\x11" + sjis(L"\uFF14\uFF11\uFF13") + sjis(L"\u99AC\u529B\uFF0F") + "\x14" + "DG" + "\r" +
           story + "\x1bs12" + odo + "\x14km\r" + pass + "\r";
}

void tdPrint::printK3V9First() {
    std::printf("*** password %s ***\n", card.getPrintPass().c_str());
    send(upperText(card), 1, true, true);
}

void tdPrint::printK3V9Second() {
    std::printf("*** password %s ***\n", card.getPrintPass().c_str());
    send(lowerText(card), 7, true, false);
}

void tdPrint::printTest() {
    send(testText(card), 1, true, true);
}

int tdPrint::run(clStatus&) {
    clCardPrinter* p = clCardPrinter::get();
    if (!p)
        return 2;
    const bool currentEdition = card.isK3V9() && !card.isK2R5();
    switch (step) {
    case 0:
        if (currentEdition)
            p->sendPrintSettingCommand('2', '0', '0', '0');
        else
            p->sendPrintSettingCommand('7', '1', '4', '0');
        step = 1;
        return 0;
    case 1:
        if (!p->chkFinish())
            return 0;
        if (!p->chkNoError())
            return 2;
        step = 3;
        if (test) {
            printTest();
        } else if (!currentEdition) {
            send(std::string(11, ' ') + "\x11" + sjis(L"\u4F7F\u7528\u6E08"), 1, true, true);
        } else {
            printK3V9First();
            step = 2;
        }
        return 0;
    case 2:
        if (!p->chkFinish())
            return 0;
        if (!p->chkNoError())
            return 2;
        printK3V9Second();
        step = 3;
        return 0;
    default:
        return p->chkFinish() ? 2 : 0;
    }
}
