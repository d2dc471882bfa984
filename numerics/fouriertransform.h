#ifndef NUMERICS_FOURIERTRANSFORM_H
#define NUMERICS_FOURIERTRANSFORM_H

template <class T>
class Vector;
template <class T>
class Matrix;

// Complex discrete Fourier transforms of signals held as separate real and
// imaginary parts: one-dimensional as two vectors, two-dimensional as two matrices
// of equal size (row index first). Transforms work in place and are unnormalised:
// forward then backward multiplies the signal by its sample count. FFTW_ESTIMATE
// plans are kept per shape, sign and buffer alignment, shared by all threads.
// Exists for float, double and long double.
template <class T>
class FourierTransform
{
public:
    FourierTransform() {}
    ~FourierTransform() {}

    // X[k] = sum_j x[j] exp(-2 pi i j k / n).
    void computeForward(Vector<T>& re, Vector<T>& im) const;
    void computeForward(Matrix<T>& re, Matrix<T>& im) const;
    // X[k] = sum_j x[j] exp(+2 pi i j k / n).
    void computeBackward(Vector<T>& re, Vector<T>& im) const;
    void computeBackward(Matrix<T>& re, Matrix<T>& im) const;
    // The transform step with the FFTW sign (-1 forward, +1 backward). Parts of
    // different sizes raise SizeError, another sign RangeError.
    void compute(Vector<T>& re, Vector<T>& im, int sign) const;
    void compute(Matrix<T>& re, Matrix<T>& im, int sign) const;
    // The same step in place on n complex samples stored as (real, imaginary) pairs.
    void compute(T* samples, int n, int sign) const;
    // The calling thread's buffer of n such samples, aligned as the vector transforms
    // align theirs (so that a step on it has their bits); it is theirs too, and stays
    // valid until the next transform or buffer request on this thread.
    static T* threadSamples(int n);

    // Moves the zero-frequency sample to index floor(n / 2) (in 2-D along both
    // indexes); ishift is the inverse rearrangement.
    void shift(Vector<T>& re, Vector<T>& im) const;
    void shift(Matrix<T>& re, Matrix<T>& im) const;
    void ishift(Vector<T>& re, Vector<T>& im) const;
    void ishift(Matrix<T>& re, Matrix<T>& im) const;

    // out takes the size of re and receives re^2 + im^2; out may be re or im.
    void powerSpectrum(Vector<T>& out, const Vector<T>& re, const Vector<T>& im) const;
    void powerSpectrum(Matrix<T>& out, const Matrix<T>& re, const Matrix<T>& im) const;
    // out takes the size of re and receives atan2(im, re); out may be re or im.
    void phaseAngle(Vector<T>& out, const Vector<T>& re, const Vector<T>& im) const;
    void phaseAngle(Matrix<T>& out, const Matrix<T>& re, const Matrix<T>& im) const;
};

extern template class FourierTransform<float>;
extern template class FourierTransform<double>;
extern template class FourierTransform<long double>;

#endif
