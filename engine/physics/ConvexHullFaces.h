#pragma once

// The triangles of a computed convex hull: each face, a counter-clockwise loop seen from
// outside, fanned from its first vertex. Only physics/ includes this header.

#include <LinearMath/btConvexHullComputer.h>

/// Calls Visit(V0, V1, V2) with the vertex indices of every triangle of Hull, face by face.
template <typename TVisit>
void ForEachHullTriangle(const btConvexHullComputer& Hull, TVisit&& Visit)
{
    for (int Face = 0; Face < Hull.faces.size(); ++Face)
    {
        const btConvexHullComputer::Edge* Edge = &Hull.edges[Hull.faces[Face]];
        const int V0 = Edge->getSourceVertex();
        Edge = Edge->getNextEdgeOfFace();
        int V1 = Edge->getSourceVertex();
        Edge = Edge->getNextEdgeOfFace();
        int V2 = Edge->getSourceVertex();
        while (V2 != V0)
        {
            Visit(V0, V1, V2);
            V1 = V2;
            Edge = Edge->getNextEdgeOfFace();
            V2 = Edge->getSourceVertex();
        }
    }
}
