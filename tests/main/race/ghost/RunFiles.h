#pragma once
// Runs recorded along the compiled-in course and written as trail files.
#include "main/race/trail/CSampler.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace ghosttest {

struct TempDir : zz::test::TempFolder {
    TempDir() : TempFolder("ghosttest") {}
    std::string File(const char* name) const { return file(name); }
};

// The first area of the course and the one after it, and the odometer where the second begins.
inline Vorq::SAreaData* FirstArea() {
    return Vorq::pAreaAry[1];
}

struct RunShape {
    int samples = 200;
    float startOdo = 30000.0f;
    float step = 600.0f; // mm per sample of 3 frames: 12 m/s
    float px = 500.0f;
    float h = 20.0f;
    int16_t heading = 0;
    float boost = 1.0f;
};

// Writes a recorded run of that shape to `path`; samples past the first area's end lie in the next area.
inline bool WriteRun(const std::string& path, const RunShape& shape, Vorq::CSampler* out = nullptr) {
    Vorq::Init_AllArea();
    Vorq::CSampler s;
    s.SamplingConfig(float(shape.samples) * 3.0f / 60.0f, 3);
    s.SamplingStart(EStage(1), 0x1234);
    const Vorq::SAreaData* first = FirstArea();
    const Vorq::SAreaData* next = first->pNext[0];
    for (int i = 0; i < shape.samples; ++i) {
        Vorq::SSampleInfo070426 x;
        x.fOdo = shape.startOdo + shape.step * float(i);
        x.fPX = shape.px;
        x.fH = shape.h;
        x.fSpeed = shape.step * 20.0f;
        x.Rot.y = geo::CAngle(shape.heading);
        x.eArea = (x.fOdo < first->fLength || next == nullptr) ? first->eAreaId : next->eAreaId;
        x.fBoost = shape.boost;
        for (int f = 0; f < 3; ++f)
            s.Sampling(x);
    }
    s.bSampling = false;
    s.SetAreaPtAry();
    s.SetFileName(path.c_str());
    if (out != nullptr)
        out->Copy(s);
    return s.Save();
}

} // namespace ghosttest
