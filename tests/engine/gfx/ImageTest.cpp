// Image files and pixel conversion: PNG files made by ImageMagick, PNG files
// we write checked by pngcheck and decoded by ImageMagick, TGA and DDS bytes
// laid out by hand or by ImageMagick, the converter tables and colour tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/agle/kvAGLEImage.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvClut.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvImageFiles.h"
#include "tests/engine/gfx/support/GfxFixture.h"
#include "tests/support/Programs.h"

using namespace Zuz::Gfx;
using Zuz::Core::kvSmartPointer;
using Bytes = std::vector<unsigned char>;

namespace {

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A PAM picture (rows top first) that ImageMagick turns into other formats.
std::string writePam(const std::string& name, int width, int height, int depth, const Bytes& pixels) {
    const char* tuple = depth == 4   ? "RGB_ALPHA"
                        : depth == 3 ? "RGB"
                        : depth == 2 ? "GRAYSCALE_ALPHA"
                                     : "GRAYSCALE";
    char header[200];
    std::snprintf(header, sizeof header,
                  "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n", width, height,
                  depth, tuple);
    Bytes bytes(header, header + std::strlen(header));
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    const std::string path = gfxDataPath(name + ".pam");
    writeFile(path, bytes);
    return path;
}

// Converts with ImageMagick: convert <source> <options...> <target>.
bool magick(const std::string& source, const std::vector<std::string>& options, const std::string& target) {
    std::vector<std::string> argv{ZZ_CONVERT, source};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(target);
    const zz::test::RunResult run = zz::test::runProgram(argv, zz::test::ErrorOutput::Captured);
    EXPECT_EQ(run.status, 0) << run.output;
    return run.status == 0;
}

// The RGBA bytes ImageMagick decodes from a file, rows top first.
Bytes decodeRgba(const std::string& path) {
    const std::string raw = gfxDataPath("decoded.rgba");
    if (!magick(path, {"-depth", "8"}, "RGBA:" + raw))
        return {};
    return readFile(raw);
}

kvImage* newImage() {
    kvImage* image = kvImage::_instantiateFromPool(nullptr);
    EXPECT_NE(image, nullptr);
    EXPECT_TRUE(image && image->isOfType(kvAGLEImage::getClassMetaSafe()));
    return image;
}

// A 3 x 2 RGBA picture, rows top first.
const Bytes kRgba = {255, 0,  0,  255, 0,  255, 0,  128, 0,  0,   255, 0, //
                     10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 120};

using Images = GfxTest;

} // namespace

TEST_F(Images, PngFilesFromImageMagickLoadWithTheirFormatAndRowsBottomFirst) {
    const std::string rgba = writePam("rgba", 3, 2, 4, kRgba);
    struct Case {
        const char* name;
        std::vector<std::string> options;
        KV_GFX_TEXTURE_FORMAT format;
        unsigned components;
    };
    const Case cases[] = {
        {"PNG32:rgba.png", {}, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 4},
        {"PNG64:rgba16.png", {}, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 4},
        {"PNG24:rgb.png", {"-alpha", "off"}, KV_GFX_TEXTURE_FORMAT_RGB_888_24, 3},
        {"gray.png",
         {"-colorspace", "Gray", "-alpha", "off", "-define", "png:color-type=0"},
         KV_GFX_TEXTURE_FORMAT_L_8,
         1},
        {"grayalpha.png",
         {"-colorspace", "Gray", "-define", "png:color-type=4"},
         KV_GFX_TEXTURE_FORMAT_LA_88_16,
         2},
    };
    for (const Case& c : cases) {
        std::string target = c.name;
        const size_t colon = target.find(':');
        const std::string file = colon == std::string::npos ? target : target.substr(colon + 1);
        const std::string prefix = colon == std::string::npos ? "" : target.substr(0, colon + 1);
        ASSERT_TRUE(magick(rgba, c.options, prefix + gfxDataPath(file)));
        kvImage* image = newImage();
        ASSERT_TRUE(image->load(gfxDataPath(file).c_str())) << file;
        EXPECT_EQ(image->getPixelFormat(), c.format) << file;
        EXPECT_EQ(image->_px, 3u);
        EXPECT_EQ(image->_py, 2u);
        EXPECT_EQ(image->_pz, c.components);
        if (c.format == KV_GFX_TEXTURE_FORMAT_RGBA_8888_32) {
            // Image row 0 is the picture's bottom row.
            EXPECT_EQ(Bytes(image->getPixel(0, 0), image->getPixel(0, 0) + 4), Bytes({10, 20, 30, 40}))
                << file;
            EXPECT_EQ(Bytes(image->getPixel(1, 1), image->getPixel(1, 1) + 4), Bytes({0, 255, 0, 128}))
                << file;
        }
        if (c.format == KV_GFX_TEXTURE_FORMAT_RGB_888_24) {
            EXPECT_EQ(Bytes(image->getPixel(2, 1), image->getPixel(2, 1) + 3), Bytes({0, 0, 255}));
        }
        image->release();
    }
}

