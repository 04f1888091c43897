#pragma once
// What the 2D layer's tests share: animation files written byte by byte after
// the file layout, PNG pictures, a small image table, and a recorder of what
// the layer was given to draw.
#include "main/sprite/clSpriteTrace.h"
#include "tables/sprite/ImageTables.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sprite_test {

// One part record of an animation file.
struct stPart {
    std::int32_t image = 2;
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    std::int32_t mul[4] = {256, 256, 256, 256};
    std::int32_t add[4] = {0, 0, 0, 0};
    std::uint8_t flags = 0;
};

// An animation file: frame count, a word the player does not read, the frame
// table (first part, part count) and the part table, little-endian.
std::vector<unsigned char> anmBytes(const std::vector<std::pair<int, int>>& frames,
                                    const std::vector<stPart>& parts);
// n frames of one part each, part i showing image `image` at (i, 0).
std::vector<unsigned char> framesOfOnePart(int n, int image = 2);
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

// An RGBA picture as a PNG file (written with libpng).
void writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba);

// An image table of `count` records, all empty but those the test fills.
struct stTable {
    explicit stTable(int count = nsImage::kImageFileCount);
    nsImage::stFileData& set(int id, const std::string& file, float w, float h, bool alpha);
    std::vector<nsImage::stFileData> records;
    std::vector<std::string> paths;
};

// Collects the layer's records while installed.
class clRecorder : public nsSpriteTrace::clSink {
public:
    clRecorder() { nsSpriteTrace::install(this); }
    ~clRecorder() override { nsSpriteTrace::install(nullptr); }
    void line(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

} // namespace sprite_test
