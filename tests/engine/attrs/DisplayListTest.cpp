// Display lists: the compiled stream's bytes against the documented layout,
// what stays in the lists, and what the replay sends to a recording context.

#include <cstdlib>
#include <initializer_list>

#include "AttrTestSupport.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvSmartPointer.h"
#include "tests/engine/gfx/support/GfxFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/engine/SceneFiles.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;

namespace {

constexpr uint8_t NOP = KV_DISPLAY_LIST_ATTR_CMD_NOP;
constexpr uint8_t END = KV_DISPLAY_LIST_ATTR_CMD_END;

class DisplayListTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        libKVAttrs_arkRegister();
        _vc = makeContext();
        _list = kvDisplayListAttr::_instantiate();
        _list->_sourceAttr = kvAttrList::_instantiate();
    }
    void TearDown() override {
        _list->release();
        GfxTest::TearDown();
    }

    // Adds attr to the contents, the source list holding it; answers attr.
    template <class A> A* add(A* attr) {
        _list->_contents->append(attr);
        _list->_sourceAttr->append(attr);
        attr->release();
        return attr;
    }
    void compile() {
        _list->_compileState = KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE;
        _list->setup(_vc);
        _vc->clear();
    }
    bool contains(const kvObjectList* list, kvObject* o) const {
        for (int i = 0; i < list->getCount(); ++i)
            if (list->get(i) == o)
                return true;
        return false;
    }
    // A hand-made stream in place of a compiled one.
    void useStream(const std::vector<uint8_t>& bytes) {
        _list->_attributeArray = static_cast<uint8_t*>(kvCoreHeap::allocate(nullptr, bytes.size()));
        std::memcpy(_list->_attributeArray, bytes.data(), bytes.size());
        _list->_compileState = KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE;
    }

    kvRecordingVisualContext* _vc = nullptr;
    kvDisplayListAttr* _list = nullptr;
};

TEST_F(DisplayListTest, EmptyListCompilesToEnd) {
    compile();
    EXPECT_EQ(streamOf(_list), std::vector<uint8_t>{END});
    _list->apply(_vc);
    EXPECT_TRUE(_vc->calls().empty());
}

TEST_F(DisplayListTest, AlphaFunctionIsPaddedToAWordOperand) {
    auto* alpha = add(kvAlphaFunctionAttr::_instantiate());
    compile();
    std::vector<uint8_t> expected{NOP, NOP, NOP, KV_DISPLAY_LIST_ATTR_CMD_ALPHA_TEST_FUNCTION};
    appendBytes(expected, 0.0f);
    expected.push_back(KV_GFX_ALPHA_FUNCTION_GEQUAL);
    expected.push_back(END);
    EXPECT_EQ(streamOf(_list), expected);
    EXPECT_FALSE(contains(_list->_contents, alpha));
    EXPECT_EQ(_list->_sourceAttr->getCount(), 0);
    EXPECT_EQ(_list->_attributeCount, 1);
}

// The DEFAULT operand is the attribute's address: 8 bytes on this 64-bit
// build, where the 32-bit layout had 4; every other byte is as laid out.
TEST_F(DisplayListTest, AttributeWithoutRecordIsKeptByAddress) {
    auto* depth = add(kvDepthStateAttr::_instantiate());
    auto* normals = add(kvNormalizeNormalsStateAttr::_instantiate());
    auto* cull = add(kvCullFaceAttr::_instantiate());
    compile();
    std::vector<uint8_t> expected{KV_DISPLAY_LIST_ATTR_CMD_DEPTH_STATE, 1, NOP,
                                  KV_DISPLAY_LIST_ATTR_CMD_DEFAULT};
    appendBytes(expected, static_cast<const kvAttr*>(normals));
    for (uint8_t b :
         {uint8_t(KV_DISPLAY_LIST_ATTR_CMD_CULLFACE), uint8_t(0), uint8_t(KV_GFX_CULL_FACE_MODE_BACK), END})
        expected.push_back(b);
    EXPECT_EQ(streamOf(_list), expected);
    EXPECT_EQ(streamOf(_list).size(), 12u + sizeof(void*) - 4);
    ASSERT_EQ(_list->_contents->getCount(), 2);
    EXPECT_EQ(_list->_contents->get(0), normals);
    EXPECT_EQ(_list->_contents->get(1), cull); // kept: compiled after the first kept one
    EXPECT_FALSE(contains(_list->_sourceAttr, depth));
    EXPECT_TRUE(contains(_list->_sourceAttr, normals));

    _list->apply(_vc);
    EXPECT_EQ(_vc->calls(),
              (std::vector<std::string>{"setDepthTestState(true)", "setNormalizeNormalsState(false)",
                                        "setCullFaceState(false)", "setCullFaceMode(0)"}));
}

