#include "analysis/spatialdescriptor.h"

#include <algorithm>
#include <typeinfo>

#include "foundation/exception.h"
#include "geometry/shapeset.h"
#include "geometry/vertices.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"
#include "numerics/cdftools.h"

namespace {

template <class T>
const Vertices<T>& patternOf(const ShapeSet<T>& patterns, int i)
{
    const Shape<T>* s = patterns[i];
    if (!s)
        raise<UsageError>("void SpatialDescriptor<T>::eval(const ShapeSet<T>&, Matrix<T>&) const",
                          "The set has an empty slot");
    return dynamic_cast<const Vertices<T>&>(*s);
}

}  // namespace

template <class T>
SpatialDescriptor<T>::~SpatialDescriptor() = default;

template <class T>
void SpatialDescriptor<T>::finish(Vector<T>& values, Vector<T>& cdf, bool finite)
{
    if (finite)
        std::sort(values.data(), values.data() + values.getSize());
    else
        values.sort();
    const Vector<T> c = CDFTools<T>().cdf(values);
    cdf.setSize(c.getSize());
    cdf = c;
}

template <class T>
void SpatialDescriptor<T>::eval(const ShapeSet<T>& patterns, Matrix<T>& m) const
{
    const int p = patterns.getSize();
    if (p == 0) {
        m.setSize(0, 0);
        return;
    }
    Vector<T> values;
    Vector<T> cdf;
    eval(patternOf(patterns, 0), values, cdf);
    m.setSize(p, values.getSize());
    m[0] = values;
    for (int i = 1; i < p; ++i) eval(patternOf(patterns, i), m[i], cdf);
}

template <class T>
void SpatialDescriptor<T>::evalAverage(const Matrix<T>& m, const Vector<T>& x, Vector<T>& y) const
{
    y = CDFTools<T>().average(m, x);
}

template <class T>
void SpatialDescriptor<T>::evalAverage(const ShapeSet<T>& patterns, const Vector<T>& x, Vector<T>& y) const
{
    Matrix<T> m;
    eval(patterns, m);
    evalAverage(m, x, y);
}

template class SpatialDescriptor<float>;
template class SpatialDescriptor<double>;
template class SpatialDescriptor<long double>;
