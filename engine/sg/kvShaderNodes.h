#pragma once

// Shader groups that draw their subtree with a built-in effect: environment
// mapping (with its OpenGL form), depth of field, cartoon and bump mapping.

#include <array>
#include <cstdint>

#include "engine/attrs/kvAttr.h"
#include "engine/attrs/kvAttrLists.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/attrs/kvTextureCubeAttr.h"
#include "engine/attrs/kvTextureFunctionAttr.h"
#include "engine/core/object/kvBitMask.h"
#include "engine/core/object/kvObjectListList.h"
#include "engine/math/kvMathLists.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvTransformSource.h"
#include "engine/sg/kvTraversal.h"

namespace Zuz::Gfx {
class kvCapabilityManager;
}

namespace Zuz::Sg {

class kvCommonTraversal;

// Reflects a cube map over its subtree, with an optional diffuse texture and
// gloss map. Instances are always of the back end's form.
class kvEnvironmentMapShader2 : public kvGroup {
    KV_DECLARE_CLASS(kvEnvironmentMapShader2)

public:
    void userInstantiate(bool fromFile) override;
    void userRelease() override;
    bool isTransformable() const override;
    void reset() override;

    virtual void setEnvironmentMapTexture(Attrs::kvTextureCubeAttr* texture);
    virtual void setDiffuseTexture(Attrs::kvTextureBindAttr* bind);
    virtual void setDiffuseTextureCoordIndex(int index);
    virtual void setGlossMapTexture(Attrs::kvTextureAttr* texture);
    virtual void setGlossTextureCoordIndex(int index);
    virtual void setReflectionAmount(float amount);
    virtual void setTransparencyState(bool on);
    virtual KV_TRAVERSAL_RETURN shade(kvCommonTraversal* traversal);
    virtual void update(kvCommonTraversal* traversal);
    virtual void setSelfShadowState(bool on) { _selfShadow = on; }
    virtual bool getSelfShadowState() const { return _selfShadow; }
    virtual bool configure(Gfx::kvCapabilityManager* capabilities);
    virtual void initStaticAttrs(Gfx::kvCapabilityManager* capabilities);
    virtual void destroyStaticAttrs();
    virtual void initAttrs(Gfx::kvCapabilityManager* capabilities);
    virtual void destroyAttrs();

    // The sphere map of six cube faces (w x h pixels of bpp bytes): each
    // pixel inside the inscribed circle shows the face its reflected
    // direction meets; ties and missing faces take their neighbours' average.
    static void GenerateSphereMapData(int width, int height, int bytesPerPixel, Gfx::kvImage* f0,
                                      Gfx::kvImage* f1, Gfx::kvImage* f2, Gfx::kvImage* f3, Gfx::kvImage* f4,
                                      Gfx::kvImage* f5, unsigned char* out);
    // The face a direction meets (FACE_NEG_X 0 ... FACE_POS_Z 5), -1 on a tie.
    static int GetFaceID(const Math::kvVec3f& v);
    static void GetSpherePixel(const Math::kvVec3f& r, Gfx::kvImage* image, int& face, unsigned char* out);

    Attrs::kvTextureCubeAttr* _envMapTexture = nullptr;
    Attrs::kvTextureBindAttr* _diffuseTextureBind = nullptr;
    int32_t _diffuseTextureCoordIndex = 0;
    float _reflectionAmount = 1.0f;
    bool _isTransparent = false;
    Attrs::kvTextureAttr* _glossMapTexture = nullptr;
    int32_t _glossTextureCoordIndex = 0;
    bool _configured = false;
    Attrs::kvAttrListList* _attrPushLists = nullptr;
    Attrs::kvAttrListList* _attrPopLists = nullptr;
    bool _useRenderPackage = false;
    bool _discardUnusedImages = false;
    Attrs::kvTextureBindAttr* _envMapTextureBind = nullptr;
    Attrs::kvTextureCoordSourceAttr* _envMapCoordSource = nullptr;
    Attrs::kvTextureFunctionAttr* _envMapTextureFunc = nullptr;
    Attrs::kvTextureCoordSourceAttr* _diffuseCoordSource = nullptr;
    Attrs::kvTextureFunctionAttr* _diffuseTextureFunc = nullptr;
    Attrs::kvBlendStateAttr* _diffuseBlendState = nullptr;
    Attrs::kvTextureBindAttr* _glossMapTextureBind = nullptr;
    Attrs::kvTextureCoordSourceAttr* _glossMapCoordSource = nullptr;
    Attrs::kvTextureFunctionAttr* _glossMapTextureFunc = nullptr;
    KV_FIELD_HANDLES(_envMapTexture, _diffuseTextureBind, _diffuseTextureCoordIndex, _reflectionAmount,
                     _isTransparent, _glossMapTexture, _glossTextureCoordIndex, _configured, _attrPushLists,
                     _attrPopLists, _useRenderPackage, _discardUnusedImages, _envMapTextureBind,
                     _envMapCoordSource, _envMapTextureFunc, _diffuseCoordSource, _diffuseTextureFunc,
                     _diffuseBlendState, _glossMapTextureBind, _glossMapCoordSource, _glossMapTextureFunc)

private:
    bool _selfShadow = false; // run-time switch of the shadow pass, not a field
};

class kvAGLEEnvironmentMapShader : public kvEnvironmentMapShader2 {
    KV_DECLARE_CLASS(kvAGLEEnvironmentMapShader)

public:
    void userInstantiate(bool fromFile) override;
    void userRelease() override;
    void setReflectionAmount(float amount) override;
    void update(kvCommonTraversal* traversal) override;
    bool configure(Gfx::kvCapabilityManager* capabilities) override;
    void initStaticAttrs(Gfx::kvCapabilityManager* capabilities) override;
    void destroyStaticAttrs() override;
    void initAttrs(Gfx::kvCapabilityManager* capabilities) override;
    void destroyAttrs() override;

