#pragma once
// The driving input the race hands the simulation every frame: steering, gas
// and brake, the gear from the shift lever (or shifted up and down on a pad),
// and the two race buttons as one-frame presses. The simulation only reads it;
// update(), which fills it from input device 0 and carries the simulation's
// steering reaction force to the force-feedback board, belongs to the cabinet's
// I/O (main/io/GameInputUpdate.cpp), so a program that calls it links main_io.
#include <cstdint>

class clGameInput {
public:
    clGameInput() = default;

    void update();

    float m_steer = 0.0f; // -1 full left .. +1 full right
    float m_gas = 0.0f;   // 0..1
    float m_brake = 0.0f; // 0..1
    bool m_intrude_trg = false;
    bool m_view_trg = false;
    int32_t m_lever = 0;
    int32_t m_gear = -1; // -1 neutral, 0..5 gears 1 to 6
    bool m_sequential = false;
};
