#include "main/title/WixTitle.h"

#include <algorithm>
#include <array>

namespace WixTitle {
namespace {

struct Entry {
    int id;
    int kind;
    const wchar_t* text;
};

// The few titles the card works with; the full table is generated elsewhere.
constexpr Entry kTitles[] = {
    {1, 0, L"新人/ドライバー"},   {606, 1, L"首都高/無敗の走り屋"}, {607, 1, L"湾岸の/白い稲妻"},
    {608, 1, L"湾岸の/黒い稲妻"}, {609, 1, L"環状の/青い閃光"},     {610, 1, L"峠帰りの/赤い彗星"},
    {611, 1, L"深夜の/銀の弾丸"}, {3676, 2, L"伝説を/継ぐ者"},      {8451, 3, L"記念/プレゼント"},
};

const Entry* find(int n) {
    for (const auto& e : kTitles)
        if (e.id == n)
            return &e;
    return nullptr;
}

class TitleList {
public:
    void insert(int id) {
        if (std::find(places_.begin(), places_.begin() + count_, id) != places_.begin() + count_)
            return;
        if (count_ == static_cast<int>(places_.size()))
            return;
        const int kind = TitleKind(id);
        int at = 0;
        while (at < count_ && TitleKind(places_[at]) <= kind)
            ++at;
        std::copy_backward(places_.begin() + at, places_.begin() + count_, places_.begin() + count_ + 1);
        places_[at] = id;
        ++count_;
    }
    int at(int i) const { return i < count_ ? places_[i] : 0; }

private:
    std::array<int, 10> places_{};
    int count_ = 0;
};

int carTitle(const _TitleData_& d) {
    switch (d.makerCarId) {
    case 33:
        return d.titleColor == 5 ? 608 : 607;
    case 34:
        return 609;
    case 39:
        return 610;
    case 40:
        return 611;
    default:
        return 606;
    }
}

} // namespace

int ChengeTitle_Present(unsigned char n) {
    return n < 67 ? 8451 + n : 8452;
}

bool GetVexa2TitleList(_TitleData_ data, _TITLEDATALIST_& out) {
    TitleList list;
    if (data.vexa2NoLose == 1 && data.overhaul == 60) {
        list.insert(carTitle(data));
        list.insert(3676);
    }
    for (int i = 0; i < 3; ++i)
        out.id[i] = list.at(i);
    return !(out.id[0] == 1 && out.id[1] == 1 && out.id[2] == 1);
}

bool GetTitleString(int id, std::wstring& text) {
    const wchar_t* t = TitleText(id);
    if (!t)
        return false;
    text = t;
    return true;
}

const wchar_t* TitleText(int n) {
    if (n >= 8451 && n < 8451 + 67)
        return find(8451)->text;
    const Entry* e = find(n);
    return e ? e->text : nullptr;
}

int TitleKind(int n) {
    const Entry* e = find(n);
    return e ? e->kind : 0;
}

} // namespace WixTitle
