// Caps of quad meshes: building, filling and splicing.
#include <cmath>
#include <memory>
#include <type_traits>

#include "foundation/exception.h"
#include "geometry/quadmesh.h"
#include "geometry/shapeset.h"

template <class T>
void QuadMesh<T>::buildBeginCap()
{
    if (this->getHeight() == 0) raise<SizeError>("void QuadMesh<T>::buildBeginCap()", "This mesh contains no contour");
    if (this->isOpen()) return;
    destroyBeginCap();
    beginCap_ = new QuadMesh<T>(this->getSpace(), 10, getWidth(), 0, 0, false);
    try {
        buildCap(this->level(0), *beginCap_);
    } catch (...) {
        // An unfilled cap is not kept.
        delete beginCap_;
        beginCap_ = nullptr;
        throw;
    }
    beginCap_->detach();
    this->getExtensions().addShape(beginCap_, false);
}

template <class T>
void QuadMesh<T>::buildEndCap()
{
    if (this->getHeight() == 0) raise<SizeError>("void QuadMesh<T>::buildEndCap()", "This mesh contains no contour");
    if (this->isOpen()) return;
    destroyEndCap();
    endCap_ = new QuadMesh<T>(this->getSpace(), 10, getWidth(), 0, 0, false);
    try {
        buildCap(this->level(this->getHeight() - 1), *endCap_);
    } catch (...) {
        delete endCap_;
        endCap_ = nullptr;
        throw;
    }
    endCap_->detach();
    this->getExtensions().addShape(endCap_, false);
}

template <class T>
void QuadMesh<T>::buildCaps()
{
    buildBeginCap();
    buildEndCap();
}

// Cap curve L holds, for every point p of the end curve c with centroid g, the blend
// p + t (s - p) from p to s = 0.01 (p - g) + g at t = 1 - sqrt((9 - L) / 9), each
// step rounded in T: curve 0 is c, curve 9 is s. Written straight into the cap.
template <class T>
void QuadMesh<T>::buildCap(const Curve<T>& curve, QuadMesh& cap)
{
    if constexpr (std::is_integral_v<T>) {
        (void)curve;
        (void)cap;
        raise<TypeError>("void QuadMesh<int>::buildCap(const Curve<int>&, QuadMesh&)", "Method undefined for type 'int'");
    } else {
        const Vector<T> g = curve.cog();
        const int width = curve.getNumVertices();
        const int space = g.getSize();
        const T shrink = static_cast<T>(0.01);
        T steps[10];
        steps[0] = T(0);
        steps[9] = T(1);
        for (int level = 1; level <= 8; ++level)
            steps[level] = static_cast<T>(T(1) - std::sqrt(static_cast<T>(T(9 - level) / T(9))));
        Vertices<T>* levels[10];
        for (int level = 0; level < 10; ++level) levels[level] = &cap.VertexStack<T>::operator[](level);
        for (int j = 0; j < width; ++j) {
            const Vector<T>& p = curve.vertex(j);
            for (int k = 0; k < space; ++k) {
                const T s = static_cast<T>(static_cast<T>(shrink * static_cast<T>(p[k] - g[k])) + g[k]);
                levels[0]->vertex(j)[k] = p[k];
                levels[9]->vertex(j)[k] = s;
                const T d = static_cast<T>(s - p[k]);
                for (int level = 1; level <= 8; ++level)
                    levels[level]->vertex(j)[k] = static_cast<T>(p[k] + static_cast<T>(d * steps[level]));
            }
        }
    }
}

template <class T>
void QuadMesh<T>::extendToCaps()
{
    if (beginCap_) {
        // Curve 0 repeats the first curve; the others go before it, the smallest first.
        beginCap_->remove(0);
        beginCap_->reverse();
        VertexStack<T>::prepend(static_cast<const VertexStack<T>&>(*beginCap_));
    }
    if (endCap_) {
        endCap_->remove(0);
        VertexStack<T>::append(static_cast<const VertexStack<T>&>(*endCap_));
    }
    destroyCaps();
}

#define QUADMESH_CAPS(T)                                                 \
    template void QuadMesh<T>::buildBeginCap();                          \
    template void QuadMesh<T>::buildEndCap();                            \
    template void QuadMesh<T>::buildCaps();                              \
    template void QuadMesh<T>::buildCap(const Curve<T>&, QuadMesh<T>&); \
    template void QuadMesh<T>::extendToCaps();

QUADMESH_CAPS(int)
QUADMESH_CAPS(float)
QUADMESH_CAPS(double)
QUADMESH_CAPS(long double)
