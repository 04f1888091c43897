#include "main/race/control/SCarryover.h"

#include "main/race/course/StageData.h"
#include "main/race/sys/VorqMessage.h"
#include "main/util/system/nsDurableFile.h"
#include "main/util/system/nsSettings.h"
#include "main/util/text/clLog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vorq {

namespace {

// Limits of a sound record; anything beyond is a damaged or planted file.
constexpr float kMaxDist = 1.0e9f;  // 1000 km
constexpr float kMaxTime = 1.0e6f;  // s
constexpr float kMaxPX = 100000.0f; // 100 m beside the centre line
constexpr float kMaxSpeed = 500000.0f;
constexpr int kMaxAreaCur = 1000;

void Report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Report(const char* fmt, ...) {
    char buf[320];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    MesPrint("%s", buf);
    clLog log;
    log << "carry-over: " << buf << std::flush;
}

bool Within(float v, float lo, float hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

struct Tokens {
    char buf[256];
    char* t[12];
    int n = 0;

    explicit Tokens(const char* line) {
        std::snprintf(buf, sizeof buf, "%s", line);
        for (char* p = buf; *p != '\0'; ++p)
            if (*p == '{' || *p == '}' || *p == ',')
                *p = ' ';
        char* save = nullptr;
        for (char* s = strtok_r(buf, " \t\r\n", &save); s != nullptr;
             s = strtok_r(nullptr, " \t\r\n", &save)) {
            if (n == 12) {
                n = 13; // more values than any line holds
                break;
            }
            t[n++] = s;
        }
    }
    Tokens(const Tokens&) = delete;
    Tokens& operator=(const Tokens&) = delete;

    bool Float(int i, float* out) const {
        char* end = nullptr;
        const float v = std::strtof(t[i], &end);
        if (end == t[i] || *end != '\0' || !std::isfinite(v))
            return false;
        *out = v;
        return true;
    }
    bool Int(int i, int32_t* out) const {
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(t[i], &end, 10);
        if (errno != 0 || end == t[i] || *end != '\0' || v < -2147483647L || v > 2147483647L)
            return false;
        *out = int32_t(v);
        return true;
    }
};

// One line of at most 255 characters; the rest of a longer line is dropped.
bool ReadLine(FILE* f, char* line, size_t size) {
    if (std::fgets(line, int(size), f) == nullptr) {
        line[0] = '\0';
        return false;
    }
    if (std::strchr(line, '\n') == nullptr) {
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n') {
        }
    }
    return true;
}

// Appends printf-formatted text.
void Append(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (n > 0) {
        const size_t at = out.size();
        out.resize(at + size_t(n) + 1);
        std::vsnprintf(out.data() + at, size_t(n) + 1, fmt, again);
        out.resize(at + size_t(n));
    }
    va_end(again);
}

} // namespace

std::string CarryoverPath() {
    return nsSettings::value("ARCADE_CARRYOVER_FILE", "/tmp/VorqCarryover.txt");
}

void SCarryover::SetDefault() {
    eStage = EStage_NONE;
    TravelDist = RemainDist = 0.0f;
    RestTime = 210.0f;
    TotalTime = 0.0f;
    eView = 0;
    for (int i = 0; i < 4; ++i) {
        bExistAry[i] = false;
        FirstPointAry[i] = SFirstPoint();
        fSpeedAry[i] = 1.0f;
    }
}

bool SCarryover::Save(const char* path) const {
    if (path == nullptr)
        return false;
    std::string text;
    const int s = std::clamp(int(eStage), 0, int(EStage_TERMINAL) - 1);
    Append(text, "%s\n", Stage_To_StageName(EStage(s)));
    for (float v : {TravelDist, RemainDist, RestTime, TotalTime})
        Append(text, "%f\n", v);
    Append(text, "%d\n", eView);
    for (int i = 0; i < 4; ++i) {
        const SFirstPoint& p = FirstPointAry[i];
        Append(text, "    %s,\t{ %d, %s,  %f, %f,  %f }, %f \n", bExistAry[i] ? "true" : "false", p.nAreaCur,
               p.pArea != nullptr ? p.pArea->pName : "NULL", p.fAZ, p.fSigmaAZMax, p.fPX, fSpeedAry[i]);
    }
    const std::string target(path);
    std::string why;
    if (!nsDurableFile::replace({target, target + ".tmp", {}}, text, false, &why)) {
        Report("########### SCarryover Save Error : %s\n", why.c_str());
        return false;
    }
    return true;
}

