/*
 * Reference arithmetic and comparisons for tests of rotations and affine maps in two and three
 * dimensions. Expected values are built in long double as plain rows and points, apart from the
 * library's own matrix code, and library results are compared with them element by element.
 * Results can also be lifted into the same plain form, so that one result can feed the next
 * reference computation. The functions share no state and can be called in any order.
 */
#ifndef TESTS_COMMON_RIGIDTRANSFORMS_H
#define TESTS_COMMON_RIGIDTRANSFORMS_H

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

using RealTypes = testing::Types<float, double, long double>;
using Rows = std::vector<std::vector<long double>>;
using Point = std::vector<long double>;

// Agreement expected of a result computed in T from exact data.
template <class T>
long double tolerance()
{
    // The bounds are absolute. The long double one stays well above the spacing of doubles near 1
    // (about 2.2e-16), because expectNear narrows both sides to double before comparing.
    return std::is_same_v<T, float> ? 2e-4L : std::is_same_v<T, double> ? 1e-10L : 1e-13L;
}

template <class M>
void expectNear(const M& m, const Rows& expected, long double tol)
{
    ASSERT_EQ(m.getSize1(), static_cast<int>(expected.size()));
    for (int i = 0; i < m.getSize1(); ++i) {
        // Rows may be ragged, so the length is checked again for each row before it is indexed. A
        // failed ASSERT leaves this function, not the calling test.
        ASSERT_EQ(m.getSize2(), static_cast<int>(expected[static_cast<std::size_t>(i)].size()));
        for (int j = 0; j < m.getSize2(); ++j)
            EXPECT_NEAR(static_cast<double>(m[i][j]),
                        static_cast<double>(expected[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]),
                        static_cast<double>(tol))
                << "element " << i << "," << j;
    }
}

// The type of expected tells the overloads apart: a Point here, Rows above.
template <class T>
void expectNear(const Vector<T>& v, const Point& expected, long double tol)
{
    ASSERT_EQ(v.getSize(), static_cast<int>(expected.size()));
    for (int i = 0; i < v.getSize(); ++i)
        EXPECT_NEAR(static_cast<double>(v[i]), static_cast<double>(expected[static_cast<std::size_t>(i)]),
                    static_cast<double>(tol))
            << "element " << i;
}

inline Rows identityRows(int d)
{
    Rows r(static_cast<std::size_t>(d), Point(static_cast<std::size_t>(d), 0.0L));
    for (int i = 0; i < d; ++i) r[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0L;
    return r;
}

// Rotation by angle a (radians) about the axis u (Rodrigues), in long double.
inline Rows rotation3(long double a, Point u)
{
    // The axis may have any length except zero, which would turn the matrix into NaN; u is a copy,
    // so the caller's axis is not scaled.
    const long double n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (auto& x : u) x /= n;
    const long double c = std::cos(a), s = std::sin(a), k = 1 - c;
    // A quarter turn about (0, 0, 1) has c = 0, s = 1, k = 1 and gives {0, -1, 0}, {1, 0, 0}, {0,
    // 0, 1}, which takes (1, 0, 0) to (0, 1, 0).
    return {{c + u[0] * u[0] * k, u[0] * u[1] * k - u[2] * s, u[0] * u[2] * k + u[1] * s},
            {u[1] * u[0] * k + u[2] * s, c + u[1] * u[1] * k, u[1] * u[2] * k - u[0] * s},
            {u[2] * u[0] * k - u[1] * s, u[2] * u[1] * k + u[0] * s, c + u[2] * u[2] * k}};
}

inline Rows rotation2(long double a)
{
    return {{std::cos(a), -std::sin(a)}, {std::sin(a), std::cos(a)}};
}

// M p + t in long double.
inline Point affine(const Rows& M, const Point& p, const Point& t)
{
    Point q(M.size(), 0.0L);
    for (std::size_t i = 0; i < M.size(); ++i) {
        // An empty t means no translation; otherwise it needs an entry for each row of M. With M =
        // {0, -1}, {1, 0}, p = (2, 3) and t = (1, 1) the result is (-2, 3).
        q[i] = t.empty() ? 0.0L : t[i];
        for (std::size_t j = 0; j < p.size(); ++j) q[i] += M[i][j] * p[j];
    }
    return q;
}

template <class T>
Point pointOf(const Vector<T>& v)
{
    Point p;
    for (int i = 0; i < v.getSize(); ++i) p.push_back(static_cast<long double>(v[i]));
    return p;
}

template <class M>
Rows rowsOf(const M& m)
{
    Rows r(static_cast<std::size_t>(m.getSize1()));
    for (int i = 0; i < m.getSize1(); ++i)
        for (int j = 0; j < m.getSize2(); ++j) r[static_cast<std::size_t>(i)].push_back(static_cast<long double>(m[i][j]));
    return r;
}

template <class M>
long double det3(const M& R)
{
    // Expanded along the first row. The sign separates a rotation (+1) from a reflection (-1),
    // which a check for orthogonality alone cannot do.
    auto a = [&](int i, int j) { return static_cast<long double>(R[i][j]); };
    return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) - a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
           a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

// Expects f() to raise an error of kind E with the given what text, whatever its where.
template <class E, class F>
void expectWhat(F&& f, const std::string& what)
{
    // E cannot be deduced and must be named by the caller. An error of a kind not derived from E
    // passes through to the test.
    try {
        f();
        ADD_FAILURE() << "no error raised, expected " << what;
    } catch (const E& e) {
        EXPECT_EQ(e.getWhat(), what);
    }
}

#endif
