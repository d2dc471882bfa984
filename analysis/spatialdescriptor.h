#ifndef ANALYSIS_SPATIALDESCRIPTOR_H
#define ANALYSIS_SPATIALDESCRIPTOR_H

template <class T>
class Vector;
template <class T>
class Matrix;
template <class T>
class Vertices;
template <class T>
class ShapeSet;

// A summary of a point pattern by the empirical distribution of one kind of
// Euclidean distance. Exists for float, double and long double.
template <class T>
class SpatialDescriptor
{
public:
    SpatialDescriptor() = default;
    virtual ~SpatialDescriptor();

    // The pattern's distances sorted increasingly, and (k + 1) / m for the k-th.
    virtual void eval(const Vertices<T>& pattern, Vector<T>& values, Vector<T>& cdf) const = 0;
    // Row i: the sorted distances of pattern i, in a row of that pattern's own length
    // (the column count is the first pattern's). No rows for an empty set. A shape
    // that is not a point list raises std::bad_cast, an empty slot UsageError.
    void eval(const ShapeSet<T>& patterns, Matrix<T>& m) const;
    // y[j]: the mean over the rows of m of the fraction of the row's values not
    // greater than x[j].
    void evalAverage(const Matrix<T>& m, const Vector<T>& x, Vector<T>& y) const;
    void evalAverage(const ShapeSet<T>& patterns, const Vector<T>& x, Vector<T>& y) const;

protected:
    // Sorts the values, which hold no NaN when finite is set, and writes their
    // cumulative values into cdf.
    static void finish(Vector<T>& values, Vector<T>& cdf, bool finite);
    // The square roots of the squared distances, then finish.
    static void finishSquared(const Vector<T>& squares, Vector<T>& values, Vector<T>& cdf);
};

extern template class SpatialDescriptor<float>;
extern template class SpatialDescriptor<double>;
extern template class SpatialDescriptor<long double>;

#endif
