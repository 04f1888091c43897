#pragma once
// The steering-error message box: a box animation with the error code and the
// message placed into it.
#include "main/sprite/clSpriteAnime.h"
#include "main/sprite/clSpriteFont.h"

class clHandleError {
public:
    clHandleError();

    // 1..11 the board's error numbers, 12 any other board or link error.
    void setError(int kind);
    // A board reply such as "E13": its first three characters pick the kind.
    void setError(const char* code);
    void update();
    void draw();

    clSpriteAnime m_anime;
    clSpriteFontCluster m_text;
};
