#pragma once
// Least form of the bitmap-font text sprites: a text with its font type and
// anchor, which can stand in for an animation image; nothing is drawn yet.
#include "main/sprite/clSpriteAnime.h"

#include <map>
#include <string>

enum DATRUMS_ID : int { DATRUMS_NONE = 0, DATRUMS_CENTER = 9 };

class clSpriteFont : public clSpriteAnimeReplace {
public:
    void setFontType(int type) { m_font = type; }
    void setDatrums(DATRUMS_ID id) { m_datrums = id; }
    void setString(const char* text, bool = false) { m_text = text ? text : ""; }
    void setString(const wchar_t* text, bool = false);
    void setString(std::string text, bool = false) { m_text = std::move(text); }
    const std::string& getString() const { return m_text; }
    void update() {}
    void draw() {}

    int m_font = 0;
    DATRUMS_ID m_datrums = DATRUMS_NONE;
    std::string m_text; // UTF-8
};

class clSpriteFontCluster {
public:
    clSpriteFont& operator[](int key) { return m_fonts[key]; }
    void update() {
        for (auto& f : m_fonts)
            f.second.update();
    }
    void draw() {
        for (auto& f : m_fonts)
            f.second.draw();
    }

private:
    std::map<int, clSpriteFont> m_fonts;
};
