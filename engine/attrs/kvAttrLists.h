#pragma once

// Typed lists of attributes that the scene graph and the attributes exchange.

#include "engine/attrs/kvLightAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvTextureAttr.h"

namespace Zuz::Attrs {

KV_OBJECT_LIST_CLASS(kvTextureList, kvTextureAttr)
KV_OBJECT_LIST_CLASS(kvModelViewMatrixAttrList, kvModelViewMatrixAttr)
KV_OBJECT_LIST_CLASS(kvTextureMatrixAttrList, kvTextureMatrixAttr)
KV_OBJECT_LIST_CLASS(kvVertexBlendMatrixAttrList, kvVertexBlendMatrixAttr)

} // namespace Zuz::Attrs
