#pragma once

#include <cstdint>

namespace Vorq {

struct SSpringData {
    float fK1;    // linear rate
    float fK2;    // quadratic rate
    float fL0;    // reference length
    float fLower; // minimum extension
    float fUpper; // maximum extension
};

struct SDumperData {
    float fForce[65]; // F[i] belongs to speed i x range / n
    int32_t n;
    float fRange;
};

struct SSusData {
    SSpringData Spring;
    SDumperData Bump;    // compression
    SDumperData Rebound; // extension
};

extern const SSusData normalSus;
extern const SSusData hardSus;
extern const SSusData heavySus;

class CDumper {
public:
    float GetForce(float v) const;
    float GetTableForce(const SDumperData& d, float v) const;

    const SDumperData* pBump = nullptr;
    const SDumperData* pRebound = nullptr;
};

class CSpring {
public:
    float GetForce(float e);

    const SSpringData* pData = nullptr;
    bool bBottom = false;
    bool bBottomPrev = false;
    bool bTop = false;
    bool bTopPrev = false;
};

// Suspension force from extension (mm, positive when the wheel hangs further out) and
// extension speed (mm/s); it pushes, never pulls.
class CSus {
public:
    void Init(const SSusData& data) { Init(data.Bump, data.Rebound, data.Spring); }
    void Init(const SDumperData& bump, const SDumperData& rebound, const SSpringData& spring);
    float GetForce(float e, float v);

    CDumper Dumper;
    CSpring Spring;
};

} // namespace Vorq
