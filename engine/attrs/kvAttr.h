#pragma once

// The base of every attribute: one piece of render state or drawable geometry
// held as an engine object. Its class index addresses the traversal's
// attribute stacks; its unit says which texture stage, light, matrix or
// constant slot it is for.

#include <cstdint>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObjectList.h"

namespace Zuz::Core {
class kvContext;
}
namespace Zuz::Gfx {
class kvVisualContext;
class kvCapabilityManager;
} // namespace Zuz::Gfx

namespace Zuz::Attrs {

class kvAttr : public Core::kvObject {
    KV_DECLARE_CLASS(kvAttr)

public:
    // Life-cycle hooks of the object model.
    void userResetFields(bool) override;
    void postFileRead() override;

    // The attribute contract, in slot order.
    virtual void apply(Core::kvContext*) {}
    virtual void apply(Gfx::kvVisualContext*) {}
    virtual void setUnitID(short unit) { _cachedUnitID = unit; }
    virtual void synchronizeDefault(Gfx::kvVisualContext*) {}
    virtual void synchronizeDefault(Core::kvContext*) {}
    virtual void reset() {}
    virtual void setup(Gfx::kvVisualContext* vc) { apply(vc); }
    virtual void setup(Core::kvContext*) {}
    // Appends this attribute's record to the display-list stream described by
    // parameters (a kvDisplayListAttrParameters); false stops the compilation.
    virtual bool compile(void* parameters) const;
    virtual int getUnitCount(Gfx::kvCapabilityManager*) { return 1; }

    // Stores the class index of this object's class in _cachedAttrIndex.
    void cacheAttrIndex();

    static void userRegister();
    static void userUnregister();

    int16_t _cachedAttrIndex = -1;
    int16_t _cachedUnitID = 0;
    KV_FIELD_HANDLES(_cachedAttrIndex, _cachedUnitID)

    static int16_t _gNextAttrIndex;
    static Core::kvObject* _statisticContext;
};

// Attributes whose apply changes the state of a visual context.
class kvVisualAttribute : public kvAttr {
    KV_DECLARE_CLASS(kvVisualAttribute)
};

KV_OBJECT_LIST_CLASS(kvAttrList, kvAttr)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvNonRefCountedAttrList, kvAttr)
KV_OBJECT_LIST_CLASS(kvAttrListList, kvAttrList)

// Writes "using" for the overloaded contract operations, so that a class
// overriding one of them keeps the others visible.
#define KV_ATTR_OVERLOADS                                                                                    \
public:                                                                                                      \
    using ::Zuz::Attrs::kvAttr::apply;                                                                       \
    using ::Zuz::Attrs::kvAttr::synchronizeDefault;                                                          \
    using ::Zuz::Attrs::kvAttr::setup;

} // namespace Zuz::Attrs
