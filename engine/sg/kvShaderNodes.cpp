#include "engine/sg/kvShaderNodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/io/kvRegistry.h"
#include "engine/gfx/kvImage.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/sg/kvAttrStackManager.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvShaderFields.h"
#include "engine/sg/kvSorter.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace Sg::Fields;

// kvEnvironmentMapShader2 ----------------------------------------------------

KV_IMPLEMENT_ABSTRACT_CLASS(kvEnvironmentMapShader2, kvGroup)
KV_FIELDS(kvEnvironmentMapShader2)
KV_OBJECT_FIELD(_envMapTexture, Attrs::kvTextureCubeAttr);
KV_OBJECT_FIELD(_diffuseTextureBind, Attrs::kvTextureBindAttr);
KV_FIELD(_diffuseTextureCoordIndex, kvIntMetaField);
KV_FIELD(_reflectionAmount, kvFloatMetaField)->setDefault(1.0f);
KV_FIELD(_isTransparent, kvBoolMetaField);
KV_OBJECT_FIELD(_glossMapTexture, Attrs::kvTextureAttr);
KV_FIELD(_glossTextureCoordIndex, kvIntMetaField);
notSaved(KV_FIELD(_configured, kvBoolMetaField));
notSaved(constructed(KV_OBJECT_FIELD(_attrPushLists, Attrs::kvAttrListList)));
notSaved(constructed(KV_OBJECT_FIELD(_attrPopLists, Attrs::kvAttrListList)));
notSaved(KV_FIELD(_useRenderPackage, kvBoolMetaField));
notSaved(KV_FIELD(_discardUnusedImages, kvBoolMetaField));
notSaved(KV_OBJECT_FIELD(_envMapTextureBind, Attrs::kvTextureBindAttr));
notSaved(KV_OBJECT_FIELD(_envMapCoordSource, Attrs::kvTextureCoordSourceAttr));
notSaved(KV_OBJECT_FIELD(_envMapTextureFunc, Attrs::kvTextureFunctionAttr));
notSaved(KV_OBJECT_FIELD(_diffuseCoordSource, Attrs::kvTextureCoordSourceAttr));
notSaved(KV_OBJECT_FIELD(_diffuseTextureFunc, Attrs::kvTextureFunctionAttr));
notSaved(KV_OBJECT_FIELD(_diffuseBlendState, Attrs::kvBlendStateAttr));
notSaved(KV_OBJECT_FIELD(_glossMapTextureBind, Attrs::kvTextureBindAttr));
notSaved(KV_OBJECT_FIELD(_glossMapCoordSource, Attrs::kvTextureCoordSourceAttr));
notSaved(KV_OBJECT_FIELD(_glossMapTextureFunc, Attrs::kvTextureFunctionAttr));
kvEnvironmentMapShader2::_Meta->_abstractProxy = &kvAGLEEnvironmentMapShader::getClassMetaSafe;
KV_FIELDS_END

void kvEnvironmentMapShader2::userInstantiate(bool fromFile) {
    kvGroup::userInstantiate(fromFile);
}

void kvEnvironmentMapShader2::userRelease() {
    destroyAttrs();
    kvGroup::userRelease();
}

bool kvEnvironmentMapShader2::isTransformable() const {
    return kvGroup::isTransformable();
}

// The attributes are made again for the next draw.
void kvEnvironmentMapShader2::reset() {
    destroyAttrs();
    _configured = false;
    kvGroup::reset();
}

void kvEnvironmentMapShader2::setEnvironmentMapTexture(Attrs::kvTextureCubeAttr* texture) {
    kvSmartPointerAssign(_envMapTexture, texture);
    _configured = false;
}

void kvEnvironmentMapShader2::setDiffuseTexture(Attrs::kvTextureBindAttr* bind) {
    kvSmartPointerAssign(_diffuseTextureBind, bind);
    _configured = false;
}

void kvEnvironmentMapShader2::setDiffuseTextureCoordIndex(int index) {
    _diffuseTextureCoordIndex = index;
    _configured = false;
}

void kvEnvironmentMapShader2::setGlossMapTexture(Attrs::kvTextureAttr* texture) {
    kvSmartPointerAssign(_glossMapTexture, texture);
    _configured = false;
}

