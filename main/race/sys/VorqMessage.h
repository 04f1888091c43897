#pragma once

#include "main/race/geo/CMatrix.h"

#include <cstdint>

namespace Vorq {

enum class EDbgGrpColor : int32_t { White, Red, Green, Blue, Yellow, Cyan, Magenta, Black };

// The cabinet build shows none of these; they keep their console and screen positions.
void MesPrint(const char* fmt, ...);
void MesOutput(int x, int y, const char* fmt, ...);
// A receiver of the positioned messages (developer tools and tests); none is
// set in the cabinet build, and then MesOutput does not even format its text.
using MesOutputSink = void (*)(int x, int y, const char* text);
void SetMesOutputSink(MesOutputSink sink);
void MesFont(int x, int y, const char* fmt, ...);
void MesPrintGeo(const geo::CVector2& v, const char* label, bool flag);
void MesPrintGeo(const geo::CVector3& v, const char* label, bool flag);
void MesPrintGeo(const geo::RwV2d& v, const char* label, bool flag);
void MesPrintGeo(const geo::RwV3d& v, const char* label, bool flag);
void MesPrintGeo(const geo::CMatrix& m, const char* label);
void MesPrintGeo(const geo::RwMatrix& m, const char* label);
void MesFontGeo(int x, int y, const geo::CVector2& v, const char* label);
void MesFontGeo(int x, int y, const geo::CVector3& v, const char* label);
void MesFontGeo(int x, int y, const geo::CMatrix& m, const char* label);
void PutLine(const geo::CVector3& a, const geo::CVector3& b, const EDbgGrpColor& c);
void PutVerticalLine(const geo::CVector3& a, float height, const EDbgGrpColor& c);
void PutLine2D(const geo::CVector2& a, const geo::CVector2& b, const EDbgGrpColor& c);

void ErrConfigMaxCnt(int n);
void ErrResetCnt();
void ErrPrint(const char* fmt, ...);
void ErrPrintGeo(const geo::CVector2& v, const char* fmt, ...);
void ErrPrintGeo(const geo::CVector3& v, const char* fmt, ...);
void ErrPrintGeo(const geo::CMatrix& m, const char* fmt, ...);
void ErrPrintGeo(const geo::RwV2d& v, const char* fmt, ...);
void ErrPrintGeo(const geo::RwV3d& v, const char* fmt, ...);
void ErrPrintGeo(const geo::RwMatrix& m, const char* fmt, ...);
int ErrCount();
const char* ErrText();

int32_t GetCheckSum(const void* data, int n);
bool CheckInvalidFloat(float v);

} // namespace Vorq