bool SCarryover::Load(const char* path) {
    FILE* f = path != nullptr ? std::fopen(path, "r") : nullptr;
    if (f == nullptr) {
        Report("########### SCarryover Load Open Error : %s\n", path != nullptr ? path : "(null)");
        return false;
    }
    SCarryover r;
    r.SetDefault();
    bool ok = true;
    char line[256];
    auto fail = [&](const char* field) {
        Report("########## LOAD ERROR SCarryover::%s\n", field);
        ok = false;
    };

    ReadLine(f, line, sizeof line);
    {
        Tokens t(line);
        if (t.n != 1) {
            fail("eStage");
        } else {
            r.eStage = StageName_To_Stage(t.t[0]);
            if (r.eStage == EStage_NONE)
                Report(" Warning: Stage Name Invaild\n");
        }
    }
    struct {
        float* v;
        const char* name;
        float lo, hi;
    } floats[] = {{&r.TravelDist, "TravelDist", -kMaxDist, kMaxDist},
                  {&r.RemainDist, "RemainDist", -kMaxDist, kMaxDist},
                  {&r.RestTime, "RestTime", -kMaxTime, kMaxTime},
                  {&r.TotalTime, "TotalTime", 0.0f, kMaxTime}};
    for (auto& x : floats) {
        ReadLine(f, line, sizeof line);
        Tokens t(line);
        if (t.n != 1 || !t.Float(0, x.v) || !Within(*x.v, x.lo, x.hi))
            fail(x.name);
    }
    ReadLine(f, line, sizeof line);
    {
        Tokens t(line);
        if (t.n != 1 || !t.Int(0, &r.eView))
            fail("eView");
        r.eView = std::clamp(r.eView, 0, 1);
    }
    for (int i = 0; i < 4; ++i) {
        ReadLine(f, line, sizeof line);
        Tokens t(line);
        SFirstPoint& p = r.FirstPointAry[i];
        char slot[8];
        std::snprintf(slot, sizeof slot, "[%d]", i);
        if (t.n != 7 || !t.Int(1, &p.nAreaCur) || !t.Float(3, &p.fAZ) || !t.Float(4, &p.fSigmaAZMax) ||
            !t.Float(5, &p.fPX) || !t.Float(6, &r.fSpeedAry[i])) {
            fail(slot);
            continue;
        }
        r.bExistAry[i] = std::strstr(t.t[0], "true") != nullptr;
        const EAreaId id = AreaName_To_AreaId(t.t[2]);
        p.pArea = id != EAreaId_NONE ? pAreaAry[id] : nullptr;
        const bool placed = p.pArea != nullptr && p.nAreaCur >= 0 && p.nAreaCur < kMaxAreaCur &&
                            Within(p.fAZ, 0.0f, p.pArea->fLength) && Within(p.fSigmaAZMax, 0.0f, kMaxDist) &&
                            Within(p.fPX, -kMaxPX, kMaxPX) && Within(r.fSpeedAry[i], 0.0f, kMaxSpeed);
        // a car that exists must stand on a known area within it; a missing car carries nothing
        if (r.bExistAry[i] ? !placed : !Within(r.fSpeedAry[i], -kMaxSpeed, kMaxSpeed))
            fail(slot);
    }
    // nothing may follow the fourth car
    while (ReadLine(f, line, sizeof line)) {
        Tokens t(line);
        if (t.n != 0) {
            fail("trailing lines");
            break;
        }
    }
    std::fclose(f);
    if (ok)
        *this = r;
    return ok;
}

} // namespace Vorq
