#include "engine/sg/kvIntersectTraversal.h"

#include <algorithm>

#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvGeometryAttr2.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvVertexArray2.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvCompiledGraph.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvTransform.h"

namespace Zuz::Sg {

using namespace Core;
using Math::kvMatrix44f;
using Math::kvRay;
using Math::kvVec3f;

// The probe.

KV_IMPLEMENT_CLASS(kvProbe, kvObject)
KV_FIELDS(kvProbe)
KV_OBJECT_FIELD(_volume, Math::kvVolume);
KV_OBJECT_FIELD(_rays, Math::kvRayList)->_construct = true;
KV_OBJECT_FIELD(_intersectFaceType, kvIntList)->_construct = true;
KV_FIELDS_END

kvProbe::ISET_SIDES kvProbe::getSides(int i) const {
    if (!_intersectFaceType || i < 0 || i >= _intersectFaceType->getCount())
        return kvRay::FRONT_SIDE;
    return ISET_SIDES((*_intersectFaceType)[i]);
}

void kvProbe::setRay(int i, kvVec3f& pos, kvVec3f& dir, float len, ISET_SIDES sides) {
    if (i < 0 || !_rays || !_intersectFaceType)
        return;
    kvRay* ray = getRay(i);
    if (!ray) {
        ray = kvRay::_instantiateFromPool(getMemoryPool());
        if (!ray)
            return;
        if (_rays->getCount() < i + 1)
            _rays->setCount(i + 1);
        if (_intersectFaceType->getCount() < i + 1)
            _intersectFaceType->setCount(i + 1);
        kvSmartPointerAssign(reinterpret_cast<kvObject*&>(_rays->data()[i]), ray);
        ray->release();
    }
    ray->_pos = pos;
    ray->_dir = dir;
    ray->_len = len;
    (*_intersectFaceType)[i] = int32_t(sides);
}

void kvProbe::appendRay(kvVec3f& pos, kvVec3f& dir, float len, ISET_SIDES sides) {
    setRay(getRayCount(), pos, dir, len, sides);
}

// The traversal.

kvTraversalFunctionList* kvIntersectTraversal::travProcs = nullptr;

KV_IMPLEMENT_CLASS_EX(kvIntersectTraversal, kvTraversal, false, &kvIntersectTraversal::userRegister, nullptr)
KV_FIELDS(kvIntersectTraversal)
KV_OBJECT_FIELD(_matStack, Utils::kvMatrixStack)->_construct = true;
KV_OBJECT_FIELD(_nodeStack, kvNodeList)->_construct = true;
KV_OBJECT_FIELD(_probe, kvProbe)->_construct = true;
KV_FIELD(_mode, kvIntMetaField)->setDefault(int32_t(VOLUME_VOLUME | RAYS_POLYGON));
KV_FIELD(_hitProc, kvRawRefMetaField)->_persistent = false;
KV_OBJECT_FIELD(_volumes, Math::kvVolumeList)->_persistent = false;
{
    kvObjectRefMetaField* ray = KV_OBJECT_FIELD(_ray, kvRay);
    ray->_construct = true;
    ray->_persistent = false;
}
kvMetaObject::registerClassDestructor(&kvIntersectTraversal::userUnregister);
KV_FIELDS_END

kvMetaEnum* kvIntersectTraversal::getISECT_TRAVERSAL_MODEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"START_BIT",    "VOLUME_VOLUME", "RAYS_VOLUME",
                                        "RAYS_POLYGON", "HIT_NORMAL",    "END_BIT"};
    static const int values[] = {0, 1, 2, 4, 16, 16};
    return kvLazyMetaEnum(&meta, "ISECT_TRAVERSAL_MODE", names, values, 6);
}

void kvIntersectTraversal::userRegister() {
    if (!travProcs)
        travProcs = kvTraversalFunctionList::_instantiate(kvCoreHeap::poolByHandle(kKVMemoryPoolStatic));
    getISECT_TRAVERSAL_MODEMetaEnum();
    kvMetaObject::registerClassRegistrationCallback(&kvIntersectTraversal::registerClass);
}

