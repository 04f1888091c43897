#include "engine/attrs/kvParticleAttr.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Attrs::Fields;

KV_IMPLEMENT_CLASS(kvParticleAttr, kvVisualAttribute)
KV_FIELDS(kvParticleAttr)
KV_FIELD(_bUseCurrentTime, kvBoolMetaField);
KV_OBJECT_FIELD(_particleArray, kvParticleArray);
KV_FIELD(_particleNum, kvUnsignedIntMetaField);
KV_FIELD(_particleOffset, kvUnsignedIntMetaField);
notSaved(withDefault(KV_FIELD(_startTime, kvLongMetaField), int64_t(-1)));
notSaved(KV_FIELD(_time, kvFloatMetaField));
KV_FIELD(_offset, kvFloatMetaField);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvParticleAttrList, kvObjectList, kvParticleAttr)

void kvParticleAttr::configureParticleArray(kvParticleArray* array, unsigned int count, unsigned int first) {
    kvSmartPointerAssign(_particleArray, array);
    _particleNum = count;
    _particleOffset = first;
}

bool kvParticleAttr::isParticleArrayAlive() {
    return _particleArray && _particleArray->getParticleArrayLifeEnd() >= _time;
}

void kvParticleAttr::apply(kvVisualContext* vc) {
    if (_bUseCurrentTime) {
        if (_startTime == -1)
            _startTime = vc->_renderingTime;
        // Whole seconds and the remainder apart, so that long runs keep
        // their fraction in float.
        const int64_t elapsed = vc->_renderingTime - _startTime;
        _time = float(elapsed / 1000000000) + float(elapsed % 1000000000) / 1e9f;
    }
    if (!_particleArray)
        return;
    auto life = kvParticleArray::KV_GFX_PARTICLE_ARRAY_NOTACTIVE;
    _particleArray->updateParticle(_offset + _time, _particleNum, _particleOffset, &life);
    if (life == kvParticleArray::KV_GFX_PARTICLE_ARRAY_ACTIVE)
        _particleArray->renderParticle();
}

void kvParticleAttr::reset() {
    _startTime = 0;
    if (_particleArray)
        _particleArray->reset();
}

} // namespace Zuz::Attrs