void kvEnvironmentMapShader2::setGlossTextureCoordIndex(int index) {
    _glossTextureCoordIndex = index;
    _configured = false;
}

void kvEnvironmentMapShader2::setReflectionAmount(float amount) {
    _reflectionAmount = amount;
}

void kvEnvironmentMapShader2::setTransparencyState(bool on) {
    _isTransparent = on;
}

// The passes a configuration put into the push and pop lists, each drawing
// the children with its state as overrides; without passes (no environment
// texture) the children are drawn as a plain group.
KV_TRAVERSAL_RETURN kvEnvironmentMapShader2::shade(kvCommonTraversal* traversal) {
    if (!traversal)
        return KV_TRAVERSAL_CONTINUE;
    if (!_configured)
        configure(traversal->_capabilityManager);
    const int passes = _attrPushLists ? _attrPushLists->getCount() : 0;
    if (passes == 0 || !traversal->_attrStack)
        return kvTraverseGroup(traversal, this);
    kvAttrStackManager* stacks = traversal->_attrStack;
    const bool compound = _useRenderPackage && traversal->_sorter;
    if (compound)
        traversal->_sorter->beginCompoundRenderPackage(_isTransparent, false);
    KV_TRAVERSAL_RETURN result = KV_TRAVERSAL_CONTINUE;
    for (int pass = 0; pass < passes && result != KV_TRAVERSAL_STOP; ++pass) {
        Attrs::kvAttrList* push = _attrPushLists->get(pass);
        Attrs::kvAttrList* pop =
            _attrPopLists && pass < _attrPopLists->getCount() ? _attrPopLists->get(pass) : push;
        for (int i = 0; push && i < push->getCount(); ++i)
            if (Attrs::kvAttr* a = push->get(i))
                stacks->pushOverride(a);
        result = kvTraverseGroup(traversal, this);
        for (int i = pop ? pop->getCount() - 1 : -1; i >= 0; --i)
            if (Attrs::kvAttr* a = pop->get(i))
                stacks->popOverride(a);
    }
    if (compound)
        traversal->_sorter->endCompoundRenderPackage();
    return result;
}

void kvEnvironmentMapShader2::update(kvCommonTraversal*) {}

int kvEnvironmentMapShader2::GetFaceID(const kvVec3f& v) {
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    if (ax > ay && ax > az)
        return v.x < 0 ? 0 : 1;
    if (ay > ax && ay > az)
        return v.y < 0 ? 2 : 3;
    if (az > ax && az > ay)
        return v.z < 0 ? 4 : 5;
    return -1;
}

void kvEnvironmentMapShader2::GetSpherePixel(const kvVec3f& r, Gfx::kvImage* image, int& face,
                                             unsigned char* out) {
    if (!image || !image->_pImage || image->_px == 0 || image->_py == 0)
        return;
    // Scaled so that the major component becomes -1.
    const float major = face <= 1 ? r.x : face <= 3 ? r.y : r.z;
    const kvVec3f d = major != 0 ? r * (-1.0f / major) : r;
    float u = 0, v = 0;
    switch (face) {
    case 0:
        u = (d.z + 1) / 2, v = (1 - d.y) / 2;
        break;
    case 1:
        u = (d.z + 1) / 2, v = 1 - (1 - d.y) / 2;
        break;
    case 2:
        u = (d.x + 1) / 2, v = (1 - d.z) / 2;
        break;
    case 3:
        u = 1 - (d.x + 1) / 2, v = (1 - d.z) / 2;
        break;
    case 4:
        u = 1 - (d.x + 1) / 2, v = (1 - d.y) / 2;
        break;
    default:
        u = (1 - d.x) / 2, v = 1 - (1 - d.y) / 2;
        break;
    }
    const int w = int(image->_px), h = int(image->_py);
    // A fraction of exactly 1 stays on the last column or row.
    const int column = std::clamp(int(u * float(w)), 0, w - 1);
    const int row = std::clamp(int(v * float(h)), 0, h - 1);
    const int components = int(image->_pz);
    std::memcpy(out, image->_pImage + size_t(row * w + column) * size_t(components), size_t(components));
}

