#include "main/sprite/menu/clNamePlate.h"

#include "main/car/stCarData.h"
#include "main/card/clK3V9Card.h"
#include "main/sprite/menu/nsMenuCheck.h"

#include <algorithm>
#include <cstdio>

clNamePlate::clNamePlate() {
    m_plate.setAnime(486, ANM_ONCE_HIDE, 0, 1, 1);
    m_plate.setImageReplace(3436, 1);
    m_plate.setImageReplace(765, &m_name);
    m_plate.setImageReplace(759, &m_title);
    m_plate.setImageReplace(1207, &m_level);
    m_name.setFontType(FONT_28);
    m_name.setDatrums(DATRUMS_CENTER);
    m_title.setFontType(FONT_16);
    m_title.setDatrums(DATRUMS_CENTER);
    m_level.setFontType(FONT_16);
    m_level.setDatrums(DATRUMS_CENTER);
}

void clNamePlate::update() {
    m_plate.update();
    m_name.update();
    m_level.update();
    m_title.update();
}

void clNamePlate::draw() {
    m_plate.draw();
    m_name.draw();
    m_level.draw();
    m_title.draw();
}

void clNamePlate::setAnime(ANM mode, int start, int length, int wait) {
    m_plate.setAnime(486, mode, start, length, wait);
}

void clNamePlate::setCar(clEffCarType car) {
    const stCarData* data = GetCarData(car);
    m_plate.setImageReplace(3436, data ? data->pictures[2] : 1);
}

void clNamePlate::setHandling(int handling) {
    static constexpr int kImages[5] = {2597, 2277, 2276, 2278, 2598};
    m_plate.setImageReplace(5652, kImages[std::clamp(handling, 0, 4)]);
}

void clNamePlate::setHorsePower(int horsePower) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", std::clamp(horsePower, 0, 999));
    for (int i = 0; i < 3; ++i)
        m_plate.setImageReplace(5259 + i, digits[i] + 1315);
}

void clNamePlate::setLevel(const std::string& level) {
    m_level.setString(level, false);
}

void clNamePlate::setTitle(const std::wstring& title) {
    m_title.setString(title, false);
}

void clNamePlate::setName(const std::wstring& name) {
    std::wstring trimmed = name;
    while (trimmed.size() > 1 && trimmed.back() == L'\u3000')
        trimmed.pop_back();
    while (trimmed.size() > 1 && trimmed.front() == L'\u3000')
        trimmed.erase(trimmed.begin());
    m_name.setString(trimmed, false);
}

void clNamePlate2::init(int player, const clK3V9Card& card) {
    m_plate.setAnime(103, ANM_LOOP, 0, 0, 1);
    m_plate.setImageReplace(2593, 2593 + std::clamp(player, 0, 3));
    const auto model = static_cast<nsCarParts::emCarModelID>(card.car_.car_.get());
    m_plate.setImageReplace(5871, nsMenuCheck::getCarLogoSprite(model, 0));
    struct stText {
        int image, font;
        DATRUMS_ID datum;
    };
    static constexpr stText kTexts[5] = {{1190, FONT_11, DATRUMS_CENTER},
                                         {1189, FONT_11, DATRUMS_CELL},
                                         {1188, FONT_11, DATRUMS_CENTER},
                                         {1187, FONT_11, DATRUMS_CELL},
                                         {1237, FONT_28, DATRUMS_CENTER}};
    for (int i = 0; i < 5; ++i) {
        clSpriteFont* f = m_fonts[i];
        f->setFontType(kTexts[i].font);
        f->setDatrums(kTexts[i].datum);
        m_plate.setImageReplace(kTexts[i].image, f);
    }
    m_fonts[0]->setString(nsMenuCheck::getHandleName(card.car_.getHandling().get()), false);
    m_fonts[1]->setString(nsMenuCheck::getPowerName(card.car_.getHorsePower()), false);
    m_fonts[2]->setString("", false);
    std::wstring line;
    if (const char* cls = card.getClassStr())
        for (const char* p = cls; *p; ++p)
            line += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    line += L"級/";
    line += static_cast<std::wstring>(card.title_);
    m_fonts[3]->setString(line, false);
    std::wstring name;
    for (const char16_t c : card.getName().name_)
        name += static_cast<wchar_t>(c);
    m_fonts[4]->setString(name, false);
}

void clNamePlate2::update() {
    m_plate.update();
    m_fonts.update();
}

void clNamePlate2::draw() {
    m_plate.draw();
    m_fonts.draw();
}

void clNamePlate2::changeVisible(bool on) {
    if (on) {
        m_plate.setAnime(ANM_LOOP, 0, 0, 1);
        return;
    }
    m_plate.setAnime(ANM_ONCE_HIDE, 0, 0, 1);
    for (int i = 0; i < 5; ++i)
        m_fonts[i]->setScale(0.0f, 0.0f);
}
