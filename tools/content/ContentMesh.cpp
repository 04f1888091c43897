#include "tools/content/ContentMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/gfx/kvVertexFormat.h"
#include "engine/math/kvAABox.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec4f.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvTransform.h"

namespace nsContent {

using namespace Zuz;

namespace {

// The sun our colours are shaded by: high, from the front left.
const kvVec3f kSun = kvVec3f(-0.35f, 0.85f, 0.4f).normalized();

stColour shade(stColour c, const kvVec3f& normal) {
    const float lit = std::abs(normal.dot(kSun)); // faces are seen from both sides
    const float f = 0.55f + 0.45f * lit;
    auto s = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(std::min(255.0f, v * f))); };
    return {s(c.r), s(c.g), s(c.b), c.a};
}

} // namespace

void clContentMesh::tri(const kvVec3f& a, const kvVec3f& b, const kvVec3f& c, stColour colour, bool flat) {
    kvVec3f n;
    n.cross(b - a, c - a);
    const float len = n.length();
    n = len > 0.0f ? n / len : kvVec3f(0, 1, 0);
    const stColour lit = flat ? colour : shade(colour, n);
    for (const kvVec3f& p : {a, b, c}) {
        _positions.push_back(p);
        _normals.push_back(n);
        _colours.push_back(lit);
    }
}

void clContentMesh::quad(const kvVec3f& a, const kvVec3f& b, const kvVec3f& c, const kvVec3f& d,
                         stColour colour, bool flat) {
    tri(a, b, c, colour, flat);
    tri(c, d, a, colour, flat);
}

