#pragma once

// Default managers make the default attribute of a class and unit: the state
// that holds when no node of a scene overrides it.

#include "engine/attrs/kvAttr.h"
#include "engine/core/object/kvSmartPointer.h"

namespace Zuz::Attrs {

class kvAttrDefaultManager : public Core::kvObject {
    KV_DECLARE_CLASS(kvAttrDefaultManager)

public:
    // The default through the static attribute pool: alike defaults are one
    // object (textures and lights excepted).
    virtual Core::kvSmartPointer<kvAttr> getSharedDefaultAttr(Core::kvMetaObject* meta, int unit) const;
    virtual Core::kvSmartPointer<kvAttr> createDefaultAttr(Core::kvMetaObject* meta, int unit) const = 0;
};

// Defaults read back from the live state of one render context.
class kvVisualContextAttrDefaultManager : public kvAttrDefaultManager {
    KV_DECLARE_CLASS(kvVisualContextAttrDefaultManager)

public:
    Core::kvSmartPointer<kvAttr> createDefaultAttr(Core::kvMetaObject* meta, int unit) const override;
    Gfx::kvVisualContext* _visualContext = nullptr;
    KV_FIELD_HANDLES(_visualContext)
};

// Defaults that are each class's registered field defaults.
class kvGenericAttrDefaultManager : public kvAttrDefaultManager {
    KV_DECLARE_CLASS(kvGenericAttrDefaultManager)

public:
    Core::kvSmartPointer<kvAttr> createDefaultAttr(Core::kvMetaObject* meta, int unit) const override;
};

// The slot for defaults that come from a file; it makes none.
class kvFileAttrDefaultManager : public kvAttrDefaultManager {
    KV_DECLARE_CLASS(kvFileAttrDefaultManager)

public:
    Core::kvSmartPointer<kvAttr> createDefaultAttr(Core::kvMetaObject*, int) const override { return {}; }
};

} // namespace Zuz::Attrs