void kvEnvironmentMapShader2::GenerateSphereMapData(int width, int height, int bpp, Gfx::kvImage* f0,
                                                    Gfx::kvImage* f1, Gfx::kvImage* f2, Gfx::kvImage* f3,
                                                    Gfx::kvImage* f4, Gfx::kvImage* f5, unsigned char* out) {
    if (width < 2 || height < 2 || bpp <= 0 || !out)
        return;
    Gfx::kvImage* faces[6] = {f0, f1, f2, f3, f4, f5};
    std::vector<unsigned char> hole(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float nx = 2 * (float(x) / float(width - 1) - 0.5f);
            const float ny = 2 * (float(y) / float(height - 1) - 0.5f);
            if (nx * nx + ny * ny > 1)
                continue;
            const float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
            const kvVec3f r(2 * nx * nz, 2 * ny * nz, 2 * nz * nz - 1);
            int face = GetFaceID(r);
            const size_t o = size_t(y) * size_t(width) + size_t(x);
            if (face < 0 || !faces[face] || int(faces[face]->_pz) > bpp) {
                hole[o] = 1;
                continue;
            }
            GetSpherePixel(r, faces[face], face, out + o * size_t(bpp));
        }
    const long total = long(width) * long(height);
    for (long o = 0; o < total; ++o) {
        if (!hole[size_t(o)])
            continue;
        int sums[16] = {};
        int counted = 0;
        for (long c : {o - width, o + width, o - 1, o + 1}) {
            if (c < 0 || c >= total || hole[size_t(c)])
                continue;
            for (int b = 0; b < bpp && b < 16; ++b)
                sums[b] += out[size_t(c) * size_t(bpp) + size_t(b)];
            ++counted;
        }
        if (counted)
            for (int b = 0; b < bpp && b < 16; ++b)
                out[size_t(o) * size_t(bpp) + size_t(b)] = uint8_t(sums[b] / counted);
    }
}

void kvCreateSphereMap(Attrs::kvTextureCubeAttr* cube) {
    if (!cube || cube->getImage(0))
        return;
    Gfx::kvImage* faces[6];
    for (int k = 0; k < 6; ++k) {
        faces[k] = cube->_cubeImage[k];
        if (!faces[k] || !faces[k]->_pImage)
            return;
    }
    const int width = int(faces[0]->_px), height = int(faces[0]->_py);
    const int bpp = int(faces[0]->_bitsRed + faces[0]->_bitsGrn + faces[0]->_bitsBlu + faces[0]->_bitsAlpha +
                        faces[0]->_bitsIdx + faces[0]->_bitsInt + faces[0]->_bitsDepth) /
                    8;
    if (width < 2 || height < 2 || bpp <= 0)
        return;
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * size_t(bpp), 0);
    kvEnvironmentMapShader2::GenerateSphereMapData(width, height, bpp, faces[0], faces[1], faces[2], faces[3],
                                                   faces[4], faces[5], pixels.data());
    auto* image = Gfx::kvImage::_instantiateFromPool(cube->getMemoryPool());
    if (!image)
        return;
    image->setName("SphereImage");
    if (image->load(pixels.data(), faces[0]->getPixelFormat(), width, height)) {
        cube->setImage(image, 0);
        cube->_source = Gfx::KV_GFX_TEXTURE_SOURCE_IMAGE;
    }
    image->release();
}

// One pass: the reflection as a sphere map generated from the cube, added on
// texture unit 0. Without an environment texture there is no pass.
bool kvEnvironmentMapShader2::configure(Gfx::kvCapabilityManager* capabilities) {
    destroyAttrs();
    initStaticAttrs(capabilities);
    initAttrs(capabilities);
    _configured = true;
    if (!_envMapTexture || !_attrPushLists || !_attrPopLists)
        return true;
    _envMapTexture->_applyType = Attrs::kvTextureCubeAttr::SPHERE_MAP;
    if (!_envMapTexture->getImage(0)) {
        kvCreateSphereMap(_envMapTexture);
        if (_discardUnusedImages && _envMapTexture->getImage(0))
            _envMapTexture->releaseImage(Attrs::kvTextureCubeAttr::CUBE_MAP);
    }
    auto* list = Attrs::kvAttrList::_instantiate(getMemoryPool());
    auto* enable = Attrs::kvTextureStateAttr::_instantiate(getMemoryPool());
    if (!list || !enable) {
        if (list)
            list->release();
        if (enable)
            enable->release();
        return true;
    }
    enable->setState(true);
    enable->setUnitID(0);
    for (Attrs::kvAttr* a : std::initializer_list<Attrs::kvAttr*>{_envMapCoordSource, enable,
                                                                  _envMapTextureBind, _envMapTextureFunc})
        if (a)
            list->append(a);
    enable->release();
    _attrPushLists->append(list);
    _attrPopLists->append(list);
    list->release();
    return true;
}

