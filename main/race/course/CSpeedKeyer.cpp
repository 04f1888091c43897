#include "main/race/course/CSpeedKeyer.h"

#include "main/race/course/CSlit.h"
#include "main/race/course/SpeedSampleFile.h"
#include "main/race/course/StageData.h"
#include "main/race/sys/VorqMessage.h"

#include <cmath>

namespace Vorq {

FILE* CSpeedKeyer::fp = nullptr;
ECourse CSpeedKeyer::eCourse = ECourse_Metro;
EAreaId CSpeedKeyer::eAreaId_ = EAreaId_NONE;
float CSpeedKeyer::fAZ_ = 0.0f;
float CSpeedKeyer::fAbsSpeed_ = 0.0f;

namespace speedsample {

FILE* Open(FILE* current, const char* path, const char* header) {
    FILE* f = current;
    if (f == nullptr && path != nullptr)
        f = std::fopen(path, "a");
    if (f == nullptr) {
        ErrPrint("speed sample: cannot open %s\n", path != nullptr ? path : "(null)");
        return nullptr;
    }
    std::fputs(header, f);
    return f;
}

void Close(FILE*& fp) {
    if (fp == nullptr)
        return;
    std::fputs("SampleFinish\tNONE_AREA\t//====================\n\n\n", fp);
    std::fclose(fp);
    fp = nullptr;
}

const char* Name(EAreaId area) {
    const char* name = AreaId_To_AreaName(area);
    return name != nullptr ? name : "NONE_AREA";
}

int Kmh(float speed) {
    const float kmh = speed * 0.0036f;
    // keeps the conversion defined for any input
    if (!(kmh > -2147483520.0f))
        return kmh != kmh ? 0 : -2147483647;
    return kmh < 2147483520.0f ? static_cast<int>(kmh) : 2147483647;
}

} // namespace speedsample

bool CSpeedKeyer::FileOpen(const char* path) {
    fp = speedsample::Open(fp, path, "SampleStart\tNONE_AREA\n");
    eAreaId_ = EAreaId_NONE;
    fAbsSpeed_ = 0.0f;
    fAZ_ = 0.0f;
    return fp != nullptr;
}

void CSpeedKeyer::FileClose() {
    speedsample::Close(fp);
}

float CSpeedKeyer::GetSpeedStep(float speed, ECourse course) {
    if (course == ECourse_Hakone) {
        if (speed > 61111.11f)
            return 833.3333f;
        if (speed > 55555.555f)
            return 1388.8889f;
        if (speed > 36111.11f)
            return 2500.0f;
        return 1388.8889f;
    }
    if (speed > 84722.22f)
        return 833.3333f;
    if (speed > 76388.89f)
        return 1666.6666f;
    if (speed > 66666.664f)
        return 2222.2222f;
    return 1388.8889f;
}

void CSpeedKeyer::Sampling(const CSlit& pos, float speed) {
    const SAreaData* area = pos.GetArea();
    if (fp == nullptr || area == nullptr)
        return;
    const float az = pos.GetAZ();
    const int px = static_cast<int>(pos.fPX);
    if (area->eAreaId != eAreaId_) {
        if (eAreaId_ != EAreaId_NONE) {
            std::fprintf(fp, "SampleFinish\t%s\n", speedsample::Name(eAreaId_));
            std::fputs("\n", fp);
            std::fprintf(fp, "SampleStart\t%s\n", speedsample::Name(area->eAreaId));
            std::fprintf(fp, "\t %ff // %d\t, %d\n", 0.0, speedsample::Kmh(speed), px);
        }
    } else {
        const int b = static_cast<int>(az * 0.00005f);
        const int b0 = static_cast<int>(fAZ_ * 0.00005f);
        if (b0 < b && std::fabs(speed - fAbsSpeed_) > GetSpeedStep(speed, eCourse)) {
            std::fprintf(fp, "\t %ff // %d\t, %d\n", double(float(b) * 20000.0f), speedsample::Kmh(speed),
                         px);
            fAbsSpeed_ = speed;
        }
    }
    eAreaId_ = area->eAreaId;
    fAZ_ = az;
}

} // namespace Vorq
