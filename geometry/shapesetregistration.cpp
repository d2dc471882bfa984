// Principal axes and rigid registrations of ShapeSet<T>, over the levels of every
// vertex stack of the set gathered into one stack.
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "geometry/shapeset.h"
#include "geometry/vertexstack.h"
#include "linalg/vorlasquarematrix.h"

namespace {

// The levels of the set's non-empty slots, slot by slot; every shape must be a
// vertex stack (std::bad_cast otherwise).
template <class T>
VertexStack<T> gathered(const ShapeSet<T>& set)
{
    VertexStack<T> stack;
    for (int i = 0; i < set.getSize(); ++i)
        if (const Shape<T>* s = set[i]) stack.append(dynamic_cast<const VertexStack<T>&>(*s));
    return stack;
}

} // namespace

template <class T>
void ShapeSet<T>::computePAT(Vector<T>& t, SquareMatrix<T>& R) const
{
    gathered(*this).computePAT(t, R);
}

template <class T>
void ShapeSet<T>::applyPAT()
{
    Vector<T> t;
    SquareMatrix<T> R;
    computePAT(t, R);
    for (Shape<T>* s : shapes_) {
        if (!s) continue;
        s->translate(t);
        s->multiply(R);
    }
}

template <class T>
void ShapeSet<T>::computeLSRegistration(const ShapeSet<T>& target, Vector<T>& t, SquareMatrix<T>& R) const
{
    const VertexStack<T> source = gathered(*this);
    const VertexStack<T> goal = gathered(target);
    source.computeLSRegistration(t, R, goal);
}

template <class T>
void ShapeSet<T>::computeICPLSRegistration(const ShapeSet<T>& target, Vector<T>& t, SquareMatrix<T>& R) const
{
    static const char* const where =
        "void ShapeSet<T>::computeICPLSRegistration(const ShapeSet<T>&, Vector<T>&, SquareMatrix<T>&) const";
    const int n = getSize();
    if (target.getSize() < n) raise<SizeError>(where, "The target set has fewer slots than this set");
    // Every shape is cast before any search, so that a wrong kind computes nothing.
    const VertexStack<T> source = gathered(*this);
    const VertexStack<T> goal = gathered(target);

    std::vector<Vector<unsigned int>> pairs;
    pairs.reserve(static_cast<std::size_t>(source.getNumVertices()));
    // Levels of the target stack that precede the current slot's.
    unsigned int offset = 0;
    for (int i = 0; i < n; ++i) {
        const Shape<T>* targetShape = target[i];
        VertexStack<T> to;
        if (targetShape) to.append(dynamic_cast<const VertexStack<T>&>(*targetShape));
        if (const Shape<T>* s = shapes_[static_cast<std::size_t>(i)]) {
            VertexStack<T> from;
            from.append(dynamic_cast<const VertexStack<T>&>(*s));
            if (from.getNumVertices() > 0 && to.getNumVertices() == 0)
                raise<SizeError>(where, "Slot " + std::to_string(i) + " of the target set holds no vertex");
            // The searches run on the gathered levels, so that each locator names the
            // same vertex in the slot's levels as in the whole target stack.
            for (Vector<unsigned int>& locator : from.nearestNeighbors(to)) {
                locator[0] += offset;
                pairs.push_back(locator);
            }
        }
        offset += static_cast<unsigned int>(to.getHeight());
    }
    source.computeLSRegistration(t, R, goal, pairs);
}

#define SHAPESET_REGISTRATION_INSTANTIATE(T)                                                             \
    template void ShapeSet<T>::computePAT(Vector<T>&, SquareMatrix<T>&) const;                          \
    template void ShapeSet<T>::applyPAT();                                                              \
    template void ShapeSet<T>::computeLSRegistration(const ShapeSet<T>&, Vector<T>&, SquareMatrix<T>&) \
        const;                                                                                          \
    template void ShapeSet<T>::computeICPLSRegistration(const ShapeSet<T>&, Vector<T>&,                \
                                                        SquareMatrix<T>&) const;

SHAPESET_REGISTRATION_INSTANTIATE(int)
SHAPESET_REGISTRATION_INSTANTIATE(float)
SHAPESET_REGISTRATION_INSTANTIATE(double)
SHAPESET_REGISTRATION_INSTANTIATE(long double)
