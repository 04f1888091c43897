#include "engine/sg/kvSgGraphCheck.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvGroup.h"

namespace Zuz::Sg {

using namespace Core;

namespace {

const kvGroup* asGroup(const kvNode* node) {
    return node && node->isOfType(kvGroup::getClassMeta()) ? static_cast<const kvGroup*>(node) : nullptr;
}

std::string describe(const kvNode* node) {
    kvMetaObject* meta = node->getMeta();
    return std::string(meta ? meta->getName() : "node") + " \"" + node->nameOrEmpty() + "\"";
}

} // namespace

bool kvSgChildListIsWhole(const kvGroup* group, std::string* error) {
    const kvNodeList* list = group ? group->_childList : nullptr;
    if (!list)
        return true;
    const int count = list->getCount();
    const size_t held = list->getData() ? kvCoreHeap::sizeOf(list->getData()) / sizeof(void*) : 0;
    if (count >= 0 && size_t(count) <= held && count <= list->_capacity)
        return true;
    if (error)
        *error = describe(group) + " claims " + std::to_string(count) + " children but its list holds " +
                 std::to_string(held);
    return false;
}

bool kvSgGroupIsInCycle(const kvGroup* group, std::string* error) {
    if (!group)
        return false;
    // Depth first from the group's children, each node once, with the way
    // taken kept for the message.
    std::unordered_set<const kvNode*> seen;
    std::vector<std::pair<const kvGroup*, int>> way{{group, 0}};
    while (!way.empty()) {
        auto& [at, next] = way.back();
        if (next >= at->getChildCount()) {
            way.pop_back();
            continue;
        }
        const kvNode* child = at->getChild(next++);
        if (child == group) {
            if (error) {
                *error = describe(group) + " lies below itself:";
                for (const auto& step : way)
                    *error += " " + describe(step.first) + " ->";
                *error += " " + describe(group);
            }
            return true;
        }
        if (const kvGroup* g = asGroup(child); g && seen.insert(g).second && kvSgChildListIsWhole(g, nullptr))
            way.emplace_back(g, 0);
    }
    return false;
}

bool kvSgWalkGroups(const std::vector<kvGroup*>& starts, const std::function<bool(kvGroup*)>& enter,
                    const std::function<bool(kvGroup*)>& loop) {
    // Colours of a depth-first walk: a group met again while still on the
    // way down closes a loop.
    std::unordered_set<const kvGroup*> done;
    std::unordered_set<const kvGroup*> onWay;
    std::vector<std::pair<kvGroup*, int>> way;
    for (kvGroup* start : starts) {
        if (!start || done.count(start))
            continue;
        if (!enter(start))
            return false;
        way.emplace_back(start, 0);
        onWay.insert(start);
        while (!way.empty()) {
            auto& [at, next] = way.back();
            if (next >= at->getChildCount()) {
                onWay.erase(at);
                done.insert(at);
                way.pop_back();
                continue;
            }
            kvNode* child = at->getChild(next++);
            if (!child || !child->isOfType(kvGroup::getClassMeta()))
                continue;
            auto* g = static_cast<kvGroup*>(child);
            if (done.count(g))
                continue;
            if (onWay.count(g)) {
                if (!loop(g))
                    return false;
                continue;
            }
            if (!enter(g))
                return false;
            onWay.insert(g);
            way.emplace_back(g, 0);
        }
    }
    return true;
}

bool kvSgCheckGraph(const kvNode* root, std::string* error) {
    const kvGroup* top = asGroup(root);
    if (!top)
        return true;
    // The walk changes nothing; its answers here only read the groups.
    return kvSgWalkGroups(
        {const_cast<kvGroup*>(top)}, [error](kvGroup* g) { return kvSgChildListIsWhole(g, error); },
        [error](kvGroup* g) { return kvSgGroupIsInCycle(g, error), false; });
}

} // namespace Zuz::Sg