TEST_F(Images, PalettePngGetsAColourTableAndInterlacedPngIsRefused) {
    const std::string rgba = writePam("rgba", 3, 2, 4, kRgba);
    ASSERT_TRUE(magick(rgba, {"-alpha", "off"}, "PNG8:" + gfxDataPath("palette.png")));
    kvImage* image = newImage();
    ASSERT_TRUE(image->load(gfxDataPath("palette.png").c_str()));
    EXPECT_TRUE(kvImage::isIndexed(image->getPixelFormat()));
    ASSERT_NE(image->_pClut, nullptr);
    const unsigned char* entry = image->_pClut->getEntry(*image->getPixel(2, 1));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Bytes(entry, entry + 4), Bytes({0, 0, 255, 255}));
    image->release();

    ASSERT_TRUE(magick(rgba, {"-interlace", "PNG"}, "PNG32:" + gfxDataPath("interlaced.png")));
    kvImage* interlaced = newImage();
    EXPECT_FALSE(interlaced->load(gfxDataPath("interlaced.png").c_str()));
    EXPECT_EQ(interlaced->_pImage, nullptr);
    interlaced->release();
}

TEST_F(Images, SavedPngPassesPngcheckAndDecodesToTheSamePixels) {
    kvImage* image = newImage();
    // Rows bottom first in memory: the top row of the picture goes last.
    Bytes bottomFirst(kRgba.begin() + 12, kRgba.end());
    bottomFirst.insert(bottomFirst.end(), kRgba.begin(), kRgba.begin() + 12);
    ASSERT_TRUE(image->load(bottomFirst.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 3, 2));
    const std::string path = gfxDataPath("saved.png");
    ASSERT_TRUE(image->saveAsPNG(path.c_str()));
    zz::test::RunResult check = zz::test::runProgram({ZZ_PNGCHECK, path}, zz::test::ErrorOutput::Captured);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(decodeRgba(path), kRgba);

    // 4-bit components are written as 8-bit RGBA with significant bits 4.
    ASSERT_TRUE(image->convert(KV_GFX_TEXTURE_FORMAT_RGBA_4444_16, nullptr));
    const std::string packed = gfxDataPath("saved4444.png");
    ASSERT_TRUE(image->saveAsPNG(packed.c_str()));
    check = zz::test::runProgram({ZZ_PNGCHECK, "-v", packed}, zz::test::ErrorOutput::Captured);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("sBIT"), std::string::npos) << check.output;
    const Bytes decoded = decodeRgba(packed);
    ASSERT_EQ(decoded.size(), kRgba.size());
    EXPECT_EQ(decoded[4 * 4 + 0], 0x33); // 50 -> top nibble 3 -> 3 x 17
    image->release();

    kvImage* alpha = newImage();
    const Bytes a8 = {1, 2, 3, 4};
    ASSERT_TRUE(alpha->load(a8.data(), KV_GFX_TEXTURE_FORMAT_A_8, 2, 2));
    EXPECT_FALSE(alpha->saveAsPNG(gfxDataPath("alpha.png").c_str()));
    alpha->release();
}

namespace {

Bytes tgaHeader(int type, int width, int height, int bits, int descriptor) {
    return {0,
            0,
            uint8_t(type),
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            uint8_t(width),
            uint8_t(width >> 8),
            uint8_t(height),
            uint8_t(height >> 8),
            uint8_t(bits),
            uint8_t(descriptor)};
}

kvImage* loadTga(const std::string& name, const Bytes& bytes) {
    const std::string path = gfxDataPath(name);
    writeFile(path, bytes);
    kvImage* image = newImage();
    kvSmartPointer<kvTgaLoader> loader;
    loader.adopt(kvTgaLoader::_instantiate());
    if (!loader->load(path.c_str(), image)) {
        image->release();
        return nullptr;
    }
    return image;
}

} // namespace

