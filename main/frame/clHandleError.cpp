#include "main/frame/clHandleError.h"

#include <cstring>
#include <string>

namespace {

const char* const kCodes[] = {"E02", "E03", "E04", "E05", "E07", "E08", "E10", "E11", "E12", "E13", "E14"};
const int kNumbers[] = {2, 3, 4, 5, 7, 8, 10, 11, 12, 13, 14, 20};

} // namespace

clHandleError::clHandleError() {
    for (int i = 0; i < 2; ++i) {
        m_text[i]->setFontType(7);
        m_text[i]->setDatrums(DATRUMS_CENTER);
        m_text[i]->setString("");
    }
    m_anime.setAnime(331, ANM_ONCE_HIDE, 0, 0, 1);
}

void clHandleError::setError(int kind) {
    m_text[1]->setString("ハンドルにエラーが発生しました");
    if (kind >= 1 && kind <= 12)
        m_text[0]->setString("E" + std::to_string(kNumbers[kind - 1]));
    m_anime.setAnime(ANM_LOOP, 0, 0, 1);
    m_anime.setImageReplace(1750, m_text[0]);
    m_anime.setImageReplace(1751, m_text[1]);
}

void clHandleError::setError(const char* code) {
    for (int i = 0; i < 11; ++i)
        if (code && std::strncmp(code, kCodes[i], 3) == 0) {
            setError(i + 1);
            return;
        }
    setError(12);
}

void clHandleError::update() {
    m_anime.update();
    m_text.update();
}

void clHandleError::draw() {
    m_anime.draw();
    m_text.draw();
}
