// Pixel editing of images: resampling, halving, mirroring, quarter turns,
// rectangles, single components, histograms and the Gamecube tile order.
// Packed formats are worked on in their unpacked form, row by row.

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvClut.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvImageConvert.h"
#include "engine/utils/kvHistogram.h"

namespace Zuz::Gfx {

using namespace Core;

namespace {

// Bytes of one pixel in an unpacked format.
unsigned pixelBytes(KV_GFX_TEXTURE_FORMAT format) {
    unsigned i = 0, x = 0, r = 0, g = 0, b = 0, a = 0, z = 0;
    kvImage::estimateBitDepths(format, i, x, r, g, b, a, z);
    return (i + x + r + g + b + a + z) / 8;
}

// Reads rows of an image in a byte-per-component form, unpacking packed
// formats through the converter, and writes rows back the same way.
struct RowAccess {
    KV_GFX_TEXTURE_FORMAT format = KV_GFX_TEXTURE_FORMAT_INVALID;  // of the pixels as stored
    KV_GFX_TEXTURE_FORMAT working = KV_GFX_TEXTURE_FORMAT_INVALID; // of the rows handed out
    kvImageRowFunction unpack = nullptr;
    kvImageRowFunction pack = nullptr;
    unsigned pixel = 0;
    bool ok = false;

