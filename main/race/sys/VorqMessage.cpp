#include "main/race/sys/VorqMessage.h"

#include <cstdarg>
#include <cstdio>

namespace Vorq {

namespace {
int sErrMax = 20;
int sErrCount = 0;
char sErrText[256] = "";
MesOutputSink sMesOutputSink = nullptr;
} // namespace

void MesPrint(const char*, ...) {}
void MesOutput(int x, int y, const char* fmt, ...) {
    if (!sMesOutputSink)
        return;
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    sMesOutputSink(x, y, text);
}
void SetMesOutputSink(MesOutputSink sink) {
    sMesOutputSink = sink;
}
void MesFont(int, int, const char*, ...) {}
void MesPrintGeo(const geo::CVector2&, const char*, bool) {}
void MesPrintGeo(const geo::CVector3&, const char*, bool) {}
void MesPrintGeo(const geo::RwV2d&, const char*, bool) {}
void MesPrintGeo(const geo::RwV3d&, const char*, bool) {}
void MesPrintGeo(const geo::CMatrix&, const char*) {}
void MesPrintGeo(const geo::RwMatrix& m, const char* label) {
    geo::CMatrix g;
    g.Set(&m);
    MesPrintGeo(g, label);
}
void MesFontGeo(int, int, const geo::CVector2&, const char*) {}
void MesFontGeo(int, int, const geo::CVector3&, const char*) {}
void MesFontGeo(int, int, const geo::CMatrix&, const char*) {}
void PutLine(const geo::CVector3&, const geo::CVector3&, const EDbgGrpColor&) {}
void PutVerticalLine(const geo::CVector3&, float, const EDbgGrpColor&) {}
void PutLine2D(const geo::CVector2&, const geo::CVector2&, const EDbgGrpColor&) {}

void ErrConfigMaxCnt(int n) {
    sErrMax = n;
}
void ErrResetCnt() {
    sErrCount = 0;
}

void ErrPrint(const char* fmt, ...) {
    const int before = sErrCount++;
    if (before >= sErrMax)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(sErrText, sizeof sErrText, fmt, ap);
    va_end(ap);
}

void ErrPrintGeo(const geo::CVector2&, const char*, ...) {
    ++sErrCount;
}
void ErrPrintGeo(const geo::CVector3&, const char*, ...) {
    ++sErrCount;
}
void ErrPrintGeo(const geo::CMatrix&, const char*, ...) {
    ++sErrCount;
}
void ErrPrintGeo(const geo::RwV2d&, const char*, ...) {
    ++sErrCount;
}
void ErrPrintGeo(const geo::RwV3d&, const char*, ...) {
    ++sErrCount;
}
void ErrPrintGeo(const geo::RwMatrix&, const char*, ...) {
    ++sErrCount;
}
int ErrCount() {
    return sErrCount;
}
const char* ErrText() {
    return sErrText;
}

int32_t GetCheckSum(const void* data, int n) {
    if (data == nullptr || n < 1)
        return 0;
    const auto* p = static_cast<const signed char*>(data);
    int32_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += p[i];
    return sum;
}

bool CheckInvalidFloat(float) {
    return false;
}

} // namespace Vorq