void kvIntersectTraversal::userUnregister() {
    if (travProcs)
        travProcs->release();
    travProcs = nullptr;
}

void kvIntersectTraversal::registerClass(kvMetaObject* type) {
    if (!type || !type->isOfType(kvNode::getClassTypeLazy()))
        return;
    kvTraversal::_registerClass(travProcs, type);
    kvTraversalFunction fn = &kvIntersectNode;
    if (type->isOfType(kvGeometry::getClassTypeLazy()))
        fn = &kvIntersectGeometry;
    else if (type->isOfType(kvTransform::getClassTypeLazy()))
        fn = &kvIntersectTransform;
    else if (type->isOfType(kvGroup::getClassTypeLazy()))
        fn = &kvIntersectGroup;
    _setFunction(travProcs, type, fn);
}

void kvIntersectTraversal::userInstantiate(bool bootstrap) {
    kvTraversal::userInstantiate(bootstrap);
    if (bootstrap)
        return;
    if (!_volumes) {
        _volumes = Math::kvVolume::getRegisteredVolumesCopy(getMemoryPool());
    }
    reset();
}

void kvIntersectTraversal::userResetFields(bool deep) {
    kvTraversal::userResetFields(deep);
    Math::kvVolumeList* fresh = Math::kvVolume::getRegisteredVolumesCopy(getMemoryPool());
    kvSmartPointerAssign(_volumes, fresh);
    if (fresh)
        fresh->release();
    reset();
}

void kvIntersectTraversal::reset() {
    if (_matStack) {
        _matStack->setCount(0);
        _matStack->push(kvMatrix44f::identityMatrix);
    }
    if (_nodeStack)
        _nodeStack->setCount(0);
}

void kvIntersectTraversal::setProbe(kvProbe* probe) {
    kvSmartPointerAssign(_probe, probe);
}

void kvIntersectTraversal::pushNode(kvNode* node) {
    if (_nodeStack)
        _nodeStack->append(node);
}

void kvIntersectTraversal::popNode() {
    if (_nodeStack && _nodeStack->getCount() > 0)
        _nodeStack->remove(_nodeStack->getCount() - 1);
}

int kvIntersectTraversal::callHit(kvNode* node, kvIntersectHitInfo& hit) {
    if (!_hitProc)
        return 0;
    hit.probe = _probe;
    hit.nodeStack = _nodeStack;
    hit.matrix = _matStack && _matStack->getDepth() > 0 ? &_matStack->top() : nullptr;
    return reinterpret_cast<kvIntersectHitFunction>(_hitProc)(this, node, &hit);
}

namespace {

bool isGeometryAttr(const Attrs::kvAttr* attr) {
    return attr && (attr->isOfType(Attrs::kvGeometryAttr::getClassTypeLazy()) ||
                    attr->isOfType(Attrs::kvGeometryAttr2::getClassTypeLazy()));
}

bool unskinned(const Gfx::kvVertexFormat& format) {
    return format.getWeightCount() == 0 && format.getBlendIndexCount() == 0;
}

// The positions of a stream array: 3 floats per vertex, or null.
const float* streamPositions(Gfx::kvVertexArray2* array, unsigned& count) {
    count = 0;
    if (!array || array->findVertexData(Gfx::kvVertexData::KV_VERTEX_COMPONENT_INDEX, 0) ||
        array->findVertexData(Gfx::kvVertexData::KV_VERTEX_COMPONENT_WEIGHT, 0))
        return nullptr;
    const Gfx::kvVertexData* data = array->findVertexData(Gfx::kvVertexData::KV_VERTEX_COMPONENT_POSITION, 0);
    if (!data || !data->_data || !data->_data->_data)
        return nullptr;
    const int element = data->_data->getElementSize();
    if (element != 4 && element != 12)
        return nullptr;
    const size_t bytes = size_t(data->_data->getCount()) * size_t(element);
    count = unsigned(bytes / 12);
    return static_cast<const float*>(data->_data->_data);
}

} // namespace