TEST_F(DisplayListTest, NestedDisplayListRefusesCompilation) {
    add(kvDepthStateAttr::_instantiate());
    add(kvDisplayListAttr::_instantiate());
    add(kvShadeModelAttr::_instantiate());
    compile();
    EXPECT_EQ(_list->_compileState, KV_DISPLAY_LIST_ATTR_COMPILE_NONE);
    EXPECT_EQ(_list->_attributeArray, nullptr);
    EXPECT_EQ(_list->_contents->getCount(), 3);
    EXPECT_EQ(_list->_sourceAttr->getCount(), 3);
    _list->apply(_vc);
    EXPECT_EQ(_vc->calls(), (std::vector<std::string>{"setDepthTestState(true)", "setShadingMode(1)"}));
}

TEST_F(DisplayListTest, ReplayStepsOverOtherBackEndsCommands) {
    std::vector<uint8_t> bytes{KV_DISPLAY_LIST_ATTR_CMD_PROJECTION_MATRIX_DX};
    bytes.resize(1 + 128, 0xAB);
    for (uint8_t b : {uint8_t(KV_DISPLAY_LIST_ATTR_CMD_SHADE_MODEL), uint8_t(0), END})
        bytes.push_back(b);
    useStream(bytes);
    _list->apply(_vc);
    EXPECT_EQ(_vc->calls(), std::vector<std::string>{"setShadingMode(0)"});
}

TEST_F(DisplayListTest, MultiPassOperandIsOneWord) {
    auto* passes = add(kvMultiPassStateAttr::_instantiate());
    passes->_numPasses = 0x01020304;
    add(kvDepthWriteStateAttr::_instantiate());
    compile();
    std::vector<uint8_t> expected{NOP, NOP, NOP, KV_DISPLAY_LIST_ATTR_CMD_MULTIPASS_STATE};
    appendBytes(expected, int32_t(0x01020304));
    for (uint8_t b : {uint8_t(KV_DISPLAY_LIST_ATTR_CMD_DEPTH_WRITE_STATE), uint8_t(1), END})
        expected.push_back(b);
    EXPECT_EQ(streamOf(_list), expected);
    _list->apply(_vc);
    EXPECT_EQ(_vc->calls(), std::vector<std::string>{"setDepthWriteState(true)"});
}

TEST_F(DisplayListTest, MatrixAddressesWriteInPlace) {
    auto* first = add(kvModelViewMatrixAttr::_instantiate());
    auto* second = add(kvModelViewMatrixAttr::_instantiate());
    first->_m[3] = 1.0f;
    second->_m[12] = 2.0f;
    // The stream holds the matrices by value and the attributes go with the compile.
    const Math::kvMatrix44f firstMatrix = first->_m;
    compile();
    float* address = _list->getMatrixAddress(KV_GFX_MATRIX_STACK_MODELVIEW, 1);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(_list->getMatrixAddress(KV_GFX_MATRIX_STACK_MODELVIEW, 2), nullptr);
    EXPECT_EQ(_list->getMatrixAddress(KV_GFX_MATRIX_STACK_PROJECTION, 0), nullptr);
    Math::kvMatrix44f replaced;
    for (int i = 0; i < 16; ++i)
        reinterpret_cast<float*>(&replaced)[i] = float(i + 1);
    std::memcpy(address, &replaced, sizeof replaced);
    _list->apply(_vc);
    auto calls = _vc->callsStartingWith("setMatrix");
    ASSERT_EQ(calls.size(), 2u);
    _vc->clear();
    _vc->setMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, firstMatrix);
    _vc->setMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, replaced);
    EXPECT_EQ(calls, _vc->calls());
}

TEST_F(DisplayListTest, TextureMatrixFoundByUnitStack) {
    auto* texture = kvTextureMatrixAttr::_instantiate();
    texture->setUnitID(3);
    add(texture);
    // Uncompiled: any texture matrix is found on stack 2.
    float* uncompiled = _list->getMatrixAddress(KV_GFX_MATRIX_STACK(2), 0);
    EXPECT_EQ(uncompiled, reinterpret_cast<float*>(&texture->_m));
    EXPECT_EQ(_list->getMatrixAddress(KV_GFX_MATRIX_STACK(5), 0), nullptr);
    compile();
    EXPECT_NE(_list->getMatrixAddress(KV_GFX_MATRIX_STACK(5), 0), nullptr);
    EXPECT_EQ(_list->getMatrixAddress(KV_GFX_MATRIX_STACK(2), 0), nullptr);
    // Element count -1 is recorded as 0.
    const auto bytes = streamOf(_list);
    ASSERT_EQ(bytes.size(), 3u + 1 + 68 + 1);
    EXPECT_EQ(bytes[3], KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_MATRIX);
    EXPECT_EQ(bytes[4 + 64], 0);
    EXPECT_EQ(bytes[4 + 65], 0);
    EXPECT_EQ(bytes[4 + 66], 3);
}

