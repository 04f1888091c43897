// Texture attributes against a recording context: one texture object per
// attribute, filters and wrapping sent on every apply, binds and their records.

#include "AttrTestSupport.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvImage.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;

namespace {

class TextureTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        libKVAttrs_arkRegister();
        _vc = makeContext();
        std::vector<unsigned char> rgba(4 * 4 * 4, 0x80);
        _picture.adopt(kvImage::_instantiateFromPool(nullptr));
        _picture->load(rgba.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 4, 4);
        _texture.adopt(kvTextureAttr::_instantiate());
        _texture->setImage(_picture.get(), 0);
        _vc->setAnswer("createTexture", 7);
    }
    void TearDown() override {
        _texture = nullptr;
        _picture = nullptr;
        GfxTest::TearDown();
    }
    kvRecordingVisualContext* _vc = nullptr;
    kvSmartPointer<kvImage> _picture;
    kvSmartPointer<kvTextureAttr> _texture;
};

TEST_F(TextureTest, AppliedTwiceCreatesOneTexture) {
    _texture->apply(_vc);
    _texture->apply(_vc);
    EXPECT_EQ(_vc->callsStartingWith("createTexture").size(), 1u);
    EXPECT_EQ(_vc->callsStartingWith("setTextureSource").size(), 1u);
    EXPECT_EQ(_vc->callsStartingWith("setTextureMinificationFilter").size(), 2u);
    EXPECT_EQ(_texture->_texId, 7);
    _texture->reset();
    EXPECT_EQ(_vc->callsStartingWith("deleteTexture"), std::vector<std::string>{"deleteTexture(7)"});
    _texture->apply(_vc);
    EXPECT_EQ(_vc->callsStartingWith("createTexture").size(), 2u);
}

TEST_F(TextureTest, NoImageMakesNoTexture) {
    _texture->setImage(nullptr, 0);
    _texture->apply(_vc);
    EXPECT_TRUE(_vc->callsStartingWith("createTexture").empty());
    EXPECT_EQ(_texture->_texId, -1);
}

TEST_F(TextureTest, BindRecordsTheHandleOrItself) {
    kvSmartPointer<kvTextureBindAttr> bind;
    bind.adopt(kvTextureBindAttr::_instantiate());
    bind->setTexture(_texture.get());
    bind->setUnitID(2);
    bind->apply(_vc);
    EXPECT_EQ(_vc->callsStartingWith("setTexture("), std::vector<std::string>{"setTexture(7, 2)"});

    kvDisplayListAttr* list = kvDisplayListAttr::_instantiate();
    list->_contents->append(bind.get());
    list->_compileState = KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE;
    list->setup(_vc);
    std::vector<uint8_t> expected{1, 1, 1, KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_BIND};
    appendBytes(expected, int32_t(7));
    appendBytes(expected, int32_t(2));
    for (uint8_t b : {uint8_t(KV_GFX_TEXTURE_WRAP_REPEAT), uint8_t(KV_GFX_TEXTURE_WRAP_REPEAT), uint8_t(0),
                      uint8_t(0), uint8_t(KV_DISPLAY_LIST_ATTR_CMD_END)})
        expected.push_back(b);
    EXPECT_EQ(streamOf(list), expected);
    EXPECT_EQ(list->_contents->getCount(), 1); // a bind is always kept
    list->release();

    // A buffer texture is applied through the attribute.
    _texture->_source = KV_GFX_TEXTURE_SOURCE_BUFFER;
    list = kvDisplayListAttr::_instantiate();
    list->_contents->append(bind.get());
    list->_compileState = KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE;
    list->setup(_vc);
    EXPECT_EQ(streamOf(list)[3], KV_DISPLAY_LIST_ATTR_CMD_DEFAULT);
    list->release();
}

TEST_F(TextureTest, MipLevelsAreSetInRange) {
    _texture->_imageCount = 3;
    kvSmartPointer<kvImage> level1;
    level1.adopt(kvImage::_instantiateFromPool(nullptr));
    _texture->setImage(level1.get(), 1);
    _texture->setImage(level1.get(), 5); // no such level: unchanged
    EXPECT_EQ(_texture->getImage(1), level1.get());
    EXPECT_EQ(_texture->getImage(2), nullptr);
    EXPECT_EQ(_texture->getImage(3), nullptr);
    EXPECT_EQ(_texture->_imageMipMaps->getCount(), 2);
}

} // namespace

#include "engine/attrs/kvTextureFunctionAttr.h"

namespace {

using Ext = Zuz::Gfx::kvMultiTextureExt;

TEST_F(TextureTest, TextureFunctionRecordsItselfOnlyInThePlainCase) {
    kvSmartPointer<kvTextureFunctionAttr> fn;
    fn.adopt(kvTextureFunctionAttr::_instantiate());
    EXPECT_EQ(fn->_arg0, Ext::KV_MULTITEXTURE_ARGUMENT_TEXTURE);
    EXPECT_EQ(fn->_type, Ext::KV_MULTITEXTURE_STAGE_COMBINE2);
    fn->setUnitID(1);
    fn->_mode = Ext::KV_MULTITEXTURE_FUNCTION_ADD;
    fn->apply(_vc); // no extension known yet
    EXPECT_EQ(_vc->callsStartingWith("setTextureStage"),
              std::vector<std::string>{"setTextureStageFunc(1, 2)"});

    auto record = [&](const kvAttr* attr) {
        uint8_t* stream = nullptr;
        size_t capacity = 0;
        kvDisplayListAttrParameters p;
        p._compileMode = KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE;
        p._stream = &stream;
        p._capacity = &capacity;
        attr->compile(&p);
        std::vector<uint8_t> bytes(stream, stream + p.position());
        kvCoreHeap::release(stream);
        return bytes;
    };
    EXPECT_EQ(record(fn.get()), (std::vector<uint8_t>{KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_FUNCTION, 1, 2}));
    fn->setStageType(Ext::KV_MULTITEXTURE_STAGE_COMBINE1);
    EXPECT_EQ(record(fn.get())[3], KV_DISPLAY_LIST_ATTR_CMD_DEFAULT);

    fn->setArgument(5, Ext::KV_MULTITEXTURE_ARGUMENT_DIFFUSE);
    EXPECT_EQ(fn->_arg1, Ext::KV_MULTITEXTURE_ARGUMENT_DIFFUSE);
    EXPECT_EQ(fn->_arg0, Ext::KV_MULTITEXTURE_ARGUMENT_TEXTURE);
}

TEST_F(TextureTest, TextureFunctionModeUsesTheBackEndsNames) {
    kvSmartPointer<kvTextureFunctionAttr> fn;
    fn.adopt(kvTextureFunctionAttr::_instantiate());
    fn->setFieldByString("_mode", "KV_MULTITEXTURE_FUNCTION_DOTPRODUCT3_RGB");
    EXPECT_EQ(fn->_mode, 6);
}

} // namespace
