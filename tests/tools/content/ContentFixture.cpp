#include "tests/tools/content/ContentFixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSgLibrary.h"
#include "engine/sg/kvTransform.h"
#include "tests/support/Programs.h"

namespace contenttest {

using namespace Zuz;

namespace {

struct stMade {
    std::string folder;
    std::string output;
};

#ifdef CONTENT_GROUP
constexpr const char* kGroup = CONTENT_GROUP;
#else
constexpr const char* kGroup = "";
#endif

// Every test runs in a process of its own: the data is made once under the build tree, by the
// first process to take the folder's lock; the others find it made (the tool keeps what the same
// program made) and only wait for it.
stMade& made() {
    static stMade m = [] {
        stMade r;
        r.folder = zz::test::binaryDir() + "/tests/tools/content/data-" + (*kGroup ? kGroup : "all");
        std::filesystem::create_directories(r.folder);
        const int lock = ::open((r.folder + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        EXPECT_GE(lock, 0);
        if (lock >= 0)
            ::flock(lock, LOCK_EX);
        std::vector<std::string> args = {CONTENTGEN_PATH, r.folder};
        if (*kGroup)
            args.insert(args.end(), {"--only", kGroup});
        else
            args.insert(args.end(), {"--without", "movies"});
        const zz::test::RunResult run = zz::test::runProgram(args);
        if (lock >= 0)
            ::close(lock);
        r.output = run.output;
        EXPECT_EQ(run.status, 0) << run.output;
        return r;
    }();
    return m;
}

} // namespace

const std::string& dataFolder() {
    return made().folder;
}

const std::string& firstRunOutput() {
    return made().output;
}

void ContentTest::SetUp() {
    dataFolder(); // the tool runs before the engine starts here
    ASSERT_EQ(Zuz::kvRefKelvane(Core::kKelvaneVersion), 0);
    Gfx::kvAGLEInstallPlatform();
    Sg::kvArkRegisterForKVBFiles();
}

void ContentTest::TearDown() {
    Zuz::kvReleaseKelvane();
}

clReadScene::clReadScene(const std::string& file) {
    _file = Core::kvKVBFile::_instantiate();
    if (_file->readFile(file.c_str()) <= 0)
        return;
    for (int i = 0; i < _file->getInfoCount(); ++i) {
        Core::kvInfo* info = _file->getInfo(i);
        if (info && info->isOfType(Sg::kvSceneInfo::getClassMeta())) {
            _root = static_cast<Sg::kvSceneInfo*>(info)->_sceneGraph;
            break;
        }
    }
}

clReadScene::~clReadScene() {
    _file->release();
}

namespace {

void gather(Sg::kvNode* node, const Math::kvMatrix44f& m, const char* name, std::vector<stTriangle>& out) {
    if (node->isOfType(Sg::kvGeometry::getClassMeta())) {
        if (std::string(node->nameOrEmpty()) != name)
            return;
        auto* g = static_cast<Sg::kvGeometry*>(node);
        for (int i = 0; i < g->getAttrCount(); ++i) {
            auto* draw = dynamic_cast<Attrs::kvGeometryAttr*>(g->getAttr(i));
            if (!draw || !draw->_vertexArray || draw->_primType != Gfx::KV_GFX_DRAW_TRIANGLES)
                continue;
            for (unsigned t = 0; t < draw->_numPrims; ++t) {
                stTriangle tri;
                for (unsigned k = 0; k < 3; ++k) {
                    Math::kvVec3f p;
                    draw->_vertexArray->getPosition(draw->_offset + 3 * t + k, p);
                    tri.p[k].transformPoint(p, m);
                }
                out.push_back(tri);
            }
        }
        return;
    }
    if (!node->hasChildren())
        return;
    Math::kvMatrix44f here = m;
    if (node->isOfType(Sg::kvTransform::getClassMeta()))
        here.multiply(static_cast<Sg::kvTransform*>(node)->_m, m);
    auto* group = static_cast<Sg::kvGroup*>(node);
    for (int i = 0; i < group->getChildCount(); ++i)
        gather(group->getChild(i), here, name, out);
}

} // namespace

std::vector<stTriangle> trianglesNamed(Sg::kvNode* root, const char* name) {
    std::vector<stTriangle> out;
    if (root)
        gather(root, Math::kvMatrix44f::identityMatrix, name, out);
    return out;
}

Sg::kvNode* findExact(Sg::kvNode* root, const char* name, const char* className) {
    if (!root)
        return nullptr;
    if (std::string(root->nameOrEmpty()) == name && std::string(root->getMeta()->getName()) == className)
        return root;
    if (!root->hasChildren())
        return nullptr;
    auto* group = static_cast<Sg::kvGroup*>(root);
    for (int i = 0; i < group->getChildCount(); ++i)
        if (Sg::kvNode* found = findExact(group->getChild(i), name, className))
            return found;
    return nullptr;
}

} // namespace contenttest
