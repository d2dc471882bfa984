#ifndef LINALG_VORLAARITHMETIC_H
#define LINALG_VORLAARITHMETIC_H

// Element arithmetic of the library: every result stays in the element type.
// Types narrower than int compute as int and store back modulo their width, int and
// unsigned int wrap modulo 2^32 (computed in unsigned arithmetic, so there is no
// signed overflow), bool takes part as 0 and 1 and turns back into bool, and the
// floating types round each operation to their own precision.

#include <climits>
#include <cmath>
#include <type_traits>

namespace vorla {

template <class T>
inline constexpr bool isFloating = std::is_floating_point_v<T>;

template <class T>
inline constexpr bool isBool = std::is_same_v<T, bool>;

// Integer types other than bool.
template <class T>
inline constexpr bool isInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

namespace detail {
template <class T>
using Wide = std::conditional_t<(sizeof(T) > sizeof(unsigned int)), unsigned long long, unsigned int>;
}

template <class T>
inline T add(T a, T b)
{
    if constexpr (isBool<T>)
        return a || b;
    else if constexpr (isInteger<T>)
        return static_cast<T>(static_cast<detail::Wide<T>>(a) + static_cast<detail::Wide<T>>(b));
    else
        return a + b;
}

template <class T>
inline T sub(T a, T b)
{
    if constexpr (isBool<T>)
        return a != b;
    else if constexpr (isInteger<T>)
        return static_cast<T>(static_cast<detail::Wide<T>>(a) - static_cast<detail::Wide<T>>(b));
    else
        return a - b;
}

template <class T>
inline T mul(T a, T b)
{
    if constexpr (isBool<T>)
        return a && b;
    else if constexpr (isInteger<T>)
        return static_cast<T>(static_cast<detail::Wide<T>>(a) * static_cast<detail::Wide<T>>(b));
    else
        return a * b;
}

template <class T>
inline T neg(T a)
{
    if constexpr (isBool<T>)
        return a;
    else if constexpr (isInteger<T>)
        return static_cast<T>(detail::Wide<T>(0) - static_cast<detail::Wide<T>>(a));
    else
        return -a;
}

// Integer division truncates toward zero. A zero divisor gives 0 and the most
// negative value divided by -1 wraps to itself: both are left undefined by the
// element arithmetic, and one defined result is better than a trap.
template <class T>
inline T div(T a, T b)
{
    if constexpr (isBool<T>)
        return b ? a : false;
    else if constexpr (isInteger<T>) {
        if (b == 0) return T(0);
        if constexpr (std::is_signed_v<T>) {
            if (b == T(-1)) return neg(a);
        }
        return static_cast<T>(a / b);
    } else
        return a / b;
}

// Magnitude in the element type: the value itself for unsigned types and bool.
template <class T>
inline T magnitude(T a)
{
    if constexpr (std::is_unsigned_v<T> || isBool<T>)
        return a;
    else if constexpr (isInteger<T>)
        return a < 0 ? neg(a) : a;
    else
        return a >= 0 ? a : -a;
}

// Truncation toward zero to int with one defined result where C++ leaves it
// undefined: NaN gives 0, values beyond the range of int give its nearest limit.
template <class F>
inline int truncToInt(F x)
{
    if (std::isnan(x)) return 0;
    if (x >= static_cast<F>(2147483648.0)) return INT_MAX;
    if (x <= static_cast<F>(-2147483648.0)) return INT_MIN;
    return static_cast<int>(x);
}

// Truncation of a floating value to an integer element type: to int first, then
// modulo the element width.
template <class T, class F>
inline T truncTo(F x)
{
    if constexpr (isBool<T>)
        return x != 0;
    else if constexpr (std::is_same_v<T, unsigned int>) {
        if (std::isnan(x) || x <= F(-1)) return 0;
        if (x >= static_cast<F>(4294967296.0)) return UINT_MAX;
        return static_cast<unsigned int>(x);
    } else
        return static_cast<T>(truncToInt(x));
}

}  // namespace vorla

#endif
