#pragma once

// The steering reaction force the race simulation wants this frame.
struct SReactiveParam {
    float fCenterOffset = 0.0f; // -1..1
    float fSpring = 0.0f;       // 0..1
    float fViscosity = 0.0f;    // 0..1
    float fReflection = 0.0f;   // -1..1
};
