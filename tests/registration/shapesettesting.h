#ifndef TESTS_REGISTRATION_SHAPESETTESTING_H
#define TESTS_REGISTRATION_SHAPESETTESTING_H

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/concretevertexiterator.h"
#include "geometry/constvertexiterator.h"
#include "geometry/quadmesh.h"
#include "tests/common/rigidtransforms.h"
#include "tests/registration/warptesting.h"

constexpr long double kPi = 3.14159265358979323846264338327950288L;

// Every vertex of a shape moved by p -> G p + v, in long double.
template <class T>
void move(Shape<T>& shape, const Rows& G, const Point& v)
{
    for (ConcreteVertexIterator<T>* it = shape.vertexIterator(); it; it = nullptr) {
        std::unique_ptr<ConcreteVertexIterator<T>> owner(it);
        for (; it->current(); (*it)++) {
            Vector<T>& p = *it->current();
            const Point q = affine(G, pointOf(p), v);
            for (int i = 0; i < p.getSize(); ++i) p[i] = static_cast<T>(q[static_cast<std::size_t>(i)]);
        }
    }
}

template <class T>
void expectPoints(const Shape<T>& shape, const std::vector<Point>& expected, long double tol)
{
    const std::vector<Point> got = pointsIn(shape);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        for (std::size_t i = 0; i < got[k].size(); ++i)
            EXPECT_NEAR(double(got[k][i]), double(expected[k][i]), double(tol)) << "vertex " << k << ", " << i;
}

inline std::vector<Point> movedPoints(const std::vector<Point>& points, const Rows& G, const Point& v)
{
    std::vector<Point> out;
    for (const Point& p : points) out.push_back(affine(G, p, v));
    return out;
}

inline long double rms(const std::vector<Point>& a, const std::vector<Point>& b)
{
    long double sum = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        for (std::size_t i = 0; i < a[k].size(); ++i) sum += (a[k][i] - b[k][i]) * (a[k][i] - b[k][i]);
    return std::sqrt(sum / static_cast<long double>(a.size()));
}

// A closed tube of height curves of width points around z whose section is no
// symmetric figure, so that one origin matches best.
template <class T>
QuadMesh<T> tube(int height, int width)
{
    QuadMesh<T> mesh(3, height, width, 0, 0, false);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            const long double a = 2 * kPi * j / width;
            const long double r = 2 + 0.6L * std::cos(a) + 0.3L * std::sin(2 * a) + 0.1L * i;
            Vector<T>& p = mesh[i].vertex(j);
            p[0] = static_cast<T>(r * std::cos(a) + 1);
            p[1] = static_cast<T>(0.8L * r * std::sin(a) - 2);
            p[2] = static_cast<T>(1.5L * i);
        }
    return mesh;
}

// The mesh whose point j of every curve is point (j + k) mod width of the source.
template <class T>
QuadMesh<T> turned(const QuadMesh<T>& source, int k)
{
    const int w = source.getWidth();
    QuadMesh<T> mesh(3, source.getHeight(), w, 0, 0, source.isOpen());
    for (int i = 0; i < source.getHeight(); ++i)
        for (int j = 0; j < w; ++j) mesh[i].vertex(j) = source[i].vertex((j + k) % w);
    return mesh;
}

// The lines of a recording without its warnings, and the warnings alone.
inline std::vector<std::string> withoutWarnings(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind("warning ", 0) != 0) out.push_back(l);
    return out;
}

inline std::vector<std::string> warningsOf(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind("warning ", 0) == 0) out.push_back(l);
    return out;
}

#endif
