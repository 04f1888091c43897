#include "main/render/clMap.h"

#include "engine/core/object/kvMemoryPool.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvSwitch.h"
#include "engine/sg/kvTransform.h"
#include "main/render/clClipPlaneManager.h"
#include "main/render/clModelObject.h"
#include "main/render/clRenderScene.h"
#include "main/render/nsDescriptionGetter.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace Zuz;
using namespace Zuz::Math;
using namespace Zuz::Sg;

namespace {

struct stListGetters {
    const char* m_count;
    const char* m_name;
};

constexpr stListGetters kGetters[] = {
    {"GroundModelMemberGet", "GroundModelGet"},
    {"ShortRangeBuildModelMemberGet", "ShortRangeBuildModelGet"},
    {"LongRangeBuildModelMemberGet", "LongRangeBuildModelGet"},
    {"FlareModelMemberGet", "FlareModelGet"},
    {"BackmirrorModelMemberGet", "BackmirrorModelGet"},
};

bool validId(int id) {
    return id >= 0 && id <= 4;
}

const char* const kRow0[] = {
    "data/c1/sk_area01_m.kvb",       "data/c1/sk_area02_bump.kvb",   "data/c1/sk_area03_m.kvb",
    "data/c1/sk_area04_m.kvb",       "data/c1/sk_area05_m.kvb",      "data/c1/sk_area06_m.kvb",
    "data/c1/sk_area07_m.kvb",       "data/c1/sk_area08_m.kvb",      "data/c1/sk_ginza_m.kvb",
    "data/c1/sk_kasumigaseki_m.kvb", "data/c1/sk_shibapark10_m.kvb",
};
const char* const kRow1[] = {"data/oosaka/ok_area01_building_m.kvb", "data/oosaka/ok_area01_michi_m.kvb"};
const char* const kRow2[] = {"data/oosaka/night_michi01.kvb"};

// Half-angle of the fixed selection frustum: its horizontal tangent is 1 / c, the vertical one 0.75
// times that.
const float kC = 1.0f / std::tan(0.6367222666740417f);

kvVec3f unit(float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    return kvVec3f(x / length, y / length, z / length);
}

void setMask(kvSwitch* sw, bool on) {
    if (!sw || !sw->_childMask)
        return;
    if (on)
        sw->_childMask->setAll();
    else
        sw->_childMask->clearAll();
}

} // namespace

// ---- lists from the course description -----------------------------------------------------------

int nsMap::MapModelListMemberGet(clLuaObject& lua, int id) {
    if (!validId(id))
        return -1;
    return static_cast<int>(nsDescriptionGetter::number(lua, kGetters[id].m_count));
}

int nsMap::MapModelListCreate(clLuaObject& lua, int id, std::vector<stModelName>& list) {
    if (!validId(id))
        return -1;
    const int count = MapModelListMemberGet(lua, id);
    if (count > 0 && list.size() < static_cast<std::size_t>(count))
        list.resize(static_cast<std::size_t>(count), stModelName{});
    for (int i = 0; i < count; ++i) {
        const std::string name = nsDescriptionGetter::string(lua, kGetters[id].m_name, {i});
        stModelName& record = list[static_cast<std::size_t>(i)];
        std::memset(record.m_name, 0, sizeof record.m_name);
        std::strncpy(record.m_name, name.c_str(), sizeof record.m_name - 1);
    }
    return count;
}

// ---- one file ------------------------------------------------------------------------------------

clMap::clModel::clModel(clRenderScene* scene, int layer, const char* path, bool reuse)
    : m_model(new clModelObject(path, reuse)), m_scene(scene) {
    m_model->trans();
    setupBlock(m_model->getModelObject());
    if (m_scene)
        m_scene->link(m_model, layer);
    Core::kvMemoryPool::trimAll(false);
}

clMap::clModel::~clModel() {
    for (stBlock* block : m_blocks)
        delete block;
    m_blocks.clear();
    if (m_scene)
        m_scene->unlink(m_model, -1);
    delete m_model;
}