    bool _useCubeMap = false;
    Attrs::kvBlendFunctionAttr* _envMapBlendFunc = nullptr;
    Attrs::kvTextureMatrixAttr* _envMapTextureMatrix = nullptr;
    uint8_t _reflectionScale = 255;
    Attrs::kvTextureAttr* _scaleTexture = nullptr;
    Attrs::kvTextureBindAttr* _scaleTextureBind = nullptr;
    Attrs::kvTextureFunctionAttr* _scaleTextureFunc = nullptr;
    KV_FIELD_HANDLES(_useCubeMap, _envMapBlendFunc, _envMapTextureMatrix, _reflectionScale, _scaleTexture,
                     _scaleTextureBind, _scaleTextureFunc)
};

KV_OBJECT_LIST_CLASS(kvEnvironmentMapShader2List, kvEnvironmentMapShader2)

// Normals of a height map: src one byte per pixel (rows of w), dst three
// bytes per pixel; scale multiplies each normal before it is normalised.
void bumpmap_to_normalmap(const unsigned char* src, int width, int height, unsigned char* dst, float* scale);
// Each component c as the byte trunc((c + 1) x 127.5), at most 255.
std::array<unsigned char, 3> range_compress(const Math::kvVec3f& v);

// Makes image 0 of the cube attribute: the sphere map of its six faces
// (nothing when a face is missing or the cube already has one).
void kvCreateSphereMap(Attrs::kvTextureCubeAttr* cube);

// Blurs what lies outside the focus range; the depth-of-field camera sets
// the view fields.
class kvDOFShader : public kvGroup {
    KV_DECLARE_CLASS(kvDOFShader)

public:
    void userInstantiate(bool fromFile) override;
    void userRelease() override;
    void reset() override;
    virtual void appendGeometry(kvGeometry* geometry, Attrs::kvModelViewMatrixAttr* modelView);
    KV_TRAVERSAL_RETURN shade(kvCommonTraversal* traversal);

    bool _bEnabled = false;
    float _fBlurriness = 2.0f;
    float _fFocusRange = 100.0f;
    float _fHFOV = -1.0f;
    float _fVFOV = -1.0f;
    float _fNearClip = -1.0f;
    float _fFarClip = -1.0f;
    float _fAspectRatio = -1.0f;
    bool _bChanged = true;
    float _fSmallHFOV = -1.0f;
    float _fSmallVFOV = -1.0f;
    Attrs::kvNonRefCountedAttrList* _pTmpAttrList = nullptr;
    KV_FIELD_HANDLES(_bEnabled, _fBlurriness, _fFocusRange, _fHFOV, _fVFOV, _fNearClip, _fFarClip,
                     _fAspectRatio, _bChanged, _fSmallHFOV, _fSmallVFOV, _pTmpAttrList)
};

// Draws its geometry with an outline texture and a light-dependent shade ramp.
class kvCartoonShader : public kvGroup {
    KV_DECLARE_CLASS(kvCartoonShader)

public:
    void userInstantiate(bool fromFile) override;
    void userRelease() override;
    void reset() override;
    virtual void setOutlineTexture(Attrs::kvTextureBindAttr* bind);
    virtual void setShadeTexture(Attrs::kvTextureBindAttr* bind);
    virtual void setOutlineTextureCoordIndex(int index);
    virtual void setShadeTextureCoordIndex(int index);
    // Queues a geometry with its model-view for this frame's shading.
    virtual void appendGeometry(kvGeometry* geometry, Attrs::kvModelViewMatrixAttr* modelView);
    KV_TRAVERSAL_RETURN shade(kvCommonTraversal* traversal);

