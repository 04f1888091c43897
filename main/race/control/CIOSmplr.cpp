#include "main/race/control/CIOSmplr.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace Vorq {

clGameInput SInputSmpl::GetInput() const {
    clGameInput in;
    in.m_steer = fHandle;
    in.m_gas = fAccel;
    in.m_brake = fBrake;
    in.m_gear = nGear;
    in.m_intrude_trg = bButton0 != 0;
    in.m_view_trg = bButton1 != 0;
    return in;
}

CIOSmplr::CIOSmplr(int capacity) : nSmplMax(std::max(capacity, 0)) {
    SmplAry.resize(static_cast<std::size_t>(nSmplMax));
}

void CIOSmplr::Sample(const clGameInput& input) {
    if (nSmplNum >= nSmplMax)
        return;
    SmplAry[static_cast<std::size_t>(nSmplNum++)] = {input.m_steer,
                                                     input.m_gas,
                                                     input.m_brake,
                                                     static_cast<int8_t>(input.m_gear),
                                                     static_cast<uint8_t>(input.m_intrude_trg),
                                                     static_cast<uint8_t>(input.m_view_trg)};
}

bool CIOSmplr::WriteFile(const char* path) const {
    std::FILE* fp = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (fp == nullptr)
        return false;
    std::fprintf(fp, "int\tnInputSmplNum = %d ;\n", nSmplNum);
    std::fprintf(fp, "const\tSInputSmpl\tInputSmplAry[] = {\n");
    for (int i = 0; i < nSmplNum; ++i) {
        const SInputSmpl& s = SmplAry[static_cast<std::size_t>(i)];
        std::fprintf(fp, " {\t%f,\t%f,\t%f,\t\t%d,\t%s,%s },\n", s.fHandle, s.fAccel, s.fBrake, s.nGear,
                     s.bButton0 ? "true" : "false", s.bButton1 ? "true" : "false");
    }
    std::fprintf(fp, "};\n");
    const bool written = std::ferror(fp) == 0;
    return std::fclose(fp) == 0 && written;
}

} // namespace Vorq
