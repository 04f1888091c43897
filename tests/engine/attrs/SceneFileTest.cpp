// Every attribute class through a scene file: made by its meta object, written,
// read back and compared field by field; and scene files that lie.

#include <string>

#include "../core/kvb/KvbSupport.h"
#include "AttrTestSupport.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/kvDirectory.h"
#include "engine/core/kvKVBFile.h"
#include "engine/core/kvMetaObject.h"
#include "engine/core/kvResource.h"
#include "engine/gfx/kvGfxLibrary.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;

namespace {

class AttrSceneFileTest : public KvbTest {
protected:
    void SetUp() override {
        KvbTest::SetUp();
        libKVGfx_arkRegister();
        libKVAttrs_arkRegister();
        _resource = kvResource::getGlobalResource();
        ASSERT_NE(_resource, nullptr);
    }

    // Writes objects under their index as entry names; reads the file back.
    kvDirectory* roundTrip(const std::vector<kvObject*>& objects, const std::string& name) {
        const std::string file = path(name);
        kvKVBFile* out = kvKVBFile::_instantiate();
        for (size_t i = 0; i < objects.size(); ++i)
            out->addObject(objects[i], std::to_string(i).c_str());
        EXPECT_GT(out->writeFile(file.c_str()), 0);
        out->release();
        _loaded = file;
        return _resource->load(file.c_str());
    }
    void TearDown() override {
        if (!_loaded.empty())
            _resource->unload(_loaded.c_str());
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

} // namespace
