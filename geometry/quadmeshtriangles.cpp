// Conversion of the quad grid into a triangle mesh.

#include <cstddef>
#include <type_traits>

#include "foundation/exception.h"
#include "geometry/quadmesh.h"
#include "geometry/trimesh.h"

// Copies the curves one after the other, so vertex j of curve i becomes mesh vertex i * width + j,
// then splits each cell between two neighbouring curves into two triangles. The parameter has no
// influence on the result.
template <class T>
TriMesh<T> QuadMesh<T>::toTriMesh(const bool /*forMask*/) const
{
    if constexpr (std::is_same_v<T, int>) {
        raise<TypeError>("TriMesh<int> QuadMesh<int>::toTriMesh(const bool) const", "Method undefined for type 'int'");
    } else {
        const int height = this->getHeight();
        const int width = getWidth();
        // A curve of another point count (left by an unchecked insertion or a file)
        // would number vertices outside the mesh.
        for (int i = 0; i < height; ++i)
            if ((*this)[i].getNumVertices() != width)
                raise<SizeError>("TriMesh<T> QuadMesh<T>::toTriMesh(const bool) const", "Curve size is not constant along the curve stack");

        const int n = height * width;
        TriMesh<T> mesh(3, n, 0, 0);
        // An empty stack has to leave here, because height - 1 would be -1 further down and turn
        // into a huge count when cast to size_t.
        if (height == 0) return mesh;
        for (int i = 0, k = 0; i < height; ++i) {
            const Curve<T>& curve = (*this)[i];
            for (int j = 0; j < width; ++j, ++k) mesh.vertex(k) = curve.vertex(j);
        }

        const bool closed = !this->isOpen();
        // A pair of curves of 4 points has 3 cells and 6 triangles when open, 4 cells and 8
        // triangles when closed. The test on width keeps an open stack of empty curves from
        // counting -1 cells.
        const std::size_t perPair = 2 * static_cast<std::size_t>(closed ? width : (width > 0 ? width - 1 : 0));
        mesh.reserveTriangles(perPair * static_cast<std::size_t>(height - 1));
        const unsigned int w = static_cast<unsigned int>(width);
        for (unsigned int i = 1; i < static_cast<unsigned int>(height); ++i) {
            const unsigned int a = (i - 1) * w;
            const unsigned int b = a + w;
            for (unsigned int j = 1; j < w; ++j) {
                // Both triangles share the diagonal from a + j to b + j - 1 and run round the cell
                // in the same sense. With width 3, the first cell gives (0, 1, 3) and (3, 1, 4).
                mesh.addTriangle(a + j - 1, a + j, b + j - 1);
                mesh.addTriangle(b + j - 1, a + j, b + j);
            }
            if (closed && w > 0) {
                // The closing cell joins the last point of each curve back to its first, in the
                // same sense as the others: with width 3 it gives (2, 0, 5) and (5, 0, 3).
                mesh.addTriangle(a + w - 1, a, b + w - 1);
                mesh.addTriangle(b + w - 1, a, b);
            }
        }
        return mesh;
    }
}

template TriMesh<int> QuadMesh<int>::toTriMesh(const bool) const;
template TriMesh<float> QuadMesh<float>::toTriMesh(const bool) const;
template TriMesh<double> QuadMesh<double>::toTriMesh(const bool) const;
template TriMesh<long double> QuadMesh<long double>::toTriMesh(const bool) const;
