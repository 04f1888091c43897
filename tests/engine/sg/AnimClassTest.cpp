// The animation, skin and morph classes of the scene graph: every class made
// by its meta object survives a scene file; fresh instances carry the listed
// defaults; abstract classes resolve through their proxies or give nothing.

#include <algorithm>
#include <string>
#include <vector>

#include "../core/kvb/KvbSupport.h"
#include "AnimClassTable.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvAnimation.h"
#include "engine/sg/kvAnimationCombiner.h"
#include "engine/sg/kvCompressedAnimation.h"
#include "engine/sg/kvHeap.h"
#include "engine/sg/kvMorph.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvSkin.h"
#include "engine/sg/kvTimeTransform.h"
#include "engine/sg/kvTransformSource.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Sg;

namespace {

class AnimClassTest : public KvbTest {
protected:
    void SetUp() override {
        KvbTest::SetUp();
        Sg::kvArkRegisterForKVBFiles();
        _resource = kvResource::getGlobalResource();
        ASSERT_NE(_resource, nullptr);
    }
    void TearDown() override {
        if (!_loaded.empty())
            _resource->unload(_loaded.c_str());
        KvbTest::TearDown();
    }

    std::string write(const char* name, const std::vector<kvObject*>& objects) {
        const std::string file = path(name);
        EXPECT_TRUE(writeNamedByPosition(file, objects));
        return file;
    }
    kvDirectory* roundTrip(const std::vector<kvObject*>& objects, const char* name) {
        _loaded = write(name, objects);
        return _resource->load(_loaded.c_str());
    }
    static kvMetaObject* metaOf(const char* name) {
        for (int i = 0; i < kvMetaObject::getTypeCount(); ++i)
            if (kvMetaObject* meta = kvMetaObject::getType(i);
                meta && meta->getName() && std::string(meta->getName()) == name)
                return meta;
        return nullptr;
    }
    static std::string text(kvObject* object, const char* field) {
        kvMetaField* descriptor = object->getMeta()->getMetaField(field);
        if (!descriptor)
            return "<no field>";
        kvStringRef value = object->getFieldByString(descriptor);
        return value.get() ? value.get() : "";
    }

    kvResource* _resource = nullptr;
    std::string _loaded;
};

TEST_F(AnimClassTest, EveryClassIsRegisteredWithItsBaseAndAbstractness) {
    for (const AnimClass& c : kAnimClasses) {
        kvMetaObject* meta = metaOf(c.name);
        ASSERT_NE(meta, nullptr) << c.name;
        EXPECT_TRUE(meta->hasValidity(4)) << c.name;
        EXPECT_EQ(meta->_abstractState, c.abstract) << c.name;
        ASSERT_NE(meta->_parent, nullptr) << c.name;
        EXPECT_STREQ(meta->_parent->getName(), c.base) << c.name;
    }
}

TEST_F(AnimClassTest, EveryConcreteClassSurvivesASceneFile) {
    std::vector<kvObject*> made;
    for (const AnimClass& c : kAnimClasses) {
        if (c.abstract)
            continue;
        kvObject* object = metaOf(c.name)->createInstance();
        ASSERT_NE(object, nullptr) << c.name;
        made.push_back(object);
    }
    kvDirectory* directory = roundTrip(made, "anim.kvb");
    ASSERT_NE(directory, nullptr);
    for (size_t i = 0; i < made.size(); ++i) {
        kvObject* back = directory->findObjectRefByEntryName(std::to_string(i).c_str());
        const char* name = made[i]->getMeta()->getName();
        ASSERT_NE(back, nullptr) << name;
        EXPECT_EQ(back->getMeta(), made[i]->getMeta()) << name;
        EXPECT_EQ(compareGraphs(made[i], back), "") << name;
        EXPECT_TRUE(made[i]->isAlikeShallow(back)) << name;
    }
    for (kvObject* o : made)
        o->release();
}

TEST_F(AnimClassTest, FreshInstancesPrintTheListedDefaults) {
    for (const AnimDefault& d : kAnimDefaults) {
        kvMetaObject* meta = metaOf(d.className);
        ASSERT_NE(meta, nullptr) << d.className;
        kvObject* object = meta->createInstance();
        ASSERT_NE(object, nullptr) << d.className;
        EXPECT_EQ(text(object, d.field), d.expected) << d.className << "::" << d.field;
        object->release();
    }
}

TEST_F(AnimClassTest, AbstractClassesResolveThroughTheirProxiesOrGiveNothing) {
    const struct {
        const char* asked;
        const char* made; // null: no instance
    } cases[] = {
        {"kvTransformSequence", "kvTransformSequence1_5"},
        {"kvTimeTransform", "kvTimeTransform1_5"},
        {"kvAnimationState", "kvOstrelAnimationState"},
        {"kvTransformSource", nullptr},
        {"kvTransformSourceParameters", nullptr},
        {"kvAnimationSequence", nullptr},
        {"kvAnimationHierarchy", nullptr},
        {"kvAnimationSystem", nullptr},
    };
    for (const auto& c : cases) {
        kvMetaObject* meta = metaOf(c.asked);
        ASSERT_NE(meta, nullptr) << c.asked;
        kvObject* object = meta->createInstance();
        if (!c.made) {
            EXPECT_EQ(object, nullptr) << c.asked;
            continue;
        }
        ASSERT_NE(object, nullptr) << c.asked;
        EXPECT_STREQ(object->getMeta()->getName(), c.made) << c.asked;
        object->release();
    }
}

} // namespace
