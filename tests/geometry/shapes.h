#ifndef TESTS_GEOMETRY_SHAPES_H
#define TESTS_GEOMETRY_SHAPES_H

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "tests/common/vectors.h"

// The four coordinate types of shapes.
using GeometryTypes = testing::Types<int, float, double, long double>;

// A point list of the given points on a server of its own.
template <class T>
Vertices<T> pointsOf(int space, std::initializer_list<std::initializer_list<long double>> points)
{
    Vertices<T> list(space, 0, 0, 0);
    for (const auto& p : points) list.append(vectorOf<T>(p));
    return list;
}

// The coordinates of a vertex as long doubles, for comparisons.
template <class T>
std::vector<long double> coords(const Vector<T>& v)
{
    std::vector<long double> c;
    for (int i = 0; i < v.getSize(); ++i) c.push_back(static_cast<long double>(v[i]));
    return c;
}

inline Vector<unsigned int> locatorOf(std::initializer_list<unsigned int> values)
{
    return vectorOf<unsigned int, unsigned int>(values);
}

#endif
