#include "engine/attrs/kvGeometryAttr.h"

#include <algorithm>
#include <cmath>

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Math;
using namespace Attrs::Fields;

KV_IMPLEMENT_ABSTRACT_CLASS(kvGeometryAttr, kvVisualAttribute)
KV_FIELDS(kvGeometryAttr)
KV_OBJECT_FIELD(_vertexArray, kvVertexArray);
KV_OBJECT_FIELD(_indexArray, kvIndexArray);
enumOf(KV_FIELD(_primType, kvEnumMetaField), &getKV_GFX_DRAWMetaEnum, KV_GFX_DRAW_POINTS);
KV_FIELD(_numPrims, kvUnsignedIntMetaField);
KV_FIELD(_offset, kvUnsignedIntMetaField);
KV_OBJECT_FIELD(_primLengths, kvUnsignedIntList);
KV_FIELD(_handle, kvIntMetaField);
KV_OBJECT_FIELD(_dPds, kvVec3fList);
KV_OBJECT_FIELD(_dPdt, kvVec3fList);
kvGeometryAttr::_Meta->_abstractProxy = &kvGeometryAttr1_5::getClassMetaSafe;
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvGeometryAttr1_5, kvGeometryAttr)
KV_FIELDS(kvGeometryAttr1_5)
KV_OBJECT_FIELD(_stripLengths, kvPrimLengthArray);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvGeometryAttrList, kvObjectList, kvGeometryAttr)

void kvGeometryAttr::configureIndexArray(kvIndexArray* indices) {
    kvSmartPointerAssign(_indexArray, indices);
}

unsigned int kvGeometryAttr::getPrimitiveLength(unsigned int index) const {
    if (!_primLengths || index >= unsigned(_primLengths->getCount()))
        return 0;
    return _primLengths->get(int(index));
}

bool kvGeometryAttr::intersectRay(const kvRay* ray, kvVec3f& point, kvVec3f& normal,
                                  kvRay::ISET_SIDES sides) {
    int primitive = -1, vertex = -1;
    return intersectRay(ray, point, normal, primitive, vertex, sides, false);
}

// ---------------------------------------------------------------------------

namespace {
bool isStripType(int type) {
    return type == KV_GFX_DRAW_LINE_STRIP || type == KV_GFX_DRAW_TRIANGLE_STRIP ||
           type == KV_GFX_DRAW_TRIANGLE_FAN;
}
unsigned stripsHeld(const kvPrimLengthArray* lengths) {
    return lengths ? lengths->_numStrips : 0;
}
} // namespace

void kvGeometryPrimitives::configureStrips(kvPrimLengthArray*& lengths, kvMemoryPool* pool, int type,
                                           unsigned int count) {
    if (isStripType(type) && count != 0) {
        if (!lengths)
            lengths = kvPrimLengthArray::_instantiate(pool);
        if (lengths && stripsHeld(lengths) < count)
            lengths->configure(count, 32, nullptr);
    } else if (lengths) {
        lengths->configure(0, 32, nullptr);
        lengths->release();
        lengths = nullptr;
    }
}

void kvGeometryPrimitives::draw(kvVisualContext* vc, kvIndexArray* indices, kvPrimLengthArray* lengths,
                                int primType, unsigned int numPrims, unsigned int offset) {
    if (indices)
        vc->setIndexArray(indices);
    if (lengths) {
        KV_GFX_DRAW_MULTIPLE kind;
        unsigned perStrip; // vertices a strip needs beyond its primitives
        switch (primType) {
        case KV_GFX_DRAW_LINE_STRIP:
            kind = KV_GFX_DRAW_MULTIPLE_LINE_STRIPS, perStrip = 1;
            break;
        case KV_GFX_DRAW_TRIANGLE_STRIP:
            kind = KV_GFX_DRAW_MULTIPLE_TRIANGLE_STRIPS, perStrip = 2;
            break;
        case KV_GFX_DRAW_TRIANGLE_FAN:
            kind = KV_GFX_DRAW_MULTIPLE_TRIANGLE_FANS, perStrip = 2;
            break;
        default:
            kind = KV_GFX_DRAW_MULTIPLE(-1), perStrip = 0;
            break;
        }
        if (kind >= 0 && numPrims == 1) {
            const unsigned length = stripsHeld(lengths) > 0 ? lengths->getPrimLength(0) : 0;
            if (length > perStrip)
                vc->draw(KV_GFX_DRAW(primType), int(length - perStrip), int(offset));
        } else if (kind >= 0 && numPrims > 1 && numPrims <= stripsHeld(lengths)) {
            vc->setPrimLengthArray(lengths);
            vc->drawMultiple(kind, int(numPrims), int(offset), 0);
        }
        vc->setPrimLengthArray(nullptr);
    } else {
        vc->draw(KV_GFX_DRAW(primType), int(numPrims), int(offset));
    }
    if (indices)
        vc->setIndexArray(nullptr);
}

