#ifndef BENCH_MESHSETS_H
#define BENCH_MESHSETS_H

// Shape sets of closed quad meshes for the normalisation benchmarks: kSets sets of
// kMeshes tubes around the z axis, of 100 curves of 200 points, of a radius and centre
// of their own per mesh, slightly different and noisy per set. The coordinates are
// kept as x, y, z triples of point j of curve i at i x kPoints + j, for the peers.

#include <cmath>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "geometry/quadmesh.h"
#include "geometry/shapeset.h"

namespace meshsets {

constexpr int kSets = 8;
constexpr int kMeshes = 4;
constexpr int kCurves = 100;
constexpr int kPoints = 200;

template <class T>
std::vector<std::vector<std::vector<T>>> makeCoordinates()
{
    std::mt19937 engine(3);
    std::normal_distribution<T> noise(T(0), T(0.05));
    std::vector<std::vector<std::vector<T>>> sets(kSets);
    for (int s = 0; s < kSets; ++s)
        for (int m = 0; m < kMeshes; ++m) {
            std::vector<T> xyz;
            xyz.reserve(3 * kCurves * kPoints);
            const double a = 2.0 + m + 0.1 * s, b = 1.0 + 0.5 * m, cx = 3.0 * m + 0.2 * s;
            for (int i = 0; i < kCurves; ++i)
                for (int j = 0; j < kPoints; ++j) {
                    const double angle = 2 * M_PI * j / kPoints;
                    xyz.push_back(static_cast<T>(cx + a * std::cos(angle)) + noise(engine));
                    xyz.push_back(static_cast<T>(b * std::sin(angle)) + noise(engine));
                    xyz.push_back(static_cast<T>(0.1 * i + 0.01 * s) + noise(engine));
                }
            sets[static_cast<std::size_t>(s)].push_back(std::move(xyz));
        }
    return sets;
}

template <class T>
const std::vector<std::vector<std::vector<T>>>& coordinates()
{
    static const auto xyz = makeCoordinates<T>();
    return xyz;
}

// The sets as shape sets of meshes holding those coordinates.
template <class T>
struct Sets {
    Sets() : sets(kSets)
    {
        const auto& xyz = coordinates<T>();
        for (int s = 0; s < kSets; ++s) {
            for (int m = 0; m < kMeshes; ++m) {
                auto* mesh = new QuadMesh<T>(3, kCurves, kPoints, 0, 0, false);
                const std::vector<T>& c = xyz[static_cast<std::size_t>(s)][static_cast<std::size_t>(m)];
                for (int i = 0; i < kCurves; ++i)
                    for (int j = 0; j < kPoints; ++j) {
                        Vector<T>& v = (*mesh)[i].vertex(j);
                        const std::size_t k = 3 * (static_cast<std::size_t>(i) * kPoints + static_cast<std::size_t>(j));
                        v[0] = c[k];
                        v[1] = c[k + 1];
                        v[2] = c[k + 2];
                    }
                sets[static_cast<std::size_t>(s)].addShape(mesh, true);
            }
            pointers.push_back(&sets[static_cast<std::size_t>(s)]);
        }
    }
    Sets(const Sets&) = delete;
    Sets& operator=(const Sets&) = delete;
    ~Sets()
    {
        for (ShapeSet<T>& s : sets) s.clear();
    }
    std::vector<ShapeSet<T>> sets;
    std::vector<ShapeSet<T>*> pointers;
};

} // namespace meshsets

#endif
