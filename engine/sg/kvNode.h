#pragma once

// The base of every scene-graph node: a named object with its parents, a
// flag word whose "contains" bits travel up the graph, and the index of its
// class in every traversal's function table.

#include <cstdint>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/math/kvMatrix44f.h"

namespace Zuz::Core {
class kvMetaEnum;
}
namespace Zuz::Math {
class kvVolume;
}

namespace Zuz::Sg {

class kvGroup;
class kvNonRefCountedNodeList;

class kvNode : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvNode)

public:
    enum NODE_FLAGS : int32_t {
        START_BIT = 1,
        HAS_LIGHT = 1,
        HAS_TRANSFORM = 2,
        USE_RENDER_LIST = 4,
        USE_RENDER_LIST_DELETE_ORIGINAL = 8,
        IS_COLLIDABLE = 16,
        IS_INVISIBLE = 32,
        IS_DYNAMIC = 64,
        ENDBIT = 64,
    };
    static Core::kvMetaEnum* getNODE_FLAGSMetaEnum();

    void userInstantiate(bool bootstrap) override;
    void userResetFields(bool deep) override;
    void postFileRead() override;

    virtual int getParentCount() const;
    virtual kvNode* getParent(int i) const;
    virtual bool hasChildren() { return false; }
    virtual bool isTransformable() const { return getParentCount() <= 1; }
    virtual void transform(const Math::kvMatrix44f&) {}
    virtual void setFlags(int bits, bool on);
    virtual void setFlags(int flags) { _flags = flags; }
    virtual int getInherantFlags() { return 0; }
    virtual void reset() {}
    virtual void insertGroupAbove(kvGroup* group);
    virtual bool addParent(kvNode* parent);
    virtual bool removeParent(kvNode* parent);

    void propagateFlagsUp(unsigned bits);
    // The node's name, "" when it has none.
    const char* nameOrEmpty() const;

    static kvNode* findNamedNodeOfType(kvNode* root, const char* name, Core::kvMetaObject* type);
    static void setPropagationMask(unsigned mask) { flagMask = mask; }
    static unsigned getPropagationMask() { return flagMask; }

    Math::kvVolume* _bound = nullptr;
    kvNonRefCountedNodeList* _parentList = nullptr;
    int32_t _flags = 0;
    int32_t _handle = -1;
    KV_FIELD_HANDLES(_bound, _parentList, _flags, _handle)

    static unsigned flagMask;

private:
    void cacheHandle();
    void ensureParentList();
};

KV_OBJECT_LIST_CLASS(kvNodeList, kvNode)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvNonRefCountedNodeList, kvNode)
KV_OBJECT_LIST_CLASS(kvNodeListList, kvNodeList)

} // namespace Zuz::Sg
