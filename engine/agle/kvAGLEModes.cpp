// Matrix stacks, render modes, blending and stencil: each setter caches its
// value and sends it to OpenGL; a change of render destination sends the
// whole group again.

#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/utils/kvStacks.h"

namespace Zuz::Gfx {

using Utils::kvMatrixStack;

namespace {

// Enumerated values index fixed tables; a value outside the table sends
// nothing (it would read past the table).
template <size_t N> bool mapped(const GLenum (&table)[N], int value, GLenum& out) {
    if (value < 0 || size_t(value) >= N)
        return false;
    out = table[value];
    return true;
}

const GLenum kCompare[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                           GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kShading[] = {GL_FLAT, GL_SMOOTH};
const GLenum kCull[] = {GL_BACK, GL_FRONT};
const GLenum kPolygonMode[] = {GL_FILL, GL_LINE, GL_POINT};
const GLenum kSide[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
const GLenum kFog[] = {GL_LINEAR, GL_EXP, GL_EXP2};
const GLenum kBlend[] = {GL_ZERO,
                         GL_ONE,
                         GL_SRC_COLOR,
                         GL_ONE_MINUS_SRC_COLOR,
                         GL_SRC_ALPHA,
                         GL_ONE_MINUS_SRC_ALPHA,
                         GL_DST_COLOR,
                         GL_ONE_MINUS_DST_COLOR,
                         GL_DST_ALPHA,
                         GL_ONE_MINUS_DST_ALPHA,
                         GL_SRC_ALPHA_SATURATE};
const GLenum kStencilOp[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_INCR, GL_DECR, GL_DECR, GL_INVERT};

void enableOrDisable(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

// Matrix stacks.

kvMatrixStack* kvAGLEVisualContext::stackOf(KV_GFX_MATRIX_STACK stack) const {
    const unsigned value = unsigned(stack);
    if (value == KV_GFX_MATRIX_STACK_PROJECTION)
        return _projMat;
    if (value == KV_GFX_MATRIX_STACK_MODELVIEW)
        return _mvMat;
    if (value >= 2 && value <= 9)
        return _texMat[value - 2];
    switch (value) {
    case 10:
        return _blendMat0;
    case 11:
        return _blendMat1;
    case 12:
        return _blendMat2;
    case 13:
        return _blendMat3;
    default:
        return nullptr;
    }
}

namespace {
bool isBlendStack(KV_GFX_MATRIX_STACK stack) {
    return unsigned(stack) >= 10 && unsigned(stack) <= 13;
}
} // namespace

void kvAGLEVisualContext::applyProjectionMatrix_AGLE(const kvMatrix44f& matrix) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(matrix.m);
}

namespace {
// Sends a changed top to OpenGL.
void sendTop(kvAGLEVisualContext& context, KV_GFX_MATRIX_STACK stack, kvMatrixStack& s) {
    if (s.getCount() <= 0)
        return;
    const unsigned value = unsigned(stack);
    if (value == KV_GFX_MATRIX_STACK_PROJECTION) {
        context.applyProjectionMatrix_AGLE(s.top());
    } else if (value == KV_GFX_MATRIX_STACK_MODELVIEW) {
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(s.top().m);
    } else if (value >= 2 && value <= 9) {
        const int unit = int(value - 2);
        if (context._texMatrixEnable[unit])
            context.setTextureMatrixState(unit, true);
    }
}
} // namespace

void kvAGLEVisualContext::setStackSize(KV_GFX_MATRIX_STACK stack, int size) {
    kvMatrixStack* s = stackOf(stack);
    if (s && size >= s->getCount())
        s->setCapacity(size, sizeof(kvMatrix44f));
}

int kvAGLEVisualContext::getStackSize(KV_GFX_MATRIX_STACK stack) const {
    kvMatrixStack* s = stackOf(stack);
    if (!s || (isBlendStack(stack) && !_vtxBlendEnable))
        return 0;
    return s->getCapacity();
}

void kvAGLEVisualContext::pushMatrix(KV_GFX_MATRIX_STACK stack) {
    kvMatrixStack* s = stackOf(stack);
    if (!s || (isBlendStack(stack) && !_vtxBlendEnable) || s->getCount() == 0)
        return;
    const kvMatrix44f top = s->top();
    s->push(top);
}

void kvAGLEVisualContext::popMatrix(KV_GFX_MATRIX_STACK stack) {
    kvMatrixStack* s = stackOf(stack);
    if (!s || (isBlendStack(stack) && !_vtxBlendEnable))
        return;
    // The base entry always stays: a pop past it would leave no top.
    if (s->getCount() > 1)
        s->pop();
    sendTop(*this, stack, *s);
}

void kvAGLEVisualContext::setMatrix(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) {
    kvMatrixStack* s = stackOf(stack);
    if (!s || (isBlendStack(stack) && !_vtxBlendEnable))
        return;
    if (s->getCount() == 0)
        s->push(matrix);
    else
        s->top() = matrix;
    sendTop(*this, stack, *s);
}

void kvAGLEVisualContext::pushPreMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) {
    kvMatrixStack* s = stackOf(stack);
    if (!s || (isBlendStack(stack) && !_vtxBlendEnable))
        return;
    s->pushPreMultiply(matrix);
    sendTop(*this, stack, *s);
}

void kvAGLEVisualContext::pushPostMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) {
    kvMatrixStack* s = stackOf(stack);
    if (!s || (isBlendStack(stack) && !_vtxBlendEnable))
        return;
    s->pushPostMultiply(matrix);
    sendTop(*this, stack, *s);
}

void kvAGLEVisualContext::preMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) {
    kvMatrixStack* s = stackOf(stack);
    if (!s || (isBlendStack(stack) && !_vtxBlendEnable) || s->getCount() == 0)
        return;
    s->preMultiply(matrix);
    sendTop(*this, stack, *s);
}

void kvAGLEVisualContext::postMultiply(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) {
    kvMatrixStack* s = stackOf(stack);
    if (!s || (isBlendStack(stack) && !_vtxBlendEnable) || s->getCount() == 0)
        return;
    s->postMultiply(matrix);
    sendTop(*this, stack, *s);
}

void kvAGLEVisualContext::getMatrix(KV_GFX_MATRIX_STACK stack, kvMatrix44f& matrix) const {
    kvMatrixStack* s = stackOf(stack);
    if (s && s->getCount() > 0)
        matrix = s->top();
}

void kvAGLEVisualContext::setTextureMatrixState(int unit, bool on) {
    if (unit < 0 || unit >= kStages)
        return;
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    _texMatrixEnable[unit] = on;
    glMatrixMode(GL_TEXTURE);
    if (!on) {
        glLoadIdentity();
        return;
    }
    kvMatrixStack* s = _texMat[unit];
    if (!s || s->getCount() == 0)
        return;
    if (_currentTextureProjectiveState[unit]) {
        glLoadMatrixf(s->top().m);
        return;
    }
    kvMatrix44f affine = s->top();
    affine[3] = affine[7] = affine[11] = 0.0f;
    affine[15] = 1.0f;
    glLoadMatrixf(affine.m);
}

void kvAGLEVisualContext::makeMatrixsCurrent() {
    if (_projMat && _projMat->getCount() > 0)
        applyProjectionMatrix_AGLE(_projMat->top());
    if (_mvMat && _mvMat->getCount() > 0) {
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(_mvMat->top().m);
    }
    for (int unit = 0; unit < _iNumTexStages; ++unit)
        setTextureMatrixState(unit, _texMatrixEnable[unit]);
}

// Render modes.

void kvAGLEVisualContext::setNormalizeNormalsState(bool on) {
    _bNormalizeNormalsState = on;
    ++gStatStateChangeCount;
    enableOrDisable(GL_NORMALIZE, on);
}

void kvAGLEVisualContext::setAlphaTestState(bool on) {
    _alphaEnable = on;
    if (on) {
        gStatStateChangeCount += 2;
        glEnable(GL_ALPHA_TEST);
        GLenum f;
        if (mapped(kCompare, _alphaFunc, f))
            glAlphaFunc(f, _alphaVal);
    } else {
        ++gStatStateChangeCount;
        glDisable(GL_ALPHA_TEST);
    }
}

void kvAGLEVisualContext::setAlphaFunc(KV_GFX_ALPHA_FUNCTION function) {
    _alphaFunc = function;
    GLenum f;
    if (_alphaEnable && mapped(kCompare, _alphaFunc, f)) {
        ++gStatStateChangeCount;
        glAlphaFunc(f, _alphaVal);
    }
}

void kvAGLEVisualContext::setAlphaRefValue(float value) {
    _alphaVal = value;
    GLenum f;
    if (_alphaEnable && mapped(kCompare, _alphaFunc, f)) {
        ++gStatStateChangeCount;
        glAlphaFunc(f, _alphaVal);
    }
}

void kvAGLEVisualContext::setColorMask(bool red, bool green, bool blue, bool alpha) {
    _colorMaskR = red;
    _colorMaskG = green;
    _colorMaskB = blue;
    _colorMaskA = alpha;
    ++gStatStateChangeCount;
    glColorMask(red, green, blue, alpha);
}

void kvAGLEVisualContext::getColorMask(bool& red, bool& green, bool& blue, bool& alpha) const {
    red = _colorMaskR;
    green = _colorMaskG;
    blue = _colorMaskB;
    alpha = _colorMaskA;
}

void kvAGLEVisualContext::setShadingMode(KV_GFX_SHADING_MODE mode) {
    _shadingMode = mode;
    GLenum m;
    if (mapped(kShading, mode, m)) {
        ++gStatStateChangeCount;
        glShadeModel(m);
    }
}

void kvAGLEVisualContext::setCullFaceState(bool on) {
    _cullFaceEnable = on;
    if (on) {
        gStatStateChangeCount += 2;
        glEnable(GL_CULL_FACE);
        GLenum m;
        if (mapped(kCull, _cullFaceMode, m))
            glCullFace(m);
    } else {
        ++gStatStateChangeCount;
        glDisable(GL_CULL_FACE);
    }
}

void kvAGLEVisualContext::setCullFaceMode(KV_GFX_CULL_FACE_MODE mode) {
    _cullFaceMode = mode;
    GLenum m;
    if (_cullFaceEnable && mapped(kCull, mode, m)) {
        ++gStatStateChangeCount;
        glCullFace(m);
    }
}

void kvAGLEVisualContext::setDepthTestState(bool on) {
    _depthTestEnable = on;
    if (on) {
        gStatStateChangeCount += 2;
        glEnable(GL_DEPTH_TEST);
        GLenum f;
        if (mapped(kCompare, _depthTestFunc, f))
            glDepthFunc(f);
    } else {
        ++gStatStateChangeCount;
        glDisable(GL_DEPTH_TEST);
    }
}

void kvAGLEVisualContext::setDepthTestFunction(KV_GFX_DEPTH_TEST_FUNCTION function) {
    _depthTestFunc = function;
    GLenum f;
    if (_depthTestEnable && mapped(kCompare, function, f)) {
        ++gStatStateChangeCount;
        glDepthFunc(f);
    }
}

void kvAGLEVisualContext::setDepthWriteState(bool on) {
    _depthWriteEnable = on;
    ++gStatStateChangeCount;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void kvAGLEVisualContext::setRenderMode(KV_GFX_RENDER_MODE mode) {
    _renderMode = mode;
    GLenum side, m;
    if (mapped(kSide, _renderSides, side) && mapped(kPolygonMode, mode, m)) {
        ++gStatStateChangeCount;
        glPolygonMode(side, m);
    }
}

void kvAGLEVisualContext::setRenderSide_AGLE(KV_GFX_RENDER_SIDE sideValue) {
    _renderSides = sideValue;
    GLenum side, m;
    if (mapped(kSide, sideValue, side) && mapped(kPolygonMode, _renderMode, m)) {
        ++gStatStateChangeCount;
        glPolygonMode(side, m);
    }
}

void kvAGLEVisualContext::setFogState(bool on) {
    _fogEnable = on;
    ++gStatStateChangeCount;
    enableOrDisable(GL_FOG, on);
}

void kvAGLEVisualContext::setFogDensity(float density) {
    _fogDensity = density;
    ++gStatStateChangeCount;
    glFogf(GL_FOG_DENSITY, density);
}

void kvAGLEVisualContext::setFogMode(KV_GFX_FOG_MODE mode) {
    _fogMode = mode;
    GLenum m;
    if (mapped(kFog, mode, m)) {
        ++gStatStateChangeCount;
        glFogi(GL_FOG_MODE, GLint(m));
    }
}

void kvAGLEVisualContext::setFogColor(const kvVec4f& color) {
    _fogColor = color;
    ++gStatStateChangeCount;
    glFogfv(GL_FOG_COLOR, &_fogColor.x);
}

void kvAGLEVisualContext::setFogNear(float distance) {
    _fogNear = distance;
    ++gStatStateChangeCount;
    glFogf(GL_FOG_START, distance);
}

void kvAGLEVisualContext::setFogFar(float distance) {
    _fogFar = distance;
    ++gStatStateChangeCount;
    glFogf(GL_FOG_END, distance);
}

// Blending and stencil.

void kvAGLEVisualContext::setBlendingState(bool on) {
    _blendEnable = on;
    ++gStatStateChangeCount;
    enableOrDisable(GL_BLEND, on);
}

void kvAGLEVisualContext::setBlendingSource(KV_GFX_BLENDING_FUNCTION factor) {
    setBlendingSourceDestination(factor, _dstBlend);
}

void kvAGLEVisualContext::setBlendingDestination(KV_GFX_BLENDING_FUNCTION factor) {
    setBlendingSourceDestination(_srcBlend, factor);
}

void kvAGLEVisualContext::setBlendingSourceDestination(KV_GFX_BLENDING_FUNCTION source,
                                                       KV_GFX_BLENDING_FUNCTION destinationFactor) {
    _srcBlend = source;
    _dstBlend = destinationFactor;
    GLenum s, d;
    if (mapped(kBlend, source, s) && mapped(kBlend, destinationFactor, d)) {
        ++gStatStateChangeCount;
        glBlendFunc(s, d);
    }
}

void kvAGLEVisualContext::setBlendingEquation_AGLE(KV_GFX_BLENDING_EQUATION equation) {
    _blendEquation = equation;
    ++gStatStateChangeCount;
    static const GLenum equations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN,
                                       GL_MAX};
    GLenum e;
    if (mapped(equations, equation, e))
        glBlendEquation(e);
}

void kvAGLEVisualContext::setStencilState(bool on) {
    _stencilState = on;
    ++gStatStateChangeCount;
    enableOrDisable(GL_STENCIL_TEST, on);
}

namespace {
void sendStencilFunc(KV_GFX_STENCIL_FUNCTION function, uint32_t reference, uint32_t mask) {
    GLenum f;
    if (mapped(kCompare, function, f)) {
        ++gStatStateChangeCount;
        glStencilFunc(f, GLint(reference), mask);
    }
}
} // namespace

void kvAGLEVisualContext::setStencilRefVal(unsigned int value) {
    _stencilRefVal = value;
    sendStencilFunc(_stencilFunc, _stencilRefVal, _stencilRMask);
}

void kvAGLEVisualContext::setStencilFunc(KV_GFX_STENCIL_FUNCTION function) {
    _stencilFunc = function;
    sendStencilFunc(_stencilFunc, _stencilRefVal, _stencilRMask);
}

void kvAGLEVisualContext::setStencilReadMask(unsigned int mask) {
    _stencilRMask = mask;
    sendStencilFunc(_stencilFunc, _stencilRefVal, _stencilRMask);
}

void kvAGLEVisualContext::setStencilOps(KV_GFX_STENCIL_OPERATION first, KV_GFX_STENCIL_OPERATION second,
                                        KV_GFX_STENCIL_OPERATION third) {
    _stencilOpSF = first;
    _stencilOpZP = second;
    _stencilOpZF = third;
    GLenum a, b, c;
    if (mapped(kStencilOp, first, a) && mapped(kStencilOp, second, b) && mapped(kStencilOp, third, c)) {
        ++gStatStateChangeCount;
        glStencilOp(a, b, c);
    }
}

void kvAGLEVisualContext::getStencilOps(KV_GFX_STENCIL_OPERATION* first, KV_GFX_STENCIL_OPERATION* second,
                                        KV_GFX_STENCIL_OPERATION* third) const {
    if (first)
        *first = _stencilOpSF;
    if (second)
        *second = _stencilOpZP;
    if (third)
        *third = _stencilOpZF;
}

void kvAGLEVisualContext::setStencilWriteMask(unsigned int mask) {
    _stencilWMask = mask;
    ++gStatStateChangeCount;
    glStencilMask(mask);
}

// Start values and re-sending.

void kvAGLEVisualContext::initModes() {
    _alphaEnable = false;
    _alphaFunc = KV_GFX_ALPHA_FUNCTION_GEQUAL;
    _alphaVal = 0.0f;
    _clippingEnable = true;
    _colorMaskR = _colorMaskG = _colorMaskB = _colorMaskA = true;
    _shadingMode = KV_GFX_SHADING_MODE_SMOOTH;
    _cullFaceEnable = true;
    _cullFaceMode = KV_GFX_CULL_FACE_MODE_BACK;
    _renderSides = KV_GFX_RENDER_SIDE_FRONT_AND_BACK;
    _renderMode = KV_GFX_RENDER_MODE_FILL;
    _depthTestEnable = true;
    _depthTestFunc = KV_GFX_DEPTH_TEST_FUNCTION_LEQUAL;
    _depthWriteEnable = true;
    _fogMode = KV_GFX_FOG_MODE_LINEAR;
    _fogColor = kvVec4f(1, 1, 1, 1);
    _fogDensity = 0.01f;
    _fogNear = 0.0f;
    _fogFar = 10000.0f;
    _blendEnable = false;
    _srcBlend = KV_GFX_BLENDING_FUNCTION_SOURCE_ALPHA;
    _dstBlend = KV_GFX_BLENDING_FUNCTION_ONE_MINUS_SOURCE_ALPHA;
    _stencilState = false;
    _stencilFunc = KV_GFX_STENCIL_FUNCTION_ALWAYS;
    _stencilRefVal = 0;
    _stencilRMask = _stencilWMask = 0xFFFFFFFFu;
    _stencilOpSF = _stencilOpZP = _stencilOpZF = KV_GFX_STENCIL_OPERATION_KEEP;
}

void kvAGLEVisualContext::makeModesCurrent() {
    setNormalizeNormalsState(_bNormalizeNormalsState);
    setAlphaTestState(_alphaEnable);
    setAlphaFunc(_alphaFunc);
    setAlphaRefValue(_alphaVal);
    setViewportClippingState(_clippingEnable);
    setColorMask(_colorMaskR, _colorMaskG, _colorMaskB, _colorMaskA);
    setShadingMode(_shadingMode);
    setCullFaceState(_cullFaceEnable);
    setCullFaceMode(_cullFaceMode);
    setDepthTestState(_depthTestEnable);
    setDepthTestFunction(_depthTestFunc);
    setDepthWriteState(_depthWriteEnable);
    setRenderMode(_renderMode);
    setRenderSide_AGLE(_renderSides);
    setFogState(_fogEnable);
    setFogDensity(_fogDensity);
    setFogMode(_fogMode);
    setFogColor(_fogColor);
    setFogNear(_fogNear);
    setFogFar(_fogFar);
    setSwapInterval(_iSwapInterval);
    setBlendingState(_blendEnable);
    setBlendingSourceDestination(getBlendingSource(), getBlendingDestination());
    setBlendingEquation_AGLE(getBlendingEquation_AGLE());
    setStencilState(_stencilState);
    setStencilOps(_stencilOpSF, _stencilOpZP, _stencilOpZF);
    setStencilFunc(_stencilFunc);
    setStencilRefVal(_stencilRefVal);
    setStencilReadMask(_stencilRMask);
    setStencilWriteMask(_stencilWMask);
}

} // namespace Zuz::Gfx
