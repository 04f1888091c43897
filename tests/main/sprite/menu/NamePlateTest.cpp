// Name plates: the figures and texts they put into their animation.
#include "main/card/clK3V9Card.h"
#include "main/sprite/menu/clNamePlate.h"
#include "tests/main/sprite/menu/MenuFixture.h"

namespace {

using NamePlate = MenuFixture;

TEST_F(NamePlate, FiguresAndName) {
    clNamePlate plate;
    struct Case {
        int hp;
        int digits[3];
    };
    const Case cases[] = {{1200, {1372, 1372, 1372}}, {-5, {1363, 1363, 1363}}, {85, {1363, 1371, 1368}}};
    for (const Case& c : cases) {
        plate.setHorsePower(c.hp);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(plate.m_plate.m_replaceId.at(5259 + i), c.digits[i]) << c.hp;
    }
    plate.setHandling(7);
    EXPECT_EQ(plate.m_plate.m_replaceId.at(5652), 2598);
    plate.setHandling(-1);
    EXPECT_EQ(plate.m_plate.m_replaceId.at(5652), 2597);
    plate.setName(L"\u3000ＡＢ\u3000\u3000");
    EXPECT_EQ(plate.m_name.getText(), U"ＡＢ");
    plate.setName(L"\u3000");
    EXPECT_EQ(plate.m_name.getText(), U"\u3000");
    EXPECT_EQ(plate.m_plate.m_replace.at(765), &plate.m_name);
}

TEST_F(NamePlate, FromACard) {
    animes({103});
    clK3V9Card card;
    clNamePlate2 plate;
    plate.init(2, card);
    EXPECT_EQ(plate.m_plate.m_replaceId.at(2593), 2595);
    const std::u32string line = plate.m_fonts[3]->getText();
    const std::wstring title = static_cast<std::wstring>(card.title_);
    ASSERT_GE(line.size(), 2 + title.size());
    EXPECT_EQ(line.substr(line.size() - title.size() - 2, 2), U"級/");
    EXPECT_EQ(plate.m_fonts[4]->getText().size(), 5u) << "the card's five name characters";
    plate.changeVisible(false);
    EXPECT_TRUE(plate.m_plate.isHidden());
    EXPECT_FLOAT_EQ(plate.m_fonts[0]->getScaleX(), 0.0f);
}

} // namespace
