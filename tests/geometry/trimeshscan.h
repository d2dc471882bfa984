#ifndef TESTS_GEOMETRY_TRIMESHSCAN_H
#define TESTS_GEOMETRY_TRIMESHSCAN_H

#include <algorithm>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/boundingbox.h"
#include "geometry/edge.h"
#include "geometry/triangle.h"
#include "geometry/trimesh.h"
#include "linalg/vorlavector.h"

// The reference of the mesh inside tests.
namespace trimeshscan {

// The query's inside test as a scan of every face. Every segment ends below the box,
// so the faces examined (those whose minima lie below p on every axis) and among
// them the faces containing p are the same for every segment: a point on one is
// inside whatever the crossings, and only the others need segments tried.
template <class T>
bool scanContains(const TriMesh<T>& mesh, const Vector<T>& p, bool belowEveryAxis = true)
{
    const BoundingBox<T> box = mesh.boundingBox();
    if (!box.contains(p)) return false;
    std::vector<Triangle<T>> faces;
    std::vector<Vector<T>> normals;
    for (unsigned int f = 0; f < mesh.getNumTriangles(); ++f) {
        const Triangle<T> t = mesh.triangle(f);
        bool below = true;
        for (int j = 0; j < 3; ++j) below = below && p[j] > std::min({t.vertex(0)[j], t.vertex(1)[j], t.vertex(2)[j]});
        if (!below) continue;
        const Vector<T> n = t.normal(false);
        if (t.contains(p, n)) return true;
        faces.push_back(t);
        normals.push_back(n);
    }
    Edge<T> segment(3);
    segment.vertex(0) = p;
    Vector<T> q(3), scratch;
    int crossings = 0;
    for (int k = 0; k < 10000; ++k) {
        q[0] = box.getVertex1()[0] - T(k + 1);
        q[1] = box.getVertex1()[1] - T(2 * k + 1);
        q[2] = box.getVertex1()[2] - T(3 * k + 1);
        // Below the box on every axis: the largest of p and q is p. Far from the origin
        // the step may be lost to rounding on an axis (belowEveryAxis false).
        if (belowEveryAxis) {
            for (int j = 0; j < 3; ++j) EXPECT_LT(q[j], p[j]);
        }
        segment.vertex(1) = q;
        crossings = 0;
        int degenerate = 0;
        for (std::size_t f = 0; f < faces.size(); ++f) {
            const int code = faces[f].intersects(segment, scratch, normals[f]);
            crossings += code == 1;
            degenerate += code == 2;
        }
        if (degenerate == 0) break;
    }
    return crossings % 2 == 1;
}

}  // namespace trimeshscan

#endif
