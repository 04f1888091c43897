#include "main/race/control/CConfigLoader.h"

#include "main/race/course/StageData.h"
#include "main/race/sys/VorqMessage.h"
#include "main/util/text/clLog.h"
#include "tables/characters/CharacterNames.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Vorq {

const char* const gEGameModeName[EGameMode_TERMINAL] = {
    "NONE", "MapRunner", "MovieEdit", "Ending", "Story", "Battle", "TimeAttack", "TenFight", "Target"};
const char* const gEPlayViewName[EPlayView_TERMINAL] = {"1st", "3rd", "etc"};
const char* const gETransmissionName[ETransmission_TERMINAL] = {"AT", "MT"};
const char* const gEConstructionName[EConstruction_TERMINAL] = {"Both", "Left", "Right"};
const char* const gECarTypeName[ECarType_TERMINAL] = {
    "NONE",      "38RS",      "RSR",   "AVALANCHE", "SE3P",    "FD3S",   "FC3S",  "JCESE",  "GG3P",
    "CT9A",      "CP9A",      "CE9A",  "Z16A",      "CT9A_IX", "CP9A_V", "BNR34", "BCNR33", "BNR32",
    "Z33",       "Z32",       "S30",   "S15",       "RPS13",   "GDB",    "GC8",   "BL5",    "CXD",
    "GDBF",      "JZA80",     "JZA70", "SW20",      "JZX100",  "JZS161", "UCF10", "Z31",    "RESERVED1",
    "RESERVED2", "RESERVED3", "RC2",   "NZE121",    "KZH100G", "TRUCK"};

namespace {

constexpr float kKmh = 277.77777f;

// A load problem: the simulation's message and a line in the system log.
void Report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Report(const char* fmt, ...) {
    char buf[320];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    MesPrint("%s", buf);
    clLog log;
    log << "race configuration: " << buf << std::flush;
}

// The blank-separated fields of a value line.
struct Fields {
    static constexpr int MAX = 40;
    char buf[256];
    const char* f[MAX];
    int n = 0;

    explicit Fields(const char* line) { Parse(line); }
    Fields(const Fields&) = delete; // the fields point into the object's own buffer
    Fields& operator=(const Fields&) = delete;

