// Triangle meshes: inside test and closest point, scanning every triangle per call.
#include <algorithm>
#include <type_traits>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "geometry/facetests.h"
#include "geometry/triangle.h"
#include "geometry/trimesh.h"

namespace {

// Shared text of the TypeError that both methods below raise for int; each call names its own
// signature.
const char* const intRefused = "Method not available for type 'int'";

}  // namespace

// Follows a segment from p to an end point outside the bounding box and counts the faces it
// crosses: an odd count means p is inside. Where facetests::intersects returns 2 for a face, the
// attempt is dropped and another end point is tried.
template <class T>
bool TriMesh<T>::contains(const Vector<T>& p) const
{
    if constexpr (std::is_same_v<T, int>) {
        (void)p;
        // TriMesh<int> is instantiated at the end of the file like the other types, so the refusal
        // comes at run time, when the method is called.
        raise<TypeError>("bool TriMesh<int>::contains(const Vector<int>&) const", intRefused);
    } else {
        const char* const where = "bool TriMesh<T>::contains(const Vector<T>&) const";
        const int space = this->getSpace();
        if (this->getNumVertices() == 0 || space < 3)
            raise<SizeError>(where, "The mesh must have three-dimensional vertices");
        if (p.getSize() != space) raise<SizeError>(where, "Incompatible vector dimensions");
        const BoundingBox<T> box = this->boundingBox();
        if (!box.contains(p)) return false;

        const T* point = p.data();
        const T* lower = box.getVertex1().data();
        const VertexServer<T>& server = *this->getServer();
        const T eps = Vector<T>::epsilon();
        const unsigned int n = getNumTriangles();
        const unsigned int* corners = triangles_.data();
        int crossings = 0;
        for (int r = 1; r <= 10000; ++r) {
            // Each attempt ends below the lower corner on all three axes, in a new direction. With
            // the corner at the origin, r = 1 gives (-1, -1, -1) and r = 2 gives (-2, -3, -4).
            const T end[3] = {lower[0] - T(r), lower[1] - T(2 * r - 1), lower[2] - T(3 * r - 2)};
            T lo[3], hi[3];
            for (int j = 0; j < 3; ++j) {
                lo[j] = std::min(point[j], end[j]);
                hi[j] = std::max(point[j], end[j]);
            }
            // A count belongs to one segment, so it starts again from zero with each end point.
            crossings = 0;
            bool degenerate = false;
            for (unsigned int f = 0; f < n && !degenerate; ++f) {
                const unsigned int* c = corners + 3 * static_cast<std::size_t>(f);
                const Vector<T>& va = server[static_cast<int>(c[0])];
                const Vector<T>& vb = server[static_cast<int>(c[1])];
                const Vector<T>& vd = server[static_cast<int>(c[2])];
                const T* a = va.data();
                const T* b = vb.data();
                const T* d = vd.data();
                bool skip = false;
                for (int j = 0; j < 3 && !skip; ++j) {
                    const T fmin = std::min({a[j], b[j], d[j]});
                    const T fmax = std::max({a[j], b[j], d[j]});
                    // A face whose box misses the segment's box on one axis cannot be crossed: z
                    // from 5 to 6 against a segment reaching z = 4 is skipped. The comparisons are
                    // strict, so a face that just touches is still tested.
                    skip = fmin > hi[j] || lo[j] > fmax;
                }
                if (skip) continue;
                if (va.getSize() != 3 || vb.getSize() != 3 || vd.getSize() != 3)
                    raise<SizeError>("Vector vectorProduct(const Vector&) const",
                                     "At least one vector have a size different from 3");
                // The face's normal (V1 - V0) x (V2 - V1), its plane and axes.
                const T u0 = b[0] - a[0], u1 = b[1] - a[1], u2 = b[2] - a[2];
                const T w0 = d[0] - b[0], w1 = d[1] - b[1], w2 = d[2] - b[2];
                const T normal[3] = {u1 * w2 - u2 * w1, u2 * w0 - u0 * w2, u0 * w1 - u1 * w0};
                int i, j;
                facetests::projectionAxes(normal, i, j);
                // A point on a face, within eps, counts as inside whatever the crossings counted
                // so far.
                if (facetests::contains(a, b, d, normal, i, j, point, eps)) return true;
                T meeting[3];
                const int code =
                    facetests::intersects(a, b, d, normal, facetests::dot3(a, normal), i, j, point, end, eps, meeting);
                if (code == 1)
                    ++crossings;
                else if (code == 2)
                    degenerate = true;
            }
            if (!degenerate) break;
        }
        return crossings % 2 == 1;
    }
}

// Returns the distance from p to the nearest point of the mesh and puts that point in out.
template <class T>
T TriMesh<T>::closestPoint(const Vector<T>& p, Vector<T>& out) const
{
    if constexpr (std::is_same_v<T, int>) {
        (void)p;
        (void)out;
        raise<TypeError>("closestPoint(const Vectori&,Vectori&) const", intRefused);
    } else {
        if (this->getNumVertices() == 0)
            raise<SizeError>("T TriMesh<T>::closestPoint(const Vector<T>&, Vector<T>&) const",
                             "The mesh has no vertices");
        const Vector<T>& first = this->vertex(0);
        T best = p.distance(first);
        // Vertex 0 gives a valid answer before any face is read, which is the whole answer for a
        // mesh without triangles.
        out = first;
        const unsigned int n = getNumTriangles();
        if (n == 0) return best;
        Triangle<T> face;
        face.setOpen(false);
        face.setServer(const_cast<VertexServer<T>&>(*this->getServer()));
        face.Vertices<T>::setSize(3, true);
        Vector<T> q;
        const unsigned int* corners = triangles_.data();
        for (unsigned int i = 0; i < n; ++i) {
            // One Triangle serves the whole scan: only its three vertex numbers change from face
            // to face.
            for (int k = 0; k < 3; ++k) face.setIndex(k, static_cast<int>(corners[3 * static_cast<std::size_t>(i) + k]));
            const T d = face.closestPoint(p, q);
            // On equal distances the earlier point stays, and a distance that is not a number is
            // passed over.
            if (d < best) {
                best = d;
                out = q;
            }
        }
        return best;
    }
}

#define TRIMESH_INSIDE(T)                                    \
    template bool TriMesh<T>::contains(const Vector<T>&) const; \
    template T TriMesh<T>::closestPoint(const Vector<T>&, Vector<T>&) const;

TRIMESH_INSIDE(int)
TRIMESH_INSIDE(float)
TRIMESH_INSIDE(double)
TRIMESH_INSIDE(long double)
