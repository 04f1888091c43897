// Vertex formats, the back end's vertex and index arrays (component layout,
// unblended copies, editing, scene files) and the stream arrays' fixed-point
// compression.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/agle/kvAGLEIndexArray.h"
#include "engine/agle/kvAGLEVertexArray1_1.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray2.h"
#include "engine/math/kvMathLibrary.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz::Gfx;
using Zuz::Core::kvSmartPointer;
using Zuz::Math::kvMatrix44f;

using VertexFormat = GfxTest;
using BackEndVertexArray = GfxTest;
using StreamCompression = GfxTest;

namespace {

constexpr uint32_t P = kvVertexFormat::kPosition, N = kvVertexFormat::kNormal, C = kvVertexFormat::kColor;

kvVertexFormat format(uint32_t bits, unsigned weights = 0, unsigned indices = 0, unsigned sets = 0) {
    kvVertexFormat f(bits);
    f.setWeightCount(weights);
    f.setBlendIndexCount(indices);
    f.setTextureCoordCount(sets);
    return f;
}

kvAGLEVertexArray1_1* newArray() {
    kvVertexArray* made = kvVertexArray::_instantiateFromPool(nullptr);
    EXPECT_NE(made, nullptr);
    EXPECT_TRUE(made && made->isOfType(kvAGLEVertexArray1_1::getClassMetaSafe()));
    return static_cast<kvAGLEVertexArray1_1*>(made);
}

} // namespace

TEST_F(VertexFormat, OldFlagsUnionAndIntersection) {
    struct Case {
        unsigned old;
        uint32_t expected;
    };
    const Case cases[] = {
        {KV_GFX_VERTEX_FIELD_POSITION, P},
        {KV_GFX_VERTEX_FIELD_POSITION | KV_GFX_VERTEX_FIELD_NORMAL | KV_GFX_VERTEX_FIELD_COLOR, P | N | C},
        {KV_GFX_VERTEX_FIELD_BLEND_WEIGHT_0 | KV_GFX_VERTEX_FIELD_BLEND_WEIGHT_2, 2u << 4},
        {KV_GFX_VERTEX_FIELD_BLEND_MATRIX_INDEX_3, 1u << 8},
        {KV_GFX_VERTEX_FIELD_TEXTURE_COORD_0 | KV_GFX_VERTEX_FIELD_TEXTURE_COORD_1 |
             KV_GFX_VERTEX_FIELD_TEXTURE_COORD_3,
         3u << 16},
        {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getVertexFormatFromOldFlags(c.old)._format, c.expected) << c.old;

    const kvVertexFormat a = format(P | N, 3, 2, 1), b = format(P | C, 1, 4, 2);
    EXPECT_EQ((a | b)._format, format(P | N | C, 3, 4, 2)._format);
    EXPECT_EQ((a & b)._format, format(P, 1, 2, 1)._format);
    EXPECT_EQ(getBitCount(0xF0F0u), 8u);
}

TEST_F(BackEndVertexArray, ConfigureSizesComponentsAndRefusesASecondTime) {
    struct Case {
        kvVertexFormat format;
        unsigned count;
        int bytes;
        unsigned internalWeights;
    };
    const Case cases[] = {
        {format(P | N), 100, 2400, 0},
        {format(P | C, 0, 0, 2), 10, 120 + 40 + 160, 0},
        {format(P, 1, 1), 10, 120 + 160 + 40, 4},
        {format(P, 3, 3), 10, 120 + 160 + 40, 4},
        {format(P, 6, 6), 10, 120 + 240 + 60, 6},
        {format(P | N | kvVertexFormat::kTangent), 10, 120 + 360 + 120, 0},
    };
    for (const Case& c : cases) {
        kvAGLEVertexArray1_1* array = newArray();
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->configure(c.format, c.count, 0, nullptr), c.bytes + 80) << c.format._format;
        EXPECT_EQ(array->_internalWeightCount, c.internalWeights);
        EXPECT_EQ(array->_vboHandles[0], -1);
        EXPECT_EQ(array->_vboHandles[3], -1);
        EXPECT_EQ(array->_vboCount, 1u);
        EXPECT_EQ(array->_varIndex, -1);
        EXPECT_EQ(array->configure(c.format, c.count, 0, nullptr), -1);
        array->release();
    }
}

