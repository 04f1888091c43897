// Texture keys and the shared-texture info: key text, key parsing, sharing
// by key, resolving keys and images, and entering shared objects into a
// directory being written. Also the cube texture's choice between a cube map
// and a sphere map.

#include <cstring>
#include <string>

#include "AttrTestSupport.h"
#include "engine/attrs/kvTextureCubeAttr.h"
#include "engine/attrs/kvTextureInfo.h"
#include "engine/core/io/kvDirEntry.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvImage.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using Strings = std::vector<std::string>;

namespace {

class TextureKeyTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        libKVAttrs_arkRegister();
    }
    kvSmartPointer<kvImage> image(const char* name, unsigned char fill = 0xFF, int size = 2) {
        std::vector<unsigned char> rgba(size_t(4 * size * size), fill);
        kvSmartPointer<kvImage> picture;
        picture.adopt(kvImage::_instantiateFromPool(nullptr));
        picture->load(rgba.data(), KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, size, size);
        if (name)
            picture->setName(name);
        return picture;
    }
    kvSmartPointer<kvTextureAttr> texture(kvImage* picture) {
        kvSmartPointer<kvTextureAttr> t;
        t.adopt(kvTextureAttr::_instantiate());
        t->setImage(picture, 0);
        return t;
    }
    static std::string keyOf(kvTextureAttr* t) {
        char* key = t->generateKey(false, nullptr);
        if (!key)
            return "(none)";
        std::string text = key;
        kvCoreHeap::release(key);
        return text;
    }
};

TEST_F(TextureKeyTest, StrippedPathIsTheNameAfterTheLastSeparator) {
    EXPECT_EQ(getStrippedPath(nullptr), nullptr);
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"plain.png", "plain.png"},    {"a/b/c.png", "c.png"}, {"C:\\maps\\wood.png", "wood.png"},
                 {"mixed\\dir/x.png", "x.png"}, {"dir/", ""},           {"", ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(getStrippedPath(c.path), c.name) << c.path;
    const char* path = "a/b";
    EXPECT_EQ(getStrippedPath(path), path + 2); // points into its argument
}

TEST_F(TextureKeyTest, KeyIsTheImageNameAndTheEightSettings) {
    auto bare = texture(nullptr);
    EXPECT_EQ(keyOf(bare.get()), "NO_IMAGE 0 0 0 1 1 0 0 0");
    auto unnamed = texture(image(nullptr).get());
    EXPECT_EQ(keyOf(unnamed.get()), "NO_IMAGE 0 0 0 1 1 0 0 0");

    auto wood = texture(image("C:\\maps\\wood.png").get());
    wood->_bColor = 0xFFFFFFFFu; // printed signed
    wood->_magFilter = KV_GFX_TEXTURE_FILTER_LINEAR;
    wood->_minFilter = KV_GFX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
    wood->_wrapS = 0;
    wood->_wrapT = 2;
    wood->_mipmapMode = 1;
    wood->_source = 3;
    wood->_paging = true;
    EXPECT_EQ(keyOf(wood.get()), "wood.png -1 1 5 0 2 1 3 1");

    // The buffer is exactly the key and its terminator, from the pool asked for.
    kvMemoryPool* pool = kvCoreHeap::poolByHandle(kKVMemoryPoolTemporary);
    char* key = wood->generateKey(true, pool);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(kvCoreHeap::sizeOf(key), std::strlen(key) + 1);
    EXPECT_EQ(kvCoreHeap::containingPool(key), pool);
    kvCoreHeap::release(key);
}

TEST_F(TextureKeyTest, KeyThatDoesNotFitIsNotMade) {
    const std::string longName(kTextureKeyBufferSize, 'x');
    auto t = texture(image(longName.c_str()).get());
    EXPECT_EQ(t->generateKey(false, nullptr), nullptr);
    EXPECT_FALSE(t->isKeyForAttr((longName + " 0 0 0 1 1 0 0 0").c_str()));
}

