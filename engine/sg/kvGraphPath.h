#pragma once

// The nodes from a root down to a node, root first, with the matrix they
// accumulate. The centre and length are kept with the path for its users.

#include "engine/core/base/kvMemoryTypes.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"
#include "engine/sg/kvNode.h"

namespace Zuz::Sg {

class kvGraphPath : public Core::kvObject {
    KV_DECLARE_CLASS(kvGraphPath)

public:
    // The path to the n-th (from 0) depth-first, pre-order occurrence of
    // target below and including root; empty and kFailure when there is none.
    Core::kvResult configure(const kvNode* root, const kvNode* target, int n);
    void configure(kvNode* node);
    void configure(kvGraphPath* other);
    void configure(kvNodeList* list);

    void pushNode(int i);
    kvNode* popNode();

    kvNode* getTop() const;
    kvNode* getParent() const;
    int getDepth() const { return _path ? _path->getCount() : 0; }
    bool isTop() const { return getDepth() == 1; }
    int getTopIndex() const;

    void getTransformMatrix(int count, Math::kvMatrix44f* out, long long time) const;
    void getTransformMatrixExclusive(Math::kvMatrix44f* out, long long time) const {
        getTransformMatrix(getDepth() - 1, out, time);
    }
    void getTransformMatrixInclusive(Math::kvMatrix44f* out, long long time) const {
        getTransformMatrix(getDepth(), out, time);
    }

    kvNodeList* _path = nullptr;
    Math::kvVec3f _center{0, 0, 0};
    float _length = 1.0f;
    KV_FIELD_HANDLES(_path, _center, _length)

private:
    bool recurse(const kvNode* node, const kvNode* target, int& n);
};

KV_OBJECT_LIST_CLASS(kvGraphPathList, kvGraphPath)
KV_OBJECT_LIST_CLASS(kvIntersectPathList, kvNodeList)

} // namespace Zuz::Sg
