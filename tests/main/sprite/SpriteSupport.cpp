#include "tests/main/sprite/SpriteSupport.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace sprite_test {

namespace {
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void putFloat(std::vector<unsigned char>& out, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(out, v);
}
} // namespace

std::vector<unsigned char> anmBytes(const std::vector<std::pair<int, int>>& frames,
                                    const std::vector<stPart>& parts) {
    std::vector<unsigned char> out;
    put32(out, static_cast<std::uint32_t>(frames.size()));
    put32(out, 0xDEADBEEFu);
    for (const auto& [first, count] : frames) {
        put32(out, static_cast<std::uint32_t>(first));
        put32(out, static_cast<std::uint32_t>(count));
    }
    for (const stPart& p : parts) {
        put32(out, static_cast<std::uint32_t>(p.image));
        for (float f : {p.a, p.b, p.c, p.d, p.tx, p.ty})
            putFloat(out, f);
        for (std::int32_t v : p.mul)
            put32(out, static_cast<std::uint32_t>(v));
        for (std::int32_t v : p.add)
            put32(out, static_cast<std::uint32_t>(v));
        out.push_back(p.flags);
        out.push_back(0);
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

std::vector<unsigned char> framesOfOnePart(int n, int image) {
    std::vector<std::pair<int, int>> frames;
    std::vector<stPart> parts;
    for (int i = 0; i < n; ++i) {
        frames.emplace_back(i, 1);
        stPart p;
        p.image = image;
        p.tx = static_cast<float>(i);
        parts.push_back(p);
    }
    return anmBytes(frames, parts);
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("libpng failed on " + path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

stTable::stTable(int count)
    : records(static_cast<std::size_t>(count)), paths(static_cast<std::size_t>(count)) {
    for (auto& r : records)
        r = nsImage::stFileData{"", 0, 0, 0, {0, 0}, {0, 0}, {0, 0}, nsImage::emSceneID{0}};
}

nsImage::stFileData& stTable::set(int id, const std::string& file, float w, float h, bool alpha) {
    paths[static_cast<std::size_t>(id)] = file;
    nsImage::stFileData& r = records[static_cast<std::size_t>(id)];
    r.file_name_ = paths[static_cast<std::size_t>(id)].c_str();
    r.alpha_ = alpha ? 1 : 0;
    r.size_[0] = r.real_size_[0] = w;
    r.size_[1] = r.real_size_[1] = h;
    r.normalize_size_[0] = r.normalize_size_[1] = 1.0f;
    return r;
}

} // namespace sprite_test
