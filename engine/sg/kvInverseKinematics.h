#pragma once

// Inverse kinematics in the scene graph: joints, the handles that name a chain
// of them, and the solver node that owns the handles.

#include <cstdint>

#include "engine/core/object/kvObjectList.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/sg/kvTransform.h"

namespace Zuz::Sg {

class kvInverseKinematicsJointList;
class kvInverseKinematicsHandleList;

class kvInverseKinematicsJoint : public kvJoint {
    KV_DECLARE_CLASS(kvInverseKinematicsJoint)

public:
    void setMatrix(const Math::kvMatrix44f* m) override;
    void update(long long time) override;

    Math::kvMatrix44f _initialMatrix = Math::kvMatrix44f::identityMatrix;
    Math::kvMatrix44f _ikSolution = Math::kvMatrix44f::identityMatrix;
    Math::kvMatrix44f _exclusiveTransform = Math::kvMatrix44f::identityMatrix;
    KV_FIELD_HANDLES(_initialMatrix, _ikSolution, _exclusiveTransform)
};

class kvInverseKinematicsHandle : public kvTransform {
    KV_DECLARE_CLASS(kvInverseKinematicsHandle)

public:
    // The n-th joint of the chain, null outside it.
    kvInverseKinematicsJoint* getJoint(int n) const;

    kvInverseKinematicsJoint* _firstJoint = nullptr;
    kvInverseKinematicsJoint* _endJoint = nullptr;
    kvInverseKinematicsJointList* _ikChain = nullptr;
    Math::kvMatrix44f _globalTransform = Math::kvMatrix44f::identityMatrix;
    KV_FIELD_HANDLES(_firstJoint, _endJoint, _ikChain, _globalTransform)
};

class kvInverseKinematicsSolver : public kvNode {
    KV_DECLARE_CLASS(kvInverseKinematicsSolver)

public:
    virtual void solve();

    kvInverseKinematicsHandleList* _ikHandles = nullptr;
    KV_FIELD_HANDLES(_ikHandles)
};

KV_OBJECT_LIST_CLASS(kvInverseKinematicsJointList, kvInverseKinematicsJoint)
KV_OBJECT_LIST_CLASS(kvInverseKinematicsHandleList, kvInverseKinematicsHandle)

} // namespace Zuz::Sg
