#pragma once
// The constant per-car record of a market car (53 32-bit words), read by the
// menus, the meters and the name plates.
struct stCarData {
    int titleColour[7]; // title colour of each colour variant, in model order
    int horsePower;     // at power level 0
    int gears;
    int boost;       // first byte: the car has a boost gauge
    int pictures[3]; // [2]: the name-plate picture
    // Dials speed, revs, boost by day and by night, needles likewise, then the
    // outside-view speed and rev dials by day and night (1 = none).
    int meterImages[16];
    float gauges[18]; // gauge centres (in-car, other views), then needle angles
    float neon[6];    // menu neon offset x, y, z, then scale x, y, z
};
static_assert(sizeof(stCarData) == 53 * 4);