TEST_F(BackEndVertexArray, AccessorsMarkDirtyAndColoursReadAsBytesTimesOneOver255) {
    kvAGLEVertexArray1_1* array = newArray();
    ASSERT_GT(array->configure(format(P | N | C | kvVertexFormat::kBinormal, 0, 0, 2), 4, 0, nullptr), 0);
    EXPECT_EQ(array->_dirtyFlag, 0u);
    array->setPosition(1, kvVec3f(1, 2, 3));
    array->setNormal(3, kvVec3f(0, 0, 1));
    array->setColor(2, 0xFF0000FFu);
    array->setTextureCoord(1, 0, kvVec2f(0.25f, 0.75f));
    array->setBinormal(0, kvVec3f(1, 0, 0));
    EXPECT_EQ(array->_dirtyFlag, 1u | 2u | 4u | 8u | 16u);

    // Normals keep a 12-byte step from the start of their (36-byte) block.
    const auto* normals = static_cast<const float*>(array->slot(kvVertexArray1_1::kSlotNormal));
    EXPECT_EQ(normals[3 * 3 + 2], 1.0f);
    kvVec4f colour;
    array->getColor(2, colour);
    EXPECT_EQ(colour.x, 255.0f * (1.0f / 255.0f));
    EXPECT_EQ(colour.w, 255.0f * (1.0f / 255.0f));
    EXPECT_EQ(colour.y, 0.0f);
    kvVec2f uv;
    array->getTextureCoord(1, 0, uv);
    EXPECT_EQ(uv, kvVec2f(0.25f, 0.75f));

    kvComponentEditInfo info(KV_GFX_COLOR, 0, 1, 0);
    array->getEditableComponent(&info, 0);
    EXPECT_EQ(info._vertexCount, 3u);
    EXPECT_EQ(info._stride, 4u);
    EXPECT_EQ(static_cast<uint32_t*>(info._data)[1], 0xFF0000FFu);
    array->_dirtyFlag = 0;
    array->commitComponentEdits(info, 0);
    EXPECT_EQ(array->_dirtyFlag, 63u);
    EXPECT_EQ(array->_editCount, 0u);
    array->release();
}

TEST_F(BackEndVertexArray, SkinningReadsUnblendedCopiesAndBlendsOncePerIndex) {
    kvAGLEVertexArray1_1* array = newArray();
    ASSERT_GT(array->configure(format(P | N, 2, 2), 2, 0, nullptr), 0);
    ASSERT_TRUE(array->skinsOnProcessor());
    for (unsigned v = 0; v < 2; ++v) {
        array->setPosition(v, kvVec3f(float(v + 1), 0, 0));
        array->setNormal(v, kvVec3f(0, 1, 0));
        array->setWeight(0, v, 1.0f);
        array->setWeight(1, v, 0.0f);
        array->setBlendMatrixIndex(0, v, uint8_t(v));
        array->setBlendMatrixIndex(1, v, 0);
    }
    EXPECT_EQ(array->_initialPositions[1].w, 1.0f);
    kvMatrix44f palette[2] = {kvMatrix44f::identityMatrix, kvMatrix44f::identityMatrix};
    palette[1][12] = 10.0f; // translation of matrix 1
    array->blendVertices(7, 2, palette, palette);
    const auto* drawn = static_cast<const float*>(array->slot(kvVertexArray1_1::kSlotPosition));
    EXPECT_FLOAT_EQ(drawn[0], 1.0f);
    EXPECT_FLOAT_EQ(drawn[3], 12.0f);
    // The accessor still reads the unblended pose.
    kvVec3f p;
    array->getPosition(1, p);
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    // Same blend index: nothing is recomputed.
    palette[1][12] = 100.0f;
    array->blendVertices(7, 2, palette, palette);
    EXPECT_FLOAT_EQ(drawn[3], 12.0f);
    array->blendVertices(8, 2, palette, palette);
    EXPECT_FLOAT_EQ(drawn[3], 102.0f);
    array->release();
}

