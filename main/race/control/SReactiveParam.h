#pragma once

// The force the car wants on the steering wheel.
struct SReactiveParam {
    float fCenterOffset; // -1..1, where the wheel is pulled to
    float fSpring;       // 0..1
    float fViscosity;    // 0..1
    float fReflect;      // -1..1, kick
};
