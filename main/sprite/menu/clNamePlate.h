#pragma once
// Name plates: the card introducing a player or rival on selection and
// matching pages. clNamePlate has its texts and figures set one by one;
// clNamePlate2 is filled from a player card and sits inside a larger animation.
#include "main/car/clEffCarType.h"
#include "main/sprite/clSpriteAnime.h"
#include "main/sprite/clSpriteFont.h"

#include <string>

class clK3V9Card;

class clNamePlate {
public:
    clNamePlate();
    void update();
    void draw();
    void setAnime(ANM mode, int start, int length, int wait);
    void setCar(clEffCarType car);
    void setHandling(int handling);
    void setHorsePower(int horsePower);
    void setLevel(const std::string& level);
    void setTitle(const std::wstring& title);
    void setName(const std::wstring& name);

    clSpriteAnime m_plate;
    clSpriteFont m_name;
    clSpriteFont m_title;
    clSpriteFont m_level;
};

class clNamePlate2 {
public:
    void init(int player, const clK3V9Card& card);
    void update();
    void draw();
    void changeVisible(bool on);

    clSpriteAnime m_plate;
    clSpriteFontCluster m_fonts;
};