TEST_F(BackEndVertexArray, CyclesItsBuffers) {
    kvAGLEVertexArray1_1* array = newArray();
    std::vector<unsigned> seen;
    array->_vboCount = 2;
    for (int i = 0; i < 3; ++i) {
        array->cycleBuffers();
        seen.push_back(array->_vboCurrent);
    }
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 0, 1}));
    array->_vboCount = 1;
    array->cycleBuffers();
    EXPECT_EQ(array->_vboCurrent, 0u);
    array->release();
}

TEST_F(BackEndVertexArray, ReconfigureKeepsCommonDataAndSkinnedPose) {
    kvAGLEVertexArray1_1* array = newArray();
    ASSERT_GT(array->configure(format(P | C, 1, 1), 3, 0, nullptr), 0);
    for (unsigned v = 0; v < 3; ++v) {
        array->setPosition(v, kvVec3f(float(v), 1, 2));
        array->setColor(v, 0x11223344u + v);
        array->setWeight(0, v, 1.0f);
        array->setBlendMatrixIndex(0, v, 3);
    }
    ASSERT_GT(array->reconfigure(format(P | N, 1, 1), 5, 0, nullptr), 0);
    EXPECT_EQ(array->_numVerts, 5u);
    EXPECT_FALSE(array->getVertexFormat().hasColor());
    EXPECT_TRUE(array->getVertexFormat().hasNormal());
    ASSERT_TRUE(array->skinsOnProcessor());
    kvVec3f p;
    array->getPosition(2, p);
    EXPECT_EQ(p, kvVec3f(2, 1, 2));
    EXPECT_EQ(array->getBlendMatrixIndex(0, 2), 3);
    EXPECT_FLOAT_EQ(array->getWeight(0, 1), 1.0f);
    array->setPosition(4, kvVec3f(9, 9, 9));
    array->getPosition(4, p);
    EXPECT_EQ(p, kvVec3f(9, 9, 9));
    EXPECT_EQ(array->_dirtyFlag, 1u);
    array->release();
}

// Writes the skinned array used by the read-back test below.
static std::string writeSkinnedArray(kvAGLEVertexArray1_1* array) {
    array->configure(format(P, 1, 1), 2, 0, nullptr);
    array->setPosition(0, kvVec3f(1, 2, 3));
    array->setPosition(1, kvVec3f(4, 5, 6));
    array->setWeight(0, 0, 1.0f);
    array->setWeight(0, 1, 1.0f);
    kvMatrix44f palette[1] = {kvMatrix44f::identityMatrix};
    palette[0][12] = 50.0f;
    array->blendVertices(1, 1, palette, palette); // the drawn block now holds a moved pose
    kvSmartPointer<Zuz::Core::kvKVBFile> file;
    file.adopt(Zuz::Core::kvKVBFile::_instantiate());
    const std::string path = gfxDataPath("skinned.kvb");
    if (file->addObject(array, "array") < 0 || file->writeFile(path.c_str()) <= 0)
        return std::string();
    return path;
}

TEST_F(BackEndVertexArray, WrittenToASceneFileAndStillSkinnedAfterwards) {
    kvAGLEVertexArray1_1* array = newArray();
    ASSERT_FALSE(writeSkinnedArray(array).empty());
    // After writing, the array is concrete again and keeps skinning.
    ASSERT_NE(array->_initialPositions, nullptr);
    kvVec3f p;
    array->getPosition(1, p);
    EXPECT_EQ(p, kvVec3f(4, 5, 6));
    array->release();
}