bool kvIntersectTraversal::intersectRay(Attrs::kvAttr* attr, const kvRay* ray, kvVec3f& point,
                                        kvVec3f& normal, int& primIndex, int& vertexIndex,
                                        kvRay::ISET_SIDES sides, bool continueSearch) {
    if (!attr || !ray)
        return false;
    Gfx::kvIndexArray* indices = nullptr;
    Gfx::kvPrimLengthArray* lengths = nullptr;
    int primType = 0;
    unsigned numPrims = 0, offset = 0;
    // Positions come either through the vertex array's edit interface or
    // straight from a stream array's position data.
    Gfx::kvVertexArray* plain = nullptr;
    Gfx::kvComponentEditInfo edit(Gfx::KV_GFX_POSITION, 0);
    const unsigned char* positions = nullptr;
    unsigned stride = 12, vertexCount = 0;
    if (attr->isOfType(Attrs::kvGeometryAttr1_5::getClassTypeLazy())) {
        auto* geometry = static_cast<Attrs::kvGeometryAttr1_5*>(attr);
        plain = geometry->_vertexArray;
        if (!plain || !unskinned(plain->getVertexFormat()))
            return false;
        indices = geometry->_indexArray;
        lengths = geometry->getPrimLengthArray();
        primType = geometry->_primType;
        numPrims = geometry->_numPrims;
        offset = geometry->_offset;
    } else if (attr->isOfType(Attrs::kvGeometryAttr2::getClassTypeLazy())) {
        auto* geometry = static_cast<Attrs::kvGeometryAttr2*>(attr);
        positions =
            reinterpret_cast<const unsigned char*>(streamPositions(geometry->_vertexArray, vertexCount));
        if (!positions)
            return false;
        indices = geometry->_indexArray;
        lengths = geometry->_stripLengths;
        primType = geometry->_primType;
        numPrims = geometry->_numPrims;
        offset = geometry->_offset;
    } else {
        return false;
    }
    unsigned step = 0;
    if (primType == Gfx::KV_GFX_DRAW_TRIANGLES)
        step = 3;
    else if (primType == Gfx::KV_GFX_DRAW_TRIANGLE_STRIP)
        step = 1;
    else
        return false;
    if (plain) {
        plain->getEditableComponent(&edit, 0);
        positions = static_cast<const unsigned char*>(edit._data);
        stride = edit._stride;
        vertexCount = edit._vertexCount;
        if (!positions || stride < 12) {
            plain->commitComponentEdits(edit, 0);
            return false;
        }
    }
    if (!continueSearch || primIndex == -1 || vertexIndex == -1)
        primIndex = vertexIndex = -1;

    // A position maps through the index array (when there is one); anything
    // outside the vertices ends the search of this attribute.
    auto vertexAt = [&](unsigned position, kvVec3f& out) {
        unsigned v = position + offset;
        if (indices) {
            if (v >= indices->_numIndices)
                return false;
            v = indices->getIndex(v);
        }
        if (v >= vertexCount)
            return false;
        const auto* f = reinterpret_cast<const float*>(positions + size_t(v) * stride);
        out = kvVec3f(f[0], f[1], f[2]);
        return true;
    };
    bool found = false;
    unsigned t = 0;
    for (unsigned p = 0; p < numPrims && !found; ++p) {
        const unsigned length = lengths ? lengths->getPrimLength(p) : 0;
        int k = lengths ? int(length) - 2 : 0;
        do {
            unsigned a = t, b = t + 1, c = t + 2;
            if (step == 1 && sides != kvRay::BOTH_SIDES && (t & 1u))
                std::swap(b, c);
            kvVec3f p0, p1, p2, hit, n;
            if (!vertexAt(a, p0) || !vertexAt(b, p1) || !vertexAt(c, p2)) {
                k = 0;
                p = numPrims;
                break;
            }
            const bool later = int(p) > primIndex || (int(p) == primIndex && int(t) > vertexIndex);
            if (later && Math::kvIntersect::intersectRay(ray, p0, p1, p2, hit, n, unsigned(sides)) >= 0.0f) {
                primIndex = int(p);
                vertexIndex = int(t);
                point = hit;
                normal = n;
                found = true;
                break;
            }
            k -= int(step);
            t += step;
        } while (k > 0);
        if (!found && lengths)
            t += 2;
    }
    if (plain)
        plain->commitComponentEdits(edit, 0);
    return found;
}

