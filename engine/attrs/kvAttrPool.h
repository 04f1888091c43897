#pragma once

// Hands out one shared instance for every set of alike attributes, so that
// equal defaults of all stacks and traversals are one object.

#include "engine/attrs/kvAttr.h"
#include "engine/core/object/kvObjectListList.h"

namespace Zuz::Attrs {

class kvAttrPool : public Core::kvObject {
    KV_DECLARE_CLASS(kvAttrPool)

public:
    void userResetFields(bool deep) override;

    static kvAttrPool* getStaticAttrPool();
    static void userUnregister();

    // The shared instance alike to attr (a new reference), or attr itself for
    // a class that is never shared; null for null.
    Core::kvSmartPointer<kvAttr> getSharedAttr(kvAttr* attr);
    void addNonSharableType(Core::kvMetaObject* meta);
    void reset();

    Core::kvMetaObjectList* _metaList = nullptr;
    Core::kvMetaObjectList* _nonSharableMetaList = nullptr;
    kvAttrListList* _attributeList = nullptr;
    KV_FIELD_HANDLES(_metaList, _nonSharableMetaList, _attributeList)

    static kvAttrPool* staticAttrPool;
};

} // namespace Zuz::Attrs
