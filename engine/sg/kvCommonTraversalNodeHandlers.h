#pragma once

// Render-walk handlers of the shader, actor, segment, inverse-kinematics,
// multi-resolution mesh, morph and matrix-select nodes. The common traversal
// installs them from its row table; other walks may call them directly.

#include "engine/sg/kvTraversal.h"

namespace Zuz::Core {
class kvObject;
}

namespace Zuz::Sg {

KV_TRAVERSAL_RETURN kvCommonTraverseActor(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseSegment(kvTraversal* traversal, Core::kvObject* node);

KV_TRAVERSAL_RETURN kvCommonTraverseProjectiveShadowShader(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseSelfShadowShader(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseDOFShader(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseEnvironmentMapShader2(kvTraversal* traversal, Core::kvObject* node);
// Installed by the self-shadow shader for environment-map shaders inside its subtree.
KV_TRAVERSAL_RETURN kvSelfShadowEnvironmentMapShader2(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseMultiTextureShader(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseCartoonShader(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseBumpMapShader(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraversePlanarShadowShader(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseShader(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseShader2(kvTraversal* traversal, Core::kvObject* node);

KV_TRAVERSAL_RETURN kvCommonTraverseInverseKinematicsHandle(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseInverseKinematicsSolver(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseInverseKinematicsJoint(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseMultiResolutionMeshInstance(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseMorphInstance(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseMorphInstance2(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseBlendMatrixSelect(kvTraversal* traversal, Core::kvObject* node);
KV_TRAVERSAL_RETURN kvCommonTraverseModelViewMatrixBoneSelect(kvTraversal* traversal, Core::kvObject* node);

} // namespace Zuz::Sg