unsigned int kvGeometryPrimitives::vertexCount(int primType, unsigned int numPrims,
                                               const kvPrimLengthArray* lengths) {
    switch (primType) {
    case KV_GFX_DRAW_POINTS:
        return numPrims;
    case KV_GFX_DRAW_LINES:
        return 2 * numPrims;
    case KV_GFX_DRAW_TRIANGLES:
        return 3 * numPrims;
    case KV_GFX_DRAW_LINE_STRIP:
    case KV_GFX_DRAW_TRIANGLE_STRIP:
    case KV_GFX_DRAW_TRIANGLE_FAN: {
        unsigned sum = 0;
        for (unsigned i = 0; i < numPrims && i < stripsHeld(lengths); ++i)
            sum += lengths->getPrimLength(i);
        return sum;
    }
    default:
        return 0;
    }
}

unsigned int kvGeometryAttr1_5::stripCount() const {
    return stripsHeld(_stripLengths);
}

bool kvGeometryAttr1_5::configurePrimitive(KV_GFX_DRAW type, unsigned int count, unsigned int offset) {
    _primType = type;
    _numPrims = count;
    _offset = offset;
    kvGeometryPrimitives::configureStrips(_stripLengths, getMemoryPool(), type, count);
    return true;
}

int kvGeometryAttr1_5::configureVertexArray(const kvVertexFormat& format, unsigned int count,
                                            unsigned int usage, kvVisualContext* context) {
    if (!_vertexArray)
        _vertexArray = kvVertexArray::_instantiateFromPool(getMemoryPool());
    return _vertexArray ? _vertexArray->configure(format, count, usage, context) : -1;
}

void kvGeometryAttr1_5::setPrimitiveLength(unsigned int index, unsigned int length) {
    if (index < stripCount())
        _stripLengths->setPrimLength(index, length);
}

unsigned int kvGeometryAttr1_5::getPrimitiveLength(unsigned int index) const {
    return index < stripCount() ? _stripLengths->getPrimLength(index) : 0;
}

void kvGeometryAttr1_5::apply(kvVisualContext* vc) {
    vc->setVertexArray(_vertexArray);
    kvGeometryPrimitives::draw(vc, _indexArray, _stripLengths, _primType, _numPrims, _offset);
}

unsigned int kvGeometryAttr1_5::getNumVerts() const {
    if (_indexArray) {
        const unsigned count = _vertexArray ? _vertexArray->_numVerts : 0;
        return count > _offset ? count - _offset : 0;
    }
    return kvGeometryPrimitives::vertexCount(_primType, _numPrims, _stripLengths);
}

void kvGeometryAttr1_5::computeBound(kvVec3f* min, kvVec3f* max) {
    kvVec3f lo(1e20f, 1e20f, 1e20f), hi(-1e20f, -1e20f, -1e20f);
    auto widen = [&](const kvVec3f& p) {
        lo = kvVec3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = kvVec3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    };
    if (_vertexArray && (_vertexArray->getVertexFormat()._format & kvVertexFormat::kPosition)) {
        const unsigned vertices = _vertexArray->_numVerts;
        kvVec3f p;
        if (_indexArray && _offset != 0) {
            for (unsigned i = _offset; i < _indexArray->_numIndices; ++i)
                if (const unsigned v = _indexArray->getIndex(i); v < vertices) {
                    _vertexArray->getPosition(v, p);
                    widen(p);
                }
        } else {
            for (unsigned v = _offset; v < vertices; ++v) {
                _vertexArray->getPosition(v, p);
                widen(p);
            }
        }
    }
    if (min)
        *min = lo;
    if (max)
        *max = hi;
}

