#include "main/race/course/CFloatEdit.h"

namespace Vorq {

void CFloatEdit::Regist(int x, int y, float* p, float min, float max, float step, const char* name) {
    if (nEntry >= MAX_ENTRY)
        return;
    Entry[nEntry++] = {p, min, max, step, name, x, y};
}

void CFloatEdit::Regist(int x, int y, float init, float* p, float min, float max, float step,
                        const char* name) {
    if (p != nullptr)
        *p = init;
    Regist(x, y, p, min, max, step, name);
}

void CFloatEdit::Regist(float* p, float min, float max, float step, const char* name) {
    Regist(0, nRowNext++, p, min, max, step, name);
}

void CFloatEdit::Regist(float init, float* p, float min, float max, float step, const char* name) {
    if (p != nullptr)
        *p = init;
    Regist(p, min, max, step, name);
}

} // namespace Vorq
