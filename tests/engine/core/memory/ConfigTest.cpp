#include "MemoryTestSupport.h"
#include "engine/core/io/kvMemorySettingsRegistry.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryPoolInfo.h"
#include "engine/core/object/kvMemorySettings.h"

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace Zuz::Core;

// The engine configures its pools from the ini file it loads at start.
TEST(PoolConfiguration, IniSectionsDescribeThePools) {
    MemoryMessages messages;
    static const char ini[] = "[CORE]\n"
                              "separatePools = false\n"
                              "useAliasMemoryPoolRelease = false\n"
                              "defaultPoolPreSize = 1048576\n"
                              "[MEMORYPOOLS]\n"
                              "Geometry = GeometryPool\n"
                              "Later = LaterPool\n"
                              "Scratch = ScratchPool\n"
                              "[GeometryPool]\n"
                              "Class = kvMallocMemoryPool\n"
                              "[LaterPool]\n"
                              "Handle = kKVMemoryPoolHandleGeometry\n"
                              "Class = kvMallocMemoryPool\n"
                              "ReleaseOptions = Zero AutoLock UseGlobalLock\n"
                              "ReleaseMessages = WarningMessages\n"
                              "[ScratchPool]\n"
                              "Handle = User5\n"
                              "Size = 65536\n"
                              "ArenaType = Fixed\n";
    kvSetKelvaneIniContents(ini);
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), kSuccess);
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;
    EXPECT_FALSE(main->getFlags() & kvMemoryPoolContext::kSeparatePools);
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolMediumTerm), kvGetMemoryPool(kKVMemoryPoolDefault));
    kvMemoryPool* g = kvGetMemoryPool(kKVMemoryPoolGeometry);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->getClassName(), "kvMallocMemoryPool");
    EXPECT_EQ(g->getPoolOptionFlags(), 28) << "the later description of the handle wins";
    EXPECT_EQ(g->getMessageLevel(), kvMemoryPool::kWarningMessages);
    EXPECT_STREQ(main->getMemoryPoolName(kKVMemoryPoolGeometry), "Later");
    EXPECT_GE(kvGetMemoryPool(kKVMemoryPoolDefault)->getDynamicSize(), size_t(1) << 20);
    kvMemoryPool* s = kvGetMemoryPool(kKVMemoryPoolUser5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getFixedSize(), 65536u);
    kvReleaseKelvane();
    kvSetKelvaneIniContents(nullptr);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

// The application's default pool presize holds unless the ini names one.
TEST(PoolConfiguration, TheApplicationsDefaultPoolPresizeHoldsUnlessTheIniNamesOne) {
    struct Case {
        size_t setting;
        const char* ini;
        size_t expected;
    };
    const Case cases[] = {
        {0, "[CORE]\n", 0},
        {size_t(2) << 20, "[CORE]\n", size_t(2) << 20},
        {size_t(2) << 20, "[CORE]\ndefaultPoolPreSize = 1048576\n", size_t(1) << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + " " + c.ini);
        kvMemoryPoolContext::_defaultPoolPreSizeSetting = c.setting;
        kvSetKelvaneIniContents(c.ini);
        ASSERT_EQ(kvRefKelvane(kKelvaneVersion), kSuccess);
        kvMemoryPool* pool = kvGetMemoryPool(kKVMemoryPoolDefault);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->getPreSize(), c.expected);
        EXPECT_GE(pool->getDynamicSize(), c.expected);
        kvReleaseKelvane();
        kvSetKelvaneIniContents(nullptr);
    }
    kvMemoryPoolContext::_defaultPoolPreSizeSetting = 0;
}

TEST(PoolConfiguration, ADescriptionWithANegativeSizeIsRefused) {
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), kSuccess);
    kvRegistry& registry = *kvRegistry::_instantiate();
    const int section = registry.findSection("Bad", true);
    registry.setValue(section, "Size", -5);
    kvMemoryPoolInfo info;
    EXPECT_EQ(kvMemoryPoolContext::readMemoryPoolInfo(&registry, "Bad", info), kFailure);
    EXPECT_EQ(kvMemoryPoolContext::readMemoryPoolInfo(&registry, "Missing", info), kFailure);
    registry.release();
    kvReleaseKelvane();
}

