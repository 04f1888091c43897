// Reads arbitrary bytes as a scene file of scene-graph and attribute objects,
// then walks what came back: every group through a traversal, every display
// list applied to a recording context (a compiled stream read from a file is
// outside input). An input whose first byte is odd is a list of (offset, byte)
// patches over a valid file made at start, so damage deep inside a real file
// is reached quickly.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/attrs/kvDisplayListAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvOutput.h"
#include "engine/gfx/kvGfxPlatform.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvTraversal.h"
#include "engine/sg/kvUserInfo.h"
#include "tests/engine/gfx/support/RecordingContext.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Sg;

// Objects of a file may refer to each other in cycles; only crashes and bad
// reads count here.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

std::vector<uint8_t> seed;
Gfx::kvRecordingVisualContext* context = nullptr;
kvTraversal* traversal = nullptr;

void writeSeed() {
    kvGroup* root = kvGroup::_instantiate();
    kvGroup* left = kvGroup::_instantiate();
    kvSimpleUserInfo* info = kvSimpleUserInfo::_instantiate();
    kvNode* shared = kvNode::_instantiate();
    shared->setName("shared");
    root->appendChild(left);
    root->appendChild(info);
    left->appendChild(shared);
    info->appendChild(shared);

    kvDisplayListAttr* list = kvDisplayListAttr::_instantiate();
    list->_sourceAttr = kvAttrList::_instantiate();
    kvAttr* attrs[] = {kvDepthStateAttr::_instantiate(), kvNormalizeNormalsStateAttr::_instantiate(),
                       kvFogAttr::_instantiate(),        kvModelViewMatrixAttr::_instantiate(),
                       kvLineWidthAttr::_instantiate(),  kvCullFaceAttr::_instantiate()};
    for (kvAttr* a : attrs) {
        list->_contents->append(a);
        list->_sourceAttr->append(a);
        a->decrementRefCount();
    }
    list->_compileState = KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE;
    list->setup(context);

    kvKVBFile* out = kvKVBFile::_instantiate();
    out->addObject(root, "root");
    out->addObject(list, "list");
    const std::string name = "/tmp/sg_fuzz_seed_" + std::to_string(getpid()) + ".kvb";
    if (out->writeFile(name.c_str()) > 0) {
        std::ifstream in(name, std::ios::binary);
        seed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(name.c_str());
    out->decrementRefCount();
    for (kvObject* o :
         {static_cast<kvObject*>(list), static_cast<kvObject*>(shared), static_cast<kvObject*>(info),
          static_cast<kvObject*>(left), static_cast<kvObject*>(root)})
        o->decrementRefCount();
}

void start() {
    static bool started = false;
    if (started)
        return;
    started = true;
    kvRefKelvane(kKelvaneVersion);
    kvOutput::_PrintfForStdOut = false;
    Gfx::kvGfxPlatform platform = Gfx::kvAGLEMakePlatform();
    platform.visualContext = &Gfx::kvRecordingVisualContext::getClassTypeSafe;
    Gfx::kvSetGfxPlatform(&platform);
    Sg::kvArkRegisterForKVBFiles();
    context =
        static_cast<Gfx::kvRecordingVisualContext*>(Gfx::kvVisualContext::_instantiateFromPool(nullptr));
    traversal = kvTraversal::_instantiate();
    writeSeed();
}

void visit(kvObject* object) {
    if (!object)
        return;
    if (object->isOfType(kvNode::getClassMeta()))
        traversal->apply(static_cast<kvNode*>(object));
    if (object->isOfType(kvDisplayListAttr::getClassMeta())) {
        auto* list = static_cast<kvDisplayListAttr*>(object);
        list->apply(context);
        list->getMatrixAddress(Gfx::KV_GFX_MATRIX_STACK_MODELVIEW, 0);
        context->clear();
    }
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
    kvKVBFile* file = kvKVBFile::_instantiate();
    if (file->readFromBuffer(bytes.data(), bytes.size(), "/nonexistent-sg-fuzz/input.kvb") > 0) {
        visit(file->findObjectRefByEntryName("root"));
        visit(file->findObjectRefByEntryName("list"));
    }
    file->decrementRefCount();
    return 0;
}
