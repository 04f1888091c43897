#pragma once

// Triangles with a colour per vertex, turned into one engine geometry node. The
// content we make is drawn unlit: the shading of a face is baked into its colours
// from one fixed sun direction, so a model looks the same under any light set-up.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/kvVec3f.h"

namespace Zuz::Sg {
class kvGeometry;
class kvAttrSet;
class kvGroup;
class kvTransform;
class kvNode;
} // namespace Zuz::Sg

namespace nsContent {

using Zuz::Math::kvVec3f;

struct stColour {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

class clContentMesh {
public:
    // One triangle; its colour is shaded by the angle of its face to the sun unless `flat`.
    void tri(const kvVec3f& a, const kvVec3f& b, const kvVec3f& c, stColour colour, bool flat = false);
    // Two triangles a-b-c and c-d-a.
    void quad(const kvVec3f& a, const kvVec3f& b, const kvVec3f& c, const kvVec3f& d, stColour colour,
              bool flat = false);
    // An axis-aligned box from `lo` to `hi` (six faces).
    void box(const kvVec3f& lo, const kvVec3f& hi, stColour colour);
    // A cylinder along x from x0 to x1 around (y, z) = centre, `sides` facets, both ends closed.
    void cylinderX(float x0, float x1, float centreY, float centreZ, float radius, int sides, stColour side,
                   stColour cap);
    // Appends another mesh.
    void append(const clContentMesh& other);

    bool empty() const { return _positions.empty(); }
    std::size_t triangleCount() const { return _positions.size() / 3; }
    const std::vector<kvVec3f>& positions() const { return _positions; }

    // A new geometry node (one reference, the caller's) holding the triangles, named `name`,
    // with its box as bound; null when the mesh is empty.
    Zuz::Sg::kvGeometry* makeGeometry(const char* name) const;

private:
    std::vector<kvVec3f> _positions;
    std::vector<kvVec3f> _normals;
    std::vector<stColour> _colours;
};

// Small graph helpers; each returns a new node with one reference held by the caller.
Zuz::Sg::kvGroup* makeGroup(const char* name);
Zuz::Sg::kvTransform* makeTransform(const char* name, const kvVec3f& translation);
// An attribute set that draws its children unlit, untextured and from both sides.
Zuz::Sg::kvAttrSet* makeUnlitSet(const char* name);
// Appends `child` to `parent` and drops the caller's reference to the child.
void adopt(Zuz::Sg::kvNode* parent, Zuz::Sg::kvNode* child);
// Sets the bound of a group to the box around every geometry under it (world of the group's
// parent: transforms below are applied); false when there is no geometry under it.
bool setBoxBound(Zuz::Sg::kvNode* node);

} // namespace nsContent