bool kvGeometryAttr1_5::intersectRay(const kvRay* ray, kvVec3f& point, kvVec3f& normal, int& primitive,
                                     int& vertex, kvRay::ISET_SIDES sides, bool continueSearch) {
    if (!continueSearch || primitive == -1 || vertex == -1)
        primitive = vertex = -1;
    if (!ray || !_vertexArray || !(_vertexArray->getVertexFormat()._format & kvVertexFormat::kPosition))
        return false;
    const unsigned vertices = _vertexArray->_numVerts;
    // The position of corner c (counted from the geometry's start); false when
    // it lies outside the arrays (the counts are outside input).
    auto corner = [&](unsigned c, kvVec3f& p) {
        unsigned v = c;
        if (_indexArray) {
            if (c >= _indexArray->_numIndices)
                return false;
            v = _indexArray->getIndex(c);
        }
        v += _offset;
        if (v >= vertices)
            return false;
        _vertexArray->getPosition(v, p);
        return true;
    };
    kvVec3f p[3], hit, n;
    if (_primType == KV_GFX_DRAW_TRIANGLES) {
        for (unsigned t = 0; t < _numPrims; ++t) {
            if (int(t) <= primitive && primitive >= 0)
                continue;
            if (!corner(3 * t, p[0]) || !corner(3 * t + 1, p[1]) || !corner(3 * t + 2, p[2]))
                return false;
            if (kvIntersect::intersectRay(ray, p[0], p[1], p[2], hit, n, sides) >= 0) {
                primitive = int(t);
                vertex = int(3 * t);
                point = hit;
                normal = n;
                return true;
            }
        }
        return false;
    }
    if (_primType == KV_GFX_DRAW_TRIANGLE_STRIP) {
        unsigned start = 0;
        for (unsigned s = 0; s < _numPrims && s < stripCount(); ++s) {
            const unsigned length = getPrimitiveLength(s);
            for (unsigned k = 2; k < length; ++k) {
                if (int(s) < primitive || (int(s) == primitive && int(k) <= vertex))
                    continue;
                const unsigned a = start + k - 2;
                const unsigned b = start + ((k & 1) ? k : k - 1);
                const unsigned c = start + ((k & 1) ? k - 1 : k);
                if (!corner(a, p[0]) || !corner(b, p[1]) || !corner(c, p[2]))
                    return false;
                if (kvIntersect::intersectRay(ray, p[0], p[1], p[2], hit, n, sides) >= 0) {
                    primitive = int(s);
                    vertex = int(k);
                    point = hit;
                    normal = n;
                    return true;
                }
            }
            start += length;
        }
    }
    return false;
}

void kvGeometryAttr1_5::transform(const kvMatrix44f& m) {
    if (!_vertexArray)
        return;
    const uint32_t format = _vertexArray->getVertexFormat()._format;
    const unsigned vertices = _vertexArray->_numVerts;
    kvVec3f v;
    if (format & kvVertexFormat::kPosition)
        for (unsigned i = _offset; i < vertices; ++i) {
            _vertexArray->getPosition(i, v);
            kvVec3f out;
            m.transformPoints(&v, &out, 1);
            _vertexArray->setPosition(i, out);
        }
    kvMatrix44f inverse;
    inverse.invert(m);
    kvMatrix44f n;
    n.transpose(inverse);
    auto directions = [&](uint32_t bit, auto get, auto set) {
        if (!(format & bit))
            return;
        for (unsigned i = 0; i < vertices; ++i) {
            (_vertexArray->*get)(i, v);
            kvVec3f out;
            n.transformVectors(&v, &out, 1);
            const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
            if (length > 5e-7f)
                out = kvVec3f(out.x / length, out.y / length, out.z / length);
            (_vertexArray->*set)(i, out);
        }
    };
    using Get = void (kvVertexArray::*)(unsigned, kvVec3f&) const;
    using Set = void (kvVertexArray::*)(unsigned, const kvVec3f&);
    directions(kvVertexFormat::kNormal, Get(&kvVertexArray::getNormal), Set(&kvVertexArray::setNormal));
    directions(kvVertexFormat::kBinormal, Get(&kvVertexArray::getBinormal), Set(&kvVertexArray::setBinormal));
    directions(kvVertexFormat::kTangent, Get(&kvVertexArray::getTangent), Set(&kvVertexArray::setTangent));
}

