#pragma once

// Advances and draws a particle array, on its own clock or on the context's
// rendering time.

#include <cstdint>

#include "engine/attrs/kvAttr.h"
#include "engine/gfx/kvParticleArray.h"

namespace Zuz::Attrs {

class kvParticleAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvParticleAttr)
    KV_ATTR_OVERLOADS

public:
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override {}
    void reset() override;

    virtual void configureParticleArray(Gfx::kvParticleArray* array, unsigned int count, unsigned int first);
    virtual bool isParticleArrayAlive();

    bool _bUseCurrentTime = false;
    Gfx::kvParticleArray* _particleArray = nullptr;
    uint32_t _particleNum = 0;
    uint32_t _particleOffset = 0;
    int64_t _startTime = -1;
    float _time = 0.0f;
    float _offset = 0.0f;
    KV_FIELD_HANDLES(_bUseCurrentTime, _particleArray, _particleNum, _particleOffset, _startTime, _time,
                     _offset)
};

KV_OBJECT_LIST_CLASS(kvParticleAttrList, kvParticleAttr)

} // namespace Zuz::Attrs
