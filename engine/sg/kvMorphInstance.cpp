#include "engine/sg/kvMorphInstance.h"

#include "engine/sg/kvAnimFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Gfx;
using namespace Math;
using namespace AnimFields;

KV_IMPLEMENT_CLASS(kvMorphInstance, kvGeometry)
KV_FIELDS(kvMorphInstance)
KV_OBJECT_FIELD(_base, kvMorphBase);
KV_OBJECT_FIELD(_coef, kvFloatList);
KV_OBJECT_FIELD(_oldCoef, kvFloatList);
KV_OBJECT_FIELD(_coefSource, kvUnsignedCharList);
notSaved(constructed(KV_OBJECT_FIELD(_dirty, kvBitMask)));
KV_OBJECT_FIELD(_morphVa, kvVertexArray);
KV_OBJECT_FIELD(_morphSeq, kvMorphSequence);
KV_OBJECT_FIELD(_privateBase, kvMorphBase);
notSaved(constructed(KV_OBJECT_FIELD(_dirtyNormal, kvBitMask)));
KV_FIELDS_END

void kvMorphInstance::postFileRead() {
    kvGeometry::postFileRead();
}

// A morph's vertices are recomputed from its base; moving them belongs to the base.
void kvMorphInstance::transform(const kvMatrix44f&) {}

void kvMorphInstance::update(long long) {}

KV_IMPLEMENT_CLASS(kvMorphInstance2, kvGeometry)
KV_FIELDS(kvMorphInstance2)
constructed(KV_OBJECT_FIELD(_coefficient, kvFloatList));
constructed(KV_OBJECT_FIELD(_nonNullCoefficientIndex, kvIntList));
KV_OBJECT_FIELD(_morphSequence, kvMorphSequence);
KV_OBJECT_FIELD(_morphGeometry, Attrs::kvMorphedGeometryAttr);
KV_FIELDS_END

void kvMorphInstance2::update(long long) {}

} // namespace Zuz::Sg