void kvEnvironmentMapShader2::initStaticAttrs(Gfx::kvCapabilityManager*) {}

void kvEnvironmentMapShader2::destroyStaticAttrs() {}

// The per-node attributes of the three textures, all on unit 0.
void kvEnvironmentMapShader2::initAttrs(Gfx::kvCapabilityManager*) {
    if (kvRegistry* registry = kvRegistry::getMainRegistry()) {
        const int section = registry->findSection("SG", true);
        registry->getValue(section, "envMapDiscardUnusedImages", _discardUnusedImages, _discardUnusedImages,
                           true);
    }
    kvMemoryPool* pool = getMemoryPool();
    if (_envMapTexture) {
        _envMapTextureBind = Attrs::kvTextureBindAttr::_instantiate(pool);
        _envMapTextureBind->setTexture(_envMapTexture);
        _envMapTextureBind->setUnitID(0);
        _envMapCoordSource = Attrs::kvTextureCoordSourceAttr::_instantiate(pool);
        _envMapCoordSource->setMode(Gfx::KV_GFX_TEXTURE_COORD_SOURCE_SPHERE_MAP);
        _envMapCoordSource->setUnitID(0);
        _envMapTextureFunc = Attrs::kvTextureFunctionAttr::_instantiate(pool);
        _envMapTextureFunc->_mode = 2; // add
        _envMapTextureFunc->setUnitID(0);
    }
    if (_diffuseTextureBind) {
        _diffuseTextureBind->setUnitID(0);
        _diffuseCoordSource = Attrs::kvTextureCoordSourceAttr::_instantiate(pool);
        _diffuseCoordSource->setMode(Gfx::KV_GFX_TEXTURE_COORD_SOURCE_VERTEX);
        _diffuseCoordSource->setCoordIndex(_diffuseTextureCoordIndex);
        _diffuseTextureFunc = Attrs::kvTextureFunctionAttr::_instantiate(pool);
        _diffuseTextureFunc->_mode = 1; // modulate
    }
    if (_glossMapTexture) {
        _glossMapTextureBind = Attrs::kvTextureBindAttr::_instantiate(pool);
        _glossMapTextureBind->setTexture(_glossMapTexture);
        if (_diffuseCoordSource && _glossTextureCoordIndex == _diffuseTextureCoordIndex) {
            _glossMapCoordSource = _diffuseCoordSource;
            _glossMapCoordSource->incrementRefCount();
        } else {
            _glossMapCoordSource = Attrs::kvTextureCoordSourceAttr::_instantiate(pool);
            _glossMapCoordSource->setMode(Gfx::KV_GFX_TEXTURE_COORD_SOURCE_VERTEX);
            _glossMapCoordSource->setCoordIndex(_glossTextureCoordIndex);
        }
        _glossMapTextureFunc = Attrs::kvTextureFunctionAttr::_instantiate(pool);
        _glossMapTextureFunc->_mode = 0; // replace
    }
}