int kvIntersectTraversal::intersect(kvNode* node) {
    if (!node || !node->_bound || !_probe)
        return 0;
    Math::kvVolume* bound = node->_bound;
    const bool moved = _matStack && _matStack->getDepth() > 1;
    if (moved) {
        const int index = bound->getMeta()->_id;
        Math::kvVolume* scratch =
            _volumes && index >= 0 && index < _volumes->getCount() ? _volumes->get(index) : nullptr;
        if (!scratch || scratch->getMeta() != bound->getMeta())
            return 0;
        scratch->copy(bound, kvObject::kDeepCopy);
        scratch->transform(_matStack->top());
        bound = scratch;
    }
    kvIntersectHitInfo hit;
    if (_mode & VOLUME_VOLUME) {
        if (!_probe->_volume || !_probe->_volume->intersect(bound))
            return KV_TRAVERSAL_PRUNE;
        hit.type = kvIntersectHitInfo::VOLUME_HIT;
        if (const int r = callHit(node, hit))
            return r;
    }
    const bool isGeometry = node->isOfType(kvGeometry::getClassTypeLazy());
    const bool raysMeetBound = isGeometry || node->isOfType(kvCompiledGraph::getClassTypeLazy());
    const int rays = _probe->getRayCount();
    if ((_mode & RAYS_VOLUME) && raysMeetBound) {
        if (rays == 0)
            return KV_TRAVERSAL_PRUNE;
        bool any = false;
        for (int i = 0; i < rays; ++i) {
            kvRay* ray = _probe->getRay(i);
            if (!ray || !bound->intersect(ray))
                continue;
            any = true;
            hit = kvIntersectHitInfo();
            hit.type = kvIntersectHitInfo::RAY_BOUND_HIT;
            hit.ray = ray;
            if (const int r = callHit(node, hit))
                return r;
        }
        if (!any)
            return KV_TRAVERSAL_PRUNE;
    }
    if ((_mode & RAYS_POLYGON) && isGeometry) {
        auto* geometry = static_cast<kvGeometry*>(node);
        const kvMatrix44f m =
            _matStack && _matStack->getDepth() > 0 ? _matStack->top() : kvMatrix44f::identityMatrix;
        kvMatrix44f inverse = kvMatrix44f::identityMatrix;
        if (moved)
            inverse.invert(m);
        for (int i = 0; i < rays; ++i) {
            kvRay* worldRay = _probe->getRay(i);
            if (!worldRay)
                continue;
            const kvRay::ISET_SIDES sides = _probe->getSides(i);
            const kvRay* local = worldRay;
            if (moved && _ray) {
                _ray->setShape(worldRay->shape());
                _ray->transform(inverse);
                local = _ray;
            }
            for (int j = 0; j < geometry->getAttrCount(); ++j) {
                Attrs::kvAttr* attr = geometry->getAttr(j);
                if (!isGeometryAttr(attr))
                    continue;
                int prim = -1, vertex = -1;
                kvVec3f localPoint, normal;
                while (intersectRay(attr, local, localPoint, normal, prim, vertex, sides, true)) {
                    hit = kvIntersectHitInfo();
                    hit.type = kvIntersectHitInfo::RAY_TRIANGLE_HIT;
                    hit.ray = worldRay;
                    hit.localPoint = localPoint;
                    m.transformPoints(&localPoint, &hit.point, 1);
                    hit.distance = (worldRay->_pos - hit.point).length();
                    hit.normal = normal;
                    hit.attrIndex = j;
                    hit.primIndex = prim;
                    hit.vertexIndex = vertex;
                    if (const int r = callHit(node, hit))
                        return r;
                }
            }
        }
    }
    return 0;
}

