#pragma once
// The compiled-in course around a course position drawn as plain geometry (road, low edge
// walls, banks) for a developer screen.
#include "main/race/course/CSlit.h"

#include <cstdint>

namespace Vorq {

class CDispMesh {
public:
    static void Disp();
    static void Disp_Sub(const SSectionData* sec, int from, int to);
    static void DispBank_Sub(const SSectionData* sec, int from, int to, const SBankCell* cells, int count);
    static void Disp2();

    static inline bool bRequested = false;
    static inline int32_t nSectionCur = 0;
    static inline SAreaData* pAreaData = nullptr;
    static inline CSlit* pSlit = nullptr;
};

} // namespace Vorq
