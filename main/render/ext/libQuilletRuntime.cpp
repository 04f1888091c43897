#include "main/render/ext/libQuilletRuntime.h"

#include "main/render/ext/kvGameStateAttrs.h"
#include "main/render/ext/kvViewSpaceProcessor.h"

namespace Zuz {

namespace {
bool gInitialised = false;
} // namespace

void _libQuilletRuntime_Init() {
    gInitialised = true;
}

bool libQuilletRuntimeInitialised() {
    return gInitialised;
}

void libQuilletRuntime_arkRegister() {
    _libQuilletRuntime_Init();
    // In name order, as the module lists them. The geometry generation functions join when they
    // are built.
    kvEyePositionAttr::arkRegister();
    kvScaledTimeAttr::arkRegister();
    kvViewSpaceProcessor::arkRegister();
    kvWaterParametersAttr::arkRegister();
    kvWorldMatrixAttr::arkRegister();
}

} // namespace Zuz