void kvEnvironmentMapShader2::destroyAttrs() {
    if (_attrPushLists)
        _attrPushLists->setCount(0);
    if (_attrPopLists)
        _attrPopLists->setCount(0);
    _useRenderPackage = false;
    for (Attrs::kvAttr** a :
         std::initializer_list<Attrs::kvAttr**>{reinterpret_cast<Attrs::kvAttr**>(&_envMapTextureBind),
                                                reinterpret_cast<Attrs::kvAttr**>(&_envMapCoordSource),
                                                reinterpret_cast<Attrs::kvAttr**>(&_envMapTextureFunc),
                                                reinterpret_cast<Attrs::kvAttr**>(&_diffuseCoordSource),
                                                reinterpret_cast<Attrs::kvAttr**>(&_diffuseTextureFunc),
                                                reinterpret_cast<Attrs::kvAttr**>(&_diffuseBlendState),
                                                reinterpret_cast<Attrs::kvAttr**>(&_glossMapTextureBind),
                                                reinterpret_cast<Attrs::kvAttr**>(&_glossMapCoordSource),
                                                reinterpret_cast<Attrs::kvAttr**>(&_glossMapTextureFunc)})
        if (*a) {
            (*a)->release();
            *a = nullptr;
        }
}

// kvAGLEEnvironmentMapShader -------------------------------------------------

KV_IMPLEMENT_CLASS(kvAGLEEnvironmentMapShader, kvEnvironmentMapShader2)
KV_FIELDS(kvAGLEEnvironmentMapShader)
notSaved(KV_FIELD(_useCubeMap, kvBoolMetaField));
notSaved(KV_OBJECT_FIELD(_envMapBlendFunc, Attrs::kvBlendFunctionAttr));
notSaved(KV_OBJECT_FIELD(_envMapTextureMatrix, Attrs::kvTextureMatrixAttr));
notSaved(KV_FIELD(_reflectionScale, kvUnsignedCharMetaField))->setDefault(uint8_t(255));
notSaved(KV_OBJECT_FIELD(_scaleTexture, Attrs::kvTextureAttr));
notSaved(KV_OBJECT_FIELD(_scaleTextureBind, Attrs::kvTextureBindAttr));
notSaved(KV_OBJECT_FIELD(_scaleTextureFunc, Attrs::kvTextureFunctionAttr));
kvAGLEEnvironmentMapShader::_Meta->_writeProxy = &kvEnvironmentMapShader2::getClassMetaSafe;
KV_FIELDS_END

void kvAGLEEnvironmentMapShader::userInstantiate(bool fromFile) {
    kvEnvironmentMapShader2::userInstantiate(fromFile);
}

void kvAGLEEnvironmentMapShader::userRelease() {
    kvEnvironmentMapShader2::userRelease();
}

// The amount as a byte scale of the reflection texture, 0..255.
void kvAGLEEnvironmentMapShader::setReflectionAmount(float amount) {
    kvEnvironmentMapShader2::setReflectionAmount(amount);
    const float clamped = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
    _reflectionScale = uint8_t(std::lround(clamped * 255.0f));
}

void kvAGLEEnvironmentMapShader::update(kvCommonTraversal* traversal) {
    kvEnvironmentMapShader2::update(traversal);
}

bool kvAGLEEnvironmentMapShader::configure(Gfx::kvCapabilityManager* capabilities) {
    return kvEnvironmentMapShader2::configure(capabilities);
}

void kvAGLEEnvironmentMapShader::initStaticAttrs(Gfx::kvCapabilityManager* capabilities) {
    kvEnvironmentMapShader2::initStaticAttrs(capabilities);
}

void kvAGLEEnvironmentMapShader::destroyStaticAttrs() {
    kvEnvironmentMapShader2::destroyStaticAttrs();
}

void kvAGLEEnvironmentMapShader::initAttrs(Gfx::kvCapabilityManager* capabilities) {
    kvEnvironmentMapShader2::initAttrs(capabilities);
}

void kvAGLEEnvironmentMapShader::destroyAttrs() {
    kvEnvironmentMapShader2::destroyAttrs();
}

KV_IMPLEMENT_OBJECT_LIST(kvEnvironmentMapShader2List, kvObjectList, kvEnvironmentMapShader2)

