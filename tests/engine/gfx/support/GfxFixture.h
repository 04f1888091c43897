#pragma once

// A running engine with the graphics library registered: the OpenGL back
// end's arrays and images, and a recording visual context in place of the
// OpenGL one.

#include "tests/engine/core/object/EngineFixture.h"
#include "tests/engine/gfx/support/RecordingContext.h"

#include <string>

class GfxTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new recording context (the test's; released at tear-down).
    Zuz::Gfx::kvRecordingVisualContext* makeContext();

    Zuz::Gfx::kvRecordingVisualContext* _context = nullptr;
};

// The path of a file in this test process's own scratch folder (removed when the process ends).
std::string gfxDataPath(const std::string& name);
