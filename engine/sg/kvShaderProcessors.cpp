#include "engine/sg/kvShaderProcessors.h"

#include <cmath>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvShaderFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using namespace Math;
using namespace Sg::Fields;

// kvTextureTransformMovieProcessor -------------------------------------------

KV_IMPLEMENT_CLASS(kvTextureTransformMovieProcessor, kvShaderProcessor)
KV_FIELDS(kvTextureTransformMovieProcessor)
onChange(KV_FIELD(_framesPerSecond, kvFloatMetaField), &kvTextureTransformMovieProcessor::frameRateChanged);
KV_FIELD(_cellCountX, kvIntMetaField)->setDefault(1);
KV_FIELD(_cellCountY, kvIntMetaField)->setDefault(1);
KV_FIELD(_totalCellCount, kvIntMetaField)->setDefault(1);
KV_OBJECT_FIELD(_currentTextureMatrix, kvTextureMatrixAttr);
KV_OBJECT_FIELD(_nextTextureMatrix, kvTextureMatrixAttr);
KV_FIELD(_interpolateFrames, kvBoolMetaField);
KV_OBJECT_FIELD(_blendFactor, kvVectorConstantAttr);
notSaved(KV_FIELD(_secondsPerFrame, kvFloatMetaField));
notSaved(KV_FIELD(_secondsPerCycle, kvFloatMetaField));
notSaved(KV_FIELD(_scaleX, kvFloatMetaField));
notSaved(KV_FIELD(_scaleY, kvFloatMetaField));
notSaved(KV_FIELD(_previousCycleTime, kvFloatMetaField));
notSaved(KV_FIELD(_previousFrameTime, kvLongMetaField));
notSaved(KV_FIELD(_previousCell, kvIntMetaField));
notSaved(KV_FIELD(_previousBlendFactor, kvFloatMetaField));
KV_FIELDS_END

void kvTextureTransformMovieProcessor::frameRateChanged(kvObject* object) {
    auto* p = static_cast<kvTextureTransformMovieProcessor*>(object);
    const bool running = std::isfinite(p->_framesPerSecond) && p->_framesPerSecond > 0;
    p->_secondsPerFrame = running ? 1.0f / p->_framesPerSecond : 0.0f;
    p->_secondsPerCycle = p->_secondsPerFrame * float(p->_totalCellCount > 0 ? p->_totalCellCount : 0);
}

bool kvTextureTransformMovieProcessor::configure(kvSimpleShader*, Gfx::kvCapabilityManager*) {
    frameRateChanged(this);
    _scaleX = _cellCountX > 0 ? 1.0f / float(_cellCountX) : 1.0f;
    _scaleY = _cellCountY > 0 ? 1.0f / float(_cellCountY) : 1.0f;
    return true;
}

void kvTextureTransformMovieProcessor::update(kvSimpleShader*, kvCommonTraversal*) {}

void kvTextureTransformMovieProcessor::getAnimationCells(const long long& time, int* cell, int* nextCell,
                                                         float* blend) {
    int current = 0;
    int next = 0;
    float fraction = 0;
    const int total = _totalCellCount > 0 ? _totalCellCount : 1;
    if (_secondsPerFrame > 0 && _secondsPerCycle > 0) {
        double cycleTime = std::fmod(double(time) * 1e-9, double(_secondsPerCycle));
        if (cycleTime < 0)
            cycleTime += _secondsPerCycle;
        const double frame = cycleTime / _secondsPerFrame;
        current = frame >= total ? total - 1 : int(frame);
        fraction = float(frame - current);
        next = (current + 1) % total;
    }
    if (cell)
        *cell = current;
    if (nextCell)
        *nextCell = next;
    if (blend)
        *blend = fraction;
}

// kvProjectiveTextureProcessor -----------------------------------------------

