#include "main/sprite/clSpriteFont.h"

#include "main/util/text/TextConvert.h"

void clSpriteFont::setString(const wchar_t* text, bool) {
    m_text = text ? Unicode2Utf8(text) : std::string();
}
