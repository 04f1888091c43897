#pragma once

// An object whose operations edit geometry in place: welding and indexing,
// triangle strips, normals, tangents and edge lines. The game, the animation
// code and the optimizer make one through its class; it keeps no state
// between calls.

#include "engine/attrs/kvGeometryAttr.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/math/kvMathLists.h"

namespace Zuz::Sg {

class kvGeometry;

class kvVertexArrayHelper : public Core::kvObject {
    KV_DECLARE_CLASS(kvVertexArrayHelper)

public:
    // Whether available holds every component needed names (tangents and
    // binormals are not compared).
    bool isCompatible(const Gfx::kvVertexFormat& needed, const Gfx::kvVertexFormat& available) const;
    void copyVertex(const Gfx::kvVertexArray* src, Gfx::kvVertexArray* dst, unsigned srcIndex,
                    unsigned dstIndex, const Gfx::kvVertexFormat& format) const;
    // dst[dstIndex] = the blend of src[a] and src[b] at t (positions, normals
    // renormalised, colours, texture coordinates, sprite sizes).
    void interpolateVertex(const Gfx::kvVertexArray* src, Gfx::kvVertexArray* dst, unsigned a, unsigned b,
                           unsigned dstIndex, float t, const Gfx::kvVertexFormat& format) const;

    void deindex(kvGeometry* geometry);
    void deindex(Attrs::kvGeometryAttr* attr);
    void reindex(kvGeometry* geometry);
    // Welds vertices equal in every component: one output vertex per distinct
    // vertex (in first-use order) and one index per source vertex, 32-bit when
    // the source has more than 65,535 vertices.
    void reindexTriangles(Gfx::kvVertexArray* src, Core::kvSmartPointer<Gfx::kvVertexArray>& vertices,
                          Core::kvSmartPointer<Gfx::kvIndexArray>& indices);
    // Drops index triples with two equal indices.
    void removeDegenerate(Gfx::kvIndexArray* indices);

    // An indexed triangle list as indexed triangle strips sharing its vertex
    // array; the source itself when it has nothing to strip.
    void strip(Attrs::kvGeometryAttr* src, Core::kvSmartPointer<Attrs::kvGeometryAttr>& out);
    // The strips of a non-indexed strip attribute joined into one strip.
    void stitchStrips(Attrs::kvGeometryAttr* src, Core::kvSmartPointer<Attrs::kvGeometryAttr>& out);

    // Flat face normals for a triangle list that has none.
    void createNormals(Attrs::kvGeometryAttr* attr);
    void generateTangentsAndBinormals(Attrs::kvGeometryAttr* attr, int set);
    // The outline and crease edges (faces bent by more than angle degrees; a
    // negative angle keeps outline edges only) as a new line list the caller
    // owns, each end moved by offset along its normal; null when none.
    Attrs::kvGeometryAttr* extractEdges(Attrs::kvGeometryAttr* attr, float offset, float angle);
};

// One weld step: the output position of source vertex i, appending it to the
// unique list when no equal vertex is there yet.
int getMap(int source, Core::kvIntList* unique, Gfx::kvVertexArray* array);

// One triangle's texture-space gradients along u and v.
void calc_gradients(Math::kvVec3f& dPdu, Math::kvVec3f& dPdv, const Math::kvVec3f& p0,
                    const Math::kvVec3f& p1, const Math::kvVec3f& p2, const Math::kvVec2f& uv0,
                    const Math::kvVec2f& uv1, const Math::kvVec2f& uv2);
// Adds the triangle's gradients to the sums of its three vertices.
void ACCUMULATE_DUDV(unsigned a, unsigned b, unsigned c, const Gfx::kvComponentEditInfo& positions,
                     const Gfx::kvComponentEditInfo& uvs, Math::kvVec3fList* tangents,
                     Math::kvVec3fList* binormals);
// Adds the edge (a, b) to the list, or removes its twin already there (when
// the two faces bend by no more than the threshold's angle).
void __vah_checkEdge(Core::kvIntList* edges, Math::kvVec3fList* normals, int a, int b,
                     const Math::kvVec3f& faceNormal, float cosThreshold);
// (p1 - p0) x (p2 - p0), not normalised.
void __vah_computeNormal(Math::kvVec3f& out, Gfx::kvVertexArray* array, unsigned a, unsigned b, unsigned c);

} // namespace Zuz::Sg
