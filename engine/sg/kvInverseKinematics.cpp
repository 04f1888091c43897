#include "engine/sg/kvInverseKinematics.h"

#include "engine/sg/kvAnimFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace AnimFields;

KV_IMPLEMENT_CLASS(kvInverseKinematicsJoint, kvJoint)
KV_FIELDS(kvInverseKinematicsJoint)
KV_FIELD(_initialMatrix, kvMatrix44fMetaField);
identity(KV_FIELD(_ikSolution, kvMatrix44fMetaField));
KV_FIELD(_exclusiveTransform, kvMatrix44fMetaField);
KV_FIELDS_END

// Solving belongs to the animation system; the joint behaves as its base until then.
void kvInverseKinematicsJoint::setMatrix(const kvMatrix44f* m) {
    kvJoint::setMatrix(m);
}
void kvInverseKinematicsJoint::update(long long time) {
    kvJoint::update(time);
}

KV_IMPLEMENT_CLASS(kvInverseKinematicsHandle, kvTransform)
KV_FIELDS(kvInverseKinematicsHandle)
KV_OBJECT_FIELD(_firstJoint, kvInverseKinematicsJoint);
KV_OBJECT_FIELD(_endJoint, kvInverseKinematicsJoint);
constructed(KV_OBJECT_FIELD(_ikChain, kvInverseKinematicsJointList));
KV_FIELD(_globalTransform, kvMatrix44fMetaField);
KV_FIELDS_END

kvInverseKinematicsJoint* kvInverseKinematicsHandle::getJoint(int n) const {
    return _ikChain && n >= 0 && n < _ikChain->getCount() ? _ikChain->get(n) : nullptr;
}

KV_IMPLEMENT_CLASS(kvInverseKinematicsSolver, kvNode)
KV_FIELDS(kvInverseKinematicsSolver)
constructed(KV_OBJECT_FIELD(_ikHandles, kvInverseKinematicsHandleList));
KV_FIELDS_END

// Solving the chains is the animation system's run-time work.
void kvInverseKinematicsSolver::solve() {}

KV_IMPLEMENT_OBJECT_LIST(kvInverseKinematicsJointList, kvObjectList, kvInverseKinematicsJoint)
KV_IMPLEMENT_OBJECT_LIST(kvInverseKinematicsHandleList, kvObjectList, kvInverseKinematicsHandle)

} // namespace Zuz::Sg