    RowAccess(const kvImage* image, kvImageConvert* converter) {
        format = image->getPixelFormat();
        if (kvImage::isPacked(format)) {
            working = kvImageConvert::estimateUnpackedFormat(format);
            if (converter) {
                unpack = converter->getPackConversionFn(KV_GFX_IMAGE_ORDER(image->_order), format, true);
                pack = converter->getPackConversionFn(KV_GFX_IMAGE_ORDER(image->_order), format, false);
            }
            ok = unpack && pack && working != KV_GFX_TEXTURE_FORMAT_INVALID;
        } else {
            working = format;
            ok = true;
        }
        pixel = pixelBytes(working);
        ok = ok && pixel > 0;
    }
    bool packed() const { return unpack != nullptr; }
    // The row as working pixels: the stored row itself, or unpacked into scratch.
    const unsigned char* read(const unsigned char* stored, int width,
                              std::vector<unsigned char>& scratch) const {
        if (!packed())
            return stored;
        scratch.resize(size_t(width) * pixel + 16);
        unpack(scratch.data(), stored, width, nullptr);
        return scratch.data();
    }
    void write(unsigned char* stored, const unsigned char* row, int width) const {
        if (packed())
            pack(stored, row, width, nullptr);
        else
            std::memcpy(stored, row, size_t(width) * pixel);
    }
};

float roundedStep(float value) {
    return static_cast<float>(value);
}

} // namespace

bool kvImage::scale(int width, int height, kvImage* source) {
    kvImage* from = source ? source : this;
    if (width <= 0 || height <= 0 || !from->_pImage || from->_px == 0 || from->_py == 0)
        return false;
    kvSmartPointer<kvImageConvert> converter;
    converter.adopt(makeConverter());
    const RowAccess access(from, converter.get());
    if (!access.ok)
        return false;
    // Hold the source pixels: a shallow copy forgets this image's own.
    unsigned char* sourcePixels = from->_pImage;
    const bool freeSource = from == this && _localImage;
    const int W = int(from->_px), H = int(from->_py), sourceRow = from->_bytesPerRow;
    kvSmartPointer<kvClut> sourceClut = from->_pClut;
    if (from != this) {
        copy(from, false);
    } else {
        _pImage = nullptr;
    }
    const float xStep = roundedStep(float(W) / float(width));
    const float yStep = roundedStep(float(H) / float(height));
    setWidth(width);
    setHeight(height);
    autoSetUnfilledParameters();
    unsigned char* block = _imageSize > 0 ? allocatePixels(size_t(_imageSize)) : nullptr;
    if (!block) {
        if (freeSource)
            freePixels(sourcePixels);
        return false;
    }
    std::vector<unsigned char> scratch, out(size_t(width) * access.pixel + 16);
    for (int y = 0; y < height; ++y) {
        int sy = int(roundedStep(float(y) * yStep + 0.5f));
        if (sy > H - 1)
            sy = H - 1;
        const unsigned char* row = access.read(sourcePixels + size_t(sy) * size_t(sourceRow), W, scratch);
        for (int x = 0; x < width; ++x) {
            int sx = int(roundedStep(float(x) * xStep + 0.5f));
            if (sx > W - 1)
                sx = W - 1;
            std::memcpy(out.data() + size_t(x) * access.pixel, row + size_t(sx) * access.pixel, access.pixel);
        }
        access.write(block + size_t(y) * size_t(_bytesPerRow), out.data(), width);
    }
    if (freeSource)
        freePixels(sourcePixels);
    _pImage = block;
    _localImage = true;
    if (from != this && sourceClut && isIndexed(from->getPixelFormat())) {
        kvClut* clut = kvClut::_instantiate(getMemoryPool());
        if (clut) {
            clut->copy(sourceClut.get(), true);
            kvSmartPointerAssignNoRef(_pClut, clut);
        }
    }
    return true;
}

bool kvImage::reduce(kvImage* source) {
    const kvImage* from = source ? source : this;
    return reduceAux(source, isIndexed(from->getPixelFormat()));
}

bool kvImage::reduceAux(kvImage* source, bool pick) {
    kvImage* from = source ? source : this;
    if (!from->_pImage || from->_px == 0 || from->_py == 0)
        return false;
    kvSmartPointer<kvImageConvert> converter;
    converter.adopt(makeConverter());
    const RowAccess access(from, converter.get());
    if (!access.ok)
        return false;
    const int W = int(from->_px), H = int(from->_py), sourceRow = from->_bytesPerRow;
    if (W == 1 && H == 1) {
        if (from != this)
            copy(from, true);
        return true;
    }
    const int newW = W >= 2 ? W / 2 : 1;
    const int newH = H >= 2 ? H / 2 : 1;
    unsigned char* sourcePixels = from->_pImage;
    const bool freeSource = from == this && _localImage;
    if (from != this)
        copy(from, false);
    else
        _pImage = nullptr;
    setWidth(newW);
    setHeight(newH);
    autoSetUnfilledParameters();
    unsigned char* block = _imageSize > 0 ? allocatePixels(size_t(_imageSize)) : nullptr;
    if (!block) {
        if (freeSource)
            freePixels(sourcePixels);
        return false;
    }
    const unsigned p = access.pixel;
    std::vector<unsigned char> scratchA, scratchB, out(size_t(newW) * p + 16);
    for (int k = 0; k < newH; ++k) {
        const int rowA = H >= 2 ? 2 * k : 0;
        const int rowB = H >= 2 ? 2 * k + 1 : 0;
        const unsigned char* a = access.read(sourcePixels + size_t(rowA) * size_t(sourceRow), W, scratchA);
        const unsigned char* b = access.read(sourcePixels + size_t(rowB) * size_t(sourceRow), W, scratchB);
        for (int x = 0; x < newW; ++x) {
            const int c0 = W >= 2 ? 2 * x : 0;
            const int c1 = W >= 2 ? 2 * x + 1 : 0;
            for (unsigned byte = 0; byte < p; ++byte) {
                const unsigned a0 = a[size_t(c0) * p + byte];
                unsigned value;
                if (pick) {
                    value = a0;
                } else if (W == 1) {
                    value = (a0 + b[size_t(c0) * p + byte]) >> 1;
                } else if (H == 1) {
                    value = (a0 + a[size_t(c1) * p + byte]) >> 1;
                } else {
                    value = (a0 + a[size_t(c1) * p + byte] + b[size_t(c0) * p + byte] +
                             b[size_t(c1) * p + byte]) >>
                            2;
                }
                out[size_t(x) * p + byte] = static_cast<unsigned char>(value);
            }
        }
        access.write(block + size_t(k) * size_t(_bytesPerRow), out.data(), newW);
    }
    if (freeSource)
        freePixels(sourcePixels);
    _pImage = block;
    _localImage = true;
    return true;
}

bool kvImage::flipV(kvImage* source) {
    if (source && source != this && !copy(source, true))
        return false;
    if (!_pImage || _bytesPerRow <= 0)
        return false;
    std::vector<unsigned char> row(static_cast<size_t>(_bytesPerRow));
    for (uint32_t k = 0; k < _py / 2; ++k) {
        unsigned char* top = _pImage + size_t(k) * size_t(_bytesPerRow);
        unsigned char* bottom = _pImage + size_t(_py - 1 - k) * size_t(_bytesPerRow);
        std::memcpy(row.data(), top, row.size());
        std::memcpy(top, bottom, row.size());
        std::memcpy(bottom, row.data(), row.size());
    }
    return true;
}

bool kvImage::flipH(kvImage* source) {
    if (source && source != this && !copy(source, true))
        return false;
    if (!_pImage)
        return false;
    kvSmartPointer<kvImageConvert> converter;
    converter.adopt(makeConverter());
    const RowAccess access(this, converter.get());
    if (!access.ok)
        return isPacked(getPixelFormat());
    const int W = int(_px);
    const unsigned p = access.pixel;
    std::vector<unsigned char> scratch, row(size_t(W) * p + 16), pixel(p);
    for (uint32_t y = 0; y < _py; ++y) {
        unsigned char* stored = _pImage + size_t(y) * size_t(_bytesPerRow);
        const unsigned char* read = access.read(stored, W, scratch);
        std::memcpy(row.data(), read, size_t(W) * p);
        for (int k = 0; k < W / 2; ++k) {
            unsigned char* left = row.data() + size_t(k) * p;
            unsigned char* right = row.data() + size_t(W - 1 - k) * p;
            std::memcpy(pixel.data(), left, p);
            std::memcpy(left, right, p);
            std::memcpy(right, pixel.data(), p);
        }
        access.write(stored, row.data(), W);
    }
    return true;
}

bool kvImage::rotate(kvImage* source, float degrees) {
    kvImage* from = source ? source : this;
    if (degrees < 0.0f)
        degrees += 360.0f;
    int quarter = 0;
    for (int q = 1; q <= 3; ++q)
        if (std::fabs(degrees - float(90 * q)) < 5e-7f)
            quarter = q;
    if (quarter == 0)
        return from == this ? true : copy(from, true);
    if (!from->_pImage)
        return false;
    kvSmartPointer<kvImageConvert> converter;
    converter.adopt(makeConverter());
    const RowAccess access(from, converter.get());
    if (!access.ok)
        return false;
    const int W = int(from->_px), H = int(from->_py);
    const int newW = quarter == 2 ? W : H;
    const int newH = quarter == 2 ? H : W;
    // The whole source in working pixels.
    const unsigned p = access.pixel;
    std::vector<unsigned char> pixels(size_t(W) * size_t(H) * p), scratch;
    for (int y = 0; y < H; ++y)
        std::memcpy(pixels.data() + size_t(y) * W * p,
                    access.read(from->_pImage + size_t(y) * size_t(from->_bytesPerRow), W, scratch),
                    size_t(W) * p);
    kvSmartPointer<kvClut> sourceClut = from->_pClut;
    const uint32_t order = from->_order;
    const KV_GFX_TEXTURE_FORMAT format = from->getPixelFormat();
    int size = -1, row = -1;
    unsigned int components = 0;
    estimateImageSize(format, newW, newH, size, components, row);
    unsigned char* block = size > 0 ? allocatePixels(size_t(size)) : nullptr;
    if (!block)
        return false;
    std::vector<unsigned char> out(size_t(newW) * p + 16);
    for (int i = 0; i < newH; ++i) {
        for (int j = 0; j < newW; ++j) {
            int sx = 0, sy = 0;
            if (quarter == 1)
                sx = i, sy = H - 1 - j;
            else if (quarter == 2)
                sx = W - 1 - j, sy = H - 1 - i;
            else
                sx = W - 1 - i, sy = j;
            std::memcpy(out.data() + size_t(j) * p, pixels.data() + (size_t(sy) * W + size_t(sx)) * p, p);
        }
        access.write(block + size_t(i) * size_t(row), out.data(), newW);
    }
    releaseOwnedPixels();
    setWidth(newW);
    setHeight(newH);
    _order = order;
    setPixelFormat(format);
    _pImage = block;
    _localImage = true;
    autoSetUnfilledParameters();
    if (from != this && sourceClut) {
        kvClut* clut = kvClut::_instantiate(getMemoryPool());
        if (clut) {
            clut->copy(sourceClut.get(), true);
            kvSmartPointerAssignNoRef(_pClut, clut);
        }
    }
    return true;
}

bool kvImage::copySubImage(const kvImage* source, int x, int y, int width, int height) {
    if (!source || !source->_pImage || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        x + width > int(source->_px) || y + height > int(source->_py))
        return false;
    kvSmartPointer<kvImage> unpacked;
    const kvImage* from = source;
    const KV_GFX_TEXTURE_FORMAT originalFormat = source->getPixelFormat();
    if (source->getPixelBits() % 8 != 0) {
        unpacked.adopt(kvImage::_instantiateFromPool(getMemoryPool()));
        if (!unpacked || !unpacked->convert(kvImageConvert::estimateUnpackedFormat(originalFormat), source))
            return false;
        from = unpacked.get();
    }
    if (from == this)
        return false;
    copy(from, false);
    setWidth(width);
    setHeight(height);
    autoSetUnfilledParameters();
    if (_imageSize <= 0 || !(_pImage = allocatePixels(size_t(_imageSize))))
        return false;
    _localImage = true;
    const size_t offset = size_t(x) * (from->getPixelBits() / 8);
    for (int k = 0; k < height; ++k)
        std::memcpy(_pImage + size_t(k) * size_t(_bytesPerRow),
                    from->_pImage + size_t(y + k) * size_t(from->_bytesPerRow) + offset,
                    size_t(_bytesPerRow));
    if (from->_pClut) {
        kvClut* clut = kvClut::_instantiate(getMemoryPool());
        if (clut) {
            clut->copy(from->_pClut, true);
            kvSmartPointerAssignNoRef(_pClut, clut);
        }
    }
    if (unpacked)
        return convert(originalFormat, nullptr);
    return true;
}

bool kvImage::setSubRegion(const kvImage* subImage, int x, int y) {
    if (!subImage || subImage == this || !subImage->_pImage || !_pImage)
        return false;
    kvSmartPointer<kvImage> work;
    work.adopt(kvImage::_instantiateFromPool(getMemoryPool()));
    if (!work)
        return false;
    const bool workReady = subImage->getPixelFormat() == KV_GFX_TEXTURE_FORMAT_X_4
                               ? work->convert(KV_GFX_TEXTURE_FORMAT_X_8, subImage)
                               : work->copy(subImage, true);
    if (!workReady)
        return false;
    kvSmartPointer<kvImage> separate;
    kvImage* target = this;
    if (getPixelFormat() == KV_GFX_TEXTURE_FORMAT_X_4 || !_localImage) {
        separate.adopt(kvImage::_instantiateFromPool(getMemoryPool()));
        if (!separate || !separate->convert(kvImageConvert::estimateUnpackedFormat(getPixelFormat()), this))
            return false;
        target = separate.get();
    }
    if (target->_pfmt != work->_pfmt && !work->convert(target->getPixelFormat(), nullptr))
        return false;
    if (x < 0 || y < 0 || x + int(work->_px) > int(target->_px) || y + int(work->_py) > int(target->_py))
        return false;
    const size_t offset = size_t(x) * (target->getPixelBits() / 8);
    for (uint32_t k = 0; k < work->_py; ++k)
        std::memcpy(target->_pImage + size_t(y + int(k)) * size_t(target->_bytesPerRow) + offset,
                    work->_pImage + size_t(k) * size_t(work->_bytesPerRow), size_t(work->_bytesPerRow));
    if (target != this)
        return convert(getPixelFormat(), target);
    return true;
}

bool kvImage::extractComponent(const kvImage* source, KV_GFX_IMAGE_CMPNT component) {
    if (!source || source == this || !source->hasComponent(component) || !source->_pImage)
        return false;
    const bool ready = isPacked(source->getPixelFormat())
                           ? convert(kvImageConvert::estimateUnpackedFormat(source->getPixelFormat()), source)
                           : copy(source, true);
    if (!ready || !_pImage)
        return false;
    makeAbstract(kvImage::getClassMeta());
    const size_t count = size_t(_px) * size_t(_py);
    unsigned char* block = allocatePixels(count ? count : 1);
    if (!block)
        return false;
    const int offset = getOffsetOfComponent(component);
    for (size_t i = 0; i < count; ++i)
        block[i] = _pImage[size_t(offset) + i * _pz];
    releaseOwnedPixels();
    _pImage = block;
    _localImage = true;
    setPixelFormat(component == KV_GFX_IMAGE_CMPNT_A ? KV_GFX_TEXTURE_FORMAT_A_8 : KV_GFX_TEXTURE_FORMAT_L_8);
    autoSetUnfilledParameters();
    makeConcrete(kvImage::getClassMeta());
    return true;
}

bool kvImage::setComponent(const kvImage* source, KV_GFX_IMAGE_CMPNT component) {
    if (!source || source == this || !hasComponent(component) || !_pImage || !source->_pImage)
        return false;
    const KV_GFX_TEXTURE_FORMAT oldFormat = getPixelFormat();
    const bool packedBefore = isPacked(oldFormat);
    if (packedBefore && !convert(kvImageConvert::estimateUnpackedFormat(oldFormat), nullptr))
        return false;
    makeAbstract(kvImage::getClassMeta());
    kvSmartPointer<kvImage> values;
    values.adopt(kvImage::_instantiateFromPool(getMemoryPool()));
    if (!values || !values->copy(source, true))
        return false;
    values->makeAbstract(kvImage::getClassMeta());
    const size_t count = size_t(_px) * size_t(_py);
    if (size_t(values->_imageSize) < count)
        return false;
    const int offset = getOffsetOfComponent(component);
    for (size_t i = 0; i < count; ++i)
        _pImage[size_t(offset) + i * _pz] = values->_pImage[i];
    makeConcrete(kvImage::getClassMeta());
    if (packedBefore)
        return convert(oldFormat, nullptr);
    return true;
}

bool kvImage::computeHistogram(KV_GFX_IMAGE_CMPNT component, Utils::kvIntHistogram* histogram) const {
    if (!hasComponent(component) || !histogram || !_pImage)
        return false;
    kvSmartPointer<kvImage> work;
    work.adopt(kvImage::_instantiateFromPool(getMemoryPool()));
    if (!work)
        return false;
    const bool ready = isPacked(getPixelFormat())
                           ? work->convert(kvImageConvert::estimateUnpackedFormat(getPixelFormat()), this)
                           : work->copy(this, true);
    if (!ready || !work->_pImage)
        return false;
    work->makeAbstract(kvImage::getClassMeta());
    const size_t count = size_t(work->_px) * size_t(work->_py);
    const int offset = work->getOffsetOfComponent(component);
    for (size_t i = 0; i < count; ++i)
        histogram->addSample(work->_pImage[size_t(offset) + i * work->_pz]);
    return true;
}

// Gamecube tiles.

void makeCompressedTiled_Gamecube(const kvImage* image, unsigned char* destination) {
    if (!image || !image->_pImage || !destination)
        return;
    const int blocksAcross = int(image->_px / 4 ? image->_px / 4 : 1);
    const int blocksDown = int(image->_py / 4 ? image->_py / 4 : 1);
    const unsigned char* source = image->_pImage;
    size_t out = 0;
    const size_t limit = size_t(image->_imageSize > 0 ? image->_imageSize : 0);
    for (int by = 0; by < blocksDown; by += 2) {
        for (int bx = 0; bx < blocksAcross; bx += 2) {
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = bx + dx, y = by + dy;
                    if (x >= blocksAcross || y >= blocksDown || out + 8 > limit)
                        continue;
                    std::memcpy(destination + out, source + (size_t(y) * blocksAcross + size_t(x)) * 8, 8);
                    out += 8;
                }
            }
        }
    }
}