    void Parse(const char* line) {
        n = 0;
        std::snprintf(buf, sizeof buf, "%s", line);
        BraceColonToSpace(buf);
        char* save = nullptr;
        for (char* t = strtok_r(buf, " \t\r\n", &save); t != nullptr && n < MAX;
             t = strtok_r(nullptr, " \t\r\n", &save))
            f[n++] = t;
    }
    const char* Word(int i) const { return i < n ? f[i] : ""; }
    bool Int(int i, int32_t* out) const {
        if (i >= n)
            return false;
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(f[i], &end, 10);
        if (errno != 0 || end == f[i] || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
            return false;
        *out = int32_t(v);
        return true;
    }
    bool Float(int i, float* out) const {
        if (i >= n)
            return false;
        char* end = nullptr;
        const float v = std::strtof(f[i], &end);
        if (end == f[i] || *end != '\0' || !std::isfinite(v))
            return false;
        *out = v;
        return true;
    }
};

void LoadError(const char* field) {
    Report("########## LOAD ERROR  : %s\n", field);
}

void NoLabel(const char* word) {
    Report("########## LOAD ERROR  : NO %s Label \n", word);
}

// Reads the next line into fields; false at the end of the file.
bool Next(CFileBase& f, Fields* out) {
    if (!f.ReadLine())
        return false;
    out->Parse(f.cLine);
    return true;
}

// The next line's first word holds the structural word.
bool Structural(CFileBase& f, const char* word, Fields* line) {
    if (!Next(f, line) || std::strstr(line->Word(0), word) == nullptr) {
        NoLabel(word);
        return false;
    }
    return true;
}

bool Open(CFileBase& f, const char* path, const char* reader) {
    if (f.Open(path))
        return true;
    Report("%s File Open Error : %s\n", reader, path);
    return false;
}

bool Seek(CFileBase& f, const std::string& label, int occurrence) {
    for (int i = 0; i <= occurrence; ++i)
        if (!f.MoveToLabel(label.c_str())) {
            Report("ERROR : cannot find \"%s\" .\n", label.c_str());
            return false;
        }
    return true;
}

EStage StageWord(const char* w) {
    const EStage s = StageName_To_Stage(w);
    if (s == EStage_NONE)
        Report(" Warning: Stage Name Invaild\n");
    return s;
}

EAreaId AreaWord(const char* w) {
    const EAreaId a = AreaName_To_AreaId(w);
    if (a == EAreaId_NONE)
        Report(" Warning: Area Name Invaild\n");
    return a;
}

bool Flag(const char* w) {
    return std::strstr(w, "true") != nullptr;
}

} // namespace

bool CFileBase::Open(const char* path) {
    Close();
    std::snprintf(cPath, sizeof cPath, "%s", path != nullptr ? path : "");
    if (path == nullptr)
        return false;
    pFile = std::fopen(path, "r");
    return pFile != nullptr;
}

void CFileBase::Close() {
    if (pFile != nullptr)
        std::fclose(pFile);
    pFile = nullptr;
}

bool CFileBase::ReadLine() {
    if (pFile == nullptr || std::fgets(cLine, sizeof cLine, pFile) == nullptr) {
        cLine[0] = '\0';
        return false;
    }
    // a longer line is cut at 255 characters; its rest is not taken as the next line
    if (std::strchr(cLine, '\n') == nullptr) {
        int c;
        while ((c = std::fgetc(pFile)) != EOF && c != '\n') {
        }
    }
    return true;
}

int CFileBase::MoveToLabel(const char* label) {
    while (ReadLine())
        if (std::strstr(cLine, label) != nullptr)
            return 1;
    return 0;
}

void BraceColonToSpace(char* line) {
    for (char* p = line; *p != '\0'; ++p)
        if (*p == '{' || *p == '}' || *p == ',')
            *p = ' ';
}

void CutBlank(char* line) {
    char* d = line;
    for (const char* s = line; *s != '\0'; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\n')
            *d++ = *s;
    *d = '\0';
}

int Enum_FromString(const char* word, const char* const* names, int count) {
    if (word == nullptr || *word == '\0')
        return 0;
    for (int i = 0; i < count; ++i)
        if (std::strstr(names[i], word) != nullptr)
            return i;
    return 0;
}

EGameMode GameMode_FromString(const char* w) {
    return EGameMode(Enum_FromString(w, gEGameModeName, EGameMode_TERMINAL));
}
ECarType CarType_FromString(const char* w) {
    return ECarType(Enum_FromString(w, gECarTypeName, ECarType_TERMINAL));
}
ECharacter Character_FromString(const char* w) {
    return ECharacter(Enum_FromString(w, gECharacterName, ECharacter_TERMINAL));
}
ESeries Series_FromString(const char* w) {
    return ESeries(Enum_FromString(w, gESeriesName, ESeries_TERMINAL));
}
EConstruction Construction_FromString(const char* w) {
    return EConstruction(Enum_FromString(w, gEConstructionName, EConstruction_TERMINAL));
}
EPlayView PlayView_FromString(const char* w) {
    return EPlayView(Enum_FromString(w, gEPlayViewName, EPlayView_TERMINAL));
}
ETransmission Transmission_FromString(const char* w) {
    return (std::strstr("MT", w) != nullptr && std::strstr("AT", w) == nullptr) ? ETransmission_MT
                                                                                : ETransmission_AT;
}

namespace {

int Exact(const char* w, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(names[i], w) == 0)
            return i;
    return 0;
}

} // namespace

EConstruction ConstructionName_To_Construction(const char* w) {
    return EConstruction(Exact(w, gEConstructionName, EConstruction_TERMINAL));
}
ECharacter CharacterName_To_Character(const char* w) {
    return ECharacter(Exact(w, gECharacterName, ECharacter_TERMINAL));
}

int32_t STenFightTable::GetCheckSum() const {
    const auto* p = reinterpret_cast<const signed char*>(this);
    int32_t sum = 0;
    for (size_t i = 0; i < sizeof(*this); ++i)
        sum += p[i];
    return sum;
}

SStorySeries CConfigLoader::GetStorySeries(const char* path, int index, ESeries series) {
    SStorySeries r{};
    r.RaceField.fGoalOdo = 100000000.0f;
    r.fRestTime = 300.0f;
    r.fMyFirstSpeed = 33333.3f;
    r.fSuspendOdo = FLT_MAX;
    CFileBase f;
    if (!Open(f, path, "GetStorySeries()"))
        return r;
    const int s = std::clamp(int(series), 0, int(ESeries_TERMINAL) - 1);
    if (!Seek(f, std::string("Series_") + gESeriesName[s], std::clamp(index, 0, 0)))
        return r;
    Fields l("");
    if (Structural(f, "RaceField", &l)) {
        const bool byRamp = std::strstr(l.Word(1), "ByRamp") != nullptr;
        Fields v("");
        Next(f, &v);
        int32_t dist = 0, px = 0;
        if (byRamp) {
            r.RaceField.eStage = StageWord(v.Word(0));
            const SRampStart st = RampSt_FromRampStName(v.Word(1));
            if (st.eArea == EAreaId_NONE)
                Report("######### Data ERROR : stage name (%s) Not EXIST!\n", v.Word(1));
            r.RaceField.eStartAreaId = st.eArea;
            r.RaceField.fStartAZ = st.fAZ;
            if (v.Int(2, &dist) && v.Int(3, &px)) {
                r.RaceField.fGoalOdo = r.RaceField.fStartAZ + float(dist) * 1000.0f;
                r.RaceField.fStartPX = float(px);
            } else {
                LoadError("RaceField");
            }
            r.RaceField.eConstruction = ConstructionName_To_Construction(v.Word(4));
        } else {
            r.RaceField.eStage = StageWord(v.Word(0));
            r.RaceField.eStartAreaId = AreaWord(v.Word(1));
            int32_t az = 0;
            if (v.Int(2, &az) && v.Int(3, &dist) && v.Int(4, &px)) {
                r.RaceField.fStartAZ = float(az) * 1000.0f;
                r.RaceField.fGoalOdo = r.RaceField.fStartAZ + float(dist) * 1000.0f;
                r.RaceField.fStartPX = float(px);
            } else {
                LoadError("RaceField");
            }
            r.RaceField.eConstruction = ConstructionName_To_Construction(v.Word(5));
        }
    }
    if (Structural(f, "Characters", &l)) {
        Fields v("");
        Next(f, &v);
        if (!v.Int(0, &r.nCharacterNum))
            LoadError("character num");
        r.nCharacterNum = std::clamp(r.nCharacterNum, 0, 3);
        for (ECharacter& c : r.eCharacterAry) {
            Next(f, &v);
            c = CharacterName_To_Character(v.Word(0));
        }
    }
    if (Structural(f, "MyFirstKmh", &l)) {
        float kmh = 0;
        if (l.Float(1, &kmh))
            r.fMyFirstSpeed = kmh * kKmh;
        else
            LoadError("MyFirstKmh");
    }
    if (Structural(f, "Suspend_Carryover", &l)) {
        int32_t d = 0;
        if (!l.Int(1, &d))
            LoadError("Suspend_Carryover");
        r.fSuspendOdo = d >= 1 ? float(d) * 1000.0f + r.RaceField.fStartAZ : FLT_MAX;
        r.bSuspendCarryover = Flag(l.Word(2));
    }
    if (Structural(f, "RestTime", &l)) {
        float t = 0;
        r.fRestTime = l.Float(1, &t) ? t : 369.0f;
    }
    return r;
}

SStoryRivalFeature CConfigLoader::GetStoryRivalFeature(const char* path, ECharacter character, int index) {
    SStoryRivalFeature r{};
    r.fStartSpeed = 33333.3f;
    r.fEventLastOdo = FLT_MAX;
    CFileBase f;
    if (!Open(f, path, "GetStoryRivalFeature()"))
        return r;
    const int c = std::clamp(int(character), 0, int(ECharacter_TERMINAL) - 1);
    if (!Seek(f, std::string("ECharacter_") + gECharacterName[c], std::clamp(index, 0, 1)))
        return r;
    r.eCharacter = ECharacter(c);
    Fields l(""), v("");
    if (Structural(f, "Band", &l)) {
        Next(f, &v);
        float lev = 0;
        int32_t sel = 0;
        if (v.Float(0, &lev) && v.Int(1, &sel)) {
            r.fLevel = lev;
            r.nLevelSel = sel;
        } else {
            LoadError("fLevel");
        }
        Next(f, &v);
        int32_t b[10];
        bool ok = true;
        for (int i = 0; i < 10; ++i)
            ok = ok && v.Int(i, &b[i]);
        if (ok)
            std::copy(b, b + 10, r.nBandParamAry);
        else
            LoadError("Band Parameters");
    }
    if (Structural(f, "Feature", &l)) {
        Next(f, &v);
        int32_t b[5];
        bool ok = true;
        for (int i = 0; i < 5; ++i)
            ok = ok && v.Int(i, &b[i]);
        if (ok) {
            std::copy(b, b + 5, r.nFeatureAry);
            r.bFeatureSw = Flag(v.Word(5));
        } else {
            LoadError("features");
        }
    }
    if (Structural(f, "StartConfig", &l) && std::strstr(l.Word(1), "DEFAULT") == nullptr) {
        r.bStartConfig = true;
        Next(f, &v);
        int32_t az = 0, px = 0, kmh = 0;
        if (v.Int(0, &az) && v.Int(1, &px) && v.Int(2, &kmh)) {
            r.fStartOfsAZ = float(az) * 1000.0f;
            r.fStartOfsPX = float(px);
            r.fStartSpeed = float(kmh) * kKmh;
        } else {
            LoadError("StartConfig");
        }
    }
    auto event = [&](const char* word, const char* const* kinds, int n, int32_t* kind, float* odo) {
        if (!Structural(f, word, &l) || std::strstr(l.Word(1), "NONE") != nullptr)
            return;
        for (int i = 0; i < n; ++i)
            if (std::strstr(l.Word(1), kinds[i]) != nullptr)
                *kind = i + 1;
        Next(f, &v);
        int32_t m = 0;
        if (v.Int(0, &m))
            *odo = float(m) * 1000.0f;
        else
            LoadError(word);
    };
    static const char* const kFirst[3] = {"Ambush", "Chase", "Wait"};
    static const char* const kLast[4] = {"Dropout", "Blow", "Spin", "HalfSpin"};
    event("EventFirst", kFirst, 3, &r.eEventFirst, &r.fEventFirstOdo);
    event("EventLast", kLast, 4, &r.eEventLast, &r.fEventLastOdo);
    return r;
}

STenFightTime CConfigLoader::GetTenFightTime(const char* path, int level) {
    STenFightTime r = {90.0f, 20.0f, 20.0f, 10.0f};
    CFileBase f;
    if (!Open(f, path, "GetTenFightTime()"))
        return r;
    const int rows = std::clamp(level, 0, 10) + 1;
    Fields v("");
    auto pairs = [&](const char* label, float* a, float* b) {
        if (!f.MoveToLabel(label)) {
            Report("ERROR : cannot find \"%s\" .\n", label);
            return;
        }
        for (int i = 0; i < rows && Next(f, &v); ++i) {
            int32_t x = 0, y = 0;
            if (v.Int(0, &x) && v.Int(1, &y)) {
                *a = float(x);
                *b = float(y);
            } else {
                LoadError(label);
            }
        }
    };
    pairs("RestAndExtendTime", &r.fRestTime, &r.fExtendTime);
    pairs("ResultRestTime", &r.fResultRestTime, &r.fResultRestTime2);
    return r;
}

STenFightTable CConfigLoader::GetTenFightTable(const char* path) {
    STenFightTable t{};
    CFileBase f;
    if (!Open(f, path, "GetTenFightTable()"))
        return t;
    Fields v("");
    auto label = [&](const char* name) {
        if (f.MoveToLabel(name))
            return true;
        Report("ERROR : cannot find \"%s\" .\n", name);
        return false;
    };
    auto ints = [&](int32_t* row, int n, const char* name) {
        int32_t tmp[10];
        bool ok = Next(f, &v);
        for (int i = 0; ok && i < n; ++i)
            ok = v.Int(i, &tmp[i]);
        if (ok)
            std::copy(tmp, tmp + n, row);
        else
            LoadError(name);
    };
    auto floats = [&](float* row, int n, const char* name) {
        float tmp[8];
        bool ok = Next(f, &v);
        for (int i = 0; ok && i < n; ++i)
            ok = v.Float(i, &tmp[i]);
        if (ok)
            std::copy(tmp, tmp + n, row);
        else
            LoadError(name);
    };
    if (label("AllCharacterType"))
        for (auto& row : t.nAllCharacterType)
            ints(row, 5, "AllCharacterType");
    if (label("CharacterSet10"))
        for (auto& row : t.nCharacterSet10)
            ints(row, 10, "CharacterSet10");
    if (label("LevelCurve10"))
        for (float& x : t.fLevelCurve10)
            floats(&x, 1, "LevelCurve10");
    if (label("PowerTable10")) {
        floats(&t.fPowerLv1_1st, 1, "fPowerLv1_1st");
        floats(&t.fPowerLv1_2nd, 1, "fPowerLv1_2nd");
        floats(t.fPowerLv1_9thAry, 8, "fPowerLv1_9thAry");
        floats(t.fPowerLv1_BossAry, 8, "fPowerLv1_BossAry");
        floats(&t.fPowerLv10_1st, 1, "fPowerLv10_1st");
        floats(&t.fPowerLv10_2nd, 1, "fPowerLv10_2nd");
        floats(t.fPowerLv10_9thAry, 8, "fPowerLv10_9thAry");
        floats(t.fPowerLv10_BossAry, 8, "fPowerLv10_BossAry");
    }
    if (label("PhaseCurve31"))
        for (float& x : t.fPhaseCurve31)
            floats(&x, 1, "PhaseCurve31");
    if (label("PowerTable31")) {
        floats(t.fPower_1stAry, 8, "fPower_1stAry");
        floats(t.fPower_30thAry, 8, "fPower_30thAry");
        floats(t.fPower_BossAry, 8, "fPower_BossAry");
    }
    return t;
}

namespace {

// Opens the developer text at a label; false when either fails.
bool DevOpen(CFileBase& f, const char* path, const char* label) {
    if (!Open(f, path, label))
        return false;
    if (f.MoveToLabel(label))
        return true;
    Report("ERROR : cannot find \"%s\" .\n", label);
    return false;
}

bool DevInt(CFileBase& f, int32_t* out, const char* name) {
    Fields v("");
    if (Next(f, &v) && v.Int(0, out))
        return true;
    LoadError(name);
    return false;
}

const char* DevWord(CFileBase& f, Fields* v) {
    Next(f, v);
    return v->Word(0);
}

ECarType CarWord(const char* w) {
    const ECarType c = CarType_FromString(w);
    if (c == ECarType_NONE)
        Report("Warning : CarType Name Invalid\n");
    return c;
}

} // namespace

EGameMode CConfigLoader::GetMode(const char* path) {
    CFileBase f;
    Fields v("");
    if (!DevOpen(f, path, "GameMode"))
        return EGameMode_NONE;
    const char* w = DevWord(f, &v);
    const EGameMode g = GameMode_FromString(w);
    if (g == EGameMode_NONE && (w == nullptr || std::strcmp(w, "NONE") != 0))
        Report("Warning : GameMode Name Invalid\n");
    return g;
}

SConfigMyCar CConfigLoader::GetMyCar(const char* path) {
    SConfigMyCar r{};
    CFileBase f;
    if (!DevOpen(f, path, "ConfigMyCar"))
        return r;
    Fields v("");
    r.eCarType = CarWord(DevWord(f, &v));
    DevInt(f, &r.nTunePower, "nTunePower");
    DevInt(f, &r.nTuneHandling, "nTuneHandling");
    r.eTransMission = Transmission_FromString(DevWord(f, &v));
    r.ePlayView = PlayView_FromString(DevWord(f, &v));
    r.bRetireEnable = Flag(DevWord(f, &v));
    r.bIsCardPlay = Flag(DevWord(f, &v));
    r.bFreeReverse = Flag(DevWord(f, &v));
    return r;
}

SConfigRaceField CConfigLoader::GetRaceField(const char* path) {
    SConfigRaceField r{};
    r.fGoalOdo = 100000000.0f;
    CFileBase f;
    if (!DevOpen(f, path, "ConfigRaceField"))
        return r;
    Fields v("");
    r.eStage = StageWord(DevWord(f, &v));
    r.eConstruction = Construction_FromString(DevWord(f, &v));
    r.eStartAreaId = AreaWord(DevWord(f, &v));
    int32_t x = 0;
    if (DevInt(f, &x, "fStartAZ"))
        r.fStartAZ = float(x) * 1000.0f;
    if (DevInt(f, &x, "fGoalOdo"))
        r.fGoalOdo = float(x) * 1000.0f;
    if (DevInt(f, &x, "fStartPX"))
        r.fStartPX = float(x);
    return r;
}

SConfigStory CConfigLoader::GetStory(const char* path) {
    SConfigStory r{};
    CFileBase f;
    if (!DevOpen(f, path, "ConfigStory"))
        return r;
    Fields v("");
    DevInt(f, &r.nLap, "nLap");
    DevInt(f, &r.nLoss, "nLoss");
    r.eSeries = Series_FromString(DevWord(f, &v));
    if (r.eSeries == ESeries_NONE)
        Report("Warning : Series Name Invalid\n");
    DevInt(f, &r.nCharacterNum, "character num");
    for (int i = 0; i < 3; ++i) {
        Next(f, &v);
        r.eCharacterAry[i] = Character_FromString(v.Word(0));
        r.eCarTypeAry[i] = CarWord(v.Word(1));
    }
    return r;
}

SConfigBattle CConfigLoader::GetBattle(const char* path) {
    SConfigBattle r{};
    r.nPcbAry[0] = r.nNoAry[0] = 0;
    r.nPcbAry[1] = r.nNoAry[1] = 1;
    r.nPcbAry[2] = r.nNoAry[2] = 2;
    r.nRndSeed = 0x12345678;
    CFileBase f;
    if (!DevOpen(f, path, "ConfigBattle"))
        return r;
    Fields v("");
    r.bNoBoost = Flag(DevWord(f, &v));
    DevInt(f, &r.nPlayerNo, "nPlayerNo");
    DevInt(f, &r.nRivalNum, "nRivalNum");
    for (int i = 0; i < 3; ++i) {
        Next(f, &v);
        int32_t pcb = 0, no = 0, pw = 0, hd = 0;
        if (v.Int(0, &pcb) && v.Int(1, &no) && v.Int(3, &pw) && v.Int(4, &hd)) {
            r.nPcbAry[i] = pcb;
            r.nNoAry[i] = no;
            r.nTunePowerAry[i] = pw;
            r.nTuneHandlingAry[i] = hd;
        } else {
            LoadError("ConfigBattle");
        }
        r.eCarTypeAry[i] = CarWord(v.Word(2));
    }
    return r;
}

SConfigTimeAttack CConfigLoader::GetTimeAttack(const char* path) {
    SConfigTimeAttack r{};
    CFileBase f;
    if (!DevOpen(f, path, "ConfigTimeAttack"))
        return r;
    Fields v("");
    r.bOtherIsExist = Flag(DevWord(f, &v));
    Next(f, &v);
    r.eCarType = CarWord(v.Word(0));
    r.pGhostTrailName = "";
    return r;
}

SConfigTenFight CConfigLoader::GetTenFight(const char* path) {
    SConfigTenFight r{};
    CFileBase f;
    if (DevOpen(f, path, "ConfigTenFight"))
        DevInt(f, &r.nLevel, "nLevel");
    return r;
}

SConfigTarget CConfigLoader::GetTarget(const char* path) {
    SConfigTarget r{};
    r.pTrailName = "";
    CFileBase f;
    if (!DevOpen(f, path, "ConfigTarget"))
        return r;
    Fields v("");
    Next(f, &v);
    r.eCarType = CarWord(v.Word(0));
    if (!v.Int(1, &r.nTunePower) || !v.Int(2, &r.nTuneHandling))
        LoadError("ConfigTarget");
    return r;
}

SConfigSampling CConfigLoader::GetSampling(const char* path) {
    SConfigSampling r{};
    r.bAutoSampling = true;
    for (const char*& p : r.pFileNameAry)
        p = "";
    CFileBase f;
    if (!DevOpen(f, path, "ConfigSampling"))
        return r;
    Fields v("");
    r.bAutoSampling = Flag(DevWord(f, &v));
    for (int i = 0; i < 4; ++i)
        Next(f, &v); // the recorders' names are read and not kept
    return r;
}

namespace {

template <class T> T Dummy(const char* path, const char* label, bool (Fields::*get)(int, T*) const) {
    T r{};
    CFileBase f;
    if (!DevOpen(f, path, label))
        return r;
    Fields v("");
    if (!Next(f, &v) || !(v.*get)(0, &r))
        LoadError(label);
    return r;
}

} // namespace

int LoadDummyInt(const char* path) {
    return Dummy<int32_t>(path, "DummyInt", &Fields::Int);
}

float LoadDummyFloat(const char* path) {
    return Dummy<float>(path, "DummyFloat", &Fields::Float);
}

// Developer dumps: a titled block, one row per field; the cabinet build shows none of it.
void Output_ConfigMyCar(const SConfigMyCar& r, int x, int y) {
    MesOutput(x, y++, "   ---<MyCar>---");
    MesOutput(x, y++, "eCarType      = %s", gECarTypeName[std::clamp(int(r.eCarType), 0, 41)]);
    MesOutput(x, y++, "nTunePower    = %d", r.nTunePower);
    MesOutput(x, y++, "nTuneHandling = %d", r.nTuneHandling);
    MesOutput(x, y++, "eTransMission = %d", int(r.eTransMission));
    MesOutput(x, y++, "ePlayView     = %d", int(r.ePlayView));
    MesOutput(x, y++, "bRetireEnable = %d", int(r.bRetireEnable));
    MesOutput(x, y++, "bIsCardPlay   = %d", int(r.bIsCardPlay));
    MesOutput(x, y, "bFreeReverse  = %d", int(r.bFreeReverse));
}

void Output_ConfigRaceField(const SConfigRaceField& r, int x, int y) {
    MesOutput(x, y++, "---<RaceField>---");
    MesOutput(x, y++, "eStage        = %d", int(r.eStage));
    MesOutput(x, y++, "eConstruction = %d", int(r.eConstruction));
    MesOutput(x, y++, "eStartAreaId  = %d", int(r.eStartAreaId));
    MesOutput(x, y++, "fStartAZ      = %f", r.fStartAZ);
    MesOutput(x, y++, "fGoalOdo      = %f", r.fGoalOdo);
    MesOutput(x, y, "fStartPX      = %f", r.fStartPX);
}

void Output_ConfigStory(const SConfigStory& r, int x, int y) {
    MesOutput(x, y++, "---<Story>---");
    MesOutput(x, y++, "nLap = %d, nLoss = %d, eSeries = %d", r.nLap, r.nLoss, int(r.eSeries));
    MesOutput(x, y++, "nCharacterNum = %d", r.nCharacterNum);
    for (int i = 0; i < 3; ++i)
        MesOutput(x, y++, "[%d] %d %d", i, int(r.eCharacterAry[i]), int(r.eCarTypeAry[i]));
}

void Output_ConfigBattle(const SConfigBattle& r, int x, int y) {
    MesOutput(x, y++, "---<Battle>---");
    MesOutput(x, y++, "bNoBoost = %d, nPlayerNo = %d, nRivalNum = %d", int(r.bNoBoost), r.nPlayerNo,
              r.nRivalNum);
    for (int i = 0; i < 3; ++i)
        MesOutput(x, y++, "[%d] pcb %d no %d car %d tune %d %d", i, r.nPcbAry[i], r.nNoAry[i],
                  int(r.eCarTypeAry[i]), r.nTunePowerAry[i], r.nTuneHandlingAry[i]);
}

void Output_ConfigTimeAttack(const SConfigTimeAttack& r, int x, int y) {
    MesOutput(x, y++, "---<TimeAttack>---");
    MesOutput(x, y, "bOtherIsExist = %d, eCarType = %d", int(r.bOtherIsExist), int(r.eCarType));
}

void Output_ConfigTenFight(const SConfigTenFight& r, int x, int y) {
    MesOutput(x, y++, "---<TenFight>---");
    MesOutput(x, y, "nLevel = %d", r.nLevel);
}

void Output_ConfigTarget(const SConfigTarget& r, int x, int y) {
    MesOutput(x, y++, "---<Target>---");
    MesOutput(x, y, "eCarType = %d, tune %d %d, nLiveHour %d, bCrown %d", int(r.eCarType), r.nTunePower,
              r.nTuneHandling, r.nLiveHour, int(r.bCrown));
}

void Output_ConfigSampling(const SConfigSampling& r, int x, int y) {
    MesOutput(x, y++, "---<Sampling>---");
    MesOutput(x, y, "bAutoSampling = %d", int(r.bAutoSampling));
}

void Output_ConfigPlay(const SConfigPlay& r, int x, int y) {
    Output_ConfigMyCar(r.MyCar, x, y);
    Output_ConfigRaceField(r.RaceField, x, y + 10);
    const int z = y + 18;
    switch (r.eGameMode) {
    case EGameMode_Story:
        Output_ConfigStory(r.Story, x, z);
        break;
    case EGameMode_Battle:
        Output_ConfigBattle(r.Battle, x, z);
        break;
    case EGameMode_TimeAttack:
        Output_ConfigTimeAttack(r.TimeAttack, x, z);
        break;
    case EGameMode_TenFight:
        Output_ConfigTenFight(r.TenFight, x, z);
        break;
    case EGameMode_Target:
        Output_ConfigTarget(r.Target, x, z);
        break;
    default:
        break;
    }
}

void Output_JctBlock(const SInfoJctBlockDisp& r, int x, int y) {
    MesOutput(x, y++, "---<JctBlockInfo>---");
    MesOutput(x, y++, "eBehind = %d", int(r.eBehind));
    MesOutput(x, y, "eAhead  = %d", int(r.eAhead));
}

void Output_JctSelect(const S2DInfoJctSelect& r, int x, int y) {
    MesOutput(x, y++, "---<JctSelect>---");
    MesOutput(x, y++, "eJctState   = %d", int(r.eJctState));
    MesOutput(x, y++, "eLeftArea   = %d", int(r.eLeftArea));
    MesOutput(x, y++, "eRightArea  = %d", int(r.eRightArea));
    MesOutput(x, y, "fDecideDist = %f", r.fDecideDist);
}

#define VORQ_CONFIG_DUMP(Name, Type)                                                                         \
    void Disp_##Name(const Type& r, int x, int y) {                                                          \
        Output_##Name(r, x, y);                                                                              \
    }                                                                                                        \
    void Print_##Name(const Type& r) {                                                                       \
        Output_##Name(r, -127, -127);                                                                        \
    }
VORQ_CONFIG_DUMP(ConfigPlay, SConfigPlay)
VORQ_CONFIG_DUMP(ConfigMyCar, SConfigMyCar)
VORQ_CONFIG_DUMP(ConfigRaceField, SConfigRaceField)
VORQ_CONFIG_DUMP(ConfigStory, SConfigStory)
VORQ_CONFIG_DUMP(ConfigBattle, SConfigBattle)
VORQ_CONFIG_DUMP(ConfigTimeAttack, SConfigTimeAttack)
VORQ_CONFIG_DUMP(ConfigTenFight, SConfigTenFight)
VORQ_CONFIG_DUMP(ConfigTarget, SConfigTarget)
VORQ_CONFIG_DUMP(ConfigSampling, SConfigSampling)
VORQ_CONFIG_DUMP(JctBlock, SInfoJctBlockDisp)
VORQ_CONFIG_DUMP(JctSelect, S2DInfoJctSelect)
#undef VORQ_CONFIG_DUMP

} // namespace Vorq
