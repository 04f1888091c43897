#include "engine/utils/kvValueText.h"

#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/utils/kvCreateMatrix.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace Zuz::Utils {

using namespace Math;
using Core::kvStringRef;

namespace {

constexpr const char* kBoxDefault = "< < -1.0, -1.0, -1.0 >, < 1.0, 1.0, 1.0 > >";
constexpr const char* kSphereDefault = "< < 0.0, 0.0, 0.0 >, 1.0 >";
constexpr const char* kPlaneDefault = "< < 0.0, 0.0, 0.0 >, < 0.0, 0.0, 1.0 > >";
constexpr const char* kRayDefault = "< < 0.0, 0.0, 0.0 >, < 0.0, 0.0, -1.0 > >";

template <class Vec> kvStringRef vectorText(const Vec& v, int count, const char* format) {
    if (!format)
        return kvStringRef();
    double c[16];
    for (int i = 0; i < count; ++i)
        c[i] = (&v.x)[i];
    return kvStringRef(Text::format(format, c, count).c_str());
}

kvStringRef numbersText(const double* c, int count, const char* format) {
    return format ? kvStringRef(Text::format(format, c, count).c_str()) : kvStringRef();
}

std::string boxText(const kvAABox* b, const char* format) {
    const double c[6] = {b->_min.x, b->_min.y, b->_min.z, b->_max.x, b->_max.y, b->_max.z};
    return Text::format(format, c, 6);
}
std::string sphereText(const kvSphere* s, const char* format) {
    const double c[4] = {s->_center.x, s->_center.y, s->_center.z, s->_radius};
    return Text::format(format, c, 4);
}
std::string planeText(const kvPlane* p, const char* format) {
    const kvVec3f point = p->_norm * p->_offset;
    const double c[6] = {point.x, point.y, point.z, p->_norm.x, p->_norm.y, p->_norm.z};
    return Text::format(format, c, 6);
}
std::string rayText(const kvRay* r, const char* format) {
    const kvVec3f end = r->_pos + r->_dir * r->_len;
    const double c[6] = {r->_pos.x, r->_pos.y, r->_pos.z, end.x, end.y, end.z};
    return Text::format(format, c, 6);
}

bool twoPoints(const char* text, const char* format, kvVec3f& a, kvVec3f& b) {
    return text &&
           std::sscanf(text, format ? format : Text::kTwoPointsIn, &a.x, &a.y, &a.z, &b.x, &b.y, &b.z) == 6;
}

bool enumLookUp(const void* source, const std::string& name, unsigned int& code) {
    int value = 0;
    const auto* metaEnum = static_cast<const Core::kvMetaEnum*>(source);
    if (!metaEnum || metaEnum->getEnumValue(name.c_str(), value) != kSuccess)
        return false;
    code = static_cast<unsigned int>(value);
    return true;
}

template <class Object>
bool readVolume(Core::kvRegistry* registry, int section, const char* key, Object* value,
                const std::string& defaultText, bool writeBack) {
    if (!registry || !value)
        return false;
    std::string text;
    if (!registry->getValue(section, key, text, defaultText.c_str(), writeBack))
        return false;
    return kvConvertString(text.c_str(), value, nullptr);
}

} // namespace

kvStringRef kvConvertToString(const kvVec2f& v, const char* f) {
    return vectorText(v, 2, f);
}
kvStringRef kvConvertToString(const kvVec2d& v, const char* f) {
    return vectorText(v, 2, f);
}
kvStringRef kvConvertToString(const kvVec3f& v, const char* f) {
    return vectorText(v, 3, f);
}
kvStringRef kvConvertToString(const kvVec3d& v, const char* f) {
    return vectorText(v, 3, f);
}
kvStringRef kvConvertToString(const kvVec4f& v, const char* f) {
    return vectorText(v, 4, f);
}
kvStringRef kvConvertToString(const kvVec4d& v, const char* f) {
    return vectorText(v, 4, f);
}
kvStringRef kvConvertToString(const kvVec3uc& v, const char* f) {
    return f ? kvStringRef(Text::format(f, &v.x, 3).c_str()) : kvStringRef();
}
kvStringRef kvConvertToString(const kvVec4uc& v, const char* f) {
    return f ? kvStringRef(Text::format(f, &v.x, 4).c_str()) : kvStringRef();
}
kvStringRef kvConvertToString(const kvMatrix44f& m, const char* f) {
    double c[16];
    for (int i = 0; i < 16; ++i)
        c[i] = m[i];
    return numbersText(c, 16, f);
}
kvStringRef kvConvertToString(const kvMatrix44d& m, const char* f) {
    return numbersText(m.m, 16, f);
}
kvStringRef kvConvertToString(const kvAABox* b, const char* f) {
    return b && f ? kvStringRef(boxText(b, f).c_str()) : kvStringRef();
}
kvStringRef kvConvertToString(const kvSphere* s, const char* f) {
    return s && f ? kvStringRef(sphereText(s, f).c_str()) : kvStringRef();
}
kvStringRef kvConvertToString(const kvPlane* p, const char* f) {
    return p && f ? kvStringRef(planeText(p, f).c_str()) : kvStringRef();
}
kvStringRef kvConvertToString(const kvRay* r, const char* f) {
    return r && f ? kvStringRef(rayText(r, f).c_str()) : kvStringRef();
}

