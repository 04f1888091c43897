#include "main/render/nsGameSceneUtil.h"

#include "engine/sg/kvGroup.h"
#include "engine/sg/kvTransform.h"
#include "main/render/clModelObject.h"

#include <cstring>

using namespace Zuz::Sg;

namespace {

constexpr const char* kStreetKinds[] = {"white", "yellow", "orange", "blue"};
constexpr const char* kBuildingKinds[] = {"red1", "red2", "red3", "white1", "white2"};

template <std::size_t N> struct stWalk {
    const char* const (&m_kinds)[N];
    std::vector<nsGameSceneUtil::stPosition>* m_positions = nullptr;
    int m_counts[N] = {};
    int m_group = -1;

    void visit(kvNode* node, int kind) {
        if (!node)
            return;
        const char* name = node->getName() ? node->getName() : "";
        if (node->getMeta() == kvGroup::getClassMeta()) {
            for (std::size_t k = 0; k < N; ++k)
                if (std::strcmp(name, m_kinds[k]) == 0)
                    kind = static_cast<int>(k);
            if (std::strcmp(name, "null") == 0)
                ++m_group;
        } else if (node->getMeta() == kvTransform::getClassMeta() && std::strcmp(name, "locator") == 0) {
            const auto& m = static_cast<kvTransform*>(node)->_m.m;
            ++m_counts[kind];
            if (m_positions)
                m_positions[kind].push_back({m[12], m[13], m[14], m_group});
            return;
        }
        if (node->isOfType(kvGroup::getClassMeta())) {
            auto* group = static_cast<kvGroup*>(node);
            for (int i = 0; i < group->getChildCount(); ++i)
                visit(group->getChild(i), kind);
        }
    }
};

template <std::size_t N>
void walk(clModelObject* model, const char* const (&kinds)[N],
          std::vector<nsGameSceneUtil::stPosition>* positions, int* counts) {
    stWalk<N> w{kinds};
    w.m_positions = positions;
    if (model)
        w.visit(model->getModelObject(), 0);
    if (counts)
        std::memcpy(counts, w.m_counts, sizeof w.m_counts);
}

} // namespace

void nsGameSceneUtil::StreetLightPositionGet(clModelObject* model, std::vector<stPosition>* positions) {
    if (positions)
        walk(model, kStreetKinds, positions, nullptr);
}

void nsGameSceneUtil::BuildingLightPositionGet(clModelObject* model, std::vector<stPosition>* positions) {
    if (positions)
        walk(model, kBuildingKinds, positions, nullptr);
}

void nsGameSceneUtil::StreetLightMemberGet(clModelObject* model, int* counts) {
    walk(model, kStreetKinds, nullptr, counts);
}

void nsGameSceneUtil::BuildingLightMemberGet(clModelObject* model, int* counts) {
    walk(model, kBuildingKinds, nullptr, counts);
}
