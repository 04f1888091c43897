#include "tests/main/render/RenderFixture.h"

#include <GL/gl.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvGfxPlatform.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSgLibrary.h"
#include "main/render/ext/kvGameStateAttrs.h"
#include "main/render/nsScreenDefault.h"
#include "platform/adm/adm.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

// Keeps Mesa's driver mapped for the process, so the leak checker still reaches the few blocks it
// keeps after its first draw, and the driver need not load again for every test.
int pinDriver(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

} // namespace

extern "C" const char* __lsan_default_suppressions() {
    return "leak:*_dri.so\n";
}

namespace render_test {

bool near(const Rgba& a, const Rgba& b, int tolerance) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

std::string show(const Rgba& c) {
    std::ostringstream s;
    s << "(" << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3] << ")";
    return s.str();
}

void RenderTest::SetUp() {
    RunningEngine::SetUp();
    setenv("ARCADE_STORE_ROOT", scratch.path().c_str(), 1);
    admSetSurfaceKind(AdmSurfaceKind::Offscreen);
    static const AdmModeEntry modes[] = {{kSize, kSize, 60000}};
    admSetModeTable(modes, 1);
    nsScreenDefault::BACKBUFFER_XSIZE = float(kSize);
    nsScreenDefault::BACKBUFFER_YSIZE = float(kSize);
    Zuz::Sg::kvArkRegisterForKVBFiles();
    graphics = clGraphics::create(kSize, kSize, false);
    ASSERT_NE(graphics, nullptr);
    ASSERT_TRUE(graphics->isDrawable());
    dl_iterate_phdr(pinDriver, nullptr);
}

void RenderTest::TearDown() {
    clModelObject::freeList();
    clGraphics::destroy();
    kvGameStateAttrsRelease();
    admShutdown(1);
    admSetModeTable(nullptr, 0);
    admSetSurfaceKind(AdmSurfaceKind::Automatic);
    kvSetGfxPlatform(nullptr);
    RunningEngine::TearDown();
}

void RenderTest::frame() {
    graphics->traverse();
    graphics->beginDraw();
    graphics->drawFinal();
    graphics->endDraw();
}

Rgba RenderTest::pixel(int x, int y) const {
    unsigned char bytes[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

kvMatrix44f RenderTest::at(float x, float y, float depth) {
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = -depth;
    return m;
}

kvImage* RenderTest::solidImage(const Rgba& colour, const char* name) {
    unsigned char texels[4 * 4 * 4];
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c)
            texels[i * 4 + c] = static_cast<unsigned char>(colour[size_t(c)]);
    auto* image = static_cast<kvImage*>(kvImage::_instantiateFromPool(nullptr));
    image->load(texels, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, 4, 4);
    image->setName(name);
    return image;
}

std::string RenderTest::writeSquare(const char* file, const Rgba& colour, const char* imageName) {
    kvSmartPointer<kvGeometryAttr1_5> draw;
    draw.adopt(kvGeometryAttr1_5::_instantiate());
    kvVertexFormat format(kvVertexFormat::kPosition);
    format.setTextureCoordCount(1);
    draw->configureVertexArray(format, 4, 0, graphics->getRenderBuffer()->getVisualContext());
    const float corners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}};
    for (unsigned v = 0; v < 4; ++v) {
        draw->_vertexArray->setPosition(v, kvVec3f(corners[v][0], corners[v][1], 0));
        draw->_vertexArray->setTextureCoord(0, v, kvVec2f(corners[v][2], corners[v][3]));
    }
    draw->configurePrimitive(KV_GFX_DRAW_TRIANGLE_STRIP, 1, 0);
    draw->setPrimitiveLength(0, 4);
    kvSmartPointer<kvGeometry> geometry;
    geometry.adopt(kvGeometry::_instantiate());
    kvAttrList* drawList = kvAttrList::_instantiate();
    drawList->append(draw.get());
    geometry->setAttrs(drawList);
    drawList->release();
    geometry->setName("SQUARE");
    kvSmartPointer<kvAABox> box;
    box.adopt(kvAABox::_instantiate());
    box->_min = kvVec3f(-1, -1, 0);
    box->_max = kvVec3f(1, 1, 0);
    kvSmartPointerAssign(geometry->_bound, static_cast<kvVolume*>(box.get()));

    kvSmartPointer<kvImage> image;
    image.adopt(solidImage(colour, imageName));
    kvSmartPointer<kvTextureAttr> texture;
    texture.adopt(kvTextureAttr::_instantiate());
    texture->setImage(image.get(), 0);
    kvSmartPointer<kvTextureBindAttr> bind;
    bind.adopt(kvTextureBindAttr::_instantiate());
    bind->setTexture(texture.get());
    kvSmartPointer<kvTextureStateAttr> stage;
    stage.adopt(kvTextureStateAttr::_instantiate());
    stage->setState(true);
    kvSmartPointer<kvLightingStateAttr> unlit;
    unlit.adopt(kvLightingStateAttr::_instantiate());
    unlit->setState(false);
    kvSmartPointer<kvAttrSet> look;
    look.adopt(kvAttrSet::_instantiate());
    kvAttrList* lookList = kvAttrList::_instantiate();
    for (kvAttr* a : std::initializer_list<kvAttr*>{unlit.get(), bind.get(), stage.get()})
        lookList->append(a);
    look->setAttrs(lookList);
    lookList->release();
    look->appendChild(geometry.get());
    kvSmartPointer<kvGroup> body;
    body.adopt(kvGroup::_instantiate());
    body->setName("BODY");
    body->appendChild(look.get());

    return writeGraph(file, body.get());
}

std::string RenderTest::writeGraph(const char* file, kvNode* root) {
    kvSmartPointer<kvSceneInfo> info;
    info.adopt(kvSceneInfo::_instantiate());
    info->setSceneGraph(root);
    info->updateTextureList();
    kvSmartPointer<kvKVBFile> out;
    out.adopt(kvKVBFile::_instantiate());
    out->addObject(root, "root");
    out->appendInfo(info.get());
    const std::string path = scratch.path() + "/" + file;
    EXPECT_GT(out->writeFile(path.c_str()), 0) << path;
    return path;
}

} // namespace render_test
