#pragma once

// The sprite animation files of the animation table ("data/anime/*.anm"), in the file layout
// the animation player reads: a frame count, a word, a frame table and a part table.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/ContentOutput.h"

namespace nsContent {

// One part of a frame: an image id (or -k for sub-image k), its matrix, colour multiply and
// add (256 = 1.0) and flags.
struct stAnmPart {
    std::int32_t image = 1;
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    std::int32_t multiply[4] = {256, 256, 256, 256};
    std::int32_t add[4] = {0, 0, 0, 0};
    std::uint8_t flags = 0;
};

// Frames as lists of parts; encoded little-endian with each frame's parts stored in order.
std::vector<unsigned char> encodeAnm(const std::vector<std::vector<stAnmPart>>& frames);

// The animation the tool makes for an animation file name ("menu_layout_card_eject.anm"):
// the sprite pictures its name points to, laid out on the 640 x 480 screen, fading in.
std::vector<std::vector<stAnmPart>> animationFor(const std::string& fileName);

void collectAnimeOutputs(OutputList& out);

} // namespace nsContent
