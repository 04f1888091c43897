#pragma once

#include <cstdint>

namespace Vorq {

// Developer editor of registered float parameters; the cabinet build draws nothing.
class CFloatEdit {
public:
    static constexpr int MAX_ENTRY = 32;

    struct SEntry {
        float* pValue;
        float fMin, fMax, fStep;
        const char* pName;
        int32_t nX, nY;
    };

    void Regist(int x, int y, float* p, float min, float max, float step, const char* name);
    void Regist(int x, int y, float init, float* p, float min, float max, float step, const char* name);
    void Regist(float* p, float min, float max, float step, const char* name);
    void Regist(float init, float* p, float min, float max, float step, const char* name);
    void Drive(int) {}
    void Disp(int, int) { ++nFrame; }

    SEntry Entry[MAX_ENTRY] = {};
    int32_t nEntry = 0;
    int32_t nFrame = 0;
    int32_t nRowNext = 0;
};

// The race's own editor, with four values for whatever a developer registers on it; every race
// set-up clears them, and the frame step drives and shows the editor.
class CExtFloatEdit : public CFloatEdit {
public:
    void ClearValues() {
        for (float& v : fValueAry)
            v = 0.0f;
    }

    float fValueAry[4] = {};
};

inline CExtFloatEdit ExtFloatEdit;

} // namespace Vorq
