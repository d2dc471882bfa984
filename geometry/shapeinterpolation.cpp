/*
 * Blends two shapes vertex by vertex into an output shape. Its checks run before the first write
 * to the output, a step of 0 or 1 ends in a plain copy, and steps between walk source, target and
 * output together.
 */
#include "geometry/shapeinterpolation.h"

#include <memory>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"
#include "geometry/vertexiterator.h"

template <class T>
void ShapeInterpolation<T>::apply(const T t, Shape<T>& output)
{
    const char* const where = "void ShapeInterpolation<T>::apply(const T, Shape<T>&)";
    if (!source_ || !target_) raise<ProgramError>(where, "Missing source and/or target shape");
    if (t < T(0) || t > T(1)) raise<UsageError>(where, "Interpolation step out of [0-1] range");
    // The blend needs one target vertex for every source vertex.
    if (target_->getNumVertices() < source_->getNumVertices())
        raise<SizeError>(where, "The target shape has fewer vertices than the source");
    if (t == T(1)) {
        output = *target_;
        output.detach();
        return;
    }
    if (&output == target_ && t > T(0)) {
        // Assigning the source to the output would lose the target: blend from a copy.
        std::unique_ptr<Shape<T>> copy(target_->clone());
        copy->detach();
        ShapeInterpolation<T> blend;
        blend.setSourceShape(*source_);
        blend.setTargetShape(*copy);
        blend.apply(t, output);
        return;
    }
    output = *source_;
    output.detach();
    // The negated form also stops a NaN step, which passes the range test above, at the source
    // copy.
    if (!(t > T(0))) return;
    ConstVertexIterator<T> s(*source_);
    ConstVertexIterator<T> g(*target_);
    for (VertexIterator<T> o(output); o.current(); o++, s++, g++) {
        // The difference is taken before the vertex is written, so the output may be the source
        // itself. Source 2, target 6 and step 0.25 give 4, then 1, then 3.
        Vector<T> d = *g.current() - *s.current();
        d *= t;
        *o.current() += d;
    }
}

template class ShapeInterpolation<float>;
template class ShapeInterpolation<double>;
template class ShapeInterpolation<long double>;
