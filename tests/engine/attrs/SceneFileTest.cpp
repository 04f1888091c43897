// Every attribute class through a scene file: made by its meta object, written,
// read back and compared field by field; and scene files that lie.

#include <string>

#include "../core/kvb/KvbSupport.h"
#include "AttrTestSupport.h"
#include "engine/attrs/kvGeometryAttr2.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/attrs/kvTextureInfo.h"
#include "engine/attrs/kvVertexBlendAttrs.h"
#include "engine/core/io/kvDirEntry.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvImage.h"
#include "tests/engine/gfx/support/RecordingContext.h"

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvGfxPlatform.h"
#include <filesystem>

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;

namespace {

class AttrSceneFileTest : public KvbTest {
protected:
    void SetUp() override {
        KvbTest::SetUp();
        // The back end's classes stand behind the abstract graphics ones
        // (images in particular), as on the cabinet.
        const Gfx::kvGfxPlatform platform = Gfx::kvAGLEMakePlatform();
        Gfx::kvSetGfxPlatform(&platform);
        libKVGfx_arkRegister();
        libKVAttrs_arkRegister();
        _resource = kvResource::getGlobalResource();
        ASSERT_NE(_resource, nullptr);
    }

    // Writes objects under their index as entry names; reads the file back.
    kvDirectory* roundTrip(const std::vector<kvObject*>& objects, const std::string& name) {
        const std::string file = path(name);
        EXPECT_TRUE(writeNamedByPosition(file, objects));
        _loaded = file;
        return _resource->load(file.c_str());
    }
    void TearDown() override {
        if (!_loaded.empty())
            _resource->unload(_loaded.c_str());
        Gfx::kvSetGfxPlatform(nullptr);
        KvbTest::TearDown();
    }

    kvResource* _resource = nullptr;
    std::string _loaded;
};

TEST_F(AttrSceneFileTest, EveryConcreteAttributeClassSurvivesAFile) {
    std::vector<kvObject*> made;
    std::vector<std::string> names;
    for (int i = 0; i < kvMetaObject::getTypeCount(); ++i) {
        kvMetaObject* meta = kvMetaObject::getType(i);
        if (!meta || meta->_abstractState || !meta->isOfType(kvAttr::getClassMeta()))
            continue;
        kvObject* object = meta->createInstance();
        ASSERT_NE(object, nullptr) << meta->getName();
        made.push_back(object);
        names.push_back(meta->getName());
    }
    ASSERT_GT(made.size(), 60u);
    kvDirectory* directory = roundTrip(made, "attrs.kvb");
    ASSERT_NE(directory, nullptr);
    for (size_t i = 0; i < made.size(); ++i) {
        kvObject* back = directory->findObjectRefByEntryName(std::to_string(i).c_str());
        ASSERT_NE(back, nullptr) << names[i];
        EXPECT_EQ(back->getMeta(), made[i]->getMeta()) << names[i];
        EXPECT_EQ(compareGraphs(made[i], back), "") << names[i];
        EXPECT_TRUE(made[i]->isAlikeShallow(back)) << names[i];
    }
    for (kvObject* o : made)
        o->release();
}

TEST_F(AttrSceneFileTest, UnitsComeBackFromTheirOwnFields) {
    auto* blend = kvBlendFunctionAttr::_instantiate();
    blend->setUnitID(3);
    auto* alpha = kvAlphaStateAttr::_instantiate();
    alpha->setUnitID(4); // not a unit of its own: read back as 0
    auto* texture = kvTextureMatrixAttr::_instantiate();
    texture->setUnitID(6);
    kvDirectory* directory = roundTrip({blend, alpha, texture}, "units.kvb");
    ASSERT_NE(directory, nullptr);
    auto unitOf = [&](const char* entry) {
        return static_cast<kvAttr*>(directory->findObjectRefByEntryName(entry))->_cachedUnitID;
    };
    EXPECT_EQ(unitOf("0"), 3);
    EXPECT_EQ(unitOf("1"), 0);
    EXPECT_EQ(unitOf("2"), 6);
    auto* back = static_cast<kvAttr*>(directory->findObjectRefByEntryName("0"));
    EXPECT_EQ(back->_cachedAttrIndex, kvBlendFunctionAttr::getClassMeta()->_id);
    blend->release();
    alpha->release();
    texture->release();
}

TEST_F(AttrSceneFileTest, StreamAndBoneUnitsComeBackFromTheirFields) {
    auto* stream = kvGeometryAttr2::_instantiate();
    stream->setUnitID(5);
    auto* bone = kvRefVertexBlendMatrixAttr::_instantiate();
    bone->setUnitID(3);
    kvDirectory* directory = roundTrip({stream, bone}, "stream-units.kvb");
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(static_cast<kvAttr*>(directory->findObjectRefByEntryName("0"))->_cachedUnitID, 5);
    EXPECT_EQ(static_cast<kvAttr*>(directory->findObjectRefByEntryName("1"))->_cachedUnitID, 3);
    stream->release();
    bone->release();
}

// A bone palette read from a file works out its skeleton transform at the
// first apply: identity copies the bones, anything else goes in front.
TEST_F(AttrSceneFileTest, BonePaletteFromAFileSendsItsBones) {
    Math::kvMatrix44f bone0 = Math::kvMatrix44f::identityMatrix, bone1 = Math::kvMatrix44f::identityMatrix;
    bone0[12] = 1;
    bone1[0] = 3;
    Math::kvMatrix44f doubling = Math::kvMatrix44f::identityMatrix;
    doubling[0] = doubling[5] = doubling[10] = 2;
    std::vector<kvObject*> lists;
    for (const Math::kvMatrix44f& skeleton : {Math::kvMatrix44f::identityMatrix, doubling}) {
        auto* list = kvVertexBlendMatrixListAttr::_instantiate();
        for (const Math::kvMatrix44f& m : {bone0, bone1}) {
            auto* object = Utils::kvMatrixObject::_instantiate();
            object->_m = m;
            list->_matrixList->append(object);
            object->release();
        }
        list->setSkeletonTransform(skeleton, skeleton);
        lists.push_back(list);
    }
    kvDirectory* directory = roundTrip(lists, "palette.kvb");
    ASSERT_NE(directory, nullptr);
    kvSmartPointer<Gfx::kvRecordingVisualContext> vc;
    vc.adopt(Gfx::kvRecordingVisualContext::_instantiate());
    // bone0's x offset (the skeleton scales before it), bone1's x scale
    const float expected[2][2] = {{1, 3}, {1, 6}};
    for (int i = 0; i < 2; ++i) {
        auto* back = static_cast<kvVertexBlendMatrixListAttr*>(
            directory->findObjectRefByEntryName(std::to_string(i).c_str()));
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(back->_isSkeletonTransformSet);
        EXPECT_EQ(back->_matrixCache, nullptr);
        back->apply(vc.get());
        EXPECT_EQ(back->_isSkeletonTransformIdentity, i == 0);
        ASSERT_EQ(vc->_blendMatricesCount, 2);
        EXPECT_FLOAT_EQ(vc->_blendMatrices[0][12], expected[i][0]);
        EXPECT_FLOAT_EQ(vc->_blendMatrices[1][0], expected[i][1]);
    }
    for (kvObject* o : lists)
        o->release();
}

// A scene written beside a library of shared textures refers to a texture of
// the same key through the library's texture info, by that key; a texture of
// another key is written in full. (The textures carry no images: their key
// is then "NO_IMAGE" and their settings, and the level count tells them
// apart.)
TEST_F(AttrSceneFileTest, SharedTextureComesFromTheLibrary) {
    const std::string folder = path("shared");
    std::filesystem::create_directory(folder);
    {
        kvKVBFile* out = kvKVBFile::_instantiate();
        auto* info = kvTextureInfo::_instantiate();
        info->setName("textures");
        kvSmartPointer<kvTextureAttr> shared;
        shared.adopt(kvTextureAttr::_instantiate());
        shared->_imageCount = 3;
        shared->_magFilter = Gfx::KV_GFX_TEXTURE_FILTER_LINEAR;
        info->appendShared(shared);
        out->appendInfo(info);
        ASSERT_GT(out->writeFile((folder + "/lib.kvb").c_str()), 0);
        out->release();
        info->release();
    }
    _resource->setRelativeFilePath(folder.c_str());
    kvDirectory* library = _resource->load("lib.kvb");
    ASSERT_NE(library, nullptr);
    auto* info = dynamic_cast<kvTextureInfo*>(library->getInfo("textures"));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->_textureList->getCount(), 1);

