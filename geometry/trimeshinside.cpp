// Triangle meshes: inside test and closest point, scanning every triangle per call.
#include <algorithm>
#include <type_traits>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "geometry/edge.h"
#include "geometry/triangle.h"
#include "geometry/trimesh.h"

namespace {

const char* const intRefused = "Method not available for type 'int'";

}  // namespace

template <class T>
bool TriMesh<T>::contains(const Vector<T>& p) const
{
    if constexpr (std::is_same_v<T, int>) {
        (void)p;
        raise<TypeError>("bool TriMesh<int>::contains(const Vector<int>&) const", intRefused);
    } else {
        const char* const where = "bool TriMesh<T>::contains(const Vector<T>&) const";
        const int space = this->getSpace();
        if (this->getNumVertices() == 0 || space < 3)
            raise<SizeError>(where, "The mesh must have three-dimensional vertices");
        if (p.getSize() != space) raise<SizeError>(where, "Incompatible vector dimensions");
        const BoundingBox<T> box = this->boundingBox();
        if (!box.contains(p)) return false;

        Edge<T> edge(space);
        edge.vertex(0) = p;
        Vector<T> end(box.getVertex1());
        Triangle<T> face;
        face.setOpen(false);
        face.setServer(const_cast<VertexServer<T>&>(*this->getServer()));
        face.Vertices<T>::setSize(3, true);
        Vector<T> point;
        const unsigned int n = getNumTriangles();
        const unsigned int* corners = triangles_.data();
        int crossings = 0;
        for (int r = 1; r <= 10000; ++r) {
            end[0] = box.getVertex1()[0] - T(r);
            end[1] = box.getVertex1()[1] - T(2 * r - 1);
            end[2] = box.getVertex1()[2] - T(3 * r - 2);
            edge.vertex(1) = end;
            T lo[3], hi[3];
            for (int j = 0; j < 3; ++j) {
                lo[j] = std::min(p[j], end[j]);
                hi[j] = std::max(p[j], end[j]);
            }
            crossings = 0;
            bool degenerate = false;
            for (unsigned int i = 0; i < n && !degenerate; ++i) {
                const unsigned int* c = corners + 3 * static_cast<std::size_t>(i);
                const Vector<T>& a = (*this->getServer())[static_cast<int>(c[0])];
                const Vector<T>& b = (*this->getServer())[static_cast<int>(c[1])];
                const Vector<T>& d = (*this->getServer())[static_cast<int>(c[2])];
                bool skip = false;
                for (int j = 0; j < 3 && !skip; ++j) {
                    const T fmin = std::min({a[j], b[j], d[j]});
                    const T fmax = std::max({a[j], b[j], d[j]});
                    skip = fmin > hi[j] || lo[j] > fmax;
                }
                if (skip) continue;
                for (int k = 0; k < 3; ++k) face.setIndex(k, static_cast<int>(c[k]));
                if (face.contains(p)) return true;
                const int code = face.intersects(edge, point);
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
            for (int k = 0; k < 3; ++k) face.setIndex(k, static_cast<int>(corners[3 * static_cast<std::size_t>(i) + k]));
            const T d = face.closestPoint(p, q);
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
