// A graph with every field kind survives a write and a read in every
// combination of the writer's options; an independent checker agrees with
// the layout of every file written.

#include <cstring>
#include <string>

#include "KvbSupport.h"
#include "KvbTestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaObject.h"

using namespace Zuz::Core;
using kvbtest::tstNode;
using kvbtest::tstSceneInfo;

namespace {

tstNode* makeNode(int value, const char* name) {
    tstNode* node = tstNode::_instantiate();
    node->_i = value;
    node->_name.set(name);
    return node;
}

void setText(const char*& slot, const char* text) {
    kvStringRef s(text);
    kvStringRef::addRef(s.get());
    kvStringRef::releaseRef(slot);
    slot = s.get();
}

// root -> children [a, b]; a and b share one leaf; the leaf points back at
// the root (a counted cycle), b at a without counting.
struct Graph {
    tstSceneInfo* info = nullptr;
    tstNode* root = nullptr;

    void build() {
        info = tstSceneInfo::_instantiate();
        info->setName("scene");
        root = makeNode(1, "root");
        tstNode* a = makeNode(2, "same");
        tstNode* b = makeNode(3, "same");
        tstNode* leaf = makeNode(4, "");
        root->_flag = true;
        root->_c = -5;
        root->_s = -1234;
        root->_u = 0xDEADBEEFu;
        root->_l = -9000000000LL;
        root->_f = 1.25f;
        root->_d = -2.5e300;
        root->_ints[0] = 1;
        root->_ints[1] = -2;
        root->_ints[2] = 0x7FFFFFFF;
        setText(root->_names[0], "first");
        setText(root->_names[1], "same");
        root->_children->append(a);
        root->_children->append(b);
        root->_children->append(nullptr);
        for (int v : {10, 20, 30, -40})
            root->_list->append(v);
        kvSmartPointerAssign(a->_child, leaf);
        kvSmartPointerAssign(b->_child, leaf);
        kvSmartPointerAssign(leaf->_child, root);
        b->_back = a;
        a->_back = a;
        kvSmartPointerAssign(root->_pair[0], b);
        root->_raw = leaf;

        auto* ints = static_cast<int32_t*>(kvCoreHeap::allocate(nullptr, 5 * sizeof(int32_t)));
        for (int i = 0; i < 5; ++i)
            ints[i] = i * 1000 - 7;
        root->_block = ints;
        auto* objects = static_cast<kvObject**>(kvCoreHeap::allocateZeroed(nullptr, 3 * sizeof(void*)));
        objects[0] = leaf;
        objects[2] = a;
        leaf->incrementRefCount();
        a->incrementRefCount();
        root->_objects = objects;
        auto* texts = static_cast<const char**>(kvCoreHeap::allocateZeroed(nullptr, 3 * sizeof(void*)));
        setText(texts[0], "");
        setText(texts[2], "same");
        root->_texts = texts;
        kvSmartPointerAssign(info->_root, static_cast<kvObject*>(root));
        a->decrementRefCount();
        b->decrementRefCount();
        leaf->decrementRefCount();
        root->decrementRefCount();
    }

    static void breakCycle(tstNode* root) {
        tstNode* leaf =
            root->_children->getCount() ? static_cast<tstNode*>(root->_children->get(0))->_child : nullptr;
        if (leaf)
            kvSmartPointerAssign(leaf->_child, static_cast<tstNode*>(nullptr));
    }

    void release() {
        breakCycle(root);
        info->decrementRefCount();
    }
};

struct Options {
    bool sharing;
    bool swap;
    bool pools;
};

std::string describe(const Options& o) {
    return std::string("sharing ") + (o.sharing ? "on" : "off") + ", swap " + (o.swap ? "on" : "off") +
           ", pools " + (o.pools ? "on" : "off");
}

} // namespace

TEST_F(KvbTest, EveryOptionCombinationReadsBackEqual) {
    Graph graph;
    graph.build();
    std::vector<std::string> check{zz::test::python3(), checkerPath(), "check"};
    for (int bits = 0; bits < 8; ++bits) {
        const Options options{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        SCOPED_TRACE(describe(options));
        const std::string file = path("scene" + std::to_string(bits) + ".kvb");

        kvKVBFile* out = kvKVBFile::_instantiate();
        out->_sharingState = options.sharing;
        out->_endianSwap = options.swap;
        out->_useMemoryPoolAssignmentsState = options.pools;
        out->appendInfo(graph.info);
        const int slot = out->addObject(graph.root, "root");
        ASSERT_GE(slot, 0);
        const int written = out->writeFile(file.c_str());
        EXPECT_GT(written, 0);
        out->decrementRefCount();

        check.push_back(file);

        kvKVBFile* in = kvKVBFile::_instantiate();
        ASSERT_EQ(in->readFile(file.c_str()), written);
        EXPECT_EQ(in->_endianSwap, options.swap);
        EXPECT_EQ(in->_sharedEntries, options.sharing);
        EXPECT_EQ(in->_hasMemoryPoolNames, options.pools);
        ASSERT_EQ(in->getInfoCount(), 1);
        auto* info = dynamic_cast<tstSceneInfo*>(in->getInfo(0));
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->getName(), "scene");
        EXPECT_EQ(in->findObjectRefByEntryName("root"), info->_root);
        EXPECT_EQ(compareGraphs(graph.root, info->_root), "");
        Graph::breakCycle(static_cast<tstNode*>(info->_root));
        in->decrementRefCount();
    }
    graph.release();
    const RunResult checked = runProgram(check);
    EXPECT_EQ(checked.status, 0) << checked.output;
}

