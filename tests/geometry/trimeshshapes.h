/*
 * Builds indexed triangle meshes whose faces share vertices, so every edge belongs to exactly two
 * faces and the surface has no gap. Both builders place the vertices first, then hand over index
 * triples wound counterclockwise seen from outside, for positive sizes.
 */
#ifndef TESTS_GEOMETRY_TRIMESHSHAPES_H
#define TESTS_GEOMETRY_TRIMESHSHAPES_H

#include <cmath>
#include <vector>

#include "geometry/trimesh.h"

// Closed meshes for the inside and closest-point tests.

// Cube with corners (0, 0, 0) and (s, s, s); vertex x + 2y + 4z, 12 faces.
template <class T>
TriMesh<T> cubeMesh(T s)
{
    TriMesh<T> mesh(3, 8, 0, 0);
    for (int k = 0; k < 8; ++k) {
        Vector<T>& v = mesh.vertex(k);
        v[0] = (k & 1) ? s : T(0);
        v[1] = (k & 2) ? s : T(0);
        v[2] = (k & 4) ? s : T(0);
    }
    const unsigned int f[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                              2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh.setTriangles(f, 12);
    return mesh;
}

// Convex polyhedron inscribed in the sphere of radius r about c: rings of segments
// vertices between two poles, consistently oriented.
template <class T>
TriMesh<T> sphereMesh(int rings, int segments, T r, T cx = 0, T cy = 0, T cz = 0)
{
    // Two poles plus rings - 1 circles: 3 rings of 4 segments give 10 vertices, the circles at 1-4
    // and 5-8. Fewer than 2 rings or 3 segments enclose no volume.
    const int n = 2 + (rings - 1) * segments;
    TriMesh<T> mesh(3, n, 0, 0);
    auto put = [&](int k, double x, double y, double z) {
        Vector<T>& v = mesh.vertex(k);
        v[0] = cx + static_cast<T>(r * x);
        v[1] = cy + static_cast<T>(r * y);
        v[2] = cz + static_cast<T>(r * z);
    };
    const double pi = 3.14159265358979323846;
    put(0, 0, 0, 1);
    put(n - 1, 0, 0, -1);
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double th = pi * i / rings, ph = 2 * pi * j / segments;
            put(1 + (i - 1) * segments + j, std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th));
        }
    std::vector<unsigned int> f;
    // The modulo joins the last segment to the first: with 4 segments, at(1, 4) is vertex 1 again.
    auto at = [&](int i, int j) { return static_cast<unsigned int>(1 + (i - 1) * segments + (j % segments)); };
    for (int j = 0; j < segments; ++j) f.insert(f.end(), {0u, at(1, j), at(1, j + 1)});
    // With 2 rings this adds nothing, and the two caps meet on the single circle.
    for (int i = 1; i + 1 < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            f.insert(f.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            f.insert(f.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    // Here j + 1 comes before j, the reverse of the first cap, to keep the normals outward.
    for (int j = 0; j < segments; ++j)
        f.insert(f.end(), {static_cast<unsigned int>(n - 1), at(rings - 1, j + 1), at(rings - 1, j)});
    mesh.setTriangles(f.data(), f.size() / 3);
    return mesh;
}

#endif