TEST_F(DisplayListTest, TruncatedOrUnknownStreamStopsTheReplay) {
    // A record that would run past the block, and a byte that is no command.
    useStream({KV_DISPLAY_LIST_ATTR_CMD_SHADE_MODEL, 0, KV_DISPLAY_LIST_ATTR_CMD_VIEWPORT, 1, 2});
    _list->apply(_vc);
    EXPECT_EQ(_vc->calls(), std::vector<std::string>{"setShadingMode(0)"});
    kvCoreHeap::release(_list->_attributeArray);
    _list->_attributeArray = nullptr;
    _vc->clear();
    useStream({KV_DISPLAY_LIST_ATTR_CMD_BLEND_STATE, 1, 200, KV_DISPLAY_LIST_ATTR_CMD_BLEND_STATE, 0, END});
    _list->apply(_vc);
    EXPECT_EQ(_vc->calls(), std::vector<std::string>{"setBlendingState(true)"});
}

TEST_F(DisplayListTest, BaseRecordDependsOnMode) {
    struct Case {
        int mode;
        size_t start;
        std::vector<uint8_t> prefix;
    };
    auto* attr = kvLineWidthAttr::_instantiate();
    for (const Case& c : {Case{KV_DISPLAY_LIST_ATTR_COMPILE_NONE, 0, {}},
                          Case{KV_DISPLAY_LIST_ATTR_COMPILE_VISUALCONTEXT, 0, {}},
                          Case{KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE, 0, {NOP, NOP, NOP, 2}},
                          Case{KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE, 3, {2}}}) {
        uint8_t* stream = nullptr;
        size_t capacity = 0;
        kvDisplayListAttrParameters p;
        p._compileMode = c.mode;
        p._stream = &stream;
        p._capacity = &capacity;
        for (size_t i = 0; i < c.start; ++i)
            p.appendByte(0xEE);
        EXPECT_TRUE(attr->compile(&p));
        std::vector<uint8_t> expected(c.start, 0xEE);
        expected.insert(expected.end(), c.prefix.begin(), c.prefix.end());
        if (!c.prefix.empty())
            appendBytes(expected, static_cast<const kvAttr*>(attr));
        std::vector<uint8_t> got(stream, stream + p.position());
        EXPECT_EQ(got, expected) << "mode " << c.mode << " at " << c.start;
        EXPECT_EQ(p._keep, !c.prefix.empty());
        if (stream)
            kvCoreHeap::release(stream);
    }
    attr->release();
}

// A compiled stream holds the address of each attribute it calls; in a file
// those addresses are the writer's. Read back, the stream calls the
// attributes of its own contents.
TEST_F(DisplayListTest, CompiledDisplayListIsReboundOnRead) {
    kvDisplayListAttr* list = _list;
    auto* shade = kvShadeModelAttr::_instantiate();
    auto* normals = kvNormalizeNormalsStateAttr::_instantiate();
    normals->_enabled = true;
    for (kvAttr* a : {static_cast<kvAttr*>(shade), static_cast<kvAttr*>(normals)}) {
        list->_contents->append(a);
        list->_sourceAttr->append(a);
        a->release();
    }
    list->_compileState = KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE;
    list->setup(_vc);
    ASSERT_NE(list->_attributeArray, nullptr);
    ASSERT_EQ(list->_contents->getCount(), 1);

    const zz::test::TempFolder folder("attrdl");
    const std::string file = folder.file("compiled.kvb");
    ASSERT_TRUE(zz::test::writeSceneFile(file, {{list, "0"}}));
    kvResource* resource = kvResource::getGlobalResource();
    kvDirectory* directory = resource->load(file.c_str());
    ASSERT_NE(directory, nullptr);
    auto* back = static_cast<kvDisplayListAttr*>(directory->findObjectRefByEntryName("0"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->_compileState, KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE);
    ASSERT_NE(back->_attributeArray, nullptr);
    ASSERT_EQ(back->_contents->getCount(), 1);
    kvAttr* kept = static_cast<kvAttr*>(back->_contents->get(0));
    const auto bytes = streamOf(back);
    ASSERT_GE(bytes.size(), 3u + 1 + sizeof(void*));
    const kvAttr* called = nullptr;
    std::memcpy(&called, &bytes[3 + 1], sizeof called);
    EXPECT_EQ(called, kept);
    _vc->clear();
    back->apply(_vc);
    EXPECT_EQ(_vc->calls(),
              (std::vector<std::string>{"setShadingMode(1)", "setNormalizeNormalsState(true)"}));
    resource->unload(file.c_str());
}

} // namespace