Core::kvResult kvGeometryAttr1_5::setDirections(kvVec3fList* list, uint32_t bit) {
    if (!list || !_vertexArray || _vertexArray->_numVerts < unsigned(list->getCount()))
        return Core::kFailure;
    kvVertexFormat format = _vertexArray->getVertexFormat();
    if (!(format._format & bit)) {
        format._format |= bit;
        if (_vertexArray->reconfigure(format, _vertexArray->_numVerts, _vertexArray->_usageFlags, nullptr) <
            0)
            return Core::kFailure;
    }
    for (int i = 0; i < list->getCount(); ++i) {
        if (bit == kvVertexFormat::kTangent)
            _vertexArray->setTangent(unsigned(i), (*list)[i]);
        else
            _vertexArray->setBinormal(unsigned(i), (*list)[i]);
    }
    return Core::kSuccess;
}

Core::kvResult kvGeometryAttr1_5::setTangents(kvVec3fList* list) {
    return setDirections(list, kvVertexFormat::kTangent);
}
Core::kvResult kvGeometryAttr1_5::setBinormals(kvVec3fList* list) {
    return setDirections(list, kvVertexFormat::kBinormal);
}

void kvGeometryAttr1_5::reset() {
    if (_vertexArray)
        _vertexArray->reset();
    if (_indexArray)
        _indexArray->reset();
    if (_primLengths)
        _primLengths->release();
    _primLengths = nullptr;
}

void kvGeometryAttr1_5::makeConcrete(kvMetaObject* meta) {
    if (meta != kvGeometryAttr::getClassMeta() || !_primLengths)
        return;
    const unsigned count = unsigned(_primLengths->getCount());
    if (!_stripLengths)
        _stripLengths = kvPrimLengthArray::_instantiate(getMemoryPool());
    if (!_stripLengths)
        return;
    _stripLengths->configure(count, 32, nullptr);
    for (unsigned i = 0; i < count; ++i)
        setPrimitiveLength(i, _primLengths->get(int(i)));
}

// Tangents and binormals of older files move into the vertex array.
void kvGeometryAttr1_5::postFileRead() {
    kvGeometryAttr::postFileRead();
    if (!_dPds && !_dPdt)
        return;
    if (_vertexArray) {
        kvVertexFormat format = _vertexArray->getVertexFormat();
        format._format =
            _dPdt ? format._format | kvVertexFormat::kBinormal : format._format & ~kvVertexFormat::kBinormal;
        format._format =
            _dPds ? format._format | kvVertexFormat::kTangent : format._format & ~kvVertexFormat::kTangent;
        const unsigned vertices = _vertexArray->_numVerts;
        if (_vertexArray->reconfigure(format, vertices, _vertexArray->_usageFlags, nullptr) >= 0) {
            for (unsigned i = 0; _dPdt && i < vertices && i < unsigned(_dPdt->getCount()); ++i)
                _vertexArray->setBinormal(i, (*_dPdt)[int(i)]);
            for (unsigned i = 0; _dPds && i < vertices && i < unsigned(_dPds->getCount()); ++i)
                _vertexArray->setTangent(i, (*_dPds)[int(i)]);
        }
    }
    if (_dPdt)
        _dPdt->release();
    _dPdt = nullptr;
    if (_dPds)
        _dPds->release();
    _dPds = nullptr;
}

kvVec3f computeTangent(kvVec3f n, kvVec3f p0, kvVec3f p1, kvVec2f uv0, kvVec2f uv1) {
    auto normalised = [](kvVec3f v) {
        const float length = v.length();
        return length > 0 ? v * (1.0f / length) : v;
    };
    const kvVec3f e = normalised(p1 - p0);
    kvVec3f b, r;
    b.cross(n, e);
    b = normalised(b);
    r.cross(b, n);
    r = normalised(r);
    float dx = uv1.x - uv0.x, dy = uv1.y - uv0.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0)
        dx /= length, dy /= length;
    dx = std::clamp(dx, -1.0f, 1.0f);
    dy = std::clamp(dy, -1.0f, 1.0f);
    float theta;
    if (dx >= 0 && dy >= 0)
        theta = std::asin(dy);
    else if (dx >= 0)
        theta = std::acos(dx);
    else if (dy >= 0)
        theta = -std::acos(dx);
    else
        theta = -std::asin(dy);
    kvMatrix44f turn;
    turn.makeRotationRadians(theta, n);
    kvVec3f out;
    turn.transformVectors(&r, &out, 1);
    return out;
}

} // namespace Zuz::Attrs
