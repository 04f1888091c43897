#pragma once

// Shader nodes: groups that draw their subtree once per pass with the pass's
// attributes, and the data/processor pair a simple shader is built from.

#include <cstdint>

#include "engine/attrs/kvAttr.h"
#include "engine/attrs/kvAttrLists.h"
#include "engine/core/object/kvBitMask.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/math/kvMathLists.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvTraversal.h"

namespace Zuz::Core {
class kvMetaEnum;
}
namespace Zuz::Gfx {
class kvCapabilityManager;
}
namespace Zuz::Utils {
class kvDataPumpInfo;
class kvDataPumpManager;
} // namespace Zuz::Utils

namespace Zuz::Attrs {
class kvTextureAttr;
class kvMipMapAttr;
class kvTextureFunctionAttr;
class kvBlendFunctionAttr;
} // namespace Zuz::Attrs

namespace Zuz::Sg {

class kvCommonTraversal;
class kvShaderProcessor;
class kvShaderData;

class kvShader : public kvGroup {
    KV_DECLARE_CLASS(kvShader)

public:
    enum CHILD_MODE : int32_t { ONE_PER_PASS = 0, ALL_PER_PASS = 1 };
    static Core::kvMetaEnum* getCHILD_MODEMetaEnum();
    static inline Core::kvMetaEnum* CHILD_MODE_Meta = nullptr;

    void userInstantiate(bool bootstrap) override;
    void reset() override;
    bool isChildrenOrdered() const override { return true; }

    int getPassCount() const;
    // Sizes the pass lists: a new empty attribute list per new pass; every
    // pass loses its matrix and model-view attribute and is switched on.
    void setPassCount(int count);
    void appendAttr(int pass, Attrs::kvAttr* attr);
    Attrs::kvAttr* getAttr(int pass, int index) const;
    void removeAllPasses();
    void setMatrix(int pass, const Math::kvMatrix44f& matrix);
    void setPassState(int pass, bool on);
    // Whether pass i is drawn (its bit of the pass mask).
    bool getPassState(int pass) const;
    // The pass's model-view attribute, or null.
    Attrs::kvAttr* getModelViewMatrix(int pass) const;
    // The pass's matrix, or null when the pass has none.
    Math::kvMatrix44f* getMatrix(int pass) const;

    Attrs::kvAttrListList* _attrLists = nullptr;
    int32_t _defaultPass = -1;
    bool _passInherit = false;
    Math::kvMatrix44fList* _transformList = nullptr;
    Attrs::kvModelViewMatrixAttrList* _mvmList = nullptr;
    Core::kvBitMask* _passMask = nullptr;
    int32_t _childMode = ONE_PER_PASS;
    KV_FIELD_HANDLES(_attrLists, _defaultPass, _passInherit, _transformList, _mvmList, _passMask, _childMode)
};

// A shader node that configures itself once for the machine's capabilities and
// then shades its subtree on every draw.
class kvShader2 : public kvGroup {
    KV_DECLARE_CLASS(kvShader2)

public:
    void userInstantiate(bool bootstrap) override;
    void reset() override;

    virtual bool configureRequired();
    virtual bool configure(Gfx::kvCapabilityManager* capabilities) = 0;
    virtual void update(kvCommonTraversal* traversal);
    virtual KV_TRAVERSAL_RETURN shade(kvCommonTraversal* traversal) = 0;
    virtual bool isTransparent() const { return _isTransparent; }
    virtual void setRenderPackageState(bool on) { _useRenderPackage = on; }
    virtual bool getRenderPackageState() const { return _useRenderPackage; }

    bool _isTransparent = false;
    bool _configured = false;
    bool _useRenderPackage = false;
    KV_FIELD_HANDLES(_isTransparent, _configured, _useRenderPackage)
};

// The per-pass lists of a simple shader: what each pass pushes and pops and
// which children it draws.
class kvShaderData : public Core::kvObject {
    KV_DECLARE_CLASS(kvShaderData)

public:
    void postFileRead() override;

    virtual void setPassCount(int count);
    virtual void appendPass(Attrs::kvAttrList* push, Attrs::kvAttrList* pop, kvNodeList* children);
    virtual void removeAll();

