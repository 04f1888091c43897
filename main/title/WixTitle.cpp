#include "main/title/WixTitle.h"

#include <atomic>
#include <cstring>

#include "main/title/TitleRules.h"

namespace WixTitle {
namespace {

std::atomic<tdPlayLogSource> g_playLogSource{nullptr};

constexpr int kFirstColourFamily = 6953;
constexpr int kSecondColourFamily = 7421;
constexpr int kCourseWordBlocks = 8318;

// Course group of a time-attack course (13 pairs, searched in order).
constexpr int kCourseGroup[13][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 2},  {4, 4},  {5, 4}, {6, 3},
                                     {7, 3}, {8, 5}, {9, 6}, {10, 6}, {11, 0}, {12, 0}};

bool validId(int id) {
    return static_cast<unsigned>(id) < static_cast<unsigned>(kTitleCount);
}

} // namespace

void SetPlayLogSource(tdPlayLogSource source) {
    g_playLogSource.store(source);
}

void AddTitle(_STITLE_DATA_* list, int id, _TitleData_ copy) {
    if (!validId(id))
        return; // every id the rules ask for is a row; nothing else is listed
    if (copy.carType >= 38 && copy.carType <= 40)
        copy.carType -= 3;
    const _TitleRecord_& row = TitleDataTable[id];
    int awarded = id;
    if (row.base == kFirstColourFamily || row.base == kSecondColourFamily) {
        awarded = row.base + copy.titleColor * 39 + copy.carType;
    } else if (row.base == kCourseWordBlocks) {
        int group = -1;
        for (const auto& pair : kCourseGroup)
            if (pair[0] == copy.taCourse) {
                group = pair[1];
                break;
            }
        if (group < 0)
            return; // no course group: the course-word rows name nothing
        awarded = row.base + group * 19 + row.sub;
    } else if (row.base != 0) {
        awarded = row.base + copy.carType;
    }
    if (!validId(awarded))
        return; // a colour or car type outside the blocks names no title
    for (int i = 0; i < kListEntries; ++i)
        if (list[i].id == awarded)
            return;
    int k = 0;
    while (k < kListEntries && static_cast<unsigned>(list[k].kind) <= static_cast<unsigned>(row.kind))
        ++k;
    if (k == kListEntries) {
        list[kListEntries] = {awarded, row.kind, row.base, row.sub, row.text, 0};
        return;
    }
    list[kListEntries] = list[kListEntries - 1];
    for (int i = kListEntries - 1; i > k; --i)
        list[i] = list[i - 1];
    list[k] = {awarded, row.kind, row.base, row.sub, row.text, 0};
}

bool GetTitleString(int id, std::wstring& text) {
    if (!validId(id) || std::wcscmp(TitleDataTable[id].text, L"NULL") == 0)
        return false;
    text = TitleDataTable[id].text;
    return true;
}

int ChengeTitle_Present(std::uint8_t n) {
    return n < 67 ? 8451 + n : 8452;
}

int ChengeTitle_Vexa2toVexa3(int id) {
    return id >= 3678 && id <= 6678 ? id + 3678 : -1;
}

bool GetTitleList(_TitleData_& data, _TITLEDATALIST_& out) {
    if (const tdPlayLogSource source = g_playLogSource.load()) {
        _TitleRunningLog_ log{};
        if (source(&log))
            data.runningLog = log;
    }
    stTitleList list;
    out = {};
    switch (data.gameMode) {
    case 4:
        JudgeStoryTitles(list.entry, data);
        break;
    case 5:
        JudgeVersusTitles(list.entry, data);
        break;
    case 6:
        JudgeTimeAttackTitles(list.entry, data);
        break;
    case 7:
        JudgeTenTitles(list.entry, data);
        break;
    case 8:
        JudgeTargetTitles(list.entry, data);
        break;
    default:
        return false;
    }
    DailyFunction(list.entry, data);
    JudgeDistanceTitles(list.entry, data);
    for (int i = 0; i < 3; ++i)
        out.id[i] = list.entry[i].id;
    return !(out.id[0] == 1 && out.id[1] == 1 && out.id[2] == 1);
}

bool GetVexa2TitleList(_TitleData_ data, _TITLEDATALIST_& out) {
    stTitleList list;
    if (data.hasVexa2NoLose == 1 && data.playerClass == 60) {
        int id = 606;
        switch (data.carType) {
        case 34:
            id = 609;
            break;
        case 33:
            id = data.titleColor == 5 ? 608 : 607;
            break;
        case 39:
            id = 610;
            break;
        case 40:
            id = 611;
            break;
        default:
            break;
        }
        AddTitle(list.entry, id, data);
        AddTitle(list.entry, 3676, data);
    }
    for (int i = 0; i < 3; ++i)
        out.id[i] = list.entry[i].id;
    return !(out.id[0] == 1 && out.id[1] == 1 && out.id[2] == 1);
}

} // namespace WixTitle
