#include "tests/engine/gfx/support/GfxFixture.h"

#include <cstdio>
#include <vector>

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "tests/support/TempFolder.h"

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
    // One folder per test process: the test runner starts the cases of a binary side by side, and
    // cases that write the same file names (rgba.pam, decoded.rgba, ...) must not meet.
    static const zz::test::TempFolder folder("gfx-data");
    return folder.file(name);
}
