// Curve editing of quad meshes: insertions that keep the width.
#include "foundation/exception.h"
#include "geometry/quadmesh.h"

// An empty mesh accepts a curve of any size, and that curve then sets the width. The caller passes
// its own signature so that the error names the public method.
template <class T>
void QuadMesh<T>::checkWidth(const Curve<T>& curve, const char* where) const
{
    if (this->getHeight() > 0 && curve.getNumVertices() != getWidth()) raise<SizeError>(where, "Incompatible curve size");
}

template <class T>
void QuadMesh<T>::prepend(const Curve<T>& curve)
{
    checkWidth(curve, "void QuadMesh<T>::prepend(const Curve<T>&)");
    // Dropped only after the width check, so a refused curve leaves the cap in place.
    destroyBeginCap();
    CurveStack<T>::insert(0, curve);
}

template <class T>
void QuadMesh<T>::append(const Curve<T>& curve)
{
    checkWidth(curve, "void QuadMesh<T>::append(const Curve<T>&)");
    destroyEndCap();
    CurveStack<T>::insert(this->getHeight(), curve);
}

template <class T>
void QuadMesh<T>::insert(int position, const Curve<T>& curve)
{
    const char* const where = "void QuadMesh<T>::insert(const unsigned int,const Curve<T>&)";
    const int height = this->getHeight();
    // The position one past the last curve is valid and appends. With height 5, position 5 drops
    // the end cap, 0 the begin cap, and 2 keeps both; in an empty mesh position 0 is both ends.
    if (position < 0 || position > height) raise<RangeError>(where, "Curve position out of range");
    checkWidth(curve, where);
    if (position == 0) destroyBeginCap();
    if (position == height) destroyEndCap();
    CurveStack<T>::insert(position, curve);
}

// These bodies are visible only in this .cpp, so a member added here needs its own line in the
// macro to link elsewhere.
#define QUADMESH_EDIT(T)                                                    \
    template void QuadMesh<T>::checkWidth(const Curve<T>&, const char*) const; \
    template void QuadMesh<T>::prepend(const Curve<T>&);                    \
    template void QuadMesh<T>::append(const Curve<T>&);                     \
    template void QuadMesh<T>::insert(int, const Curve<T>&);

QUADMESH_EDIT(int)
QUADMESH_EDIT(float)
QUADMESH_EDIT(double)
QUADMESH_EDIT(long double)