TEST_F(Images, TgaRowOrderFollowsTheDescriptor) {
    // 1 x 2, blue-green-red pixels: first in the file (1, 2, 3), then (4, 5, 6).
    for (int descriptor : {0x00, 0x20}) {
        Bytes file = tgaHeader(2, 1, 2, 24, descriptor);
        file.insert(file.end(), {1, 2, 3, 4, 5, 6});
        kvImage* image = loadTga("rows.tga", file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getPixelFormat(), KV_GFX_TEXTURE_FORMAT_RGB_888_24);
        const Bytes row0(image->getPixel(0, 0), image->getPixel(0, 0) + 3);
        EXPECT_EQ(row0, descriptor ? Bytes({6, 5, 4}) : Bytes({3, 2, 1})) << descriptor;
        image->release();
    }
}

TEST_F(Images, TgaSixteenBitPixelsMoveTheAttributeBitToTheBottom) {
    Bytes file = tgaHeader(2, 2, 1, 16, 0);
    file.insert(file.end(), {0xFF, 0x7F, 0xFF, 0xFF});
    kvImage* image = loadTga("16.tga", file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixelFormat(), KV_GFX_TEXTURE_FORMAT_RGBA_5551_16);
    uint16_t words[2];
    std::memcpy(words, image->getPixel(0, 0), 4);
    EXPECT_EQ(words[0], 0xFFFF);
    EXPECT_EQ(words[1], 0xFFFE);
    image->release();
}

