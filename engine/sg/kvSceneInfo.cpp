#include "engine/sg/kvSceneInfo.h"

#include "engine/core/kvFieldDeclarer.h"
#include "engine/core/kvRefMetaField.h"

namespace Zuz::Sg {

using namespace Core;

KV_IMPLEMENT_CLASS(kvSceneInfo, kvInfo)
KV_FIELDS(kvSceneInfo)
KV_OBJECT_FIELD(_sceneGraph, kvNode);
KV_OBJECT_FIELD(_sceneGraphList, kvObjectList)->_construct = true;
KV_OBJECT_FIELD(_cameras, kvObject);
KV_FIELDS_END

} // namespace Zuz::Sg
