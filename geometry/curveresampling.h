#ifndef GEOMETRY_CURVERESAMPLING_H
#define GEOMETRY_CURVERESAMPLING_H

template <class T>
class Curve;

// Resampling of a curve to n vertices at equal arc-length steps, which also sizes the
// target: a target of another space or vertex count is replaced by a new curve of the
// source's space with n vertices (keeping the target's open flag). Stateless.
template <class T>
class CurveResampling
{
public:
    CurveResampling() {}
    ~CurveResampling() {}

    // The open form for an open source, the closed form otherwise; the target takes
    // the source's open flag.
    void apply(const Curve<T>& source, Curve<T>& target, int n);
    // Closed form: the first new vertex is the source's vertex 0, the perimeter
    // (closing edge included) is divided into n equal steps.
    void resamplePolygon(const Curve<T>& source, Curve<T>& target, int n);
    // Open form: both ends stay, the length is divided into n - 1 equal steps.
    void resamplePolyline(const Curve<T>& source, Curve<T>& target, int n);
};

extern template class CurveResampling<float>;
extern template class CurveResampling<double>;
extern template class CurveResampling<long double>;

#endif
