#pragma once

// Shape checks of a scene graph read from a file: a group's child list must
// hold as many children as it claims, and no group may lie below itself.
// A traversal follows children without looking back, so a graph that fails
// either check must never reach one.

#include <functional>
#include <string>
#include <vector>

namespace Zuz::Sg {

class kvGroup;
class kvNode;

// Whether group's child list holds the count it claims; the error says how
// it does not.
bool kvSgChildListIsWhole(const kvGroup* group, std::string* error);

// Whether group can reach itself through children; the error names the way.
bool kvSgGroupIsInCycle(const kvGroup* group, std::string* error);

// Walks every group below the starts depth-first, each once. enter is asked of a group before its
// children are walked, loop of a group met again while still on the way down to it (it lies below
// itself; its children are not walked again). Either ends the walk by answering false, and the walk
// then answers false.
bool kvSgWalkGroups(const std::vector<kvGroup*>& starts, const std::function<bool(kvGroup*)>& enter,
                    const std::function<bool(kvGroup*)>& loop);

// Both checks over the whole graph below root; false with the first error.
bool kvSgCheckGraph(const kvNode* root, std::string* error);

} // namespace Zuz::Sg