// The file names the abstract kvVertexArray1_1; reading it back makes the OpenGL array.
TEST_F(BackEndVertexArray, SceneFileHoldsTheUnblendedPoseAndReadsBackSkinned) {
    kvAGLEVertexArray1_1* array = newArray();
    const std::string path = writeSkinnedArray(array);
    array->release();
    ASSERT_FALSE(path.empty());
    kvVec3f p;
    kvSmartPointer<Zuz::Core::kvKVBFile> reader;
    reader.adopt(Zuz::Core::kvKVBFile::_instantiate());
    ASSERT_GT(reader->readFile(path.c_str()), 0);
    auto* back = dynamic_cast<kvAGLEVertexArray1_1*>(reader->findObjectRefByEntryName("array"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->_vboHandles[0], -1);
    EXPECT_NE(back->_usageFlags & KV_GFX_USAGE_UPDATE_AFTER_DRAW, 0u);
    ASSERT_NE(back->_initialPositions, nullptr);
    back->getPosition(0, p);
    EXPECT_EQ(p, kvVec3f(1, 2, 3));
    EXPECT_FLOAT_EQ(back->getWeight(0, 1), 1.0f);
}

// An array read from a scene file owns its component table and blocks: they stay valid after the
// file is released (the pools fill freed blocks, so a block the file also freed reads as garbage),
// plain and skinned alike.
TEST_F(BackEndVertexArray, ArrayOutlivesTheSceneFileItWasReadFrom) {
    for (const bool skinned : {false, true}) {
        SCOPED_TRACE(skinned ? "skinned" : "plain");
        kvAGLEVertexArray1_1* array = newArray();
        std::string path;
        if (skinned) {
            path = writeSkinnedArray(array);
        } else {
            ASSERT_GT(array->configure(format(P), 2, 0, nullptr), 0);
            array->setPosition(0, kvVec3f(1, 2, 3));
            array->setPosition(1, kvVec3f(4, 5, 6));
            kvSmartPointer<Zuz::Core::kvKVBFile> file;
            file.adopt(Zuz::Core::kvKVBFile::_instantiate());
            path = gfxDataPath("plain.kvb");
            ASSERT_GE(file->addObject(array, "array"), 0);
            ASSERT_GT(file->writeFile(path.c_str()), 0);
        }
        array->release();
        ASSERT_FALSE(path.empty());

        kvSmartPointer<kvAGLEVertexArray1_1> kept;
        {
            kvSmartPointer<Zuz::Core::kvKVBFile> reader;
            reader.adopt(Zuz::Core::kvKVBFile::_instantiate());
            ASSERT_GT(reader->readFile(path.c_str()), 0);
            kept = dynamic_cast<kvAGLEVertexArray1_1*>(reader->findObjectRefByEntryName("array"));
            ASSERT_NE(kept.get(), nullptr);
        }
        ASSERT_NE(kept->_vdata, nullptr);
        const auto* drawn = static_cast<const float*>(kept->slot(kvVertexArray1_1::kSlotPosition));
        ASSERT_NE(drawn, nullptr);
        const float expected[6] = {1, 2, 3, 4, 5, 6};
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(drawn[i], expected[i]) << i;
    }
}

TEST_F(BackEndVertexArray, NewIndexArrayHasNoBufferAndNoContext) {
    kvIndexArray* made = kvIndexArray::_instantiateFromPool(nullptr);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isOfType(kvAGLEIndexArray::getClassMetaSafe()));
    auto* indices = static_cast<kvAGLEIndexArray*>(made);
    EXPECT_EQ(indices->_oglIndexBufferID, -1);
    EXPECT_EQ(indices->_context, nullptr);
    EXPECT_EQ(indices->configure(300, 0, KV_GFX_INDEX_SIZE_32_BIT, nullptr), 1200);
    indices->release(); // no buffer: no OpenGL call (none is current)
}

// The file names the abstract kvIndexArray; reading it back makes the OpenGL index array.
TEST_F(BackEndVertexArray, IndexArrayStartsWithoutBufferAndIsWrittenAsAbstract) {
    kvIndexArray* made = kvIndexArray::_instantiateFromPool(nullptr);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isOfType(kvAGLEIndexArray::getClassMetaSafe()));
    auto* indices = static_cast<kvAGLEIndexArray*>(made);
    EXPECT_EQ(indices->_oglIndexBufferID, -1);
    EXPECT_EQ(indices->_context, nullptr);
    ASSERT_GT(indices->configure(300, 0, KV_GFX_INDEX_SIZE_16_BIT, nullptr), 0);
    indices->setIndex(299, 7);
    indices->_oglIndexBufferID = -1;

    kvSmartPointer<Zuz::Core::kvKVBFile> file;
    file.adopt(Zuz::Core::kvKVBFile::_instantiate());
    ASSERT_GE(file->addObject(indices, "indices"), 0);
    const std::string path = gfxDataPath("indices.kvb");
    ASSERT_GT(file->writeFile(path.c_str()), 0);
    indices->release();
    file = nullptr;

    kvSmartPointer<Zuz::Core::kvKVBFile> reader;
    reader.adopt(Zuz::Core::kvKVBFile::_instantiate());
    ASSERT_GT(reader->readFile(path.c_str()), 0);
    auto* back = dynamic_cast<kvAGLEIndexArray*>(reader->findObjectRefByEntryName("indices"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->_oglIndexBufferID, -1);
    EXPECT_EQ(back->_numIndices, 300u);
    EXPECT_EQ(back->getIndex(299), 7u);
}

