#include "engine/utils/kvObjectRegistryMap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/math/kvPlane.h"
#include "engine/math/kvSphere.h"
#include "engine/utils/kvValueObjects.h"

#include "tests/engine/core/object/EngineFixture.h"

using namespace Zuz::Utils;
using namespace Zuz::Math;
using namespace Zuz::Core;

namespace {

// An object with a volume, a single reference and a constructed object list.
class kvTestHolder : public kvObject {
    KV_DECLARE_CLASS(kvTestHolder)

public:
    kvVolume* _bounds = nullptr;
    kvFloatObject* _single = nullptr;
    kvFloatObjectList* _items = nullptr;
    char _letter = 'z';
    KV_FIELD_HANDLES(_bounds, _single, _items, _letter)
};
KV_IMPLEMENT_CLASS(kvTestHolder, ::Zuz::Core::kvObject)
KV_FIELDS(kvTestHolder)
KV_OBJECT_FIELD(_bounds, kvVolume);
KV_OBJECT_FIELD(_single, kvFloatObject);
KV_OBJECT_FIELD(_items, kvFloatObjectList)->_construct = true;
KV_FIELD(_letter, ::Zuz::Core::kvCharMetaField)->setDefault('z');
KV_FIELDS_END

class RegistryMap : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        map = kvObjectRegistryMap::_instantiate();
        ASSERT_NE(map, nullptr);
        registry = kvRegistry::_instantiate();
        ASSERT_NE(registry, nullptr);
        ASSERT_NE(map->_loadedSymbols, nullptr);
        kvFloatObject::arkRegister();
        kvTestHolder::arkRegister();
        kvPlane::arkRegister();
        kvMatrixObject::arkRegister();
        kvUnresolvedSymbol::arkRegister();
    }
    void TearDown() override {
        map->release();
        registry->release();
        EngineTest::TearDown();
    }
    void set(const char* section, const char* key, const char* value) {
        registry->setValue(registry->findSection(section, true), key, value);
    }

    kvRegistry* registry = nullptr;
    kvObjectRegistryMap* map = nullptr;
};

} // namespace

TEST_F(RegistryMap, SectionsNameTheirClassAndKeysTheirFields) {
    set("kvFloatObject", "value", "2.5");
    kvObject* object = nullptr;
    int fields = -1;
    ASSERT_TRUE(map->load(object, registry, "kvFloatObject", &fields, nullptr));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getMeta(), kvFloatObject::getClassMeta());
    EXPECT_EQ(static_cast<kvFloatObject*>(object)->_value, 2.5f);
    EXPECT_EQ(fields, 1);

    // Loaded once: the same object comes back without reading the section again.
    set("kvFloatObject", "value", "7");
    kvObject* again = nullptr;
    ASSERT_TRUE(map->load(again, registry, "kvFloatObject", nullptr, nullptr));
    EXPECT_EQ(again, object);
    EXPECT_EQ(static_cast<kvFloatObject*>(again)->_value, 2.5f);
    map->_forceReload = true;
    again = nullptr; // the map held the only reference to the old object
    ASSERT_TRUE(map->load(again, registry, "kvFloatObject", nullptr, nullptr));
    EXPECT_EQ(static_cast<kvFloatObject*>(again)->_value, 7);

    set("speed", "kvClassName", " kvUnresolvedSymbol ");
    set("speed", "_index", "3");
    kvObject* named = nullptr;
    ASSERT_TRUE(map->load(named, registry, "speed", nullptr, nullptr));
    EXPECT_STREQ(static_cast<kvUnresolvedSymbol*>(named)->getName(), "speed");
    EXPECT_EQ(static_cast<kvUnresolvedSymbol*>(named)->_index, 3);

    kvObject* none = nullptr;
    EXPECT_FALSE(map->load(none, registry, "absent", nullptr, nullptr));
}

TEST_F(RegistryMap, EnumsCharsMatricesAndVolumes) {
    set("p", "kvClassName", "kvPlane");
    set("p", "octant", "3");
    set("p", "norm", "0, 0, 1");
    kvObject* p = nullptr;
    ASSERT_TRUE(map->load(p, registry, "p", nullptr, nullptr));
    EXPECT_EQ(static_cast<kvPlane*>(p)->_octant, 3);
    EXPECT_EQ(static_cast<kvPlane*>(p)->_norm, kvVec3f(0, 0, 1));
    set("q", "kvClassName", "kvPlane");
    set("q", "octant", "KV_MATH_SPATIAL_REGION_XN_YP_ZN");
    kvObject* q = nullptr;
    ASSERT_TRUE(map->load(q, registry, "q", nullptr, nullptr));
    EXPECT_EQ(static_cast<kvPlane*>(q)->_octant, 5);

    set("m", "kvClassName", "kvMatrixObject");
    set("m", "m", "< <1,0,0,0>, <0,1,0,0>, <0,0,1,0>, <5,6,7,1> >");
    kvObject* m = nullptr;
    ASSERT_TRUE(map->load(m, registry, "m", nullptr, nullptr));
    EXPECT_EQ(static_cast<kvMatrixObject*>(m)->_m[13], 6);

    set("h", "kvClassName", "kvTestHolder");
    set("h", "bounds", "kvSphere: < <1, 2, 3>, 4 >");
    set("h", "letter", "abc");
    kvObject* h = nullptr;
    ASSERT_TRUE(map->load(h, registry, "h", nullptr, nullptr));
    kvTestHolder* holder = static_cast<kvTestHolder*>(h);
    ASSERT_NE(holder->_bounds, nullptr);
    ASSERT_TRUE(holder->_bounds->isOfType(kvSphere::getClassMeta()));
    EXPECT_EQ(static_cast<kvSphere*>(holder->_bounds)->_radius, 4);
    EXPECT_EQ(holder->_letter, 'a');
}

