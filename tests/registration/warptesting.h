/*
 * Helpers for warp tests that convert between long double points and the library's vectors and
 * vertex lists. Expected values stay in long double and are rounded to T only on entering a shape
 * or a warp.
 */
#ifndef TESTS_REGISTRATION_WARPTESTING_H
#define TESTS_REGISTRATION_WARPTESTING_H

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/constvertexiterator.h"
#include "geometry/vertices.h"
#include "tests/common/rigidtransforms.h"

using PointList = std::vector<Point>;

template <class T>
Vector<T> vectorAt(const Point& p)
{
    Vector<T> v(static_cast<unsigned int>(p.size()));
    for (std::size_t i = 0; i < p.size(); ++i) v[static_cast<int>(i)] = static_cast<T>(p[i]);
    return v;
}

// The space argument must equal the number of coordinates in each point; planar lists have to pass
// 2.
template <class T>
Vertices<T> listOf(const PointList& points, int space = 3)
{
    Vertices<T> list(space, 0, 0, 0);
    for (const Point& p : points) list.append(vectorAt<T>(p));
    return list;
}

// Walks the vertices until the iterator yields null and copies them, so the result is a snapshot
// that later moves do not change.
template <class T>
PointList pointsIn(const Shape<T>& shape)
{
    PointList points;
    for (ConstVertexIterator<T> it(shape); it.current(); it++) points.push_back(pointOf(*it.current()));
    return points;
}

inline PointList mapped(const Rows& M, const Point& t, const PointList& points)
{
    PointList out;
    for (const Point& p : points) out.push_back(affine(M, p, t));
    return out;
}

// The warp's image of a point given in long double.
template <class T, class W>
Point warped(const W& warp, const Point& p)
{
    Vector<T> v = vectorAt<T>(p);
    // The warp overwrites v, hence the local copy.
    warp.apply(v);
    return pointOf(v);
}

inline void expectPointNear(const Point& got, const Point& expected, long double tol, const std::string& what = "")
{
    // A size mismatch ends this function before the loop could index past the shorter point; the
    // calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(double(got[i]), double(expected[i]), double(tol)) << what << " coordinate " << i;
}

// What f() writes to standard error.
template <class F>
std::string stderrOf(F&& f)
{
    // Flushing first keeps earlier buffered output out of the capture.
    std::fflush(stderr);
    testing::internal::CaptureStderr();
    f();
    std::fflush(stderr);
    return testing::internal::GetCapturedStderr();
}

// Points well spread in space, none four in one plane, away from the fits' samples.
const PointList kProbes = {{-4, 1, 2}, {7, -3, 0.5L}, {0.25L, 9, -6}, {12, 11, 10}, {-2.5L, -7, 3}};

#endif
