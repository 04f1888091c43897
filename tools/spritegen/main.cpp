// Writes a placeholder for every sprite picture of the image list into a data
// folder: each at its list's size and in its file's format (PNG or TGA), with
// its id and name written on it.
//
//   spritegen <data folder> [--force]
//
// A picture already there with the right header is kept unless --force is given.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "tables/sprite/ImageTables.h"
#include "tools/spritegen/PlaceholderImage.h"

namespace {

constexpr std::string_view kPrefix = "data/sprite/";

bool plainName(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos)
        return false;
    return name.ends_with(".png") || name.ends_with(".tga");
}

std::uint32_t be32(const unsigned char* b) {
    return static_cast<std::uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
}

// The file exists and its header names the wanted size and kind.
bool upToDate(const std::string& path, bool png, int w, int h, bool alpha) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char b[26] = {};
    const size_t n = std::fread(b, 1, sizeof b, f);
    std::fclose(f);
    if (png)
        return n >= 26 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0 &&
               be32(b + 16) == static_cast<std::uint32_t>(w) &&
               be32(b + 20) == static_cast<std::uint32_t>(h) && b[24] == 8 && b[25] == (alpha ? 6 : 2);
    return n >= 18 && b[2] == 2 && (b[12] | b[13] << 8) == w && (b[14] | b[15] << 8) == h &&
           b[16] == (alpha ? 32 : 24);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--force") != 0)) {
        std::fprintf(stderr, "usage: spritegen <data folder> [--force]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/sprite";
    const bool force = argc == 3;
    ::mkdir(argv[1], 0755);
    ::mkdir(folder.c_str(), 0755);
    const auto start = std::chrono::steady_clock::now();
    int written = 0, kept = 0, failed = 0;
    for (int id = 0; id < nsImage::kImageFileCount; ++id) {
        const nsImage::stFileData& d = ImageFileList[id];
        const std::string_view file = d.file_name_;
        if (!file.starts_with(kPrefix))
            continue; // empty rows and the pictures the system writes itself
        const std::string name(file.substr(kPrefix.size()));
        if (!plainName(name)) {
            std::fprintf(stderr, "spritegen: id %d: unusable name %s\n", id, name.c_str());
            ++failed;
            continue;
        }
        const int w = static_cast<int>(d.size_[0]), h = static_cast<int>(d.size_[1]);
        const bool png = name.ends_with(".png");
        const std::string path = folder + "/" + name;
        if (!force && upToDate(path, png, w, h, d.alpha_ != 0)) {
            ++kept;
            continue;
        }
        const nsPlaceholder::stPicture p =
            nsPlaceholder::makePicture(id, name, w, h, d.alpha_ != 0, d.scene_id_);
        if (png ? nsPlaceholder::writePng(path, p) : nsPlaceholder::writeTga(path, p))
            ++written;
        else
            ++failed;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("spritegen: %d written, %d kept, %d failed in %.2f s into %s\n", written, kept, failed,
                seconds, folder.c_str());
    return failed ? 1 : 0;
}