    Attrs::kvTextureBindAttr* _oTex = nullptr;
    Attrs::kvTextureBindAttr* _sTex = nullptr;
    Attrs::kvModelViewMatrixAttrList* _mats = nullptr;
    kvGeometryList* _geoms = nullptr;
    int32_t _oTexCoordIndex = 0;
    int32_t _sTexCoordIndex = 0;
    Math::kvVec4f _lightPosition{0, 0, 0, 1};
    Math::kvMatrix44f _m = Math::kvMatrix44f::identityMatrix;
    kvTransformSource* _ts = nullptr;
    Attrs::kvLightAttr* _light = nullptr;
    kvTraversalFunctionList* _savedTraversalFunctions = nullptr;
    Core::kvMetaObjectList* _geometryMetaObjects = nullptr;
    Attrs::kvTextureCoordSourceAttr* _tcs0 = nullptr;
    Attrs::kvTextureCoordSourceAttr* _tcs1 = nullptr;
    KV_FIELD_HANDLES(_oTex, _sTex, _mats, _geoms, _oTexCoordIndex, _sTexCoordIndex, _lightPosition, _m, _ts,
                     _light, _savedTraversalFunctions, _geometryMetaObjects, _tcs0, _tcs1)
};

// Lights its geometry per pixel from a bump texture and up to eight lights.
class kvBumpMapShader : public kvGroup {
    KV_DECLARE_CLASS(kvBumpMapShader)

public:
    void userInstantiate(bool fromFile) override;
    void userRelease() override;
    void reset() override;
    virtual void setBumpTexture(Attrs::kvTextureBindAttr* bind);
    virtual void setBumpTextureCoordIndex(int index);
    virtual void setReservedTextureCoordIndex(int index);
    virtual void setInverseBumpTexture(Attrs::kvTextureBindAttr* bind);
    virtual void appendGeometry(kvGeometry* geometry, Attrs::kvModelViewMatrixAttr* modelView);
    KV_TRAVERSAL_RETURN shade(kvCommonTraversal* traversal);
    // A tangent-space normal image (RGB) of an 8-bit height image; the caller
    // owns it. Null without a height image.
    static Gfx::kvImage* createNormalImage(Gfx::kvImage* height, float strength);

    Attrs::kvTextureBindAttr* _bumpTex = nullptr;
    Attrs::kvTextureBindAttr* _invBumpTex = nullptr;
    Attrs::kvModelViewMatrixAttrList* _mats = nullptr;
    kvGeometryList* _geoms = nullptr;
    int32_t _bumpTexCoordIndex = -1;
    int32_t _reservedTexCoordIndex = -1;
    Math::kvVec3fList* _lightPositions = nullptr;
    Core::kvFloatList* _lightIntensities = nullptr;
    uint8_t _lightMask = 255;
    float _strength = 1.0f;
    uint8_t _ambient = 16;
    float _diffuse = 0.2f;
    Math::kvMatrix44f _m = Math::kvMatrix44f::identityMatrix;
    kvTransformSource* _ts = nullptr;
    Attrs::kvLightList* _lights = nullptr;
    Math::kvVec3f _diffuseMaterial{1, 1, 1};
    Gfx::kvImage* _bumpTexImage = nullptr;
    Attrs::kvTextureBindAttr* _bumpTex1 = nullptr;
    Attrs::kvTextureBindAttr* _unused = nullptr;
    Attrs::kvTextureBindAttr* _materialTex = nullptr;
    Attrs::kvTextureCoordSourceAttr* _bumpTextureCoordSource = nullptr;
    Attrs::kvTextureCoordSourceAttr* _shiftedTextureCoordSource = nullptr;
    Core::kvBitMask* _geomHasTexture = nullptr;
    Attrs::kvTextureBindAttr* _bumpTex2 = nullptr;
    Attrs::kvTextureBindAttr* _normalTexture = nullptr;
    KV_FIELD_HANDLES(_bumpTex, _invBumpTex, _mats, _geoms, _bumpTexCoordIndex, _reservedTexCoordIndex,
                     _lightPositions, _lightIntensities, _lightMask, _strength, _ambient, _diffuse, _m, _ts,
                     _lights, _diffuseMaterial, _bumpTexImage, _bumpTex1, _unused, _materialTex,
                     _bumpTextureCoordSource, _shiftedTextureCoordSource, _geomHasTexture, _bumpTex2,
                     _normalTexture)
};

} // namespace Zuz::Sg
