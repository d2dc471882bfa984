/*
 * Turns a vector in place into a Householder vector v scaled to v[0] = 1, with the factor beta for
 * which I - beta * v * v^T maps the original onto a non-negative multiple of the first axis. The
 * two-argument form copies into a target and runs the in-place form there. A per-type tolerance is
 * also defined here, independent of the reflection.
 */
#include "linalg/vorlavector.h"
#include "linalg/vorlainstantiate.h"

#include <cmath>

#include "linalg/vorlatypes.h"

// ---------------------------------------------------------------------------
// Householder vectors

template <class T>
void Vector<T>::householderVector(T& beta)
{
    constexpr bool refused = vorla::isInteger<T> && !std::is_same_v<T, char>;
    if constexpr (refused) {
        vorlaRefuse<T>("void Vector<%>::houseHolderVector(...)");
    } else {
        const int n = size_;
        if (n < 1) {
            // Nothing to reflect: the identity.
            beta = T(0);
            return;
        }
        T* x = data_;
        const T x0 = x[0];
        T sigma = T(0);
        for (int i = 1; i < n; ++i) sigma = vorla::add(sigma, vorla::mul(x[i], x[i]));

        if (n >= 2 && sigma > T(0)) {
            if constexpr (vorla::isFloating<T>) {
                const T mu = std::sqrt(x0 * x0 + sigma);
                // w is x0 - mu in both branches; for positive x0 the quotient form avoids
                // subtracting two nearly equal numbers. Example (3, 4): sigma 16, mu 5, w = -16 /
                // 8 = -2, so the vector becomes (1, -2) and beta = 8 / 20 = 0.4.
                const T w = x0 > T(0) ? -sigma / (x0 + mu) : x0 - mu;
                for (int i = 1; i < n; ++i) x[i] = x[i] / w;
                x[0] = T(1);
                // 2.0 is a double: for float the numerator and quotient are double.
                beta = static_cast<T>(2.0 * w * w / (sigma + w * w));
            } else {
                // char and bool: the same steps in integer arithmetic, promoted to int
                // within each expression and stored back into the element type. A zero
                // divisor gives 0.
                const int s = int(sigma);
                const int mu = int(static_cast<T>(vorla::truncToInt(std::sqrt(double(int(x0) * int(x0) + s)))));
                const T w = x0 > T(0) ? static_cast<T>(vorla::div(-s, int(x0) + mu)) : static_cast<T>(int(x0) - mu);
                for (int i = 1; i < n; ++i) x[i] = static_cast<T>(vorla::div(int(x[i]), int(w)));
                x[0] = T(1);
                const double q = 2.0 * int(w) * int(w) / double(s + int(w) * int(w));
                // The fraction is dropped: (3, 4) as char also gives w = -2, but its 0.4 is stored
                // as 0.
                beta = static_cast<T>(vorla::truncToInt(q));
            }
            return;
        }

        // With no positive tail sum the vector already lies on the first axis. Beta 0 leaves it
        // alone; beta 2 flips a negative x0, so (-3, 0) maps to (3, 0).
        for (int i = 0; i < n; ++i) x[i] = T(0);
        x[0] = T(1);
        beta = x0 < T(0) ? T(2) : T(0);
    }
}

template <class T>
void Vector<T>::householderVector(Vector<T>& target, T& beta) const
{
    // The in-place form overwrites its input, so this vector survives unless it is itself the
    // target.
    if (&target != this) target = *this;
    target.householderVector(beta);
}

// ---------------------------------------------------------------------------
// Element tolerance

template <class T>
T Vector<T>::epsilon()
{
    if constexpr (std::is_same_v<T, float>)
        return 1e-6f;
    else if constexpr (std::is_same_v<T, double>)
        return 1e-15;
    else if constexpr (std::is_same_v<T, long double>)
        return static_cast<long double>(1e-18);
    else if constexpr (vorla::isBool<T>)
        return true;
    else
        vorlaRefuse<T>("% Vector<%>::epsilon()");
}

// ---------------------------------------------------------------------------

#define VECTOR_HOUSEHOLDER_MEMBERS(T) \
    template void Vector<T>::householderVector(T& beta); \
    template void Vector<T>::householderVector(Vector<T>& target, T& beta) const; \
    template T Vector<T>::epsilon();

VORLA_FOR_EACH_TYPE(VECTOR_HOUSEHOLDER_MEMBERS)

#undef VECTOR_HOUSEHOLDER_MEMBERS
