#include "main/race/course/CSpeedSampler.h"

#include "main/race/course/CSlit.h"
#include "main/race/course/SpeedSampleFile.h"

namespace Vorq {

FILE* CSpeedSampler::fp = nullptr;
EAreaId CSpeedSampler::eAreaId_ = EAreaId_NONE;
float CSpeedSampler::fAZ_ = 0.0f;

bool CSpeedSampler::FileOpen(const char* path) {
    fp = speedsample::Open(fp, path, " // SampleStart\tNONE_AREA\n");
    eAreaId_ = EAreaId_NONE;
    fAZ_ = 0.0f;
    return fp != nullptr;
}

void CSpeedSampler::FileClose() {
    speedsample::Close(fp);
}

void CSpeedSampler::Sampling(const CSlit& pos, float speed) {
    const SAreaData* area = pos.GetArea();
    if (fp == nullptr || area == nullptr)
        return;
    const float az = pos.GetAZ();
    const int kmh = speedsample::Kmh(speed);
    if (area->eAreaId != eAreaId_) {
        if (eAreaId_ != EAreaId_NONE) {
            std::fprintf(fp, "\t %d // VorqMaxAZ_%s ,\n", kmh, speedsample::Name(eAreaId_));
            std::fprintf(fp, "SampleFinish\t%s\n", speedsample::Name(eAreaId_));
            std::fputs("\n", fp);
            std::fprintf(fp, "SampleStart\t%s\n", speedsample::Name(area->eAreaId));
            std::fprintf(fp, "\t %d // %f \n", kmh, 0.0);
        }
    } else {
        const float key = area->GetSpeedCellKeyAZ(az);
        if (key >= fAZ_ && az > key)
            std::fprintf(fp, "\t %d // %f \n", kmh, double(key));
    }
    eAreaId_ = area->eAreaId;
    fAZ_ = az;
}

} // namespace Vorq
