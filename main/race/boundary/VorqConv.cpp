#include "main/race/boundary/VorqConv.h"

#include "main/race/sys/VorqMessage.h"

namespace Vorq {

geo::CVector3 ConvVec(const Zuz::Math::kvVec3f& v) {
    return {v.x, v.y, v.z};
}

Zuz::Math::kvVec3f ConvVec(const geo::CVector3& v) {
    return {v.x, v.y, v.z};
}

void ConvVec(Zuz::Math::kvVec3f* out, const geo::CVector3& v) {
    out->set(v.x, v.y, v.z);
}

void ConvMat(Zuz::Math::kvMatrix44f* out, const geo::CMatrix& m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            out->m[4 * r + c] = m.m[r][c];
        out->m[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
    }
}

Zuz::Math::kvMatrix44f ConvMat(const geo::CMatrix& m) {
    Zuz::Math::kvMatrix44f out;
    out.makeIdentity();
    ConvMat(&out, m);
    return out;
}

geo::CMatrix ConvMat(const Zuz::Math::kvMatrix44f& m) {
    geo::CMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = m.m[4 * r + c];
    return out;
}

void PrintKVMat(const Zuz::Math::kvMatrix44f& m) {
    for (int c = 0; c < 3; ++c)
        MesPrint("| %8.2f, %8.2f, %8.2f, %8.2f |\n", m.m[c], m.m[4 + c], m.m[8 + c], m.m[12 + c]);
    MesPrint("( %8.2f, %8.2f, %8.2f, %8.2f )\n", m.m[3], m.m[7], m.m[11], m.m[15]);
}

} // namespace Vorq
