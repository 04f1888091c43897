#include "main/render/clFogObject.h"

clFogObject clFogObject::interpolation(const clFogObject& a, const clFogObject& b, float t) {
    float wa = 1.0f;
    float wb = 0.0f;
    if (t > 1.0f) {
        wa = 0.0f;
        wb = 1.0f;
    } else if (t >= 0.0f) { // false for a NaN, which keeps a
        wa = 1.0f - t;
        wb = t;
    }
    return clFogObject(wa * a.m_far + wb * b.m_far, wa * a.m_near + wb * b.m_near,
                       wa * a.m_density + wb * b.m_density, wa * a.m_red + wb * b.m_red,
                       wa * a.m_green + wb * b.m_green, wa * a.m_blue + wb * b.m_blue,
                       wa * a.m_alpha + wb * b.m_alpha);
}
