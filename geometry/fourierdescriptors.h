#ifndef GEOMETRY_FOURIERDESCRIPTORS_H
#define GEOMETRY_FOURIERDESCRIPTORS_H

#include <vector>

#include "geometry/geometryinstantiate.h"
#include "linalg/vorlavector.h"

template <class T>
class Curve;
template <class T>
class Vertices;

// Contour smoothing by truncated Fourier series of z_j = x_j + i y_j (coordinates 0
// and 1), the contour taken as closed. Coefficients are single precision: re, im of
// N values, index k the frequency (k and N - k the two directions of order k).
// Keeping n descriptors keeps the mean and the orders 1 to n. The amplitude total A
// sums a_1 .. a_(N-1); the fidelity of n is sum_{k=1..n} (a_k + a_(N-k)) / A.
// Counts are taken within 0 .. N - 1.
template <class T>
class FourierDescriptors
{
public:
    // re + i im = (1/N) sum_j z_j e^(-2 pi i jk / N).
    static void computeForward(const Curve<T>& curve, Vector<float>& re, Vector<float>& im);
    // The inverse into the curve (a new closed planar curve when its count differs);
    // int coordinates are truncated toward zero.
    static void computeBackward(Vector<float>& re, Vector<float>& im, Curve<T>& curve);
    static void cut(Vector<float>& re, Vector<float>& im, int n);
    // The fewest orders whose fidelity reaches f; 0 when f A is not positive.
    static int numDescriptorsFromFidelity(const Vector<float>& re, const Vector<float>& im, float f);
    // 0 when A is 0.
    static float fidelityFromNumDescriptors(const Vector<float>& re, const Vector<float>& im, int n);
    // Smooths to n orders and returns their fidelity; smooths to the fidelity f and
    // returns the count. A curve of fewer than two vertices raises SizeError.
    static float filter(Curve<T>& curve, int n);
    static int filter(Curve<T>& curve, float f);
    // The same filters reading the source's vertices and writing the smoothed ones
    // into curve, in place when it has as many (its storage as it is), else into a new
    // closed planar curve: no copy of the source is made. curve may be the source.
    static float filter(const Vertices<T>& source, Curve<T>& curve, int n);
    static int filter(const Vertices<T>& source, Curve<T>& curve, float f);

    // The coefficients and amplitudes of a source kept for smoothing it again and
    // again: each filter is then one inverse transform, with the results of the
    // filters on the source. A source of fewer than two vertices raises SizeError.
    class Spectrum
    {
    public:
        explicit Spectrum(const Vertices<T>& source);

        int getSize() const { return size_; }
        float filter(Curve<T>& curve, int n) const;
        int filter(Curve<T>& curve, float f) const;

    private:
        // Cuts to n orders into the transform buffer and writes the inverse into curve.
        void finish(int n, Curve<T>& curve) const;

        int size_;
        // Interleaved (re, im) pairs.
        std::vector<float> coefficients_;
        std::vector<float> amplitudes_;
        float total_;
    };
};

GEOMETRY_EXTERN_TEMPLATE(FourierDescriptors)

#endif