    kvKVBFile* out = kvKVBFile::_instantiate();
    out->addExternalDependency(library);
    auto* bind = kvTextureBindAttr::_instantiate();
    auto* local = kvTextureAttr::_instantiate(); // one level, the same key
    local->_magFilter = Gfx::KV_GFX_TEXTURE_FILTER_LINEAR;
    bind->setTexture(local);
    local->release();
    auto* other = kvTextureBindAttr::_instantiate();
    auto* unshared = kvTextureAttr::_instantiate(); // another key: written in full
    unshared->_imageCount = 2;
    other->setTexture(unshared);
    unshared->release();
    out->addObject(bind, "bind");
    out->addObject(other, "other");
    auto* entry = dynamic_cast<kvExternalInfoEntry*>(out->findEntryByEntryRef(bind->_texture));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->_infoName.c_str(), "textures");
    EXPECT_STREQ(entry->_key.c_str(), "NO_IMAGE 0 1 0 1 1 0 0 0");
    EXPECT_EQ(info->resolve(entry->_key.get(), out), static_cast<void*>(info->_textureList->get(0)));
    EXPECT_EQ(dynamic_cast<kvExternalInfoEntry*>(out->findEntryByEntryRef(other->_texture)), nullptr);
    // Both binds are looked up by name below: entries are not shared (shared entries keep the first
    // name of entries that differ only in name).
    out->_sharingState = false;
    ASSERT_GT(out->writeFile((folder + "/scene.kvb").c_str()), 0);
    out->release();
    bind->release();
    other->release();

    // Read back while the library is loaded: the bind holds the library's own texture, the other
    // bind a texture of its own read from the scene file.
    {
        kvDirectory* scene = _resource->load("scene.kvb");
        ASSERT_NE(scene, nullptr);
        auto* readBind = dynamic_cast<kvTextureBindAttr*>(scene->findObjectRefByEntryName("bind"));
        auto* readOther = dynamic_cast<kvTextureBindAttr*>(scene->findObjectRefByEntryName("other"));
        ASSERT_NE(readBind, nullptr);
        ASSERT_NE(readOther, nullptr);
        EXPECT_EQ(static_cast<kvAttr*>(readBind->_texture), static_cast<kvAttr*>(info->_textureList->get(0)));
        ASSERT_NE(readOther->_texture, nullptr);
        EXPECT_NE(static_cast<kvAttr*>(readOther->_texture),
                  static_cast<kvAttr*>(info->_textureList->get(0)));
        EXPECT_EQ(readOther->_texture->_imageCount, 2);
        _resource->unload("scene.kvb");
    }
    _resource->unload("lib.kvb");
    _resource->setRelativeFilePath(nullptr);
}

} // namespace
