#include "engine/sg/kvSgGraphCheck.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/kvCoreHeap.h"
#include "engine/core/kvMetaObject.h"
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

bool kvSgCheckGraph(const kvNode* root, std::string* error) {
    // Colours of a depth-first walk: a group met again while still on the
    // way down closes a cycle.
    std::unordered_set<const kvNode*> done;
    std::unordered_set<const kvNode*> onWay;
    std::vector<std::pair<const kvGroup*, int>> way;
    const kvGroup* top = asGroup(root);
    if (!top)
        return true;
    if (!kvSgChildListIsWhole(top, error))
        return false;
    way.emplace_back(top, 0);
    onWay.insert(top);
    while (!way.empty()) {
        auto& [at, next] = way.back();
        if (next >= at->getChildCount()) {
            onWay.erase(at);
            done.insert(at);
            way.pop_back();
            continue;
        }
        const kvGroup* g = asGroup(at->getChild(next++));
        if (!g || done.count(g))
            continue;
        if (onWay.count(g))
            return kvSgGroupIsInCycle(g, error), false;
        if (!kvSgChildListIsWhole(g, error))
            return false;
        onWay.insert(g);
        way.emplace_back(g, 0);
    }
    return true;
}

} // namespace Zuz::Sg