TEST_F(Images, TgaRunLengthPacketsAndDamagedFiles) {
    Bytes file = tgaHeader(10, 6, 1, 24, 0);
    file.insert(file.end(), {0x82, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    kvImage* image = loadTga("rle.tga", file);
    ASSERT_NE(image, nullptr);
    const Bytes row(image->getPixel(0, 0), image->getPixel(0, 0) + 18);
    EXPECT_EQ(row, Bytes({3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
    image->release();

    // Too short for its pixels, or larger than any image may be: refused.
    Bytes truncated = tgaHeader(2, 4, 4, 32, 0);
    truncated.insert(truncated.end(), 20, 0);
    EXPECT_EQ(loadTga("short.tga", truncated), nullptr);
    Bytes huge = tgaHeader(2, 40000, 40000, 32, 0);
    huge.insert(huge.end(), 64, 0);
    EXPECT_EQ(loadTga("huge.tga", huge), nullptr);
    // Run-length data that ends early reads as 255 instead of past the end.
    Bytes cut = tgaHeader(10, 4, 1, 24, 0);
    cut.insert(cut.end(), {0x83, 1, 2});
    kvImage* partial = loadTga("cut.tga", cut);
    if (partial)
        partial->release();
}

TEST_F(Images, DdsFromImageMagickLoadsFlippedAndKeepsItsBlocks) {
    // 8 x 8: two rows of two DXT1 blocks.
    Bytes gradient;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            gradient.insert(gradient.end(), {uint8_t(30 * y), uint8_t(30 * x), 0, 255});
    const std::string source = writePam("dds", 8, 8, 4, gradient);
    struct Case {
        const char* compression;
        KV_GFX_TEXTURE_FORMAT format;
        int blockBytes;
    };
    for (const Case& c : {Case{"dxt1", KV_GFX_TEXTURE_FORMAT_RGBA_DXT1, 8},
                          Case{"dxt5", KV_GFX_TEXTURE_FORMAT_RGBA_DXT5, 16}}) {
        const std::string path = gfxDataPath(std::string("picture.") + c.compression + ".DDS");
        ASSERT_TRUE(magick(
            source, {"-define", std::string("dds:compression=") + c.compression, "-define", "dds:mipmaps=0"},
            "DDS:" + path));
        const Bytes file = readFile(path);
        ASSERT_EQ(file.size(), size_t(128 + 4 * c.blockBytes));
        kvImage* image = newImage();
        ASSERT_TRUE(image->load(path.c_str())) << c.compression;
        EXPECT_EQ(image->getPixelFormat(), c.format);
        EXPECT_EQ(image->_imageSize, 4 * c.blockBytes);
        EXPECT_EQ(image->_bytesPerRow, 2 * c.blockBytes);
        EXPECT_EQ(image->_order, unsigned(KV_GFX_IMAGE_ORDER_DX));
        EXPECT_TRUE(image->_compressed);
        // The file's first block (top left) is now the first block of the
        // last row, its four index bytes reversed.
        const unsigned char* fileBlock = file.data() + 128;
        const unsigned char* moved = image->_pImage + 2 * c.blockBytes;
        const int colour = c.blockBytes - 8;
        EXPECT_EQ(Bytes(moved + colour, moved + colour + 4),
                  Bytes(fileBlock + colour, fileBlock + colour + 4));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(moved[colour + 4 + k], fileBlock[colour + 7 - k]);
        image->release();
    }
}

TEST_F(Images, DdsCubeMapsVolumesWrongMagicAndShortFilesAreRefused) {
    Bytes good(128 + 8, 0);
    std::memcpy(good.data(), "DDS ", 4);
    const uint32_t words[] = {124, 0x81007, 4, 4, 8, 0, 1};
    std::memcpy(good.data() + 4, words, sizeof words);
    good[4 + 72] = 32;
    std::memcpy(good.data() + 4 + 80, "DXT1", 4);
    struct Case {
        const char* name;
        size_t offset;
        unsigned char value;
        bool loads;
    };
    const Case cases[] = {
        {"good", 0, 'D', true},        {"cube", 4 + 108 + 1, 0x02, false},
        {"magic", 0, 'X', false},      {"format", 4 + 80 + 3, '2', false},
        {"nowidth", 4 + 12, 0, false},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        bytes[c.offset] = c.value;
        const std::string path = gfxDataPath(std::string(c.name) + ".dds");
        writeFile(path, bytes);
        kvImage* image = newImage();
        EXPECT_EQ(image->load(path.c_str()), c.loads) << c.name;
        image->release();
    }
    Bytes shortFile = good;
    shortFile.resize(128 + 5);
    writeFile(gfxDataPath("short.dds"), shortFile);
    kvImage* image = newImage();
    EXPECT_FALSE(image->load(gfxDataPath("short.dds").c_str()));
    image->release();
}

TEST_F(Images, ConverterTableAndPackedPixels) {
    struct Case {
        KV_GFX_TEXTURE_FORMAT from, to;
        Bytes in, out;
    };
    const Case cases[] = {
        {KV_GFX_TEXTURE_FORMAT_RGBA_5551_16,
         KV_GFX_TEXTURE_FORMAT_RGBA_8888_32,
         {0xFF, 0xFF},
         {255, 255, 255, 255}},
        {KV_GFX_TEXTURE_FORMAT_RGBA_5551_16,
         KV_GFX_TEXTURE_FORMAT_RGBA_8888_32,
         {0x00, 0xF8},
         {255, 0, 0, 0}},
        {KV_GFX_TEXTURE_FORMAT_RGBA_8888_32,
         KV_GFX_TEXTURE_FORMAT_RGBA_5551_16,
         {255, 0, 0, 127},
         {0x00, 0xF8}},
        {KV_GFX_TEXTURE_FORMAT_RGBA_8888_32,
         KV_GFX_TEXTURE_FORMAT_RGBA_5551_16,
         {255, 0, 0, 128},
         {0x01, 0xF8}},
        {KV_GFX_TEXTURE_FORMAT_RGB_565_16, KV_GFX_TEXTURE_FORMAT_RGB_888_24, {0x1F, 0x08}, {8, 0, 255}},
        {KV_GFX_TEXTURE_FORMAT_LA_88_16, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, {9, 200}, {9, 9, 9, 200}},
        {KV_GFX_TEXTURE_FORMAT_RGB_888_24, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, {1, 2, 3}, {1, 2, 3, 255}},
    };
    for (const Case& c : cases) {
        kvImage* image = newImage();
        ASSERT_TRUE(image->load(c.in.data(), c.from, 1, 1));
        ASSERT_TRUE(image->convert(c.to, nullptr)) << int(c.from) << " -> " << int(c.to);
        EXPECT_EQ(Bytes(image->_pImage, image->_pImage + c.out.size()), c.out)
            << int(c.from) << " -> " << int(c.to);
        image->release();
    }
    kvImage* image = newImage();
    const Bytes pixel = {1, 2, 3, 4};
    ASSERT_TRUE(image->load(pixel.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 1, 1));
    EXPECT_FALSE(image->canConvert(KV_GFX_TEXTURE_FORMAT_RGBA_DXT5));
    EXPECT_FALSE(image->convert(KV_GFX_TEXTURE_FORMAT_RGB_332_8, nullptr));
    // The component-order swap exchanges red and blue and toggles the order.
    ASSERT_TRUE(image->swapComponentOrder());
    EXPECT_EQ(Bytes(image->_pImage, image->_pImage + 4), Bytes({3, 2, 1, 4}));
    EXPECT_EQ(image->_order, unsigned(KV_GFX_IMAGE_ORDER_DX));
    image->_order = 0;
    EXPECT_FALSE(image->swapComponentOrderAux());
    image->release();
}

TEST_F(Images, PaletteIndicesPastTheTableTakeTheLastEntry) {
    kvSmartPointer<kvClut> clut;
    clut.adopt(kvClut::_instantiate());
    Bytes entries;
    for (int i = 0; i < 16; ++i)
        entries.insert(entries.end(), {uint8_t(i), uint8_t(2 * i), 0, 255});
    ASSERT_TRUE(clut->load(KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 16, entries.data()));
    unsigned char out[8];
    const unsigned char indices[2] = {3, 20};
    kvAGLEImageConvert::pal_8_To_rgba_32_AGLE(out, indices, 2, clut.get());
    EXPECT_EQ(Bytes(out, out + 8), Bytes({3, 6, 0, 255, 15, 30, 0, 255}));
    EXPECT_TRUE(clut->_clutDirty);
}

TEST_F(Images, ActPaletteFileHoldsColoursOfFourByteEntries) {
    kvSmartPointer<kvClut> clut;
    clut.adopt(kvClut::_instantiate());
    Bytes entries;
    for (int i = 0; i < 16; ++i)
        entries.insert(entries.end(), {uint8_t(i), uint8_t(100 + i), uint8_t(200 + i), 77});
    ASSERT_TRUE(clut->load(KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 16, entries.data()));
    const std::string path = gfxDataPath("palette.act");
    ASSERT_TRUE(clut->saveAsACT(path.c_str()));
    const Bytes file = readFile(path);
    ASSERT_EQ(file.size(), 768u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), Bytes({0, 100, 200, 1, 101, 201}));
    EXPECT_EQ(Bytes(file.begin() + 45, file.begin() + 48), Bytes({15, 115, 215}));
    EXPECT_EQ(std::count(file.begin() + 48, file.end(), 0), 720);
}

// Pixels read from a scene file belong to the image: they stay valid once the file is released
// (the pools fill freed blocks, so pixels the file freed read as garbage), and releasing the image
// afterwards frees them once.
TEST_F(Images, PixelsReadFromASceneFileOutliveTheFileAndAreFreedOnce) {
    kvImage* image = newImage();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->load(kRgba.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 3, 2));
    const Bytes written(image->_pImage, image->_pImage + image->_imageSize);
    const std::string path = gfxDataPath("image.kvb");
    {
        kvSmartPointer<Zuz::Core::kvKVBFile> file;
        file.adopt(Zuz::Core::kvKVBFile::_instantiate());
        ASSERT_GE(file->addObject(image, "image"), 0);
        ASSERT_GT(file->writeFile(path.c_str()), 0);
    }
    image->release();

    kvSmartPointer<kvImage> kept;
    {
        kvSmartPointer<Zuz::Core::kvKVBFile> reader;
        reader.adopt(Zuz::Core::kvKVBFile::_instantiate());
        ASSERT_GT(reader->readFile(path.c_str()), 0);
        kept = dynamic_cast<kvImage*>(reader->findObjectRefByEntryName("image"));
        ASSERT_NE(kept.get(), nullptr);
    }
    ASSERT_NE(kept->_pImage, nullptr);
    EXPECT_TRUE(kept->_localImage);
    ASSERT_EQ(kept->_imageSize, int(written.size()));
    EXPECT_EQ(Bytes(kept->_pImage, kept->_pImage + kept->_imageSize), written);
    kept = nullptr; // frees the pixels; a second free would corrupt the image pool
    for (int i = 0; i < 4; ++i) {
        kvImage* again = newImage();
        ASSERT_TRUE(again->load(kRgba.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 3, 2));
        EXPECT_EQ(Bytes(again->_pImage, again->_pImage + again->_imageSize), written);
        again->release();
    }
}
