#pragma once

// Groups that scale and shift the time their subtree sees.

#include <cstdint>

#include "engine/sg/kvGroup.h"

namespace Zuz::Sg {

class kvTimeTransform : public kvGroup {
    KV_DECLARE_CLASS(kvTimeTransform)

public:
    // The time for the node's subtree.
    virtual long long getTransformedTime(long long time) = 0;

    double _scale = 1;
    double _bias = 0;
    KV_FIELD_HANDLES(_scale, _bias)
};

class kvTimeTransform1_5 : public kvTimeTransform {
    KV_DECLARE_CLASS(kvTimeTransform1_5)

public:
    // Takes over the double scale and bias of an older record where the
    // newer fields still hold their defaults.
    void makeConcrete(Core::kvMetaObject* meta) override;
    virtual void setScaleAsFloat(float scale) { _scaleFloat = scale; }
    virtual float getScaleAsFloat() { return _scaleFloat; }
    virtual void setBiasAsLong(long long bias) { _biasLong = bias; }
    virtual long long getBiasAsLong() { return _biasLong; }
    long long getTransformedTime(long long time) override;

    float _scaleFloat = 1;
    int64_t _biasLong = 0;
    KV_FIELD_HANDLES(_scaleFloat, _biasLong)
};

} // namespace Zuz::Sg
