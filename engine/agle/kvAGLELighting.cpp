// Lights, materials and the light model. Light parameters are cached per
// light and reach OpenGL while the light holds one of the eight hardware
// slots; positions and directions are taken to eye space when they are set.

#include <cmath>
#include <new>

#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/core/object/kvCoreHeap.h"

namespace Zuz::Gfx {

using namespace Core;

void InternalLightObj::initDefault() {
    _glLightIndex = 0;
    _modelViewMatrix = kvMatrix44f::identityMatrix;
    _diffuse = kvVec4f(1, 1, 1, 1);
    _ambient = kvVec4f(0.6f, 0.6f, 0.6f, 1);
    _specular = kvVec4f(0, 0, 0, 1);
    _position = kvVec4f(0, 0, 0, 1);
    _direction = kvVec4f(0, 0, 1, 0);
    _eyePosition = kvVec4f(0, 0, 0, 1);
    _eyeDirection = kvVec4f(0, 0, 1, 0);
    _cutoffAngle = 180.0f;
    _falloffRate = 0.0f;
    _attenuation = kvVec3f(1, 0, 0);
    _bEnabled = false;
    _bHasSpecular = false;
    _type = KV_GFX_LIGHT_TYPE_DIRECTIONAL;
}

void InternalMaterialObj::initDefault() {
    _diffuse = kvVec4f(0, 0, 0, 1);
    _ambient = kvVec4f(0, 0, 0, 1);
    _specular = kvVec4f(0, 0, 0, 1);
    _emissive = kvVec4f(0, 0, 0, 1);
    _shininess = 0.0f;
}

namespace {
// Red, green or blue non-zero; a NaN counts as non-zero.
bool hasColor(const kvVec4f& c) {
    return !(c.x == 0.0f) || !(c.y == 0.0f) || !(c.z == 0.0f);
}
const float* floats(const kvVec4f& v) {
    return &v.x;
}
} // namespace

void kvAGLEVisualContext::initLighting() {
    void* storage = kvCoreHeap::allocate(getListMemoryPool(), sizeof(ArrayList<InternalLightObj>));
    _pLightList =
        storage ? new (storage) ArrayList<InternalLightObj>(8, nullptr, getListMemoryPool()) : nullptr;
    for (InternalMaterialObj*& material : _currentMaterial) {
        material = static_cast<InternalMaterialObj*>(
            kvCoreHeap::allocate(getMemoryPool(), sizeof(InternalMaterialObj)));
        if (material)
            material->initDefault();
    }
    _materialSide = GL_FRONT_AND_BACK;
    gLightIdentMatrix = kvMatrix44f::identityMatrix;
}

void kvAGLEVisualContext::uninitLighting() {
    if (_pLightList) {
        _pLightList->~ArrayList();
        kvCoreHeap::release(_pLightList);
        _pLightList = nullptr;
    }
    for (InternalMaterialObj*& material : _currentMaterial) {
        kvCoreHeap::release(material);
        material = nullptr;
    }
}

InternalLightObj* kvAGLEVisualContext::light(int handle) const {
    return _pLightList && _pLightList->isIndexAllocated(handle) ? &(*_pLightList)[handle] : nullptr;
}

void kvAGLEVisualContext::setLightingState(bool on) {
    _bLightingEnabled = on;
    if (on)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

int kvAGLEVisualContext::createLight(KV_GFX_LIGHT_TYPE type) {
    if (!_pLightList)
        return -1;
    const int handle = _pLightList->getFreeElement(4);
    if (handle < 0)
        return -1;
    InternalLightObj& record = (*_pLightList)[handle];
    record.initDefault();
    record._type = type;
    return handle;
}

void kvAGLEVisualContext::deleteLight(int handle) {
    InternalLightObj* record = light(handle);
    if (!record)
        return;
    if (record->_bEnabled)
        setLightState(handle, false);
    _pLightList->freeElement(handle);
}

bool kvAGLEVisualContext::setLightState(int handle, bool on) {
    InternalLightObj* record = light(handle);
    if (!record)
        return false;
    const int held = record->_glLightIndex;
    const bool holdsSlot = held >= 0 && held < gMaxLightHandles && gLightHandles[held] == handle;
    if (on) {
        if (!holdsSlot) {
            int slot = -1;
            for (int i = 0; i < gMaxLightHandles && slot < 0; ++i)
                if (gLightHandles[i] < 0)
                    slot = i;
            if (slot < 0)
                return false;
            record->_glLightIndex = slot;
            gLightHandles[slot] = handle;
        }
        record->_bEnabled = true;
        applyLight(record->_glLightIndex);
        applyLightModel();
        return true;
    }
    record->_bEnabled = false;
    if (holdsSlot) {
        applyLight(held);
        gLightHandles[held] = -1;
    }
    applyLightModel();
    return true;
}

bool kvAGLEVisualContext::getLightState(int handle) const {
    const InternalLightObj* record = light(handle);
    return record && record->_bEnabled;
}

KV_GFX_LIGHT_TYPE kvAGLEVisualContext::getLightType(int handle) const {
    const InternalLightObj* record = light(handle);
    return record ? record->_type : KV_GFX_LIGHT_TYPE_DIRECTIONAL;
}

void kvAGLEVisualContext::applyLight(int slot) {
    if (slot < 0 || slot >= gMaxLightHandles)
        return;
    const int handle = gLightHandles[slot];
    InternalLightObj* record = light(handle);
    if (handle < 0 || !record)
        return;
    const GLenum glLight = GL_LIGHT0 + GLenum(slot);
    if (!record->_bEnabled) {
        glDisable(glLight);
        ++gStatStateChangeCount;
        return;
    }
    glLightfv(glLight, GL_DIFFUSE, floats(record->_diffuse));
    glLightfv(glLight, GL_SPECULAR, floats(record->_specular));
    glLightfv(glLight, GL_AMBIENT, floats(record->_ambient));
    static const GLfloat down[3] = {0, 0, -1};
    auto identityBlock = [&](auto&& body) {
        pushMatrix(KV_GFX_MATRIX_STACK_MODELVIEW);
        setMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, gLightIdentMatrix);
        body();
        popMatrix(KV_GFX_MATRIX_STACK_MODELVIEW);
    };
    // The record may move if the matrix operations created lights; they do
    // not, so the reference stays valid.
    switch (record->_type) {
    case KV_GFX_LIGHT_TYPE_DIRECTIONAL:
        identityBlock([&] { glLightfv(glLight, GL_POSITION, floats(record->_eyeDirection)); });
        glLightf(glLight, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(glLight, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(glLight, GL_QUADRATIC_ATTENUATION, 0.0f);
        glLightf(glLight, GL_SPOT_CUTOFF, 180.0f);
        glLightf(glLight, GL_SPOT_EXPONENT, 0.0f);
        glLightfv(glLight, GL_SPOT_DIRECTION, down);
        break;
    case KV_GFX_LIGHT_TYPE_POINT:
        identityBlock([&] { glLightfv(glLight, GL_POSITION, floats(record->_eyePosition)); });
        glLightf(glLight, GL_CONSTANT_ATTENUATION, record->_attenuation.x);
        glLightf(glLight, GL_LINEAR_ATTENUATION, record->_attenuation.y);
        glLightf(glLight, GL_QUADRATIC_ATTENUATION, record->_attenuation.z);
        glLightf(glLight, GL_SPOT_CUTOFF, 180.0f);
        glLightf(glLight, GL_SPOT_EXPONENT, 0.0f);
        glLightfv(glLight, GL_SPOT_DIRECTION, down);
        break;
    case KV_GFX_LIGHT_TYPE_SPOT:
        identityBlock([&] {
            glLightfv(glLight, GL_POSITION, floats(record->_eyePosition));
            glLightfv(glLight, GL_SPOT_DIRECTION, floats(record->_eyeDirection));
        });
        glLightf(glLight, GL_CONSTANT_ATTENUATION, record->_attenuation.x);
        glLightf(glLight, GL_LINEAR_ATTENUATION, record->_attenuation.y);
        glLightf(glLight, GL_QUADRATIC_ATTENUATION, record->_attenuation.z);
        glLightf(glLight, GL_SPOT_CUTOFF, record->_cutoffAngle);
        glLightf(glLight, GL_SPOT_EXPONENT, 128.0f * record->_falloffRate);
        break;
    default:
        break;
    }
    glEnable(glLight);
    ++gStatStateChangeCount;
}

namespace {
GLenum lightOf(const InternalLightObj& record) {
    return GL_LIGHT0 + GLenum(record._glLightIndex);
}
} // namespace

void kvAGLEVisualContext::setLightDiffuse(int handle, const kvVec4f& color) {
    if (InternalLightObj* record = light(handle)) {
        record->_diffuse = color;
        if (record->_bEnabled)
            glLightfv(lightOf(*record), GL_DIFFUSE, floats(record->_diffuse));
    }
}

void kvAGLEVisualContext::getLightDiffuse(int handle, kvVec4f& color) const {
    if (const InternalLightObj* record = light(handle))
        color = record->_diffuse;
}

void kvAGLEVisualContext::setLightAmbient(int handle, const kvVec4f& color) {
    if (InternalLightObj* record = light(handle)) {
        record->_ambient = color;
        if (record->_bEnabled)
            glLightfv(lightOf(*record), GL_AMBIENT, floats(record->_ambient));
    }
}

void kvAGLEVisualContext::getLightAmbient(int handle, kvVec4f& color) const {
    if (const InternalLightObj* record = light(handle))
        color = record->_ambient;
}

void kvAGLEVisualContext::setLightSpecular(int handle, const kvVec4f& color) {
    InternalLightObj* record = light(handle);
    if (!record)
        return;
    record->_specular = color;
    const bool had = record->_bHasSpecular;
    record->_bHasSpecular = hasColor(color);
    if (record->_bEnabled) {
        glLightfv(lightOf(*record), GL_SPECULAR, floats(record->_specular));
        if (had != record->_bHasSpecular)
            applyLightModel();
    }
}

void kvAGLEVisualContext::getLightSpecular(int handle, kvVec4f& color) const {
    if (const InternalLightObj* record = light(handle))
        color = record->_specular;
}

void kvAGLEVisualContext::setLightPosition(int handle, const kvVec3f& position) {
    InternalLightObj* record = light(handle);
    if (!record)
        return;
    record->_position = kvVec4f(position.x, position.y, position.z, 1.0f);
    if (record->_bEnabled && record->_type != KV_GFX_LIGHT_TYPE_DIRECTIONAL)
        glLightfv(lightOf(*record), GL_POSITION, floats(record->_position));
    kvMatrix44f modelView;
    getMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, modelView);
    record = light(handle);
    record->_modelViewMatrix = modelView;
    kvVec3f eye;
    eye.transformPoint(position, modelView);
    record->_eyePosition = kvVec4f(eye.x, eye.y, eye.z, 1.0f);
}

void kvAGLEVisualContext::getLightPosition(int handle, kvVec3f& position) const {
    if (const InternalLightObj* record = light(handle))
        position = kvVec3f(record->_position.x, record->_position.y, record->_position.z);
}

void kvAGLEVisualContext::setLightDirection(int handle, const kvVec3f& direction) {
    InternalLightObj* record = light(handle);
    if (!record)
        return;
    const float sign = record->_type == KV_GFX_LIGHT_TYPE_DIRECTIONAL ? -1.0f : 1.0f;
    record->_direction = kvVec4f(sign * direction.x, sign * direction.y, sign * direction.z, 0.0f);
    if (record->_bEnabled) {
        if (record->_type == KV_GFX_LIGHT_TYPE_DIRECTIONAL)
            glLightfv(lightOf(*record), GL_POSITION, floats(record->_direction));
        else if (record->_type == KV_GFX_LIGHT_TYPE_SPOT)
            glLightfv(lightOf(*record), GL_SPOT_DIRECTION, floats(record->_direction));
    }
    kvMatrix44f modelView;
    getMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, modelView);
    record = light(handle);
    record->_modelViewMatrix = modelView;
    kvVec3f eye;
    eye.transformVector(kvVec3f(record->_direction.x, record->_direction.y, record->_direction.z), modelView);
    record->_eyeDirection = kvVec4f(eye.x, eye.y, eye.z, 0.0f);
}

void kvAGLEVisualContext::getLightDirection(int handle, kvVec3f& direction) const {
    if (const InternalLightObj* record = light(handle)) {
        const float sign = record->_type == KV_GFX_LIGHT_TYPE_DIRECTIONAL ? -1.0f : 1.0f;
        direction =
            kvVec3f(sign * record->_direction.x, sign * record->_direction.y, sign * record->_direction.z);
    }
}

void kvAGLEVisualContext::setLightCutoffAngle(int handle, float degrees) {
    if (InternalLightObj* record = light(handle)) {
        record->_cutoffAngle = degrees;
        if (record->_bEnabled)
            glLightf(lightOf(*record), GL_SPOT_CUTOFF, degrees);
    }
}

float kvAGLEVisualContext::getLightCutoffAngle(int handle) const {
    const InternalLightObj* record = light(handle);
    return record ? record->_cutoffAngle : 0.0f;
}

void kvAGLEVisualContext::setLightFalloffRate(int handle, float rate) {
    if (InternalLightObj* record = light(handle)) {
        record->_falloffRate = rate;
        if (record->_bEnabled)
            glLightf(lightOf(*record), GL_SPOT_EXPONENT, 128.0f * rate);
    }
}

float kvAGLEVisualContext::getLightFalloffRate(int handle) const {
    const InternalLightObj* record = light(handle);
    return record ? record->_falloffRate : 0.0f;
}

void kvAGLEVisualContext::setLightAttenuation(int handle, const kvVec3f& attenuation) {
    if (InternalLightObj* record = light(handle)) {
        record->_attenuation = attenuation;
        if (record->_bEnabled) {
            glLightf(lightOf(*record), GL_CONSTANT_ATTENUATION, attenuation.x);
            glLightf(lightOf(*record), GL_LINEAR_ATTENUATION, attenuation.y);
            glLightf(lightOf(*record), GL_QUADRATIC_ATTENUATION, attenuation.z);
        }
    }
}

void kvAGLEVisualContext::getLightAttenuation(int handle, kvVec3f& attenuation) const {
    if (const InternalLightObj* record = light(handle))
        attenuation = record->_attenuation;
}

void kvAGLEVisualContext::makeLightingCurrent() {
    setLightingState(_bLightingEnabled);
    setSceneAmbient(_sceneAmbient);
    if (_currentMaterial[0] && _currentMaterial[1]) {
        const GLenum faces[2] = {GL_FRONT, GL_BACK};
        for (int i = 0; i < 2; ++i) {
            glMaterialfv(faces[i], GL_AMBIENT, floats(_currentMaterial[i]->_ambient));
            glMaterialfv(faces[i], GL_DIFFUSE, floats(_currentMaterial[i]->_diffuse));
            glMaterialfv(faces[i], GL_EMISSION, floats(_currentMaterial[i]->_emissive));
        }
        gStatStateChangeCount += 6;
    }
    setMaterialSpecularState(_specularEnable);
    setMaterialColorMode(_materialColorMode);
    for (int slot = 0; slot < gMaxLightHandles; ++slot) {
        if (gLightHandles[slot] >= 0) {
            applyLight(slot);
        } else {
            glDisable(GL_LIGHT0 + GLenum(slot));
            ++gStatStateChangeCount;
        }
    }
    applyLightModel();
}

// Material.

namespace {
template <class F> void forSide(InternalMaterialObj* const materials[2], uint32_t side, F&& write) {
    if (side != GL_BACK && materials[0])
        write(*materials[0]);
    if (side != GL_FRONT && materials[1])
        write(*materials[1]);
}
} // namespace

void kvAGLEVisualContext::setMaterialDiffuse(const kvVec4f& color) {
    forSide(_currentMaterial, _materialSide, [&](InternalMaterialObj& m) { m._diffuse = color; });
    ++gStatStateChangeCount;
    glMaterialfv(_materialSide, GL_DIFFUSE, floats(color));
}

void kvAGLEVisualContext::setMaterialAmbient(const kvVec4f& color) {
    forSide(_currentMaterial, _materialSide, [&](InternalMaterialObj& m) { m._ambient = color; });
    ++gStatStateChangeCount;
    glMaterialfv(_materialSide, GL_AMBIENT, floats(color));
}

void kvAGLEVisualContext::setMaterialEmissive(const kvVec4f& color) {
    forSide(_currentMaterial, _materialSide, [&](InternalMaterialObj& m) { m._emissive = color; });
    ++gStatStateChangeCount;
    glMaterialfv(_materialSide, GL_EMISSION, floats(color));
}

void kvAGLEVisualContext::setMaterialSpecular(const kvVec4f& color) {
    forSide(_currentMaterial, _materialSide, [&](InternalMaterialObj& m) { m._specular = color; });
    setMaterialSpecularState(_specularEnable);
}

void kvAGLEVisualContext::setMaterialShininess(float shininess) {
    forSide(_currentMaterial, _materialSide, [&](InternalMaterialObj& m) { m._shininess = shininess; });
    setMaterialSpecularState(_specularEnable);
}

float kvAGLEVisualContext::getMaterialShininess() const {
    return _currentMaterial[0] ? _currentMaterial[0]->_shininess : 0.0f;
}

void kvAGLEVisualContext::getMaterialDiffuse(kvVec4f& color) const {
    if (_currentMaterial[0])
        color = _currentMaterial[0]->_diffuse;
}

void kvAGLEVisualContext::getMaterialEmissive(kvVec4f& color) const {
    if (_currentMaterial[0])
        color = _currentMaterial[0]->_emissive;
}

void kvAGLEVisualContext::getMaterialAmbient(kvVec4f& color) const {
    if (_currentMaterial[0])
        color = _currentMaterial[0]->_ambient;
}

void kvAGLEVisualContext::getMaterialSpecular(kvVec4f& color) const {
    if (_currentMaterial[0])
        color = _currentMaterial[0]->_specular;
}

void kvAGLEVisualContext::setMaterial(const kvVec4f& ambient, const kvVec4f& diffuse, const kvVec4f& specular,
                                      const kvVec4f& emissive, float shininess) {
    forSide(_currentMaterial, _materialSide, [&](InternalMaterialObj& m) {
        m._ambient = ambient;
        m._diffuse = diffuse;
        m._specular = specular;
        m._emissive = emissive;
        m._shininess = shininess;
    });
    gStatStateChangeCount += 3;
    glMaterialfv(_materialSide, GL_AMBIENT, floats(ambient));
    glMaterialfv(_materialSide, GL_EMISSION, floats(emissive));
    glMaterialfv(_materialSide, GL_DIFFUSE, floats(diffuse));
    setMaterialSpecularState(_specularEnable);
}

void kvAGLEVisualContext::setMaterialSpecularState(bool on) {
    _specularEnable = on;
    static const GLfloat black[4] = {0, 0, 0, 0};
    if (on) {
        const GLenum faces[2] = {GL_FRONT, GL_BACK};
        for (int i = 0; i < 2; ++i) {
            const InternalMaterialObj* m = _currentMaterial[i];
            if (m && hasColor(m->_specular)) {
                glMaterialfv(faces[i], GL_SPECULAR, floats(m->_specular));
                glMaterialf(faces[i], GL_SHININESS, m->_shininess);
            } else {
                glMaterialfv(faces[i], GL_SPECULAR, black);
                glMaterialf(faces[i], GL_SHININESS, 0.0f);
            }
            gStatStateChangeCount += 2;
        }
    } else {
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
        gStatStateChangeCount += 2;
    }
    applyLightModel();
}

void kvAGLEVisualContext::setMaterialSide_AGLE(KV_GFX_MATERIAL_SIDE side) {
    switch (side) {
    case KV_GFX_MATERIAL_SIDE_FRONT:
        _materialSide = GL_FRONT;
        break;
    case KV_GFX_MATERIAL_SIDE_BACK:
        _materialSide = GL_BACK;
        break;
    case KV_GFX_MATERIAL_SIDE_FRONT_AND_BACK:
        _materialSide = GL_FRONT_AND_BACK;
        break;
    default:
        break;
    }
}

KV_GFX_MATERIAL_SIDE kvAGLEVisualContext::getMaterialSide_AGLE() const {
    if (_materialSide == GL_FRONT)
        return KV_GFX_MATERIAL_SIDE_FRONT;
    if (_materialSide == GL_BACK)
        return KV_GFX_MATERIAL_SIDE_BACK;
    return KV_GFX_MATERIAL_SIDE_FRONT_AND_BACK;
}

void kvAGLEVisualContext::setMaterialColorMode(KV_GFX_MATERIAL_COMPONENT mode) {
    _materialColorMode = mode;
    GLenum tracked = 0;
    switch (mode) {
    case KV_GFX_MATERIAL_COMPONENT_NONE: {
        glDisable(GL_COLOR_MATERIAL);
        const InternalMaterialObj* m = _materialSide == GL_BACK ? _currentMaterial[1] : _currentMaterial[0];
        if (m) {
            glMaterialfv(_materialSide, GL_AMBIENT, floats(m->_ambient));
            glMaterialfv(_materialSide, GL_DIFFUSE, floats(m->_diffuse));
            glMaterialfv(_materialSide, GL_SPECULAR, floats(m->_specular));
            glMaterialfv(_materialSide, GL_EMISSION, floats(m->_emissive));
        }
        gStatStateChangeCount += 5;
        break;
    }
    case KV_GFX_MATERIAL_COMPONENT_AMBIENT:
        tracked = GL_AMBIENT;
        break;
    case KV_GFX_MATERIAL_COMPONENT_DIFFUSE:
        tracked = GL_DIFFUSE;
        break;
    case KV_GFX_MATERIAL_COMPONENT_AMBIENT_AND_DIFFUSE:
        tracked = GL_AMBIENT_AND_DIFFUSE;
        break;
    case KV_GFX_MATERIAL_COMPONENT_SPECULAR:
        tracked = GL_SPECULAR;
        break;
    case KV_GFX_MATERIAL_COMPONENT_EMISSIVE:
        tracked = GL_EMISSION;
        break;
    default:
        break;
    }
    if (tracked) {
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(_materialSide, tracked);
        gStatStateChangeCount += 2;
    }
    applyLightModel();
}

void kvAGLEVisualContext::setSceneAmbient(const kvVec4f& color) {
    _sceneAmbient = color;
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, floats(_sceneAmbient));
}

void kvAGLEVisualContext::applyLightModel() {
    bool on = _specularEnable && (_materialColorMode == KV_GFX_MATERIAL_COMPONENT_SPECULAR ||
                                  (_currentMaterial[0] && hasColor(_currentMaterial[0]->_specular)));
    if (on) {
        bool lit = false;
        for (int slot = 0; slot < gMaxLightHandles && !lit; ++slot) {
            const InternalLightObj* record = gLightHandles[slot] >= 0 ? light(gLightHandles[slot]) : nullptr;
            lit = record && record->_bHasSpecular;
        }
        on = lit;
    }
    applyLightModel(on);
}

void kvAGLEVisualContext::applyLightModel(bool on) {
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, on ? 1 : 0);
    if (glExtensionFlag(kvAGLEExtensionFlag::EXT_separate_specular_color))
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, on ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
}

} // namespace Zuz::Gfx