void clContentMesh::box(const kvVec3f& lo, const kvVec3f& hi, stColour colour) {
    const kvVec3f p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                          {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    quad(p[0], p[3], p[2], p[1], colour); // -z
    quad(p[4], p[5], p[6], p[7], colour); // +z
    quad(p[0], p[4], p[7], p[3], colour); // -x
    quad(p[1], p[2], p[6], p[5], colour); // +x
    quad(p[3], p[7], p[6], p[2], colour); // top
    quad(p[0], p[1], p[5], p[4], colour); // bottom
}

void clContentMesh::cylinderX(float x0, float x1, float cy, float cz, float r, int sides, stColour side,
                              stColour cap) {
    const float step = 6.2831853f / static_cast<float>(sides);
    for (int i = 0; i < sides; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        const float y0 = cy + r * std::cos(a0), z0 = cz + r * std::sin(a0);
        const float y1 = cy + r * std::cos(a1), z1 = cz + r * std::sin(a1);
        quad({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z1}, {x0, y1, z1}, side);
        tri({x0, cy, cz}, {x0, y0, z0}, {x0, y1, z1}, cap);
        tri({x1, cy, cz}, {x1, y1, z1}, {x1, y0, z0}, cap);
    }
}

void clContentMesh::append(const clContentMesh& other) {
    _positions.insert(_positions.end(), other._positions.begin(), other._positions.end());
    _normals.insert(_normals.end(), other._normals.begin(), other._normals.end());
    _colours.insert(_colours.end(), other._colours.begin(), other._colours.end());
}

Sg::kvGeometry* clContentMesh::makeGeometry(const char* name) const {
    if (_positions.empty())
        return nullptr;
    const auto count = static_cast<unsigned>(_positions.size());
    auto* draw = Attrs::kvGeometryAttr1_5::_instantiate();
    Gfx::kvVertexFormat format(Gfx::kvVertexFormat::kPosition | Gfx::kvVertexFormat::kNormal |
                               Gfx::kvVertexFormat::kColor);
    draw->configureVertexArray(format, count, 0, nullptr);
    kvVec3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (unsigned v = 0; v < count; ++v) {
        const kvVec3f& p = _positions[v];
        draw->_vertexArray->setPosition(v, p);
        draw->_vertexArray->setNormal(v, _normals[v]);
        const stColour& c = _colours[v];
        draw->_vertexArray->setColor(v,
                                     Math::kvVec4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    draw->configurePrimitive(Gfx::KV_GFX_DRAW_TRIANGLES, count / 3, 0);
    auto* list = Attrs::kvAttrList::_instantiate();
    list->append(draw);
    draw->release();
    auto* geometry = Sg::kvGeometry::_instantiate();
    geometry->setName(name);
    geometry->setAttrs(list);
    list->release();
    auto* box = Math::kvAABox::_instantiate();
    box->_min = lo;
    box->_max = hi;
    Core::kvSmartPointerAssign(geometry->_bound, static_cast<Math::kvVolume*>(box));
    box->release();
    return geometry;
}

Sg::kvGroup* makeGroup(const char* name) {
    auto* g = Sg::kvGroup::_instantiate();
    g->setName(name);
    return g;
}

Sg::kvTransform* makeTransform(const char* name, const kvVec3f& translation) {
    auto* t = Sg::kvTransform::_instantiate();
    t->setName(name);
    Math::kvMatrix44f m;
    m.makeTranslation(translation);
    t->setMatrix(&m);
    return t;
}

Sg::kvAttrSet* makeUnlitSet(const char* name) {
    auto* lighting = Attrs::kvLightingStateAttr::_instantiate();
    lighting->setState(false);
    auto* texture = Attrs::kvTextureStateAttr::_instantiate();
    texture->setState(false);
    auto* cull = Attrs::kvCullFaceAttr::_instantiate();
    cull->setState(false);
    auto* list = Attrs::kvAttrList::_instantiate();
    for (Attrs::kvAttr* a : std::initializer_list<Attrs::kvAttr*>{lighting, texture, cull}) {
        list->append(a);
        a->release();
    }
    auto* set = Sg::kvAttrSet::_instantiate();
    set->setName(name);
    set->setAttrs(list);
    list->release();
    return set;
}

void adopt(Sg::kvNode* parent, Sg::kvNode* child) {
    if (!child)
        return;
    static_cast<Sg::kvGroup*>(parent)->appendChild(child);
    child->release();
}

namespace {

void gatherBox(Sg::kvNode* node, const Math::kvMatrix44f& m, kvVec3f& lo, kvVec3f& hi, bool& any) {
    if (node->isOfType(Sg::kvGeometry::getClassMeta())) {
        auto* box = static_cast<Math::kvAABox*>(node->_bound);
        if (box && box->isOfType(Math::kvAABox::getClassMeta()) && box->_min.x <= box->_max.x) {
            kvVec3f corners[8];
            box->getCorners(corners);
            for (const kvVec3f& c : corners) {
                kvVec3f w;
                w.transformPoint(c, m);
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], w[k]);
                    hi[k] = std::max(hi[k], w[k]);
                }
            }
            any = true;
        }
        return;
    }
    if (!node->hasChildren())
        return;
    Math::kvMatrix44f here = m;
    if (node->isOfType(Sg::kvTransform::getClassMeta()))
        here.multiply(static_cast<Sg::kvTransform*>(node)->_m, m);
    auto* group = static_cast<Sg::kvGroup*>(node);
    for (int i = 0; i < group->getChildCount(); ++i)
        gatherBox(group->getChild(i), here, lo, hi, any);
}

} // namespace

bool setBoxBound(Sg::kvNode* node) {
    kvVec3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    bool any = false;
    gatherBox(node, Math::kvMatrix44f::identityMatrix, lo, hi, any);
    if (!any)
        return false;
    // A transform's own bound is in its parent's space as well: its matrix was applied above.
    auto* box = Math::kvAABox::_instantiate();
    box->_min = lo;
    box->_max = hi;
    Core::kvSmartPointerAssign(node->_bound, static_cast<Math::kvVolume*>(box));
    box->release();
    return true;
}

} // namespace nsContent
