#ifndef GEOMETRY_SHAPEINTERPOLATION_H
#define GEOMETRY_SHAPEINTERPOLATION_H

template <class T>
class Shape;

// Vertex-wise linear blend from a source shape (step 0) to a target shape (step 1)
// with the same vertices in the same order. The shapes are referred to, not copied:
// they must outlive the last apply that uses them.
template <class T>
class ShapeInterpolation
{
public:
    ShapeInterpolation() : source_(nullptr), target_(nullptr) {}
    ~ShapeInterpolation() {}

    void setSourceShape(const Shape<T>& shape) { source_ = &shape; }
    void setTargetShape(const Shape<T>& shape) { target_ = &shape; }

    // Makes output the shape at step t in [0, 1], on vertex storage of its own: a
    // copy of the target at 1, otherwise the source's copy moved by t (target -
    // source). The output takes the type and flags of the shape assigned to it.
    void apply(const T t, Shape<T>& output);

private:
    const Shape<T>* source_;
    const Shape<T>* target_;
};

extern template class ShapeInterpolation<float>;
extern template class ShapeInterpolation<double>;
extern template class ShapeInterpolation<long double>;

#endif
