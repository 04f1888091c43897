#pragma once

// A group whose attributes are in force while a traversal is below it, and
// the geometry node: the attribute set whose attributes draw.

#include "engine/attrs/kvAttr.h"
#include "engine/sg/kvGroup.h"

namespace Zuz::Attrs {
class kvRenderListAttr;
class kvGeometrySetAttr;
} // namespace Zuz::Attrs
namespace Zuz::Gfx {
class kvVisualContext;
}

namespace Zuz::Sg {

class kvAttrSet : public kvGroup {
    KV_DECLARE_CLASS(kvAttrSet)

public:
    virtual void setAttrs(Attrs::kvAttrList* list);
    virtual void setTriggerState(bool on) { _trigger = on; }
    void reset() override;

    int getAttrCount() const { return _attributes ? _attributes->getCount() : 0; }
    Attrs::kvAttr* getAttr(int i) const {
        return _attributes && i >= 0 && i < _attributes->getCount() ? _attributes->get(i) : nullptr;
    }

    Attrs::kvAttrList* _attributes = nullptr;
    bool _trigger = false;
    KV_FIELD_HANDLES(_attributes, _trigger)
};

class kvGeometry : public kvAttrSet {
    KV_DECLARE_CLASS(kvGeometry)

public:
    void postFileRead() override;
    void transform(const Math::kvMatrix44f& m) override;
    void setFlags(int bits, bool on) override;
    void setFlags(int flags) override;
    void reset() override;
    bool isChildrenOrdered() const override { return true; }
    virtual int getTotalTriangles() const;

    bool hasSkinnedAttr() const;
    void updateUsageFlags(unsigned bits, bool set);
    bool createRenderList(Gfx::kvVisualContext* vc);
    void deleteRenderList(Gfx::kvVisualContext* vc);

    // What the render-list state of the node's geometry set should be: 0 with
    // skinned attributes, else 2 for USE_RENDER_LIST_DELETE_ORIGINAL, 1 for
    // USE_RENDER_LIST, 0 without either.
    int renderListStateFromFlags() const;

    static void userRegister();

    Attrs::kvRenderListAttr* _renderList = nullptr;
    // Run-time only; its field is added by the class's registration hook.
    Attrs::kvGeometrySetAttr* _geoSet = nullptr;
    KV_FIELD_HANDLES(_trigger, _renderList, _geoSet)

private:
    void updateRenderListState();
};

KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvNonRefCountedAttrSetList, kvAttrSet)
KV_OBJECT_LIST_CLASS(kvGeometryList, kvGeometry)

} // namespace Zuz::Sg