TEST_F(StreamCompression, FixedPointCodesAndLargestError) {
    struct Case {
        float value;
        int bytes;
        bool isSigned;
        unsigned fraction;
        unsigned code;
    };
    const Case cases[] = {
        {0.5f, 1, false, 8, 128}, {0.999f, 1, false, 8, 255}, {1.0f, 1, false, 8, 0},
        {-1.0f, 1, true, 7, 0},   {0.0f, 1, true, 7, 128},    {0.5f, 1, true, 7, 192},
    };
    for (const Case& c : cases) {
        kvSmartPointer<kvVertexArray2Helper> helper;
        helper.adopt(kvVertexArray2Helper::_instantiate());
        ASSERT_GE(helper->configure(format(P, 1), 1, 0, nullptr), 0);
        helper->setWeight(0, 0, c.value);
        const float error = helper->compressVertexData(kvVertexData::KV_VERTEX_COMPONENT_WEIGHT, c.bytes,
                                                       false, c.isSigned, c.fraction, 0);
        kvVertexData* data =
            helper->_vertexArray->findVertexData(kvVertexData::KV_VERTEX_COMPONENT_WEIGHT, 0);
        ASSERT_NE(data, nullptr);
        ASSERT_NE(data->_data, nullptr);
        ASSERT_EQ(data->_data->getCount(), 1);
        EXPECT_EQ(unsigned(*static_cast<const unsigned char*>(data->_data->getData())), c.code) << c.value;
        EXPECT_EQ(data->_componentFraction, c.fraction);
        if (c.value == 1.0f && !c.isSigned) {
            EXPECT_FLOAT_EQ(error, 1.0f);
        }
    }
}

TEST_F(StreamCompression, SixteenBitSignedFallsBackToTwoFractionBitsAndNormalsPackToBytes) {
    kvSmartPointer<kvVertexArray2Helper> helper;
    helper.adopt(kvVertexArray2Helper::_instantiate());
    ASSERT_GE(helper->configure(format(P | N), 10, 0, nullptr), 0);
    for (unsigned v = 0; v < 10; ++v)
        helper->setNormal(v, kvVec3f(0, 0, 1));
    helper->compressVertexData(kvVertexData::KV_VERTEX_COMPONENT_NORMAL, 1, false, false, 7, 0);
    kvVertexData* normals = helper->_vertexArray->findVertexData(kvVertexData::KV_VERTEX_COMPONENT_NORMAL, 0);
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->_data->getCount(), 30);
    EXPECT_EQ(normals->_componentSize, 3u);

    helper->compressVertexData(kvVertexData::KV_VERTEX_COMPONENT_POSITION, 2, false, true, 16, 0);
    kvVertexData* positions =
        helper->_vertexArray->findVertexData(kvVertexData::KV_VERTEX_COMPONENT_POSITION, 0);
    ASSERT_NE(positions, nullptr);
    EXPECT_EQ(positions->_componentFraction, 2u);
}

TEST_F(StreamCompression, TwosComplementDecoding) {
    EXPECT_FLOAT_EQ(calculate2sComplement(0x00C0, 4, 4), -4.0f);
    EXPECT_FLOAT_EQ(calculate2sComplement(0x001F, 4, 4), 2.0f);
    // No fraction bits: the integer part alone (no division by zero).
    EXPECT_FLOAT_EQ(calculate2sComplement(0x0005, 0, 8), 5.0f);
    // Encoding and decoding agree on the sign.
    const int code = calculate2sComplement(-1.5f, 4, 3);
    EXPECT_FLOAT_EQ(calculate2sComplement(code, 4, 3), -(1.0f + 8.0f / 15.0f));
}
