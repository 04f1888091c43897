#include "engine/sg/kvBoundingBoxesMaker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/attrs/kvGeometryAttr2.h"
#include "engine/attrs/kvPatchAttr.h"
#include "engine/gfx/kvVertexArray2.h"
#include "engine/sg/kvAnimFields.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvLightSet.h"
#include "engine/sg/kvShadowShaders.h"
#include "engine/sg/kvSkin.h"
#include "engine/sg/kvTransformSource.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace AnimFields;

KV_IMPLEMENT_CLASS(kvBoundingBoxesMaker, kvObject)
KV_FIELDS(kvBoundingBoxesMaker)
KV_FIELD(_time, kvLongMetaField)->setDefault(int64_t(-1));
withDefault(KV_FIELD(_useWholeAnimation, kvBoolMetaField), true);
withDefault(KV_FIELD(_setBoundingBoxes, kvBoolMetaField), true);
constructed(KV_OBJECT_FIELD(_skinnedBox, kvAABox));
KV_OBJECT_FIELD(_bboxList, kvObjectStringMap);
withDefault(KV_FIELD(_preserveActorBoxes, kvBoolMetaField), true);
KV_OBJECT_FIELD(_exclusionList, kvStringObj);
KV_OBJECT_FIELD(_metaObjectList, kvMetaObjectList);
KV_OBJECT_FIELD(_actorInfoList, kvActorInfoList);
KV_FIELDS_END

kvVec3f kvBoundingBoxesMaker::_scale{1, 1, 1};

