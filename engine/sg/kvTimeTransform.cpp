#include "engine/sg/kvTimeTransform.h"

#include <cmath>

#include "engine/sg/kvAnimFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace AnimFields;

KV_IMPLEMENT_ABSTRACT_CLASS(kvTimeTransform, kvGroup)
KV_FIELDS(kvTimeTransform)
KV_FIELD(_scale, kvDoubleMetaField)->setDefault(1.0);
KV_FIELD(_bias, kvDoubleMetaField);
kvTimeTransform::_Meta->_abstractProxy = &kvTimeTransform1_5::getClassMetaSafe;
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvTimeTransform1_5, kvTimeTransform)
KV_FIELDS(kvTimeTransform1_5)
KV_FIELD(_scaleFloat, kvFloatMetaField)->setDefault(1.0f);
KV_FIELD(_biasLong, kvLongMetaField);
KV_FIELDS_END

// An older record carries only the double scale and bias; values the newer
// fields already hold are kept.
void kvTimeTransform1_5::makeConcrete(kvMetaObject*) {
    if (std::isfinite(_scale))
        _scaleFloat = float(_scale);
    if (std::isfinite(_bias) && std::fabs(_bias) < 9.2e9)
        _biasLong = int64_t(_bias * 1e9);
}

// The time in units of 2^18 ns, scaled, back in nanoseconds, shifted by the bias.
long long kvTimeTransform1_5::getTransformedTime(long long time) {
    const uint32_t units = uint32_t(uint64_t(time) >> 18);
    const long double scaled = (long double)units * (long double)_scaleFloat;
    if (!std::isfinite(double(scaled)) || std::fabs(double(scaled)) >= 3.5e13)
        return time;
    return (long long)(uint64_t(int64_t(scaled)) << 18) + _biasLong;
}

} // namespace Zuz::Sg