KV_IMPLEMENT_CLASS(kvProjectiveTextureProcessor, kvShaderProcessor)
KV_FIELDS(kvProjectiveTextureProcessor)
notSaved(KV_OBJECT_FIELD(_textureMatrix, kvTextureMatrixAttr));
KV_FIELD(_lightPosition, kvVec3fMetaField);
KV_FIELD(_lightDirection, kvVec3fMetaField)->setDefault(kvVec3f(0, 1, 0));
KV_FIELD(_cutOffAngle, kvFloatMetaField)->setDefault(45.0f);
KV_FIELD(_zNear, kvFloatMetaField)->setDefault(1.0f);
KV_FIELD(_zFar, kvFloatMetaField)->setDefault(1000.0f);
KV_FIELD(_upVector, kvVec3fMetaField)->setDefault(kvVec3f(1, 0, 0));
KV_FIELD(_isPerspective, kvBoolMetaField)->setDefault(true);
KV_OBJECT_FIELD(_light, kvLightAttr);
KV_OBJECT_FIELD(_lightMapTexture, kvTextureAttr);
KV_FIELDS_END

bool kvProjectiveTextureProcessor::configure(kvSimpleShader*, Gfx::kvCapabilityManager*) {
    return true;
}

void kvProjectiveTextureProcessor::update(kvSimpleShader*, kvCommonTraversal*) {}

// kvPlanarShadowProcessor ----------------------------------------------------

KV_IMPLEMENT_CLASS(kvPlanarShadowProcessor, kvShaderProcessor)
KV_FIELDS(kvPlanarShadowProcessor)
notSaved(KV_OBJECT_FIELD(_modelViewMatrix, kvModelViewMatrixAttr));
notSaved(KV_OBJECT_FIELD(_projectionMatrix, kvProjectionMatrixAttr));
KV_FIELD(_shadowPlane, kvVec4fMetaField)->setDefault(kvVec4f(0, 1, 0, 0));
KV_FIELD(_lightPosition, kvVec3fMetaField);
KV_FIELD(_lightDirection, kvVec3fMetaField)->setDefault(kvVec3f(0, 1, 0));
KV_FIELD(_isPerspective, kvBoolMetaField)->setDefault(true);
KV_OBJECT_FIELD(_light, kvLightAttr);
KV_FIELDS_END

bool kvPlanarShadowProcessor::configure(kvSimpleShader*, Gfx::kvCapabilityManager*) {
    return true;
}

void kvPlanarShadowProcessor::update(kvSimpleShader*, kvCommonTraversal*) {}

// kvCartoonShaderProcessor ---------------------------------------------------

KV_IMPLEMENT_CLASS(kvCartoonShaderProcessor, kvShaderProcessor)
KV_FIELDS(kvCartoonShaderProcessor)
KV_OBJECT_FIELD(_cartoonTextureMatrix, kvTextureMatrixAttr);
KV_OBJECT_FIELD(_cartoonTexture, kvTextureAttr);
KV_FIELD(_lightDirection, kvVec3fMetaField)->setDefault(kvVec3f(0, 0, 1));
KV_OBJECT_FIELD(_light, kvLightAttr);
KV_FIELD(_eyeDirection, kvVec3fMetaField)->setDefault(kvVec3f(0, 0, 1));
KV_FIELDS_END

bool kvCartoonShaderProcessor::configure(kvSimpleShader*, Gfx::kvCapabilityManager*) {
    return true;
}

void kvCartoonShaderProcessor::update(kvSimpleShader*, kvCommonTraversal*) {}

// kvBillboardProcessor -------------------------------------------------------

KV_IMPLEMENT_CLASS(kvBillboardProcessor, kvShaderProcessor)
KV_FIELDS(kvBillboardProcessor)
enumOf(KV_FIELD(_mode, kvEnumMetaField), &kvBillboardProcessor::getBillboardModeMetaEnum, ABOUT_POINT_EYE_UP);
KV_FIELD(_axis, kvVec3fMetaField)->setDefault(kvVec3f(0, 1, 0));
KV_FIELD(_origin, kvVec3fMetaField);
KV_OBJECT_FIELD(_modelViewMatrix, kvModelViewMatrixAttr);
KV_FIELDS_END

kvMetaEnum* kvBillboardProcessor::getBillboardModeMetaEnum() {
    static const char* const names[] = {"ABOUT_UP", "ABOUT_AXIS", "ABOUT_POINT_WORLD_UP",
                                        "ABOUT_POINT_EYE_UP"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&BillboardMode_Meta, "BillboardMode", names, values, 4);
}

bool kvBillboardProcessor::configure(kvSimpleShader*, Gfx::kvCapabilityManager*) {
    return true;
}

void kvBillboardProcessor::update(kvSimpleShader*, kvCommonTraversal*) {}

} // namespace Zuz::Sg
