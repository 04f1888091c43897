#pragma once
// Placeholder pictures: a picture of a given size filled by its scene group's
// colour, framed, with its id and name written on it in a small bitmap font,
// saved as PNG (8-bit RGB or RGBA) or uncompressed TGA (24 or 32 bits).
#include <cstdint>
#include <string>
#include <vector>

namespace nsPlaceholder {

struct stPicture {
    int width = 0, height = 0;
    bool alpha = false;
    std::vector<std::uint8_t> rgba; // width * height * 4, rows top first
};

stPicture makePicture(int id, const std::string& name, int width, int height, bool alpha, int scene);

// Write to `path` through a temporary file in the same folder; false and a
// message on standard error when it fails.
bool writePng(const std::string& path, const stPicture& picture);
bool writeTga(const std::string& path, const stPicture& picture);

} // namespace nsPlaceholder
