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
    if (_scaleFloat == 1.f && std::isfinite(_scale))
        _scaleFloat = float(_scale);
    if (_biasLong == 0 && std::isfinite(_bias) && std::fabs(_bias) < 9.2e18)
        _biasLong = int64_t(_bias);
}

long long kvTimeTransform1_5::getTransformedTime(long long time) {
    const double scaled = double(time) * double(_scaleFloat);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        return time;
    return (long long)scaled + _biasLong;
}

} // namespace Zuz::Sg
