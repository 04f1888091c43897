#pragma once

// Matrix attributes of the fixed pipeline and the per-unit texture-stage
// attributes: model-view, projection, vertex-blend and texture matrices,
// texture unit switches and coordinate sources.

#include <cstdint>

#include "engine/attrs/kvUnitAttr.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/math/kvMatrix44f.h"

namespace Zuz::Attrs {

#define KV_MATRIX_ATTR_OPERATIONS                                                                            \
    KV_ATTR_OVERLOADS                                                                                        \
    void apply(Gfx::kvVisualContext* vc) override;                                                           \
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;                                              \
    bool compile(void* parameters) const override;                                                           \
    virtual void setMatrix(const Math::kvMatrix44f& m) {                                                     \
        _m = m;                                                                                              \
    }

class kvModelViewMatrixAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvModelViewMatrixAttr)
    KV_MATRIX_ATTR_OPERATIONS
    // The shared identity model-view attribute (made on first request).
    static kvModelViewMatrixAttr* getIdentityAttr();
    static void userUnregister();
    Math::kvMatrix44f _m = Math::kvMatrix44f::identityMatrix;
    KV_FIELD_HANDLES(_m)
};

class kvProjectionMatrixAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvProjectionMatrixAttr)
    KV_MATRIX_ATTR_OPERATIONS
    Math::kvMatrix44f _m = Math::kvMatrix44f::identityMatrix;
    KV_FIELD_HANDLES(_m)
};

class kvVertexBlendMatrixAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvVertexBlendMatrixAttr)
    KV_MATRIX_ATTR_OPERATIONS
    KV_UNIT_ATTR(kvVertexBlendMatrixAttr, _blendMatID)
    int getUnitCount(Gfx::kvCapabilityManager* caps) override;
    Math::kvMatrix44f _m = Math::kvMatrix44f::identityMatrix;
    uint16_t _blendMatID = 0;
    KV_FIELD_HANDLES(_m, _blendMatID)
};

class kvTextureMatrixAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvTextureMatrixAttr)
    KV_MATRIX_ATTR_OPERATIONS
    KV_UNIT_ATTR(kvTextureMatrixAttr, _unitID)
    int getUnitCount(Gfx::kvCapabilityManager* caps) override;
    Math::kvMatrix44f _m = Math::kvMatrix44f::identityMatrix;
    int32_t _unitID = 0;
    int16_t _outputElementCount = -1;
    bool _isProjective = false;
    KV_FIELD_HANDLES(_m, _unitID, _outputElementCount, _isProjective)
};

class kvTexGenMatrixAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvTexGenMatrixAttr)
    KV_ATTR_OVERLOADS
    KV_UNIT_ATTR(kvTexGenMatrixAttr, _unitID)
    bool compile(void* parameters) const override;
    virtual void setMatrix(const Math::kvMatrix44f& matrix) { m = matrix; }
    Math::kvMatrix44f m = Math::kvMatrix44f::identityMatrix;
    int32_t _unitID = 0;
    KV_FIELD_HANDLES(m, _unitID)
};

// A per-unit switch.
// clang-format off
#define KV_UNIT_SWITCH_ATTR(X)                                                                             \
    class X : public kvVisualAttribute {                                                                   \
        KV_DECLARE_CLASS(X)                                                                                \
        KV_ATTR_OVERLOADS                                                                                  \
        KV_UNIT_ATTR(X, _unitID)                                                                           \
        void apply(Gfx::kvVisualContext* vc) override;                                                     \
        void synchronizeDefault(Gfx::kvVisualContext* vc) override;                                        \
        bool compile(void* parameters) const override;                                                     \
        int getUnitCount(Gfx::kvCapabilityManager* caps) override;                                         \
        virtual void setState(bool on) { _enabled = on; }                                                  \
        bool _enabled = false;                                                                             \
        int32_t _unitID = 0;                                                                               \
        KV_FIELD_HANDLES(_enabled, _unitID)                                                                \
    };
// clang-format on

KV_UNIT_SWITCH_ATTR(kvTextureStateAttr)
KV_UNIT_SWITCH_ATTR(kvTextureMatrixStateAttr)

class kvTextureCoordSourceAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvTextureCoordSourceAttr)
    KV_ATTR_OVERLOADS
    KV_UNIT_ATTR(kvTextureCoordSourceAttr, _unitID)
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    bool compile(void* parameters) const override;
    int getUnitCount(Gfx::kvCapabilityManager* caps) override;
    virtual void setMode(Gfx::KV_GFX_TEXTURE_COORD_SOURCE mode) { _mode = mode; }
    virtual void setCoordIndex(int index) { _texCoordIndex = index; }
    int32_t _mode = 0;
    int32_t _texCoordIndex = 0;
    int32_t _unitID = 0;
    KV_FIELD_HANDLES(_mode, _texCoordIndex, _unitID)
};

class kvTextureAddressModeAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvTextureAddressModeAttr)
    KV_ATTR_OVERLOADS
    bool compile(void* parameters) const override;
    virtual void setState(bool on) { _enabled = on; }
    bool _enabled = true;
    int32_t _wrapS = 1;
    KV_FIELD_HANDLES(_enabled, _wrapS)
};

} // namespace Zuz::Attrs
