#pragma once
// The plain geometry records of the test drive: y is up, x and z span the ground.

struct stVector3 {
    float x;
    float y;
    float z;
};

class clVector3 : public stVector3 {
public:
    clVector3() : stVector3{0.0f, 0.0f, 0.0f} {}
    clVector3(float vx, float vy, float vz) : stVector3{vx, vy, vz} {}
    explicit clVector3(const stVector3& v) : stVector3(v) {}
};

// Sixteen floats row by row: rows 0, 1 and 2 the side, up and forward axes, row 3 the translation.
struct stMatrix {
    float m[16];
};

static_assert(sizeof(stVector3) == 12);
static_assert(sizeof(stMatrix) == 64);
