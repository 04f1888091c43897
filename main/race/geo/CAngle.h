#pragma once

#include <cstdint>

namespace geo {

// 65536 units per turn; all arithmetic wraps on the 16-bit value.
class CAngle {
public:
    static constexpr float PIF = 3.1415927f;
    static constexpr float PIF2 = 6.2831855f;
    static constexpr float PIFHALF = 1.5707964f;
    static constexpr float INVPIF = 0.31830987f;
    static constexpr float INVPIF2 = 0.15915494f;
    static constexpr float INVPIFHALF = 0.63661975f;
    static constexpr float MAXANG = 32768.0f;
    static constexpr float INVMAXANG = 3.0517578e-05f;
    static constexpr float DEG2RAD = 0.017453294f;
    static constexpr float RAD2DEG = 57.295776f;
    static constexpr float DEG2ANG = 182.04445f;
    static constexpr float ANG2DEG = 0.0054931641f;
    static constexpr float RAD2ANG = 10430.378f;
    static constexpr float ANG2RAD = 9.5873802e-05f;

    static const CAngle aZERO;
    static const CAngle aPIFHALF;
    static const CAngle aPIF;  // 32767: +pi does not fit
    static const CAngle aPIF2; // saturates as well

    constexpr CAngle() = default;
    constexpr explicit CAngle(int16_t v) : value(v) {}

    static constexpr CAngle FromUnits(int32_t units) { return CAngle(static_cast<int16_t>(units)); }
    // Truncates toward zero and keeps the low 16 bits, so +pi becomes -32768.
    static CAngle FromRad(float rad);
    // A float count of units: truncated, saturating outside the int range, low 16 bits kept.
    static CAngle FromUnitsF(float units);
    static CAngle FromDeg(float deg) { return FromRad(deg * DEG2RAD); }

    constexpr int16_t Units() const { return value; }
    constexpr float Rad() const { return static_cast<float>(value) * ANG2RAD; }
    constexpr float Deg() const { return static_cast<float>(value) * ANG2DEG; }

    constexpr CAngle operator+(CAngle b) const { return FromUnits(int32_t(value) + b.value); }
    constexpr CAngle operator-(CAngle b) const { return FromUnits(int32_t(value) - b.value); }
    constexpr CAngle operator-() const { return FromUnits(-int32_t(value)); }
    CAngle& operator+=(CAngle b) { return *this = *this + b; }
    CAngle& operator-=(CAngle b) { return *this = *this - b; }
    constexpr bool operator==(const CAngle&) const = default;

    int16_t value = 0;
};

} // namespace geo
