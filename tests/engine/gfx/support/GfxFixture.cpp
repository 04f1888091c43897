#include "tests/engine/gfx/support/GfxFixture.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/gfx/kvGfxLibrary.h"

using namespace Zuz::Gfx;

void GfxTest::SetUp() {
    EngineTest::SetUp();
    kvGfxPlatform platform = kvAGLEMakePlatform();
    platform.visualContext = &kvRecordingVisualContext::getClassTypeSafe;
    kvSetGfxPlatform(&platform);
    Zuz::libKVGfx_arkRegister();
}

void GfxTest::TearDown() {
    if (_context)
        _context->release();
    _context = nullptr;
    kvSetGfxPlatform(nullptr);
    EngineTest::TearDown();
}

kvRecordingVisualContext* GfxTest::makeContext() {
    Zuz::Core::kvObject* made = kvVisualContext::_instantiateFromPool(nullptr);
    EXPECT_NE(made, nullptr);
    if (!made)
        return nullptr;
    EXPECT_TRUE(made->isOfType(kvRecordingVisualContext::getClassMetaSafe()));
    _context = static_cast<kvRecordingVisualContext*>(made);
    return _context;
}

std::string gfxDataPath(const std::string& name) {
    const std::filesystem::path folder =
        std::filesystem::path(ZZ_BINARY_DIR) / "tests" / "engine" / "gfx" / "data";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}