TEST_F(TextureKeyTest, KeyParsingNeedsOneWordAndEightMatchingIntegers) {
    auto wood = texture(image("maps/wood.png").get());
    wood->_bColor = 0x80000000u;
    const struct {
        const char* key;
        bool accepted;
    } cases[] = {
        {"wood.png -2147483648 0 0 1 1 0 0 0", true},
        {"  wood.png   -2147483648 0 0 1 1 0 0 0 trailing", true},
        {"wood.png -2147483648 0 0 1 1 0 0", false},        // seven integers
        {"wood.png -2147483648 0 0 1 1 0 0 1", false},      // paging differs
        {"maps/wood.png -2147483648 0 0 1 1 0 0 0", false}, // the key holds bare names
        {"stone.png -2147483648 0 0 1 1 0 0 0", false},
        {"wood.png 2147483648 0 0 1 1 0 0 0", false}, // beyond 32 bits
        {"wood.png x 0 0 1 1 0 0 0", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wood->isKeyForAttr(c.key), c.accepted) << c.key;
    EXPECT_FALSE(wood->isKeyForAttr(nullptr));

    // A name with a blank makes a key no texture accepts.
    auto spaced = texture(image("my wood.png").get());
    EXPECT_EQ(keyOf(spaced.get()), "my wood.png 0 0 0 1 1 0 0 0");
    EXPECT_FALSE(spaced->isKeyForAttr(keyOf(spaced.get()).c_str()));
}

TEST_F(TextureKeyTest, SharingKeepsTheFirstTextureOfAKey) {
    kvSmartPointer<kvTextureInfo> info;
    info.adopt(kvTextureInfo::_instantiate());
    auto first = texture(image("a/wood.png", 0x10).get());
    auto second = texture(image("b\\wood.png", 0x20).get()); // other pixels, same key
    auto other = texture(image("stone.png").get());
    EXPECT_EQ(info->appendShared(first).get(), first.get());
    EXPECT_EQ(info->appendShared(second).get(), first.get());
    EXPECT_EQ(info->appendShared(other).get(), other.get());
    EXPECT_EQ(info->_textureList->getCount(), 2);

    const std::string key = keyOf(second.get());
    EXPECT_EQ(info->resolve(key.c_str(), nullptr), static_cast<void*>(first.get()));
    EXPECT_EQ(info->resolve((std::string(IMAGEKEY) + key).c_str(), nullptr),
              static_cast<void*>(first->getImage(0)));
    EXPECT_EQ(info->resolve("nothing 0 0 0 1 1 0 0 0", nullptr), nullptr);
    EXPECT_EQ(info->resolve("__T_IMG nothing", nullptr), nullptr);
    EXPECT_EQ(info->resolve(nullptr, nullptr), nullptr);
}

TEST_F(TextureKeyTest, HeldTexturesAndTheirImagesEnterADirectoryByKey) {
    kvSmartPointer<kvTextureInfo> info;
    info.adopt(kvTextureInfo::_instantiate());
    info->setName("textures");
    auto held = texture(image("wood.png").get());
    info->appendShared(held);
    auto sameKey = texture(image("x/wood.png", 0x33).get());
    auto otherKey = texture(image("stone.png").get());
    kvSmartPointer<kvImage> loose = image("loose.png");

    kvSmartPointer<kvDirectory> directory;
    directory.adopt(kvDirectory::_instantiate());
    EXPECT_TRUE(info->attemptResolve(directory.get(), held.get()));
    EXPECT_TRUE(info->attemptResolve(directory.get(), sameKey.get()));
    EXPECT_TRUE(info->attemptResolve(directory.get(), held->getImage(0)));
    EXPECT_FALSE(info->attemptResolve(directory.get(), otherKey.get()));
    EXPECT_FALSE(info->attemptResolve(directory.get(), loose.get()));
    EXPECT_FALSE(info->attemptResolve(directory.get(), info.get())); // neither texture nor image

    auto keyOfEntry = [&](void* object) -> std::string {
        auto* entry = dynamic_cast<kvExternalInfoEntry*>(directory->findEntryByEntryRef(object));
        return entry ? std::string(entry->_infoName.c_str()) + ":" + entry->_key.c_str() : "(none)";
    };
    EXPECT_EQ(keyOfEntry(held.get()), "textures:wood.png 0 0 0 1 1 0 0 0");
    EXPECT_EQ(keyOfEntry(sameKey.get()), "textures:wood.png 0 0 0 1 1 0 0 0");
    EXPECT_EQ(keyOfEntry(held->getImage(0)), "textures:__T_IMG wood.png 0 0 0 1 1 0 0 0");
    EXPECT_EQ(keyOfEntry(otherKey.get()), "(none)");
}

// ---------------------------------------------------------------------------

class TextureCubeTest : public TextureKeyTest {
protected:
    void SetUp() override {
        TextureKeyTest::SetUp();
        _vc = makeContext();
        _vc->setAnswer("createTexture", 4);
        _cube.adopt(kvTextureCubeAttr::_instantiate());
    }
    void TearDown() override {
        _cube = nullptr;
        TextureKeyTest::TearDown();
    }
    kvRecordingVisualContext* _vc = nullptr;
    kvSmartPointer<kvTextureCubeAttr> _cube;
};

TEST_F(TextureCubeTest, MissingFaceMakesASphereMapForGood) {
    auto sphere = image("sphere.png", 0x40, 4);
    _cube->setImage(sphere.get(), 0);
    auto face = image("face.png");
    for (int i = 0; i < 5; ++i)
        kvSmartPointerAssign(_cube->_cubeImage[i], face.get());
    _vc->setAnswer("getCapability", 1);
    _cube->apply(_vc);
    EXPECT_EQ(_cube->_applyType, kvTextureCubeAttr::SPHERE_MAP);
    EXPECT_EQ(_cube->_texId, 4);
    // A 2D texture of the sphere map's image.
    EXPECT_EQ(_vc->callsStartingWith("createTexture").size(), 1u);
    EXPECT_EQ(_vc->callsStartingWith("createTexture(4, 4,").size(), 1u);
    kvSmartPointerAssign(_cube->_cubeImage[5], face.get());
    _cube->reset();
    _cube->apply(_vc);
    EXPECT_EQ(_cube->_applyType, kvTextureCubeAttr::SPHERE_MAP);
}

TEST_F(TextureCubeTest, WithoutCubeSupportTheSphereMapIsUsed) {
    auto face = image("face.png");
    for (kvImage*& f : _cube->_cubeImage)
        kvSmartPointerAssign(f, face.get());
    _vc->setAnswer("getCapability", 0);
    _cube->apply(_vc); // no image for the sphere map yet: nothing made
    EXPECT_EQ(_cube->_applyType, kvTextureCubeAttr::SPHERE_MAP);
    EXPECT_EQ(_cube->_texId, -1);
    EXPECT_TRUE(_vc->callsStartingWith("createTexture").empty());
}

TEST_F(TextureCubeTest, ReleaseImageDropsWhatTheKindNoLongerNeeds) {
    auto face = image("face.png");
    for (kvImage*& f : _cube->_cubeImage)
        kvSmartPointerAssign(f, face.get());
    _cube->setImage(face.get(), 0);
    _cube->releaseImage(kvTextureCubeAttr::NOT_SET);
    EXPECT_NE(_cube->_cubeImage[0], nullptr);
    _cube->releaseImage(kvTextureCubeAttr::CUBE_MAP);
    for (kvImage* f : _cube->_cubeImage)
        EXPECT_EQ(f, nullptr);
    EXPECT_EQ(_cube->getImage(0), face.get());
    _cube->releaseImage(kvTextureCubeAttr::SPHERE_MAP);
    EXPECT_EQ(_cube->getImage(0), nullptr);
}

} // namespace