void clMap::clModel::setupBlock(kvNode* node) {
    if (!node)
        return;
    if (node->getMeta() == kvGroup::getClassMeta()) {
        const char* name = static_cast<kvGroup*>(node)->getName();
        if (!name)
            name = "";
        if (std::strncmp(name, "BLOCK", 5) == 0) {
            Core::kvSmartPointer<kvSwitch> sw;
            sw.adopt(static_cast<kvSwitch*>(kvSwitch::_instantiate()));
            sw->setName(name);
            clModelObject::insertSwitch(node, sw.get());
            auto* block = new stBlock;
            block->m_switch = sw.get();
            kvVec3f min;
            kvVec3f max;
            if (m_model->getBoundW(min, max, name, kvGroup::getClassMeta())) {
                block->m_min = min;
                block->m_max = max;
                block->m_center =
                    kvVec3f((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
                const kvVec3f half(max.x - block->m_center.x, max.y - block->m_center.y,
                                   max.z - block->m_center.z);
                block->m_radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
                std::strncpy(block->m_name, name, sizeof block->m_name - 1);
                block->m_shown = true;
            } else {
                block->m_center = block->m_min = block->m_max = kvVec3f(0, 0, 0);
                block->m_radius = -1;
                std::strcpy(block->m_name, "NOP");
                block->m_shown = false;
            }
            m_blocks.push_back(block);
        }
    }
    if (node->isOfType(kvGroup::getClassMeta())) {
        auto* group = static_cast<kvGroup*>(node);
        for (int i = 0; i < group->getChildCount(); ++i)
            setupBlock(group->getChild(i));
    }
}

// ---- the map -------------------------------------------------------------------------------------

const clMap::stRow clMap::sm_rows[3] = {
    {kRow0, static_cast<std::uint16_t>(std::size(kRow0))},
    {kRow1, static_cast<std::uint16_t>(std::size(kRow1))},
    {kRow2, static_cast<std::uint16_t>(std::size(kRow2))},
};

clMap::clMap(clRenderScene* scene, int layer, const std::vector<nsMap::stModelName>& list, bool reuse) {
    for (const nsMap::stModelName& record : list)
        m_models.push_back(new clModel(scene, layer, record.m_name, reuse));
}

clMap::clMap(clRenderScene* scene, int layer, int row, bool reuse) {
    if (row < 0 || row >= static_cast<int>(std::size(sm_rows)))
        return;
    for (int i = 0; i < sm_rows[row].m_count; ++i)
        m_models.push_back(new clModel(scene, layer, sm_rows[row].m_paths[i], reuse));
}

clMap::~clMap() {
    for (clModel* model : m_models)
        delete model;
}

void clMap::show(clModel::stBlock& block, bool on, int& newlyShown) {
    if (block.m_shown == on)
        return;
    setMask(block.m_switch, on);
    block.m_shown = on;
    if (on)
        ++newlyShown;
}

int clMap::exec(const kvVec3f& position, const kvMatrix44f& view, const kvMatrix44f& projection) {
    float left = 0, right = 0, bottom = 0, top = 0, near = 0, far = 0;
    projection.getFrustumParameters(left, right, bottom, top, near, far);
    const kvVec3f planes[4] = {unit(kC, 0, -1), unit(-kC, 0, -1), unit(0, -kC, -0.75f), unit(0, kC, -0.75f)};
    const clClipPlaneManager* clip = sm_clip;
    int newlyShown = 0;
    for (clModel* model : m_models) {
        for (clModel::stBlock* block : model->m_blocks) {
            const float r = block->m_radius;
            const kvVec3f& c = block->m_center;
            const float dx = c.x - position.x;
            const float dz = c.z - position.z;
            if (std::sqrt(dx * dx + dz * dz) >= r + m_range) {
                show(*block, false, newlyShown);
                continue;
            }
            if (clip) {
                const float points[5][2] = {{block->m_min.x, block->m_min.z},
                                            {block->m_max.x, block->m_max.z},
                                            {block->m_min.x, block->m_max.z},
                                            {block->m_max.x, block->m_min.z},
                                            {c.x, c.z}};
                bool inside = false;
                for (const auto& p : points)
                    if (clip->checkInner(p[0], p[1])) {
                        inside = true;
                        break;
                    }
                if (!inside) {
                    show(*block, false, newlyShown);
                    continue;
                }
            }
            kvVec3f v;
            v.transformPoint(c, view);
            if (v.z + r <= -m_range || v.z - r >= near) {
                show(*block, true, newlyShown);
                continue;
            }
            bool outside = false;
            for (const kvVec3f& p : planes) {
                const float s = p.x * v.x + p.y * v.y + p.z * v.z;
                if (s < 0 && -s > r) {
                    outside = true;
                    break;
                }
            }
            show(*block, !outside, newlyShown);
        }
    }
    return newlyShown;
}