TEST_F(KvbTest, HeaderWordsShowMagicAndVersion) {
    Graph graph;
    graph.build();
    kvKVBFile* out = kvKVBFile::_instantiate();
    out->_sharingState = false;
    out->_useMemoryPoolAssignmentsState = false;
    out->addObject(graph.root, "root");
    const std::string file = path("plain.kvb");
    ASSERT_GT(out->writeFile(file.c_str()), 0);
    out->decrementRefCount();
    graph.release();
    const RunResult od = runProgram({"od", "-A", "d", "-t", "x4", "-j", "40", "-N", "8", file});
    ASSERT_EQ(od.status, 0);
    EXPECT_NE(od.output.find("0000040 0000fada 00000008"), std::string::npos) << od.output;
}

TEST_F(KvbTest, FailedWriteLeavesTheOldFile) {
    const std::string file = path("keep.kvb");
    writeBytes(file, {1, 2, 3, 4});
    kvKVBFile* out = kvKVBFile::_instantiate();
    tstNode* node = makeNode(9, "x");
    out->addObject(node, "root");
    // A folder that does not exist: the temporary file cannot be made.
    EXPECT_EQ(out->writeFile(path("missing/keep.kvb").c_str()), 0);
    EXPECT_EQ(readBytes(file), (std::vector<unsigned char>{1, 2, 3, 4}));
    // A successful write replaces the file whole.
    EXPECT_GT(out->writeFile(file.c_str()), 0);
    EXPECT_GT(readBytes(file).size(), 48u);
    out->decrementRefCount();
    node->decrementRefCount();
}

// A memory-reference field names its alignment type exactly; the scene file carries the type, so
// the block read back is placed on the type's alignment.
TEST_F(KvbTest, NamedAlignmentTypesOfBlocksSurviveAFile) {
    kvResource* resource = kvResource::getGlobalResource();
    resource->addAlignmentPair("VertexData", 16);
    resource->addAlignmentPair("ImageData", 128);
    const int vertex = resource->findAlignment("VertexData");
    const int image = resource->findAlignment("ImageData");
    auto* field = dynamic_cast<kvMemoryRefMetaField*>(tstNode::k_block);
    ASSERT_NE(field, nullptr);

    const struct {
        const char* name;
        int result;
        int index; // -2: unchanged
    } cases[] = {{"ImageData", Zuz::kSuccess, image}, {"imagedata", Zuz::kFailure, -2},
                 {"Unknown", Zuz::kFailure, -2},      {"VertexData", Zuz::kSuccess, vertex},
                 {nullptr, Zuz::kSuccess, -1},        {"ImageData", Zuz::kSuccess, image}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        const int before = field->_alignmentType;
        EXPECT_EQ(field->setAlignmentType(c.name), c.result);
        EXPECT_EQ(field->_alignmentType, c.index == -2 ? before : c.index);
        if (field->_alignmentType < 0)
            EXPECT_EQ(field->getAlignmentType(), nullptr);
        else
            EXPECT_STREQ(field->getAlignmentType(), resource->getAlignmentName(field->_alignmentType));
    }

    tstNode* node = tstNode::_instantiate();
    auto* ints = static_cast<int32_t*>(kvCoreHeap::allocate(nullptr, 6 * sizeof(int32_t)));
    for (int i = 0; i < 6; ++i)
        ints[i] = 11 * i;
    node->_block = ints;
    const std::string file = path("aligned.kvb");
    kvKVBFile* out = kvKVBFile::_instantiate();
    out->addObject(node, "node");
    ASSERT_GT(out->writeFile(file.c_str()), 0);
    out->decrementRefCount();

    kvKVBFile* in = kvKVBFile::_instantiate();
    ASSERT_GT(in->readFile(file.c_str()), 0);
    auto* back = dynamic_cast<tstNode*>(in->findObjectRefByEntryName("node"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->_block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(back->_block) % 128, 0u);
    EXPECT_EQ(std::memcmp(back->_block, ints, sizeof(int32_t) * 6), 0);
    in->decrementRefCount();
    node->decrementRefCount();
    field->setAlignmentType(nullptr);
}
