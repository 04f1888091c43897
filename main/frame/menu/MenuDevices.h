#pragma once
// Menu helpers that act on the cabinet: digits shown on sprite animation
// parts, the parts-change countdown tick and the two button lamps.
class clSpriteAnime;

// n digits (1-6) of a value shown on an animation's parts, units first.
struct TB_DISP_REPLACE {
    clSpriteAnime* anime;
    int digits;
    int value;
    int part[6];    // the part (picture) of each digit, units first
    int sprite[10]; // the sprite of the digits 0-9
};

// Leading zeros are hidden (sprite 1); the units digit always shows.
void disp_ImageReplace(TB_DISP_REPLACE* d);
// Ticks once for each of the last ten whole seconds of a countdown.
void parts_chenge_10sec(float secondsLeft);
void set_lamp_view(int on);
void set_lamp_intrude(int on);
