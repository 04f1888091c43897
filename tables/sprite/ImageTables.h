#pragma once
// The compiled-in list of sprite pictures, indexed by image id, and the
// sub-images cut from the race console's atlas picture. Both are generated at
// build time from images.tsv and image_uv.tsv and are complete before main.
#include <cstdint>

namespace nsImage {

// Scene group (0-91) of a picture: the pictures of one screen or one kind of display.
enum emSceneID : std::int32_t {};

// One picture of the list; the image resource manager names it stFileData.
struct stFileData {
    const char* file_name_;       // "" for ids 0 and 1, never null
    std::uint32_t reserved_;      // 0
    std::int32_t pallete_member_; // 0
    std::uint8_t alpha_;          // 1: automatic blending draws it with alpha
    float size_[2];               // width, height at scale 1
    float normalize_size_[2];     // factors on the texture coordinates
    float real_size_[2];          // pixel size of the file
    emSceneID scene_id_;
};

constexpr int kImageFileCount = 6412;
// Id of the race console's atlas, cut into the sub-images below.
constexpr int kConsoleAtlasImage = 40;

} // namespace nsImage

// A sub-image: a rectangle of a picture, edges as fractions of its size.
struct stImageUVData {
    std::int32_t image_id_;
    float u0_, v0_, u1_, v1_;
    float width_, height_;
    float center_x_, center_y_;
};

constexpr int kImageUVCount = 269;

extern const nsImage::stFileData ImageFileList[nsImage::kImageFileCount];
extern const stImageUVData ImageUVList[kImageUVCount];

// The lists are constant data, complete before main; these are kept for the
// start-up code that names them and do nothing.
void initImageFileList();
void initImageUVList();