    int getPassCount() const;
    void setPushList(int pass, Attrs::kvAttrList* list);
    void setPopList(int pass, Attrs::kvAttrList* list);
    void setChildList(int pass, kvNodeList* list);

    Attrs::kvAttrListList* _attrPushLists = nullptr;
    Attrs::kvAttrListList* _attrPopLists = nullptr;
    Utils::kvDataPumpInfo* _dataPumps = nullptr;
    kvNodeListList* _childLists = nullptr;
    KV_FIELD_HANDLES(_attrPushLists, _attrPopLists, _dataPumps, _childLists)
};

// The same lists, rebuilt at run time and never written to scene files.
class kvTransientShaderData : public kvShaderData {
    KV_DECLARE_CLASS(kvTransientShaderData)

public:
    KV_FIELD_HANDLES(_attrPushLists, _attrPopLists, _dataPumps, _childLists)
};

// What a simple shader does with its data; the base does nothing.
class kvSimpleShader;
class kvShaderProcessor : public Core::kvObject {
    KV_DECLARE_CLASS(kvShaderProcessor)

public:
    virtual bool configureRequired(kvSimpleShader* shader);
    virtual bool configure(kvSimpleShader* shader, Gfx::kvCapabilityManager* capabilities);
    virtual void update(kvSimpleShader* shader, kvCommonTraversal* traversal);
    virtual KV_TRAVERSAL_RETURN shade(kvSimpleShader* shader, kvCommonTraversal* traversal);
};

class kvSimpleShader : public kvShader2 {
    KV_DECLARE_CLASS(kvSimpleShader)

public:
    bool configureRequired() override;
    bool configure(Gfx::kvCapabilityManager* capabilities) override;
    void update(kvCommonTraversal* traversal) override;
    KV_TRAVERSAL_RETURN shade(kvCommonTraversal* traversal) override;
    virtual void setShaderData(kvShaderData* data);
    virtual void setShaderProcessor(kvShaderProcessor* processor);
    // A pass at or past the mask's end grows it (new passes on) before the
    // bit is set; a pass past the end counts as on.
    void setPassState(int pass, bool on);
    bool getPassState(int pass) const;

    kvShaderData* _shaderData = nullptr;
    kvShaderProcessor* _processor = nullptr;
    Core::kvBitMask* _passMask = nullptr;
    Utils::kvDataPumpManager* _dataPumpManager = nullptr;
    KV_FIELD_HANDLES(_shaderData, _processor, _passMask, _dataPumpManager)
};

class kvMultiTextureShader : public kvShader {
    KV_DECLARE_CLASS(kvMultiTextureShader)

public:
    void postRead() override;
    void reset() override;

    // Layer i is pass i: texture function, coordinate source, bind and state.
    void setTexture(int layer, Attrs::kvTextureAttr* texture, Attrs::kvMipMapAttr* mipmap = nullptr);
    void setTextureState(int layer, bool on);
    void setTextureFunction(int layer, int function);
    void setTextureCoordSource(int layer, int index);
    void setTextureCoordSource(int layer, Gfx::KV_GFX_TEXTURE_COORD_SOURCE mode);
    static int processFunction(int function, Attrs::kvTextureFunctionAttr* outFunction,
                               Attrs::kvBlendFunctionAttr* outBlend, bool queryOnly);
    // Packs the layers into as few render passes as the texture units allow.
    void optimizePasses();

    uint16_t _numTextureStages = 1;
    uint16_t _numTotalPasses = 0;
    bool _isOptimized = false;
    Attrs::kvAttrListList* _platformAttrLists = nullptr;
    KV_FIELD_HANDLES(_numTextureStages, _numTotalPasses, _isOptimized, _platformAttrLists)
};

// A function whose result (an object the caller owns one count of, or null)
// text-defined shaders take as a field value.
class kvShaderFunction : public Core::kvObject {
    KV_DECLARE_CLASS(kvShaderFunction)

public:
    virtual Core::kvObject* apply() = 0;
};

} // namespace Zuz::Sg
