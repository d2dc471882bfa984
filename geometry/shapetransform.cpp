/*
 * Walks shapes and sets and hands their vertices to the derived class, either to move them or to
 * count those it calls invalid. Moving goes from set to shape to attached shapes to single points,
 * and nested calls share the slot record that the outermost call opened. That record hangs on the
 * transform object, so applies on one object must not overlap in different threads. Counting keeps
 * no record.
 */
#include "geometry/shapetransform.h"

#include <unordered_set>

#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"
#include "geometry/shapeset.h"
#include "geometry/vertexiterator.h"

// Opens the record of moved slots for the outermost apply and closes it at its end,
// also when the derived point transform throws.
template <class T>
class ShapeTransform<T>::Pass
{
public:
    Pass(ShapeTransform<T>& owner, int vertices) : owner_(owner), outermost_(owner.pass_ == nullptr)
    {
        if (!outermost_) return;
        if (vertices > 0) slots_.reserve(static_cast<std::size_t>(vertices));
        // Set last: if reserve throws, the destructor does not run, and pass_ must still be null.
        owner_.pass_ = this;
    }
    ~Pass()
    {
        if (outermost_) owner_.pass_ = nullptr;
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    // True the first time a slot is named.
    bool first(const Vector<T>* slot) { return owner_.pass_->slots_.insert(slot).second; }

private:
    ShapeTransform<T>& owner_;
    bool outermost_;
    std::unordered_set<const Vector<T>*> slots_;
};

template <class T>
ShapeTransform<T>::ShapeTransform() : pass_(nullptr)
{
}

// A running pass belongs to the object that opened it, so the copy starts with none.
template <class T>
ShapeTransform<T>::ShapeTransform(const ShapeTransform<T>& other) : ProgressSubject(other), pass_(nullptr)
{
}

// Leaves pass_ alone, since it tracks this object's own running call and not the other's.
template <class T>
ShapeTransform<T>& ShapeTransform<T>::operator=(const ShapeTransform<T>& other)
{
    ProgressSubject::operator=(other);
    return *this;
}

template <class T>
ShapeTransform<T>::~ShapeTransform() = default;

template <class T>
void ShapeTransform<T>::apply(Shape<T>& shape)
{
    Pass pass(*this, shape.getSize());
    for (VertexIterator<T> it(shape); it.current(); it++) {
        Vector<T>* v = it.current();
        // Slots are told apart by address: entries 4, 7, 4 move two slots, while two slots with
        // equal coordinates both move.
        if (pass.first(v)) apply(*v);
    }
    if (shape.hasExtensions()) apply(shape.getExtensions());
}

template <class T>
void ShapeTransform<T>::apply(ShapeSet<T>& set)
{
    // Held for the whole loop, so the passes opened per shape are nested in it and a slot shared
    // by two shapes moves once.
    Pass pass(*this, set.numVertices());
    const int n = set.getSize();
    const unsigned int total = static_cast<unsigned int>(n);
    notifyStarted("");
    for (int i = 0; i < n; ++i) {
        if (Shape<T>* shape = set[i]) apply(*shape);
        notifyProgressed(static_cast<unsigned int>(i) + 1u, total);
    }
    notifyFinished("");
}

// Accepts every point unless a derived class overrides it; both jacobianErrors then return 0.
template <class T>
bool ShapeTransform<T>::isValidAt(const Vector<T>&) const
{
    return true;
}

template <class T>
int ShapeTransform<T>::jacobianErrors(const Shape<T>& shape)
{
    int count = 0;
    // Counts entries, not slots: an invalid vertex named by three entries adds 3.
    for (ConstVertexIterator<T> it(shape); it.current(); it++)
        if (!isValidAt(*it.current())) ++count;
    if (shape.hasExtensions()) count += jacobianErrors(shape.getExtensions());
    return count;
}

template <class T>
int ShapeTransform<T>::jacobianErrors(const ShapeSet<T>& set)
{
    const int n = set.getSize();
    const unsigned int total = static_cast<unsigned int>(n);
    int count = 0;
    notifyStarted("");
    for (int i = 0; i < n; ++i) {
        if (const Shape<T>* shape = set[i]) count += jacobianErrors(*shape);
        notifyProgressed(static_cast<unsigned int>(i) + 1u, total);
    }
    notifyFinished("");
    return count;
}

template class ShapeTransform<float>;
template class ShapeTransform<double>;
template class ShapeTransform<long double>;