// kvDOFShader ----------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvDOFShader, kvGroup)
KV_FIELDS(kvDOFShader)
KV_FIELD(_bEnabled, kvBoolMetaField);
KV_FIELD(_fBlurriness, kvFloatMetaField)->setDefault(2.0f);
KV_FIELD(_fFocusRange, kvFloatMetaField)->setDefault(100.0f);
KV_FIELD(_fHFOV, kvFloatMetaField)->setDefault(-1.0f);
KV_FIELD(_fVFOV, kvFloatMetaField)->setDefault(-1.0f);
KV_FIELD(_fNearClip, kvFloatMetaField)->setDefault(-1.0f);
KV_FIELD(_fFarClip, kvFloatMetaField)->setDefault(-1.0f);
KV_FIELD(_fAspectRatio, kvFloatMetaField)->setDefault(-1.0f);
notSaved(KV_FIELD(_bChanged, kvBoolMetaField))->setDefault(true);
KV_FIELD(_fSmallHFOV, kvFloatMetaField)->setDefault(-1.0f);
KV_FIELD(_fSmallVFOV, kvFloatMetaField)->setDefault(-1.0f);
notSaved(constructed(KV_OBJECT_FIELD(_pTmpAttrList, Attrs::kvNonRefCountedAttrList)));
KV_FIELDS_END

void kvDOFShader::userInstantiate(bool fromFile) {
    kvGroup::userInstantiate(fromFile);
}

void kvDOFShader::userRelease() {
    if (_pTmpAttrList)
        _pTmpAttrList->setCount(0);
    kvGroup::userRelease();
}

void kvDOFShader::reset() {
    _bChanged = true;
    if (_pTmpAttrList)
        _pTmpAttrList->setCount(0);
    kvGroup::reset();
}

void kvDOFShader::appendGeometry(kvGeometry*, Attrs::kvModelViewMatrixAttr*) {}

// The blur passes need a platform set-up this system does not have: the
// children are drawn as a plain group inside one render package.
KV_TRAVERSAL_RETURN kvDOFShader::shade(kvCommonTraversal* traversal) {
    if (!traversal)
        return KV_TRAVERSAL_CONTINUE;
    if (traversal->_sorter)
        traversal->_sorter->beginCompoundRenderPackage(false, false);
    const KV_TRAVERSAL_RETURN result = kvTraverseGroup(traversal, this);
    if (traversal->_sorter)
        traversal->_sorter->endCompoundRenderPackage();
    return result;
}

// kvCartoonShader ------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvCartoonShader, kvGroup)
KV_FIELDS(kvCartoonShader)
KV_OBJECT_FIELD(_oTex, Attrs::kvTextureBindAttr);
KV_OBJECT_FIELD(_sTex, Attrs::kvTextureBindAttr);
notSaved(constructed(KV_OBJECT_FIELD(_mats, Attrs::kvModelViewMatrixAttrList)));
notSaved(constructed(KV_OBJECT_FIELD(_geoms, kvGeometryList)));
KV_FIELD(_oTexCoordIndex, kvIntMetaField);
KV_FIELD(_sTexCoordIndex, kvIntMetaField);
KV_FIELD(_lightPosition, kvVec4fMetaField)->setDefault(kvVec4f(0, 0, 0, 1));
KV_FIELD(_m, kvMatrix44fMetaField);
KV_OBJECT_FIELD(_ts, kvTransformSource);
KV_OBJECT_FIELD(_light, Attrs::kvLightAttr);
constructed(KV_OBJECT_FIELD(_savedTraversalFunctions, kvTraversalFunctionList));
constructed(KV_OBJECT_FIELD(_geometryMetaObjects, Core::kvMetaObjectList));
notSaved(constructed(KV_OBJECT_FIELD(_tcs0, Attrs::kvTextureCoordSourceAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_tcs1, Attrs::kvTextureCoordSourceAttr)));
KV_FIELDS_END

namespace {
void clearQueued(Attrs::kvModelViewMatrixAttrList* mats, kvGeometryList* geoms) {
    if (mats)
        mats->setCount(0);
    if (geoms)
        geoms->setCount(0);
}

void queue(Attrs::kvModelViewMatrixAttrList* mats, kvGeometryList* geoms, kvGeometry* geometry,
           Attrs::kvModelViewMatrixAttr* modelView) {
    if (!geometry || !mats || !geoms)
        return;
    geoms->append(geometry);
    mats->append(modelView);
}
} // namespace

void kvCartoonShader::userInstantiate(bool fromFile) {
    kvGroup::userInstantiate(fromFile);
}

void kvCartoonShader::userRelease() {
    clearQueued(_mats, _geoms);
    kvGroup::userRelease();
}