namespace {

// Settings answered from a table in place of the ini registry.
std::map<std::string, std::map<std::string, std::string>> gTable;
std::vector<std::string> gSections;

int sectionOf(const char* name) {
    for (size_t i = 0; i < gSections.size(); ++i)
        if (gSections[i] == name)
            return int(i);
    return -1;
}
const std::string* lookUp(int section, const char* key) {
    if (section < 0 || size_t(section) >= gSections.size())
        return nullptr;
    auto& keys = gTable[gSections[size_t(section)]];
    auto it = keys.find(key);
    return it == keys.end() ? nullptr : &it->second;
}

const kvMemorySettingsHooks kTableHooks{
    [] { return reinterpret_cast<kvRegistry*>(&gTable); },
    0,
    [](kvRegistry*, const char* name) { return sectionOf(name); },
    [](kvRegistry*, int section) {
        return section < 0 || size_t(section) >= gSections.size()
                   ? 0
                   : int(gTable[gSections[size_t(section)]].size());
    },
    [](kvRegistry*, int section, unsigned index, std::string& name) {
        if (section < 0 || size_t(section) >= gSections.size())
            return false;
        auto& keys = gTable[gSections[size_t(section)]];
        if (index >= keys.size())
            return false;
        name = std::next(keys.begin(), long(index))->first;
        return true;
    },
    [](kvRegistry*, int section, const char* key, int& value, int fallback) {
        const std::string* v = lookUp(section, key);
        value = v ? std::stoi(*v) : fallback;
        return v != nullptr;
    },
    [](kvRegistry*, int section, const char* key, bool& value, bool fallback) {
        const std::string* v = lookUp(section, key);
        value = v ? *v == "true" : fallback;
        return v != nullptr;
    },
    [](kvRegistry*, int section, const char* key, std::string& value, const char* fallback) {
        const std::string* v = lookUp(section, key);
        value = v ? *v : fallback;
        return v != nullptr;
    },
};

} // namespace

// The pools read their settings through the hooks the engine sets: a change of the hooks reaches
// the pools made at start, and the ini registry's answers come back when its hooks return.
TEST(PoolConfiguration, SettingsComeThroughTheHooks) {
    MemoryMessages messages;
    const kvMemorySettingsHooks* before = kvGetMemorySettingsHooks();
    EXPECT_TRUE(before == nullptr || before == &kvRegistryMemorySettingsHooks())
        << "only the engine core's start installs hooks of its own";
    gSections = {"CORE", "MEMORYPOOLS", "HookPool"};
    gTable = {{"CORE", {{"separatePools", "false"}, {"useAliasMemoryPoolRelease", "false"}}},
              {"MEMORYPOOLS", {{"Geometry", "HookPool"}}},
              {"HookPool", {{"Class", "kvMallocMemoryPool"}, {"ReleaseMessages", "Notifications"}}}};
    kvSetMemorySettingsHooks(&kTableHooks);
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), kSuccess);
    EXPECT_FALSE(kvKelvaneMemoryPoolContext->getFlags() & kvMemoryPoolContext::kSeparatePools);
    kvMemoryPool* geometry = kvGetMemoryPool(kKVMemoryPoolGeometry);
    ASSERT_NE(geometry, nullptr);
    EXPECT_STREQ(geometry->getClassName(), "kvMallocMemoryPool");
    EXPECT_EQ(geometry->getMessageLevel(), kvMemoryPool::kNotifications);
    EXPECT_STREQ(kvKelvaneMemoryPoolContext->getMemoryPoolName(kKVMemoryPoolGeometry), "Geometry");
    kvReleaseKelvane();

    EXPECT_EQ(kvGetMemorySettingsHooks(), &kTableHooks) << "hooks set before the start are kept";

    // Without hooks the start installs the registry's (no ini contents): the table's pool
    // description is gone.
    kvSetMemorySettingsHooks(nullptr);
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), kSuccess);
    EXPECT_EQ(kvGetMemorySettingsHooks(), &kvRegistryMemorySettingsHooks());
    kvMemoryPool* plain = kvGetMemoryPool(kKVMemoryPoolGeometry);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->getMessageLevel(), kvMemoryPool::kNotifications);
    kvReleaseKelvane();
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

// Without any hooks every read answers "absent" with its fallback.
TEST(PoolConfiguration, WithoutHooksEverySettingKeepsItsDefault) {
    const kvMemorySettingsHooks* before = kvGetMemorySettingsHooks();
    kvSetMemorySettingsHooks(nullptr);
    kvRegistry* store = reinterpret_cast<kvRegistry*>(&gTable);
    EXPECT_EQ(kvMemorySettings::mainRegistry(), nullptr);
    EXPECT_EQ(kvMemorySettings::findSection(store, "CORE"), -1);
    int number = 0;
    EXPECT_FALSE(kvMemorySettings::getValue(store, 0, "scratchPoolSize", number, 77));
    EXPECT_EQ(number, 77);
    std::string text = "x";
    EXPECT_FALSE(kvMemorySettings::getValue(store, 0, "Class", text, "kvArenaMemoryPool"));
    EXPECT_EQ(text, "kvArenaMemoryPool");
    kvMemoryPoolInfo info;
    EXPECT_EQ(kvMemoryPoolContext::readMemoryPoolInfo(store, "HookPool", info), kFailure);
    kvSetMemorySettingsHooks(before);
}
