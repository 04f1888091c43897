#include "engine/math/kvVectorKernels.h"

#include "engine/math/kvMatrix44f.h"

namespace Zuz::Math {

namespace {

constexpr float negligibleWeight = 0.0001f;

kvVec3f* strided(kvVec3f* first, uint32_t index, uint32_t stride) {
    return reinterpret_cast<kvVec3f*>(reinterpret_cast<unsigned char*>(first) +
                                      static_cast<size_t>(index) * stride);
}

kvVec3f affinePoint(const kvVec4f& s, const kvMatrix44f& mat) {
    const float* m = mat.m;
    return {s.x * m[0] + s.y * m[4] + s.z * m[8] + m[12], s.x * m[1] + s.y * m[5] + s.z * m[9] + m[13],
            s.x * m[2] + s.y * m[6] + s.z * m[10] + m[14]};
}

} // namespace

void indexedBlendAligned4Vectors(const kvVec4f* sources, uint32_t count, const float* weights,
                                 const unsigned char* indices, uint32_t influences,
                                 const kvMatrix44f* matrices, kvVec3f* destination,
                                 uint32_t destinationStride) {
    for (uint32_t i = 0; i < count; ++i) {
        kvVec3f& d = *strided(destination, i, destinationStride);
        d.set(0, 0, 0);
        for (uint32_t j = 0; j < influences; ++j) {
            const float w = *weights++;
            const unsigned char k = *indices++;
            if (w > negligibleWeight) {
                const kvVec3f p = affinePoint(sources[i], matrices[k]);
                const float px = w * p.x, py = w * p.y, pz = w * p.z;
                d.set(d.x + px, d.y + py, d.z + pz);
            }
        }
    }
}

void indexedBlendAligned4VectorsOneWeight(const kvVec4f* sources, uint32_t count, const float*,
                                          const unsigned char* indices, uint32_t influences,
                                          const kvMatrix44f* matrices, kvVec3f* destination,
                                          uint32_t destinationStride) {
    for (uint32_t i = 0; i < count; ++i) {
        *strided(destination, i, destinationStride) = affinePoint(sources[i], matrices[indices[0]]);
        indices += influences;
    }
}

void morphNonAligned(const kvVec3f* base, const kvVec3f* const* targets, const float* weights, uint32_t count,
                     uint32_t targetCount, kvVec3f* destination, uint32_t destinationStride) {
    for (uint32_t i = 0; i < count; ++i) {
        kvVec3f d = base[i];
        for (uint32_t j = 0; j < targetCount; ++j) {
            const kvVec3f& t = targets[j][i];
            const float px = weights[j] * t.x, py = weights[j] * t.y, pz = weights[j] * t.z;
            d.set(d.x + px, d.y + py, d.z + pz);
        }
        *strided(destination, i, destinationStride) = d;
    }
}

} // namespace Zuz::Math
