// The class registry object: the running core owns it and makes it current; the object model
// finds classes through it, and its class destructors run at the stop, newest first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvStringObj.h"

using namespace Zuz::Core;

namespace {

class tstRegistryProbe : public kvObject {
    KV_DECLARE_CLASS(tstRegistryProbe)
};
KV_IMPLEMENT_CLASS(tstRegistryProbe, kvObject)
KV_NO_FIELDS(tstRegistryProbe)

struct DestructorCall {
    char name;
    bool shuttingDown;
    bool registryUp;
};
std::vector<DestructorCall> gCalls;

void record(char name) {
    kvClassRegistry* registry = kvClassRegistry::current();
    gCalls.push_back({name, registry && registry->_shuttingDown, kvClassRegistry::isUp()});
}
void destructorA() {
    record('A');
}
void destructorB() {
    record('B');
}
void destructorC() {
    record('C');
}

} // namespace

TEST(ClassRegistry, IsCurrentOnlyWhileTheCoreRuns) {
    ASSERT_EQ(kvClassRegistry::current(), nullptr);
    EXPECT_FALSE(kvClassRegistry::isUp());
    EXPECT_EQ(kvMetaObject::findType("kvObject"), nullptr);

    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), Zuz::kSuccess);
    ASSERT_NE(ArkCore, nullptr);
    EXPECT_EQ(kvClassRegistry::current(), &ArkCore->_classes);
    EXPECT_TRUE(kvClassRegistry::isUp());
    EXPECT_FALSE(ArkCore->_classes._bootstrapping);
    EXPECT_NE(kvClassRegistry::_refCountCriticalSection, nullptr);
    kvReleaseKelvane();

    EXPECT_EQ(kvClassRegistry::current(), nullptr);
    EXPECT_FALSE(kvClassRegistry::isUp());
    EXPECT_EQ(kvClassRegistry::_refCountCriticalSection, nullptr);
    EXPECT_EQ(kvMetaObject::findType("kvObject"), nullptr);
}

TEST_F(EngineTest, ClassesAreFoundByNameAndIndexThroughTheRegistry) {
    kvClassRegistry* registry = kvClassRegistry::current();
    ASSERT_NE(registry, nullptr);

    struct Case {
        const char* name;
        kvMetaObject* meta;
    };
    const Case cases[] = {
        {"kvObject", kvObject::getClassTypeLazy()},
        {"kvMetaObject", kvMetaObject::getClassTypeLazy()},
        {"kvStringObj", kvStringObj::getClassTypeLazy()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.meta, nullptr);
        EXPECT_EQ(registry->getObjectMeta(c.name), c.meta);
        EXPECT_EQ(registry->getObjectMeta(c.meta->_index), c.meta);
        EXPECT_TRUE(registry->isRegistered(c.meta));
        // The core object answers from the same registry.
        EXPECT_EQ(ArkCore->getObjectMeta(c.name), c.meta);
    }
    EXPECT_EQ(registry->getObjectMeta("noSuchClass"), nullptr);
    EXPECT_EQ(registry->getObjectMeta(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(registry->getObjectMeta(-1), nullptr);
    EXPECT_EQ(registry->getObjectMeta(registry->getNumObjectMetas()), nullptr);

    const int before = registry->getNumObjectMetas();
    EXPECT_EQ(registry->getObjectMeta("tstRegistryProbe"), nullptr);
    tstRegistryProbe::arkRegister();
    ASSERT_EQ(registry->getNumObjectMetas(), before + 1);
    kvMetaObject* probe = registry->getObjectMeta("tstRegistryProbe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->_index, before);
    EXPECT_EQ(registry->getObjectMeta(before), probe);
    EXPECT_EQ(kvMetaObject::findType("tstRegistryProbe"), probe);
    // A second registration adds nothing.
    tstRegistryProbe::arkRegister();
    EXPECT_EQ(registry->getNumObjectMetas(), before + 1);
}

TEST(ClassRegistry, ClassDestructorsRunAtTheStopNewestFirstAndOnlyOnce) {
    gCalls.clear();
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), Zuz::kSuccess);
    kvMetaObject::registerClassDestructor(&destructorA);
    kvMetaObject::registerClassDestructor(&destructorB);
    kvClassRegistry::current()->registerClassDestructor(&destructorC);
    kvClassRegistry::current()->registerClassDestructor(nullptr); // ignored
    EXPECT_TRUE(gCalls.empty());
    kvReleaseKelvane();

    ASSERT_EQ(gCalls.size(), 3u);
    const char order[] = {'C', 'B', 'A'};
    for (size_t i = 0; i < gCalls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gCalls[i].name, order[i]);
        EXPECT_TRUE(gCalls[i].shuttingDown);
        // The classes are still there for their destructors.
        EXPECT_TRUE(gCalls[i].registryUp);
    }

    // The list went with the stop: the next run calls none of them.
    gCalls.clear();
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), Zuz::kSuccess);
    EXPECT_FALSE(kvClassRegistry::current()->_shuttingDown);
    kvReleaseKelvane();
    EXPECT_TRUE(gCalls.empty());
}
