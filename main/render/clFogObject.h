#pragma once
// A distance-fog value: where fog begins and is complete, its density and its colour. Scenes and
// views copy it into their layers' fog attributes; two values can be blended.
class clFogObject {
public:
    clFogObject() {} // fields stay unset until a setter or a copy fills them
    clFogObject(float farValue, float nearValue, float density, float red, float green, float blue,
                float alpha)
        : m_far(farValue), m_near(nearValue), m_density(density), m_red(red), m_green(green), m_blue(blue),
          m_alpha(alpha) {}
    ~clFogObject() {}

    void setFar(float v) { m_far = v; }
    void setNear(float v) { m_near = v; }
    void setDensity(float v) { m_density = v; }
    void setColor(float red, float green, float blue, float alpha) {
        m_red = red;
        m_green = green;
        m_blue = blue;
        m_alpha = alpha;
    }

    // a for t < 0 or not a number, b for t > 1, else (1 - t) a + t b, field by field.
    static clFogObject interpolation(const clFogObject& a, const clFogObject& b, float t);

    float m_far;
    float m_near;
    float m_density;
    float m_red;
    float m_green;
    float m_blue;
    float m_alpha;
};