// Node functions.

namespace {
KV_TRAVERSAL_RETURN endOf(int r) {
    return r == KV_TRAVERSAL_STOP ? KV_TRAVERSAL_STOP : KV_TRAVERSAL_CONTINUE;
}
} // namespace

KV_TRAVERSAL_RETURN kvIntersectNode(kvTraversal*, kvObject*) {
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvIntersectGroup(kvTraversal* traversal, kvObject* object) {
    auto* t = static_cast<kvIntersectTraversal*>(traversal);
    auto* group = static_cast<kvGroup*>(object);
    if (group->getChildCount() == 0)
        return KV_TRAVERSAL_CONTINUE;
    t->pushNode(group);
    int r = t->intersect(group);
    if (r == 0)
        r = kvTraverseGroup(t, group);
    t->popNode();
    return endOf(r);
}

KV_TRAVERSAL_RETURN kvIntersectTransform(kvTraversal* traversal, kvObject* object) {
    auto* t = static_cast<kvIntersectTraversal*>(traversal);
    auto* xf = static_cast<kvTransform*>(object);
    xf->update(t->getTimeAsLong());
    t->pushNode(xf);
    int r = t->intersect(xf);
    if (r == 0 && t->_matStack) {
        t->_matStack->pushPreMultiply(xf->_m);
        r = kvTraverseGroup(t, xf);
        t->_matStack->pop();
    }
    t->popNode();
    return endOf(r);
}

KV_TRAVERSAL_RETURN kvIntersectGeometry(kvTraversal* traversal, kvObject* object) {
    auto* t = static_cast<kvIntersectTraversal*>(traversal);
    auto* geometry = static_cast<kvGeometry*>(object);
    if (!geometry->_bound) {
        kvVec3f lo(1e20f, 1e20f, 1e20f), hi(-1e20f, -1e20f, -1e20f);
        bool any = false;
        for (int j = 0; j < geometry->getAttrCount(); ++j) {
            Attrs::kvAttr* attr = geometry->getAttr(j);
            if (attr && attr->isOfType(Attrs::kvGeometryAttr::getClassTypeLazy())) {
                auto* g = static_cast<Attrs::kvGeometryAttr*>(attr);
                if (!g->_vertexArray || !unskinned(g->_vertexArray->getVertexFormat()))
                    continue;
                kvVec3f a(1e20f, 1e20f, 1e20f), b(-1e20f, -1e20f, -1e20f);
                g->computeBound(&a, &b);
                lo = kvVec3f(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
                hi = kvVec3f(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
                any = true;
            } else if (attr && attr->isOfType(Attrs::kvGeometryAttr2::getClassTypeLazy())) {
                // Stream geometry without weights (the geometry the rays are
                // tested against) is bounded by its positions.
                unsigned count = 0;
                const float* p =
                    streamPositions(static_cast<Attrs::kvGeometryAttr2*>(attr)->_vertexArray, count);
                for (unsigned v = 0; p && v < count; ++v, any = true) {
                    lo = kvVec3f(std::min(lo.x, p[3 * v]), std::min(lo.y, p[3 * v + 1]),
                                 std::min(lo.z, p[3 * v + 2]));
                    hi = kvVec3f(std::max(hi.x, p[3 * v]), std::max(hi.y, p[3 * v + 1]),
                                 std::max(hi.z, p[3 * v + 2]));
                }
            }
        }
        if (!any)
            return KV_TRAVERSAL_CONTINUE;
        Math::kvAABox* box = Math::kvAABox::_instantiateFromPool(geometry->getMemoryPool());
        if (!box)
            return KV_TRAVERSAL_CONTINUE;
        box->_min = lo;
        box->_max = hi;
        kvSmartPointerAssign(geometry->_bound, static_cast<Math::kvVolume*>(box));
        box->release();
    }
    t->pushNode(geometry);
    const int r = t->intersect(geometry);
    t->popNode();
    return endOf(r);
}

} // namespace Zuz::Sg
