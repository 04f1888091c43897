#pragma once
// Least form of the car build parameters: which car to build and how to dress
// it. Holds the fields in their order, the model-id constructor and the
// setters the official time-attack car needs; the card constructor and the
// rest of the setters come with the car builders.
#include <string>

class clCarConstructParam {
public:
    enum emMode { MODE_RACE = 0, MODE_MENU = 1, MODE_CARD = 2, MODE_TA_OFFICIAL = 3 };

    // A car by model id (kept as given, no fallback) with the stock dress-up.
    clCarConstructParam(int carModelId, int mode) : m_mode(mode), m_car_model_id(carModelId) {}

    void setMode(int mode) { m_mode = mode; }
    bool setAero(int v) {
        m_aero = v;
        return true;
    }
    bool setVinyl(int v) {
        m_vinyl = v;
        return true;
    }
    bool setWing(int v) {
        m_wing = v;
        return true;
    }
    bool setMirror(bool v) {
        m_mirror = v;
        return true;
    }
    bool setBonnet(int v) {
        m_bonnet = v;
        return true;
    }
    bool setNeon(int v) {
        m_neon = v;
        return true;
    }
    bool setWheel(int v) {
        m_wheel = v;
        return true;
    }
    bool setMuffler(bool v) {
        m_muffler = v;
        return true;
    }
    bool setRollBar(bool v) {
        m_roll_bar = v;
        return true;
    }
    bool setEmblem(bool v) {
        m_emblem = v;
        return true;
    }
    bool setWinker(bool v) {
        m_winker = v;
        return true;
    }
    bool setGlass(int v) {
        m_glass = v;
        return true;
    }

    char m_lua_name[512] = {};
    int m_mode = MODE_RACE;
    int m_car_model_id = -1;
    int m_aero = 0;
    int m_color = 0;
    int m_custom_color = -1;
    int m_vinyl = -1;
    int m_wheel = 138;
    bool m_muffler = false;
    bool m_mirror = false;
    bool m_roll_bar = false;
    bool m_sus_adjustment = false;
    int m_bonnet = 0;
    int m_wing = 0;
    int m_neon = 0;
    bool m_emblem = false;
    int m_glass = 0;
    bool m_winker = false;
    bool m_color_modulate = false;
    unsigned char m_red = 0;
    unsigned char m_green = 0;
    unsigned char m_blue = 0;
    std::wstring m_name;
    int m_visible_only = 36;
};
