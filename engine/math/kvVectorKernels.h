#pragma once

#include "engine/math/kvMathForward.h"

#include <cstdint>

namespace Zuz::Math {

// Matrix-palette skinning: each destination (stride in bytes) is the weighted sum of its source
// transformed as a point by the matrices its indices name; weights of 0.0001 or less are skipped.
void indexedBlendAligned4Vectors(const kvVec4f* sources, uint32_t count, const float* weights,
                                 const unsigned char* indices, uint32_t influences,
                                 const kvMatrix44f* matrices, kvVec3f* destination,
                                 uint32_t destinationStride);
// Only the first index of each vertex counts, with full weight; weights are not read.
void indexedBlendAligned4VectorsOneWeight(const kvVec4f* sources, uint32_t count, const float* weights,
                                          const unsigned char* indices, uint32_t influences,
                                          const kvMatrix44f* matrices, kvVec3f* destination,
                                          uint32_t destinationStride);
// Morph targets: destination = base + sum of weights[j] * targets[j].
void morphNonAligned(const kvVec3f* base, const kvVec3f* const* targets, const float* weights, uint32_t count,
                     uint32_t targetCount, kvVec3f* destination, uint32_t destinationStride);

} // namespace Zuz::Math