void makeTiled_Gamecube(const kvImage* image, unsigned char* destination) {
    if (!image || !image->_pImage || !destination)
        return;
    if (image->_compressed) {
        makeCompressedTiled_Gamecube(image, destination);
        return;
    }
    const unsigned bits = image->getPixelBits();
    int tileW = 0, tileH = 0;
    switch (bits) {
    case 4:
        tileW = 8, tileH = 8;
        break;
    case 8:
        tileW = 8, tileH = 4;
        break;
    case 16:
        tileW = 4, tileH = 4;
        break;
    case 32:
        tileW = 4, tileH = 4;
        break;
    default:
        return;
    }
    const int W = int(image->_px), H = int(image->_py);
    const int across = (W + tileW - 1) / tileW, down = (H + tileH - 1) / tileH;
    const int rowPixels = across * tileW;
    const size_t rowBytes = size_t(rowPixels) * bits / 8;
    const size_t sourceSize = size_t(image->_imageSize > 0 ? image->_imageSize : 0);
    auto sourceAt = [&](int x, int y) -> const unsigned char* {
        const size_t at = size_t(y) * rowBytes + size_t(x) * bits / 8;
        return at + bits / 8 <= sourceSize ? image->_pImage + at : nullptr;
    };
    size_t out = 0;
    const size_t limit = sourceSize;
    for (int ty = 0; ty < down; ++ty) {
        for (int tx = 0; tx < across; ++tx) {
            if (bits == 32) {
                if (out + 64 > limit)
                    return;
                for (int y = 0; y < tileH; ++y)
                    for (int x = 0; x < tileW; ++x) {
                        const unsigned char* p = sourceAt(tx * tileW + x, ty * tileH + y);
                        const uint32_t value = p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 |
                                                       uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                                                 : 0;
                        const size_t k = size_t(y * tileW + x) * 2;
                        const uint16_t high = uint16_t(value >> 16), low = uint16_t(value);
                        std::memcpy(destination + out + k, &high, 2);
                        std::memcpy(destination + out + 32 + k, &low, 2);
                    }
                out += 64;
            } else {
                const size_t tileBytes = 32;
                if (out + tileBytes > limit)
                    return;
                const size_t lineBytes = size_t(tileW) * bits / 8;
                for (int y = 0; y < tileH; ++y) {
                    const unsigned char* p = sourceAt(tx * tileW, ty * tileH + y);
                    if (p)
                        std::memcpy(destination + out + size_t(y) * lineBytes, p, lineBytes);
                }
                out += tileBytes;
            }
        }
    }
}

} // namespace Zuz::Gfx
