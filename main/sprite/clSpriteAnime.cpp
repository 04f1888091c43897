#include "main/sprite/clSpriteAnime.h"

#include <cstdio>

void clSpriteAnime::setAnime(int anime, ANM mode, int first, int count, int wait) {
    if (anime > 636 || anime < 0) {
        std::printf("illigal anmid %d\n", anime);
        return;
    }
    m_anime = anime;
    setAnime(mode, first, count, wait);
}

void clSpriteAnime::setAnime(ANM mode, int first, int count, int wait) {
    m_mode = mode;
    m_first = first;
    m_count = count;
    m_wait = wait;
    m_bound = false;
    m_visible = true;
}

void clSpriteAnime::update() {
    // Without frames to play, a play-once animation ends at once and hides.
    if (m_mode == ANM_ONCE_HIDE) {
        m_bound = true;
        m_visible = false;
    } else if (m_mode == ANM_STOP) {
        m_bound = true;
    }
}

void clSpriteAnime::draw() {
    if (m_visible)
        ++m_draws;
}
