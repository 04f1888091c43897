// User information: properties in insertion order or sorted by key.

#include "SgFixture.h"
#include "engine/sg/kvUserInfo.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Sg;

namespace {

class UserInfoTest : public SgTest {
protected:
    static kvStringKey* key(const char* text) {
        kvStringKey* k = kvStringKey::_instantiate();
        k->_value.set(text);
        return k;
    }
    static kvProperty* property(const char* k, const char* v) {
        kvProperty* p = kvProperty::_instantiate();
        kvStringKey* keyObject = key(k);
        kvSmartPointerAssign(p->_key, static_cast<kvPropertyKey*>(keyObject));
        keyObject->release();
        kvStringValue* value = kvStringValue::_instantiate();
        value->_value.set(v);
        kvSmartPointerAssign(p->_value, static_cast<kvPropertyValue*>(value));
        value->release();
        return p;
    }
    static const char* valueOf(const kvProperty* p) {
        return p ? static_cast<kvStringValue*>(p->_value)->_value.get() : nullptr;
    }
    static kvResult insert(kvUserInfo* info, const char* k, const char* v) {
        kvProperty* p = property(k, v);
        const kvResult r = info->insertProperty(p);
        p->release();
        return r;
    }
};

TEST_F(UserInfoTest, HashedInfoKeepsKeysSortedAndUnique) {
    kvHashedUserInfo* info = kvHashedUserInfo::_instantiate();
    for (const char* k : {"pit", "grid", "start", "finish"})
        EXPECT_EQ(insert(info, k, k), Core::kSuccess);
    EXPECT_EQ(insert(info, "grid", "second"), Core::kFailure);
    ASSERT_EQ(info->getPropertyCount(), 4u);
    const char* order[] = {"finish", "grid", "pit", "start"};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_STREQ(static_cast<kvStringKey*>(info->getProperty(i)->_key)->_value.get(), order[i]);
    kvStringKey* lookup = key("grid");
    EXPECT_STREQ(valueOf(info->getProperty(lookup)), "grid");
    EXPECT_EQ(info->removeProperty(lookup), Core::kSuccess);
    EXPECT_EQ(info->removeProperty(lookup), Core::kFailure);
    EXPECT_EQ(info->getProperty(lookup), nullptr);
    lookup->release();
    info->release();
}

TEST_F(UserInfoTest, SimpleInfoFindsTheFirstAlikeKey) {
    kvSimpleUserInfo* info = kvSimpleUserInfo::_instantiate();
    insert(info, "lap", "1");
    insert(info, "lap", "2");
    kvStringKey* lap = key("lap");
    EXPECT_STREQ(valueOf(info->getProperty(lap)), "1");
    EXPECT_EQ(info->removeProperty(lap), Core::kSuccess);
    EXPECT_STREQ(valueOf(info->getProperty(lap)), "2");
    kvStringKey* none = key("none");
    EXPECT_EQ(info->removeProperty(none), Core::kFailure);
    none->release();
    lap->release();
    info->release();
}

} // namespace