bool kvConvertString(const char* text, kvAABox* b, const char* format) {
    if (!text || !b || !format)
        return false;
    return std::sscanf(text, format, &b->_min.x, &b->_min.y, &b->_min.z, &b->_max.x, &b->_max.y,
                       &b->_max.z) == 6;
}
bool kvConvertString(const char* text, kvSphere* s, const char* format) {
    if (!text || !s || !format)
        return false;
    return std::sscanf(text, format, &s->_center.x, &s->_center.y, &s->_center.z, &s->_radius) == 4;
}
bool kvConvertString(const char* text, kvPlane* p, const char* format) {
    kvVec3f point, normal;
    if (!p || !twoPoints(text, format, point, normal))
        return false;
    p->create(point, normal);
    return true;
}
bool kvConvertString(const char* text, kvRay* r, const char* format) {
    kvVec3f start, end;
    if (!r || !twoPoints(text, format, start, end))
        return false;
    r->make(start, end);
    return true;
}

bool kvConvertStringToCode(const char* text, int& code, const Core::kvMetaEnum* metaEnum,
                           const char* pattern) {
    unsigned int value = static_cast<unsigned int>(code);
    const bool ok = Text::convertCode(text, value, &enumLookUp, metaEnum, pattern);
    if (ok)
        code = static_cast<int>(value);
    return ok;
}
bool kvConvertStringToFlags(const char* text, unsigned int& flags, const Core::kvMetaEnum* metaEnum,
                            const char* pattern) {
    return Text::convertFlags(text, flags, &enumLookUp, metaEnum, pattern);
}
kvStringRef kvConvertCodeToString(int code, const kvStringCodeTable* table, const char* format) {
    return kvStringRef(Text::codeName(code, table, format).c_str());
}
kvStringRef kvConvertCodeToString(int code, const Core::kvMetaEnum* metaEnum, const char* format) {
    const kvStringRef name = metaEnum ? metaEnum->getEnumName(code) : kvStringRef();
    const kvStringCodeTable table[] = {{static_cast<uint32_t>(code), name.c_str()}, {0, nullptr}};
    return kvStringRef(Text::codeName(code, table, format).c_str());
}
kvStringRef kvConvertFlagsToString(unsigned int flags, const kvStringCodeTable* table, const char* format) {
    return kvStringRef(Text::flagNames(flags, table, format).c_str());
}
kvStringRef kvConvertFlagsToString(unsigned int, const Core::kvMetaEnum*, const char* format) {
    return kvStringRef(Text::flagNames(0, nullptr, format).c_str());
}

bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, kvAABox* value, const kvAABox* def,
                        bool writeBack) {
    if (!value)
        return false;
    const std::string defaultText = def ? boxText(def, Text::kTwoPointsOut) : kBoxDefault;
    std::string text;
    if (!r || !r->getValue(section, key, text, defaultText.c_str(), writeBack))
        return false;
    return kvConvertString(text.c_str(), value, Text::kTwoPointsIn);
}
bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, kvSphere* value,
                        const kvSphere* def, bool writeBack) {
    if (!value)
        return false;
    const std::string defaultText = def ? sphereText(def, Text::kSphereOut) : kSphereDefault;
    std::string text;
    if (!r || !r->getValue(section, key, text, defaultText.c_str(), writeBack))
        return false;
    return kvConvertString(text.c_str(), value, Text::kSphereIn);
}
bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, kvPlane* value, const kvPlane* def,
                        bool writeBack) {
    return readVolume(r, section, key, value, def ? planeText(def, Text::kTwoPointsOut) : kPlaneDefault,
                      writeBack);
}
bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, kvRay* value, const kvRay* def,
                        bool writeBack) {
    return readVolume(r, section, key, value, def ? rayText(def, Text::kTwoPointsOut) : kRayDefault,
                      writeBack);
}

bool kvSetRegistryValue(Core::kvRegistry* r, int section, const char* key, const kvAABox* v) {
    return r && v && r->setValue(section, key, boxText(v, Text::kTwoPointsOut).c_str());
}
bool kvSetRegistryValue(Core::kvRegistry* r, int section, const char* key, const kvSphere* v) {
    return r && v && r->setValue(section, key, sphereText(v, Text::kSphereOut).c_str());
}
bool kvSetRegistryValue(Core::kvRegistry* r, int section, const char* key, const kvPlane* v) {
    return r && v && r->setValue(section, key, planeText(v, Text::kTwoPointsOut).c_str());
}
bool kvSetRegistryValue(Core::kvRegistry* r, int section, const char* key, const kvRay* v) {
    return r && v && r->setValue(section, key, rayText(v, Text::kTwoPointsOut).c_str());
}

bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, kvStringRef& value,
                        const char* def, bool writeBack) {
    std::string text;
    if (!r)
        return false;
    const bool present = r->getValue(section, key, text, def, writeBack);
    value = kvStringRef(text.c_str());
    return present;
}

bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, Core::kvStringRefList* list,
                        bool writeBack) {
    std::vector<std::string> items;
    if (!r || !list || !r->getValue(section, key, &items, writeBack))
        return false;
    list->setCount(0);
    for (const std::string& item : items)
        list->append(kvStringRef(item.c_str()));
    return true;
}

int kvCreateMatrix(kvMatrix44f& matrix, const kvAABox* box, const char* script) {
    if (!box)
        return kvCreateMatrix(matrix, static_cast<const VolumeGeometry::Box*>(nullptr), script);
    const VolumeGeometry::Box shape = box->shape();
    return kvCreateMatrix(matrix, &shape, script);
}

// Fuzzy comparison ---------------------------------------------------------------------------------

namespace {

// References between objects may form cycles; comparison stops descending at this depth.
constexpr int kMaxNesting = 32;
thread_local int nesting = 0;

template <class Real> bool near(Real a, Real b, Real tolerance) {
    return std::fabs(a - b) <= tolerance;
}

template <class Kind, class Real>
bool componentsNear(const Core::kvMetaField* field, const void* a, const void* b, Real tolerance) {
    using Scalar = typename Kind::Scalar;
    const int n = field->_size / int(sizeof(Scalar));
    const Scalar* x = static_cast<const Scalar*>(a);
    const Scalar* y = static_cast<const Scalar*>(b);
    for (int i = 0; i < n; ++i)
        if (!near<Real>(x[i], y[i], tolerance))
            return false;
    return true;
}

bool compareObjects(Core::kvObject* a, Core::kvObject* b, kvFuzzyCompareContext& context) {
    Core::kvMetaObject* meta = a->getMeta();
    if (!meta || nesting >= kMaxNesting)
        return true;
    ++nesting;
    const int count = meta->getMetaFieldCount();
    kvFuzzyCompareContext nested{b, context.flags, context.floatTolerance, context.doubleTolerance, true};
    for (int i = 0; i < count && nested.alike; ++i)
        kvFuzzyCompareFields(a, meta->getIndexedMetaField(i), &nested);
    --nesting;
    return nested.alike;
}

bool fieldsAlike(Core::kvObject* object, Core::kvMetaField* field, kvFuzzyCompareContext& c) {
    const void* a = field->valueOf(object);
    const void* b = field->valueOf(c.other);
    if (dynamic_cast<Core::kvStringMetaField*>(field)) {
        if (!(c.flags & 1))
            return field->isAlikeShallow(object, c.other);
        const char* x;
        const char* y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x == y)
            return true;
        if (!x || !y)
            return false;
        return strcasecmp(x, y) == 0;
    }
    if (dynamic_cast<Core::kvObjectRefMetaField*>(field)) {
        Core::kvObject* x;
        Core::kvObject* y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x == y)
            return true;
        if (!x || !y)
            return false;
        if (!x->isOfType(y->getMeta()))
            return true;
        return compareObjects(x, y, c);
    }
    const float ft = c.floatTolerance;
    const double dt = c.doubleTolerance;
    if (dynamic_cast<kvMatrix44fMetaField*>(field)) {
        const int n = field->_size / int(sizeof(kvMatrix44f));
        for (int i = 0; i < n; ++i)
            if (!kvAlmostEqualf(static_cast<const kvMatrix44f*>(a)[i], static_cast<const kvMatrix44f*>(b)[i],
                                ft))
                return false;
        return true;
    }
    if (dynamic_cast<kvMatrix44dMetaField*>(field)) {
        const int n = field->_size / int(sizeof(kvMatrix44d));
        for (int i = 0; i < n; ++i)
            if (!kvAlmostEqual(static_cast<const kvMatrix44d*>(a)[i], static_cast<const kvMatrix44d*>(b)[i],
                               dt))
                return false;
        return true;
    }
    if (dynamic_cast<Core::kvFloatMetaField*>(field) || dynamic_cast<kvVec2fMetaField*>(field) ||
        dynamic_cast<kvVec3fMetaField*>(field) || dynamic_cast<kvVec4fMetaField*>(field))
        return componentsNear<kvVec3fMetaField, float>(field, a, b, ft);
    if (dynamic_cast<Core::kvDoubleMetaField*>(field) || dynamic_cast<kvVec2dMetaField*>(field) ||
        dynamic_cast<kvVec3dMetaField*>(field) || dynamic_cast<kvVec4dMetaField*>(field))
        return componentsNear<kvVec3dMetaField, double>(field, a, b, dt);
    return field->isAlikeShallow(object, c.other);
}

} // namespace

int kvFuzzyCompareFields(Core::kvObject* object, Core::kvMetaField* field, void* context) {
    auto* c = static_cast<kvFuzzyCompareContext*>(context);
    if (!object || !field || !c || !c->alike || !c->other)
        return 1;
    if (!fieldsAlike(object, field, *c))
        c->alike = false;
    return 0;
}

} // namespace Zuz::Utils