void kvCartoonShader::reset() {
    clearQueued(_mats, _geoms);
    kvGroup::reset();
}

void kvCartoonShader::setOutlineTexture(Attrs::kvTextureBindAttr* bind) {
    kvSmartPointerAssign(_oTex, bind);
}

void kvCartoonShader::setShadeTexture(Attrs::kvTextureBindAttr* bind) {
    kvSmartPointerAssign(_sTex, bind);
}

void kvCartoonShader::setOutlineTextureCoordIndex(int index) {
    _oTexCoordIndex = index;
}

void kvCartoonShader::setShadeTextureCoordIndex(int index) {
    _sTexCoordIndex = index;
}

void kvCartoonShader::appendGeometry(kvGeometry* geometry, Attrs::kvModelViewMatrixAttr* modelView) {
    queue(_mats, _geoms, geometry, modelView);
}

// The subtree is drawn plainly, also when a texture is missing (it never
// vanishes); the queues of the collecting walk are emptied.
KV_TRAVERSAL_RETURN kvCartoonShader::shade(kvCommonTraversal* traversal) {
    clearQueued(_mats, _geoms);
    return traversal ? kvTraverseGroup(traversal, this) : KV_TRAVERSAL_CONTINUE;
}

// kvBumpMapShader ------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvBumpMapShader, kvGroup)
KV_FIELDS(kvBumpMapShader)
KV_OBJECT_FIELD(_bumpTex, Attrs::kvTextureBindAttr);
KV_OBJECT_FIELD(_invBumpTex, Attrs::kvTextureBindAttr);
notSaved(constructed(KV_OBJECT_FIELD(_mats, Attrs::kvModelViewMatrixAttrList)));
notSaved(constructed(KV_OBJECT_FIELD(_geoms, kvGeometryList)));
KV_FIELD(_bumpTexCoordIndex, kvIntMetaField)->setDefault(-1);
KV_FIELD(_reservedTexCoordIndex, kvIntMetaField)->setDefault(-1);
constructed(KV_OBJECT_FIELD(_lightPositions, Math::kvVec3fList));
constructed(KV_OBJECT_FIELD(_lightIntensities, Core::kvFloatList));
KV_FIELD(_lightMask, kvUnsignedCharMetaField)->setDefault(uint8_t(255));
KV_FIELD(_strength, kvFloatMetaField)->setDefault(1.0f);
KV_FIELD(_ambient, kvUnsignedCharMetaField)->setDefault(uint8_t(16));
KV_FIELD(_diffuse, kvFloatMetaField)->setDefault(0.2f);
KV_FIELD(_m, kvMatrix44fMetaField);
KV_OBJECT_FIELD(_ts, kvTransformSource);
constructed(KV_OBJECT_FIELD(_lights, Attrs::kvLightList));
KV_FIELD(_diffuseMaterial, kvVec3fMetaField)->setDefault(kvVec3f(1, 1, 1));
KV_OBJECT_FIELD(_bumpTexImage, Gfx::kvImage);
notSaved(KV_OBJECT_FIELD(_bumpTex1, Attrs::kvTextureBindAttr));
notSaved(KV_OBJECT_FIELD(_unused, Attrs::kvTextureBindAttr));
notSaved(KV_OBJECT_FIELD(_materialTex, Attrs::kvTextureBindAttr));
constructed(KV_OBJECT_FIELD(_bumpTextureCoordSource, Attrs::kvTextureCoordSourceAttr));
constructed(KV_OBJECT_FIELD(_shiftedTextureCoordSource, Attrs::kvTextureCoordSourceAttr));
notSaved(constructed(KV_OBJECT_FIELD(_geomHasTexture, Core::kvBitMask)));
KV_OBJECT_FIELD(_bumpTex2, Attrs::kvTextureBindAttr);
KV_OBJECT_FIELD(_normalTexture, Attrs::kvTextureBindAttr);
KV_FIELDS_END

void kvBumpMapShader::userInstantiate(bool fromFile) {
    kvGroup::userInstantiate(fromFile);
}

void kvBumpMapShader::userRelease() {
    clearQueued(_mats, _geoms);
    kvGroup::userRelease();
}

