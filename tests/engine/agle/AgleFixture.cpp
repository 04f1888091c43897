#include "tests/engine/agle/AgleFixture.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvCustomState.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvVertexArray.h"
#include "platform/adm/adm.h"
#include "tests/support/TestPaths.h"

using namespace Zuz::Gfx;

namespace {

// Keeps the loaded Mesa drivers mapped for the life of the process. Mesa
// leaves two small blocks behind after its first draw (a plain EGL program
// does the same) and unloads its driver at eglTerminate, after which the leak
// checker finds them unreachable; while the driver stays mapped its globals
// still reach them. The driver also need not be loaded again for every test.
int pinDriver(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

} // namespace

// Mesa's ARB program parser loses a copied token on a syntax error; the tests
// feed it bad programs on purpose. Only the driver's own blocks are excused.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:*_dri.so\n";
}

void AgleTest::SetUp() {
    EngineTest::SetUp();
    admSetSurfaceKind(AdmSurfaceKind::Offscreen);
    static const AdmModeEntry modes[] = {{64, 64, 60000}, {640, 480, 59940}, {256, 256, 60000}};
    admSetModeTable(modes, 3);
    kvAGLEInstallPlatform();
    Zuz::libKVGfx_arkRegister();
}

void AgleTest::TearDown() {
    if (_context)
        _context->release();
    _context = nullptr;
    kvSetGfxPlatform(nullptr);
    admSetModeTable(nullptr, 0);
    admSetSurfaceKind(AdmSurfaceKind::Automatic);
    EngineTest::TearDown();
}

void AgleTest::openContext(int width, int height) {
    Zuz::Core::kvObject* made = kvVisualContext::_instantiateFromPool(nullptr);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isOfType(kvAGLEVisualContext::getClassMetaSafe()));
    _context = static_cast<kvAGLEVisualContext*>(made);
    kvRenderDestinationFormat format;
    format._type = KV_GFX_RENDERDESTINATION_DOUBLE_BUFFERED_VISUAL;
    format._width = width;
    format._height = height;
    format._colorBits = 24;
    format._alphaBits = 8;
    format._depthBits = 24;
    format._stencilBits = 8;
    ASSERT_GE(_context->createRenderDestination(&format), 0);
    ::testing::internal::CaptureStdout();
    const Zuz::Core::kvResult opened = _context->open();
    _openOutput = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(opened, Zuz::Core::kSuccess) << _openOutput;
    dl_iterate_phdr(pinDriver, nullptr);
}

std::array<int, 4> AgleTest::pixel(int x, int y) const {
    unsigned char bytes[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

kvVertexArray* AgleTest::coloredArray(const std::vector<Zuz::Math::kvVec3f>& positions, unsigned color) {
    kvVertexArray* array = kvVertexArray::_instantiateFromPool(nullptr);
    if (!array)
        return nullptr;
    array->configure(kvVertexFormat(kvVertexFormat::kPosition | kvVertexFormat::kColor),
                     unsigned(positions.size()), 0, _context);
    for (unsigned v = 0; v < positions.size(); ++v) {
        array->setPosition(v, positions[v]);
        array->setColor(v, color);
    }
    return array;
}

void AgleTest::pixelProjection(float w, float h) {
    Zuz::Math::kvMatrix44f ortho;
    ortho.makeOrthographicProjection(0, w, 0, h, -1, 1);
    _context->setMatrix(KV_GFX_MATRIX_STACK_PROJECTION, ortho);
    _context->setMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, Zuz::Math::kvMatrix44f::identityMatrix);
}

bool near(const std::array<int, 4>& a, const std::array<int, 4>& b, int tolerance) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

std::string agleDataPath(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(zz::test::programDir()) / "agle-data";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

int AgleTest::createModelViewProjectionProgram() {
    const char* program = "!!ARBvp1.0\n"
                          "PARAM m[4] = { program.local[0..3] };\n"
                          "DP4 result.position.x, m[0], vertex.position;\n"
                          "DP4 result.position.y, m[1], vertex.position;\n"
                          "DP4 result.position.z, m[2], vertex.position;\n"
                          "DP4 result.position.w, m[3], vertex.position;\n"
                          "MOV result.color, vertex.color;\n"
                          "END\n";
    Zuz::Core::kvSmartPointer<Zuz::Gfx::kvGfxShaderConstantList> constants;
    constants.adopt(Zuz::Gfx::kvGfxShaderConstantList::_instantiate());
    Zuz::Core::kvSmartPointer<Zuz::Gfx::kvGfxShaderConstant> mvp;
    mvp.adopt(Zuz::Gfx::kvGfxShaderConstant::_instantiate());
    mvp->_stateFieldHandle = Zuz::Gfx::KV_GFX_STATE_MATRIX_MVP;
    mvp->_elementSize = 4;
    constants->append(mvp.get());
    return _context->createVertexShader_AGLE(program, nullptr, constants, nullptr, nullptr, nullptr);
}
