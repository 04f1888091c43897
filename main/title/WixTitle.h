#pragma once
// Player titles as the card needs them: present titles, the previous
// edition's title judgement and title texts.
#include <string>

namespace WixTitle {

// The player title of present title n.
int ChengeTitle_Present(unsigned char n);

// Three title ids in list order, 0 for an empty place.
struct _TITLEDATALIST_ {
    int id[3] = {0, 0, 0};
};

// The play data a title judgement looks at.
struct _TitleData_ {
    int makerCarId = 0;
    int titleColor = 0;
    float odometer = 0;
    bool storyNoLose = false;
    int year = 0, month = 0, day = 0;
    int tunePower = 0, tuneHandling = 0;
    bool stockCar = false;
    unsigned char flag = 0;
    int reserved = 0;
    float coolWild = 0, smoothRough = 0;
    std::wstring name;
    int overhaul = 0;
    bool isModel194 = false;
    int hour = 0, minute = 0, second = 0;
    int reserved2 = 0;
    unsigned char untouched = 0;
    unsigned char vexa2NoLose = 0;
    unsigned char vexa2FullTune = 0;
    unsigned char vexa2NoLoseAgain = 0;
};

// The titles a previous-edition card earns; false only when all three ids are 1.
bool GetVexa2TitleList(_TitleData_ data, _TITLEDATALIST_& out);

// True and the text of title id; false (text untouched) for an id without text.
bool GetTitleString(int id, std::wstring& text);

// The text of title n ("first/second"), or null for a number without text.
const wchar_t* TitleText(int n);
// The kind that orders titles in a list (0 for a number without text).
int TitleKind(int n);

} // namespace WixTitle