namespace {

struct Extent {
    kvVec3f lo{1e20f, 1e20f, 1e20f};
    kvVec3f hi{-1e20f, -1e20f, -1e20f};
    void add(const kvVec3f& p) {
        lo = kvVec3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = kvVec3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    bool empty() const { return lo.x > hi.x || lo.y > hi.y || lo.z > hi.z; }
};

// Scales the extent about its centre and hands it out; false when empty.
bool finish(const Extent& e, kvVec3f* min, kvVec3f* max) {
    if (e.empty() || !min || !max)
        return false;
    const kvVec3f s = kvBoundingBoxesMaker::_scale;
    const kvVec3f c((e.lo.x + e.hi.x) / 2, (e.lo.y + e.hi.y) / 2, (e.lo.z + e.hi.z) / 2);
    const kvVec3f h((e.hi.x - e.lo.x) / 2 * s.x, (e.hi.y - e.lo.y) / 2 * s.y, (e.hi.z - e.lo.z) / 2 * s.z);
    *min = kvVec3f(c.x - h.x, c.y - h.y, c.z - h.z);
    *max = kvVec3f(c.x + h.x, c.y + h.y, c.z + h.z);
    return true;
}

kvAABox* newEmptyBox(const kvObject* owner) {
    return kvAABox::_instantiateFromPool(owner ? owner->getMemoryPool() : nullptr);
}

void extendByCorners(kvAABox* box, const kvVec3f& lo, const kvVec3f& hi) {
    box->extendBy(lo);
    box->extendBy(hi);
}

bool isA(const kvObject* o, kvMetaObject* type) {
    return o && type && o->isOfType(type);
}

// The skin graph an actor draws: its appearance's skin's graph.
kvNode* skinGraphOf(const kvActor* actor) {
    if (!actor->_appearance || !actor->_appearance->_skin)
        return nullptr;
    return actor->_appearance->_skin->_skinnedGraph;
}

} // namespace

bool kvBoundingBoxesMaker::computeBound(Attrs::kvGeometryAttr* geometry, kvVec3f* min, kvVec3f* max) {
    if (!geometry || !min || !max)
        return false;
    Extent e;
    geometry->computeBound(&e.lo, &e.hi);
    return finish(e, min, max);
}

// Stream geometry: the positions of its position stream (three floats a
// vertex), from the offset on, or those its indices name from the offset on.
bool kvBoundingBoxesMaker::computeBound(Attrs::kvGeometryAttr2* geometry, kvVec3f* min, kvVec3f* max) {
    if (!geometry || !geometry->_vertexArray)
        return false;
    const Gfx::kvVertexData* data =
        geometry->_vertexArray->findVertexData(Gfx::kvVertexData::KV_VERTEX_COMPONENT_POSITION, 0);
    if (!data || !data->_data || !data->_data->_data)
        return false;
    const int element = data->_data->getElementSize();
    if (element != 4 && element != 12)
        return false;
    const size_t available = size_t(data->_data->getCount()) * size_t(element) / 12;
    const auto* p = static_cast<const float*>(data->_data->_data);
    const size_t vertices = std::min<size_t>(available, geometry->getNumVerts());
    Extent e;
    auto addVertex = [&](size_t v) {
        if (v < vertices)
            e.add(kvVec3f(p[3 * v], p[3 * v + 1], p[3 * v + 2]));
    };
    if (geometry->_indexArray && geometry->_offset != 0) {
        for (unsigned i = geometry->_offset; i < geometry->_indexArray->_numIndices; ++i)
            addVertex(geometry->_indexArray->getIndex(i));
    } else {
        for (size_t v = geometry->_offset; v < vertices; ++v)
            addVertex(v);
    }
    return finish(e, min, max);
}

bool kvBoundingBoxesMaker::computeBound(Attrs::kvPatchAttr* patch, kvVec3f* min, kvVec3f* max) {
    if (!patch || !patch->_vertexArray)
        return false;
    Extent e;
    kvVec3f p;
    for (unsigned v = 0; v < patch->_vertexArray->_numVerts; ++v) {
        patch->_vertexArray->getPosition(v, p);
        e.add(p);
    }
    return finish(e, min, max);
}

bool kvBoundingBoxesMaker::apply(kvSmartPointer<kvNode> root) {
    if (!root)
        return false;
    _setBoundingBoxes = true;
    if (_skinnedBox)
        _skinnedBox->empty();
    kvSmartPointer<kvAABox> box;
    box.adopt(newEmptyBox(root.get()));
    extendByBoundsOfSubtree(box.get(), _skinnedBox, root.get(), nullptr, _useWholeAnimation, true, _time);
    return true;
}

bool kvBoundingBoxesMaker::getBoundingBox(kvNode* node, kvAABox* box) {
    _setBoundingBoxes = false;
    if (!node || !box)
        return false;
    box->empty();
    if (_skinnedBox)
        _skinnedBox->empty();
    return extendByBoundsOfSubtree(box, _skinnedBox, node, nullptr, _useWholeAnimation, false, _time);
}

kvAABox* kvBoundingBoxesMaker::getBoundingBox(kvNode* node) {
    if (!node)
        return nullptr;
    kvAABox* box = newEmptyBox(node);
    if (box)
        getBoundingBox(node, box);
    return box;
}

bool kvBoundingBoxesMaker::extendByBoundsOfSubtree(kvAABox* box, kvAABox* skinned, kvNode* node,
                                                   kvNode* parent, bool whole, bool set, long long time) {
    if (!node || !box)
        return false;
    if (node->_bound) {
        if (isA(node, kvPlanarShadowShader::getClassMeta()))
            return false;
        box->extendBy(node->_bound);
        return true;
    }
    kvSmartPointer<kvAABox> s, k;
    s.adopt(newEmptyBox(node));
    k.adopt(newEmptyBox(node));
    if (!s || !k)
        return false;
    bool result = set && (node->_flags & kvNode::IS_DYNAMIC) == 0;

    if (isA(node, kvGroup::getClassMeta())) {
        auto* group = static_cast<kvGroup*>(node);
        for (int i = 0; i < group->getChildCount(); ++i) {
            // Every child is walked, even after one refused its box.
            const bool childResult =
                extendByBoundsOfSubtree(s.get(), skinned, group->getChild(i), node, whole, set, time);
            result = result && childResult;
        }
    }

    if (isA(node, kvGeometry::getClassMeta())) {
        auto* geometry = static_cast<kvGeometry*>(node);
        kvSmartPointer<kvAABox> attrs;
        attrs.adopt(newEmptyBox(node));
        bool skinnedOrOther = false;
        for (int i = 0; i < geometry->getAttrCount(); ++i) {
            Attrs::kvAttr* a = geometry->getAttr(i);
            if (!a)
                continue;
            kvVec3f lo, hi;
            bool found = false;
            if (a->isOfType(Attrs::kvGeometryAttr::getClassMeta())) {
                auto* g = static_cast<Attrs::kvGeometryAttr*>(a);
                found = computeBound(g, &lo, &hi);
                if (g->_vertexArray && g->_vertexArray->getVertexFormat().getWeightCount() > 0)
                    skinnedOrOther = true;
            } else if (a->isOfType(Attrs::kvGeometryAttr2::getClassMeta())) {
                auto* g = static_cast<Attrs::kvGeometryAttr2*>(a);
                found = computeBound(g, &lo, &hi);
                if (g->_vertexArray &&
                    g->_vertexArray->findVertexData(Gfx::kvVertexData::KV_VERTEX_COMPONENT_WEIGHT, 0))
                    skinnedOrOther = true;
            } else if (a->isOfType(Attrs::kvPatchAttr::getClassMeta())) {
                found = computeBound(static_cast<Attrs::kvPatchAttr*>(a), &lo, &hi);
            } else {
                skinnedOrOther = true;
            }
            if (found)
                extendByCorners(attrs.get(), lo, hi);
        }
        if (!attrs->isEmpty()) {
            s->extendBy(attrs.get());
            if (skinnedOrOther)
                k->extendBy(attrs.get());
        }
        if (skinnedOrOther)
            result = false;
    } else if (isA(node, kvTransform::getClassMeta())) {
        auto* transform = static_cast<kvTransform*>(node);
        const bool isJoint = isA(node, kvJoint::getClassMeta());
        if (transform->_target == kvTransform::MODEL_VIEW_MATRIX) {
            if (whole && transform->_transformInput) {
                kvTransformSource* input = transform->_transformInput;
                if (isA(input, kvTransformSequence::getClassMeta())) {
                    auto* sequence = static_cast<kvTransformSequence*>(input);
                    if (!s->isEmpty()) {
                        kvSmartPointer<kvAABox> all, keyed;
                        all.adopt(newEmptyBox(node));
                        keyed.adopt(newEmptyBox(node));
                        for (int key = 0; key < sequence->getKeyFrameCount(); ++key) {
                            kvMatrix44f m;
                            sequence->getMatrix(key, &m);
                            keyed->_min = s->_min;
                            keyed->_max = s->_max;
                            keyed->transform(m);
                            all->extendBy(keyed.get());
                        }
                        s->_min = all->_min;
                        s->_max = all->_max;
                    }
                } else {
                    // A source that is not a key-frame sequence has no key
                    // matrices to bound: the extent stays as the children left it.
                    result = false;
                }
                if (isJoint)
                    result = false;
            } else if (isJoint) {
                result = false;
            } else {
                transform->update(whole ? 0 : time);
                if (!s->isEmpty())
                    s->transform(transform->_m);
            }
        }
    } else if (isA(node, kvPlanarShadowShader::getClassMeta())) {
        if (result && !s->isEmpty())
            kvSmartPointerAssign(node->_bound, static_cast<kvVolume*>(s.get()));
        result = false;
    } else if (isA(node, kvActor::getClassMeta())) {
        auto* actor = static_cast<kvActor*>(node);
        if (_actorInfoList) {
            computeActorBounds(s.get(), k.get(), actor, whole, time);
        } else if (kvNode* graph = skinGraphOf(actor)) {
            extendByBoundsOfSubtree(s.get(), k.get(), graph, node, whole, false, time);
        }
        if (s->isEmpty()) {
            result = false;
        } else {
            const float w = actor->_transform(3, 3);
            if (std::fabs(w - 1.0f) <= 5e-7f)
                s->transform(actor->_transform);
            else if (w > 0 && w < 1)
                result = false;
        }
    }

    if (skinned && !k->isEmpty())
        skinned->extendBy(k.get());
    if (!s->isEmpty())
        box->extendBy(s.get());
    if (result && !s->isEmpty())
        kvSmartPointerAssign(node->_bound, static_cast<kvVolume*>(s.get()));
    (void)parent;
    return result;
}

bool kvBoundingBoxesMaker::computeActorBounds(kvAABox* box, kvAABox*, kvActor* actor, bool, long long) {
    if (!box || !actor || !_actorInfoList)
        return false;
    for (int i = 0; i < _actorInfoList->getCount(); ++i) {
        kvActorInfo* info = _actorInfoList->get(i);
        if (!info || !info->_actorList || info->_actorList->find(actor, 0) < 0)
            continue;
        kvAnimationDatabase* database = info->_animationDatabase;
        kvAnimationList* animations = database ? database->_animationList : nullptr;
        for (int a = 0; animations && a < animations->getCount(); ++a)
            extendActorBoundByAnimation(actor, animations->get(a));
    }
    if (actor->_bound)
        box->extendBy(actor->_bound);
    return false;
}

// Playing the animation to sample its bone positions is the animation
// system's work; until it exists an actor only gets its (empty) box here.
void kvBoundingBoxesMaker::extendActorBoundByAnimation(kvActor* actor, kvAnimation*) {
    if (!actor || actor->_bound)
        return;
    kvSmartPointer<kvAABox> box;
    box.adopt(newEmptyBox(actor));
    if (!box)
        return;
    box->_min = kvVec3f(1e20f, 1e20f, 1e20f);
    box->_max = kvVec3f(-1e20f, -1e20f, -1e20f);
    kvSmartPointerAssign(actor->_bound, static_cast<kvVolume*>(box.get()));
}

bool kvBoundingBoxesMaker::removeAll(kvNode* node) {
    if (!node)
        return false;
    if (!_metaObjectList) {
        kvSmartPointer<kvMetaObjectList> kept;
        kept.adopt(kvMetaObjectList::_instantiateFromPool(getMemoryPool()));
        kept->append(kvLightSet::getClassMeta());
        kept->append(kvJoint::getClassMeta());
        if (_preserveActorBoxes)
            kept->append(kvActor::getClassMeta());
        kvSmartPointerAssign(_metaObjectList, kept.get());
    }
    bool keep = false;
    for (int i = 0; !keep && i < _metaObjectList->getCount(); ++i)
        keep = isA(node, _metaObjectList->get(i));
    const char* name = node->getName();
    if (!keep && name && *name && _exclusionList && _exclusionList->get()) {
        const std::string list = _exclusionList->get();
        size_t start = 0;
        while (!keep && start <= list.size()) {
            const size_t end = std::min(list.find(';', start), list.size());
            keep = list.compare(start, end - start, name) == 0 && end > start;
            start = end + 1;
        }
    }
    if (!keep && node->_bound)
        kvSmartPointerAssign(node->_bound, static_cast<kvVolume*>(nullptr));
    if (isA(node, kvActor::getClassMeta())) {
        if (kvNode* graph = skinGraphOf(static_cast<kvActor*>(node)))
            removeAll(graph);
    } else if (isA(node, kvGroup::getClassMeta())) {
        auto* group = static_cast<kvGroup*>(node);
        for (int i = 0; i < group->getChildCount(); ++i)
            removeAll(group->getChild(i));
    }
    return true;
}

void kvBoundingBoxesMaker::optimize(kvNode* node) {
    if (!node)
        return;
    const bool isGroup = isA(node, kvGroup::getClassMeta());
    if (node->_bound && node->getParentCount() == 1 && isGroup &&
        static_cast<kvGroup*>(node)->getChildCount() <= 1 && !isA(node, kvGeometry::getClassMeta()) &&
        !isA(node, kvActor::getClassMeta()) && !isA(node, kvTransform::getClassMeta()))
        kvSmartPointerAssign(node->_bound, static_cast<kvVolume*>(nullptr));
    if (isGroup) {
        auto* group = static_cast<kvGroup*>(node);
        for (int i = 0; i < group->getChildCount(); ++i)
            optimize(group->getChild(i));
    }
}

bool kvBoundingBoxesMaker::setBoundingBoxes(kvNode* node) {
    if (!node || !_bboxList)
        return false;
    if (_bboxList->getCount() == 0)
        return true;
    if (isA(node, kvActor::getClassMeta())) {
        const char* name = node->getName();
        kvObject* entry = name && *name ? _bboxList->findObject(name) : nullptr;
        if (isA(entry, kvAABox::getClassMeta())) {
            auto* box = static_cast<kvAABox*>(entry);
            if (node->getParentCount() == 1) {
                // The transforms above the actor, up through single parents.
                kvMatrix44f m = kvMatrix44f::identityMatrix;
                for (kvNode* up = node->getParent(0); up;
                     up = up->getParentCount() == 1 ? up->getParent(0) : nullptr) {
                    if (isA(up, kvTransform::getClassMeta())) {
                        kvMatrix44f combined;
                        combined.multiply(static_cast<kvTransform*>(up)->_m, m);
                        m = combined;
                    }
                }
                kvMatrix44f inverse;
                if (m != kvMatrix44f::identityMatrix && inverse.invert(m) == Zuz::kSuccess)
                    box->transform(inverse);
            }
            kvSmartPointerAssign(node->_bound, static_cast<kvVolume*>(box));
        }
        return true;
    }
    if (isA(node, kvGroup::getClassMeta())) {
        auto* group = static_cast<kvGroup*>(node);
        for (int i = 0; i < group->getChildCount(); ++i)
            setBoundingBoxes(group->getChild(i));
    }
    return true;
}

bool checkParentBoundingBox(kvNode* node, kvVolume* volume) {
    if (!node || !volume)
        return false;
    kvSmartPointer<kvObject> copy = volume->createCopyRef(kvObject::kDeepCopy);
    auto* v = static_cast<kvVolume*>(copy.get());
    if (!v)
        return false;
    if (isA(node, kvTransform::getClassMeta())) {
        auto* transform = static_cast<kvTransform*>(node);
        if (transform->_transformInput)
            return false;
        kvMatrix44f inverse;
        if (inverse.invert(transform->_m) != Zuz::kSuccess)
            return false;
        v->transform(inverse);
    }
    if (node->_bound && node->_bound != volume &&
        node->_bound->contains(v) == KV_MATH_CONTAINMENT_RESULTS_ALL)
        return true;
    const int parents = node->getParentCount();
    if (parents == 0)
        return false;
    for (int i = 0; i < parents; ++i)
        if (!checkParentBoundingBox(node->getParent(i), v))
            return false;
    return true;
}

} // namespace Zuz::Sg
