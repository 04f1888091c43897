// The node classes through scene files: each class made through its meta
// object, with its fields set away from their defaults, is written, checked
// by the independent reader of the layout and read back alike.

#include <functional>
#include <string>
#include <vector>

#include "../core/kvb/KvbSupport.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/kvDirectory.h"
#include "engine/core/kvKVBFile.h"
#include "engine/core/kvMetaObject.h"
#include "engine/core/kvResource.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvSgLibrary.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Sg;

namespace {

class NodeFileTest : public KvbTest {
protected:
    void SetUp() override {
        KvbTest::SetUp();
        Sg::kvArkRegisterForKVBFiles();
        _resource = kvResource::getGlobalResource();
    }
    // Writes the objects under their class names, checks the file's layout,
    // reads it back and compares each object with what was written.
    void roundTrip(const std::vector<kvObject*>& objects) {
        const std::string file = path("nodes.kvb");
        kvKVBFile* out = kvKVBFile::_instantiate();
        for (kvObject* o : objects)
            out->addObject(o, o->getMeta()->getName());
        ASSERT_GT(out->writeFile(file.c_str()), 0);
        out->release();
        const RunResult checked = runProgram({"python3", checkerPath(), "check", file});
        EXPECT_EQ(checked.status, 0) << checked.output;
        kvDirectory* directory = _resource->load(file.c_str());
        ASSERT_NE(directory, nullptr);
        for (kvObject* o : objects) {
            kvObject* back = directory->findObjectRefByEntryName(o->getMeta()->getName());
            ASSERT_NE(back, nullptr) << o->getMeta()->getName();
            EXPECT_EQ(back->getMeta(), o->getMeta());
            EXPECT_EQ(compareGraphs(o, back), "") << o->getMeta()->getName();
        }
        for (auto& check : _after)
            check(directory);
        _resource->unload(file.c_str());
        for (kvObject* o : objects)
            o->release();
    }
    kvResource* _resource = nullptr;
    std::vector<std::function<void(kvDirectory*)>> _after;
};

template <class T>
T* found(kvDirectory* d) {
    return static_cast<T*>(d->findObjectRefByEntryName(T::getClassMeta()->getName()));
}

TEST_F(NodeFileTest, AttributeSetsAndGeometry) {
    auto* set = kvAttrSet::_instantiate();
    set->_trigger = true;
    auto* material = Attrs::kvMaterialAttr::_instantiate();
    set->_attributes->append(material);
    material->release();
    auto* geometry = kvGeometry::_instantiate();
    geometry->_trigger = false;
    auto* attr = Attrs::kvGeometryAttr1_5::_instantiate();
    attr->configureVertexArray(Gfx::kvVertexFormat(Gfx::kvVertexFormat::kPosition), 3, 0, nullptr);
    attr->configurePrimitive(Gfx::KV_GFX_DRAW_TRIANGLES, 1, 0);
    geometry->_attributes->append(attr);
    attr->release();
    geometry->setFlags(kvNode::USE_RENDER_LIST, true);
    set->appendChild(geometry);
    _after.emplace_back([](kvDirectory* d) {
        auto* s = found<kvAttrSet>(d);
        EXPECT_TRUE(s->_trigger);
        ASSERT_EQ(s->getAttrCount(), 1);
        auto* g = found<kvGeometry>(d);
        EXPECT_FALSE(g->_trigger);
        EXPECT_EQ(g->getTotalTriangles(), 1);
        EXPECT_EQ(g->renderListStateFromFlags(), 1);
        EXPECT_EQ(s->getChild(0), g);
        ASSERT_EQ(g->getParentCount(), 1);
        EXPECT_EQ(g->getParent(0), s);
    });
    roundTrip({set, geometry});
}

} // namespace