TEST_F(RegistryMap, ReferencesResolveInASecondPass) {
    set("h", "kvClassName", "kvTestHolder");
    set("h", "items", "a, b, c");
    set("h", "single", "b");
    set("b", "kvClassName", "kvFloatObject");
    set("b", "value", "2");
    kvFloatObject* b = kvFloatObject::_instantiate();
    b->_value = 2;
    map->_loadedSymbols->addObject("b", b);
    b->release();

    kvUnresolvedSymbolList* unresolved = kvUnresolvedSymbolList::_instantiate();
    kvObject* h = nullptr;
    ASSERT_TRUE(map->load(h, registry, "h", nullptr, unresolved));
    kvTestHolder* holder = static_cast<kvTestHolder*>(h);
    ASSERT_NE(holder->_items, nullptr);
    ASSERT_EQ(holder->_items->getCount(), 3);
    EXPECT_EQ(holder->_items->get(0), nullptr);
    EXPECT_EQ(holder->_items->get(1), b);
    EXPECT_EQ(holder->_items->get(2), nullptr);
    EXPECT_EQ(holder->_single, b);
    EXPECT_EQ(unresolved->getCount(), 2);

    set("a", "kvClassName", "kvFloatObject");
    set("a", "value", "1");
    set("c", "kvClassName", "kvFloatObject");
    set("c", "value", "3");
    kvObject* a = nullptr;
    kvObject* c = nullptr;
    ASSERT_TRUE(map->load(a, registry, "a", nullptr, nullptr));
    ASSERT_TRUE(map->load(c, registry, "c", nullptr, nullptr));
    EXPECT_TRUE(map->resolveUnresolvedSymbols(unresolved));
    EXPECT_EQ(holder->_items->get(0), a);
    EXPECT_EQ(holder->_items->get(2), c);
    unresolved->release();
}

TEST_F(RegistryMap, PreloadAndSave) {
    set("x", "kvClassName", "kvFloatObject");
    set("x", "value", "1.5");
    set("holder", "kvClassName", "kvTestHolder");
    set("holder", "single", "x");
    kvUnresolvedSymbolList* unresolved = kvUnresolvedSymbolList::_instantiate();
    EXPECT_EQ(map->preloadAllDefinedSections(registry, true, unresolved), 2);
    auto* holder = static_cast<kvTestHolder*>(map->_loadedSymbols->findObject("holder"));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->_single, nullptr); // single references wait for the second pass
    EXPECT_TRUE(map->resolveUnresolvedSymbols(unresolved));
    ASSERT_NE(holder->_single, nullptr);
    EXPECT_EQ(holder->_single->_value, 1.5f);
    unresolved->release();

    kvFloatObject* f = kvFloatObject::_instantiate();
    f->_value = 4;
    int count = 0;
    EXPECT_TRUE(map->save(f, registry, "written", kvObject::getClassTypeSafe(), &count));
    EXPECT_EQ(count, 1);
    std::string text;
    EXPECT_TRUE(registry->getValue(registry->findSection("written", false), "value", text, "", false));
    EXPECT_EQ(text, "4.000000");
    f->release();
}

// The counted forms keep the object alive on their own: a reload that makes
// the map drop its reference leaves the caller's object intact.
TEST_F(RegistryMap, CountedPointersHoldWhatTheyLoad) {
    set("kvFloatObject", "value", "4");
    const int section = registry->findSection("kvFloatObject", false);
    {
        kvSmartPointer<kvObject> fresh = map->instantiateObjectFromSectionRef(registry, section);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(fresh->getMeta(), kvFloatObject::getClassMeta());
        EXPECT_EQ(fresh->getRefCount(), 1u);
        EXPECT_FALSE(map->instantiateObjectFromSectionRef(registry, -1));
    }

    kvSmartPointer<kvObject> held;
    ASSERT_TRUE(map->load(held, registry, "kvFloatObject", nullptr, nullptr));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->getRefCount(), 2u); // the map's loaded symbols and ours
    map->_forceReload = true;
    kvSmartPointer<kvObject> reloaded;
    ASSERT_TRUE(map->load(reloaded, registry, "kvFloatObject", nullptr, nullptr));
    EXPECT_NE(reloaded.get(), held.get());
    EXPECT_EQ(held->getRefCount(), 1u);
    EXPECT_EQ(static_cast<kvFloatObject*>(held.get())->_value, 4.0f);

    kvSmartPointer<kvObject> missing;
    EXPECT_FALSE(map->load(missing, registry, "absent", nullptr, nullptr));
    EXPECT_FALSE(missing);
}
