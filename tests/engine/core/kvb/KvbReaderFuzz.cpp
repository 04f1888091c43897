// Reads arbitrary bytes as a scene file. An input whose first byte is odd is
// instead a list of (offset, byte) patches over a valid file the writer makes
// at start, so that damage deep inside a real file is reached quickly. Bit 1
// of the first byte allows blind objects, so that classes the program lacks
// are made from the damaged description.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KvbTestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvCoreHeap.h"

using namespace Zuz::Core;
using kvbtest::tstLeaf;
using kvbtest::tstNode;
using kvbtest::tstSceneInfo;

// Objects of a valid file may refer to each other in cycles, which reference
// counting keeps alive by design; only crashes and bad reads count here.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

std::vector<uint8_t> seed;

void writeSeed() {
    tstNode* root = tstNode::_instantiate();
    tstNode* child = tstNode::_instantiate();
    tstLeaf* leaf = tstLeaf::_instantiate();
    root->_name.set("root");
    kvSmartPointerAssign(root->_child, child);
    child->_back = root;
    root->_children->append(leaf);
    root->_children->append(child);
    root->_list->append(4);
    auto* block = static_cast<int32_t*>(kvCoreHeap::allocate(nullptr, 8));
    block[0] = 1;
    block[1] = 2;
    root->_block = block;
    auto* objects = static_cast<kvObject**>(kvCoreHeap::allocateZeroed(nullptr, 2 * sizeof(void*)));
    objects[0] = leaf;
    leaf->incrementRefCount();
    root->_objects = objects;
    tstSceneInfo* info = tstSceneInfo::_instantiate();
    kvSmartPointerAssign(info->_root, static_cast<kvObject*>(root));
    kvKVBFile* out = kvKVBFile::_instantiate();
    out->appendInfo(info);
    out->addObject(root, "root");
    const std::string name = "/tmp/kvb_fuzz_seed_" + std::to_string(getpid()) + ".kvb";
    if (out->writeFile(name.c_str()) > 0) {
        std::ifstream in(name, std::ios::binary);
        seed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(name.c_str());
    out->decrementRefCount();
    info->decrementRefCount();
    leaf->decrementRefCount();
    child->decrementRefCount();
    root->decrementRefCount();
}

void start() {
    static bool started = false;
    if (started)
        return;
    started = true;
    kvRefKelvane(kKelvaneVersion);
    kvbtest::registerTestClasses();
    writeSeed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start();
    std::vector<uint8_t> bytes;
    if (size > 0 && (data[0] & 1) && !seed.empty()) {
        bytes = seed;
        for (size_t i = 1; i + 2 < size; i += 3) {
            const size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % bytes.size();
            bytes[at] = data[i + 2];
        }
    } else {
        bytes.assign(data, data + size);
    }
    kvKVBFile::gBlindObjectEnabled = size > 0 && (data[0] & 2);
    kvKVBFile* file = kvKVBFile::_instantiate();
    // Objects are read through the cached per-class field lists or field by field.
    file->_cacheMetaInfo = size > 0 && (data[0] & 4);
    // A small buffer makes every section refill it many times.
    file->_forceChunkSize = size > 0 && (data[0] & 8) ? 16 : -1;
    // The folder does not exist, so names of other files load nothing.
    file->readFromBuffer(bytes.data(), bytes.size(), "/nonexistent-kvb-fuzz/input.kvb");
    file->decrementRefCount();
    return 0;
}
