#include "engine/sg/kvBillboard.h"

#include <cmath>

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/math/kvMathMetaField.h"

namespace Zuz::Sg {

using namespace Core;
using Math::kvMatrix44f;
using Math::kvVec3f;

KV_IMPLEMENT_CLASS(kvBillboard, kvGroup)
KV_FIELDS(kvBillboard)
KV_FIELD(_mode, kvIntMetaField);
KV_FIELD(_axis, Math::kvVec3fMetaField)->setDefault(kvVec3f(0, 0, 1));
KV_FIELD(_origin, Math::kvVec3fMetaField);
Attrs::Fields::notSaved(KV_OBJECT_FIELD(_mvm, Attrs::kvModelViewMatrixAttr));
KV_FIELDS_END

namespace {

kvVec3f crossOf(const kvVec3f& a, const kvVec3f& b) {
    kvVec3f c;
    c.cross(a, b);
    return c;
}

kvVec3f normalOf(kvVec3f v) {
    v.normalize();
    return v;
}

kvVec3f translationOf(const kvMatrix44f& m) {
    return kvVec3f(m[12], m[13], m[14]);
}

kvVec3f rotated(const kvMatrix44f& m, const kvVec3f& v) {
    kvVec3f out;
    m.transformVectors(&v, &out, 1);
    return out;
}

} // namespace

void g_rotateTo(kvMatrix44f& out, const kvVec3f& up, const kvVec3f& dir) {
    const kvVec3f u = normalOf(up);
    const kvVec3f d = normalOf(dir);
    kvVec3f x;
    kvVec3f z;
    if (std::fabs(std::fabs(u.dot(d)) - 1.0f) >= 1e-6f) {
        x = normalOf(crossOf(u, d));
        z = normalOf(crossOf(x, u));
    } else if (std::fabs(std::fabs(u.x) - 1.0f) >= 1e-6f) {
        z = normalOf(crossOf(kvVec3f(1, 0, 0), u));
        x = normalOf(crossOf(u, z));
    } else {
        x = normalOf(crossOf(u, kvVec3f(0, 0, 1)));
        z = normalOf(crossOf(x, u));
    }
    out = kvMatrix44f{x.x, x.y, x.z, 0, u.x, u.y, u.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1};
}

void kvBillboard::computeTransform(kvMatrix44f* out, const kvMatrix44f* model, const kvMatrix44f* eye) {
    if (!out || !model || !eye)
        return;
    const kvVec3f center = translationOf(*model) + rotated(*model, _origin);
    const kvVec3f toEye = translationOf(*eye) - center;
    kvVec3f up(0, 1, 0);
    switch (_mode) {
    case ABOUT_AXIS:
        up = rotated(*model, _axis);
        break;
    case ABOUT_POINT_WORLD_UP:
        up = crossOf(toEye, crossOf(kvVec3f(0, 1, 0), toEye));
        break;
    case ABOUT_POINT_EYE_UP: {
        const kvVec3f e = rotated(*eye, kvVec3f(0, 1, 0));
        const kvVec3f right = normalOf(crossOf(e, toEye));
        up = normalOf(crossOf(toEye, right));
        break;
    }
    default:
        break;
    }
    g_rotateTo(*out, up, toEye);
    out->setTranslation(center);
}

} // namespace Zuz::Sg