void kvBumpMapShader::reset() {
    clearQueued(_mats, _geoms);
    kvGroup::reset();
}

void kvBumpMapShader::setBumpTexture(Attrs::kvTextureBindAttr* bind) {
    kvSmartPointerAssign(_bumpTex, bind);
}

void kvBumpMapShader::setBumpTextureCoordIndex(int index) {
    _bumpTexCoordIndex = index;
}

void kvBumpMapShader::setReservedTextureCoordIndex(int index) {
    _reservedTexCoordIndex = index;
}

void kvBumpMapShader::setInverseBumpTexture(Attrs::kvTextureBindAttr* bind) {
    kvSmartPointerAssign(_invBumpTex, bind);
}

void kvBumpMapShader::appendGeometry(kvGeometry* geometry, Attrs::kvModelViewMatrixAttr* modelView) {
    queue(_mats, _geoms, geometry, modelView);
}

// The subtree is drawn plainly: the collected geometry is never left undrawn.
KV_TRAVERSAL_RETURN kvBumpMapShader::shade(kvCommonTraversal* traversal) {
    clearQueued(_mats, _geoms);
    return traversal ? kvTraverseGroup(traversal, this) : KV_TRAVERSAL_CONTINUE;
}

std::array<unsigned char, 3> range_compress(const kvVec3f& v) {
    std::array<unsigned char, 3> out{};
    for (int c = 0; c < 3; ++c) {
        const float value = (v[c] + 1.0f) * 127.5f;
        out[size_t(c)] = value >= 255.0f ? 255 : value <= 0.0f ? 0 : uint8_t(value);
    }
    return out;
}

void bumpmap_to_normalmap(const unsigned char* src, int w, int h, unsigned char* dst, float* scale) {
    if (!src || !dst || !scale || w < 1 || h < 1)
        return;
    float s[3] = {scale[0], scale[1], scale[2]};
    if (s[0] == 0 || s[1] == 0 || s[2] == 0) {
        const float r = float(w) / float(h);
        s[0] = r >= 1 ? r : 1;
        s[1] = r >= 1 ? 1 : 1 / r;
        s[2] = 1;
    }
    auto at = [&](int x, int y) { return dst + (size_t(y) * size_t(w) + size_t(x)) * 3; };
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            const float dx = (float(src[y * w + x + 1]) - float(src[y * w + x - 1])) / 255.0f;
            const float dy = (float(src[(y + 1) * w + x]) - float(src[(y - 1) * w + x])) / 255.0f;
            kvVec3f n(-2 * dx * s[0], -2 * dy * s[1], 4 * s[2]);
            const float length = n.length();
            if (length > 0)
                n = n * (1.0f / length);
            const std::array<unsigned char, 3> bytes = range_compress(n);
            std::memcpy(at(x, y), bytes.data(), 3);
        }
    if (w >= 3 && h >= 3)
        for (int x = 1; x + 1 < w; ++x) {
            std::memcpy(at(x, 0), at(x, 1), 3);
            std::memcpy(at(x, h - 1), at(x, h - 2), 3);
        }
    if (w >= 3)
        for (int y = 0; y < h; ++y) {
            std::memcpy(at(0, y), at(1, y), 3);
            std::memcpy(at(w - 1, y), at(w - 2, y), 3);
        }
}

Gfx::kvImage* kvBumpMapShader::createNormalImage(Gfx::kvImage* height, float strength) {
    if (!height || !height->_pImage || height->_px == 0 || height->_py == 0)
        return nullptr;
    const int w = int(height->_px), h = int(height->_py);
    std::vector<unsigned char> normals(size_t(w) * size_t(h) * 3, 0);
    float scale[3] = {1, 1, strength != 0 ? 1 / strength : 0};
    bumpmap_to_normalmap(height->_pImage, w, h, normals.data(), scale);
    Gfx::kvImage* image = Gfx::kvImage::_instantiateFromPool(height->getMemoryPool());
    if (image && !image->load(normals.data(), Gfx::KV_GFX_TEXTURE_FORMAT_RGB_888_24, w, h)) {
        image->release();
        return nullptr;
    }
    return image;
}

} // namespace Zuz::Sg
