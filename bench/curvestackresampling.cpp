// A stack of 100 closed contours of 500 points (one per unit of z, each with its own
// shape and starting point) resampled into a 100 x 100 quad mesh: every level to 100
// points, aligned cyclically on the level before (the best of the 100 shifts by the
// sum of dot products), then every column to 100 points. The peer does the same level
// and column resamplings with Boost.Geometry line_interpolate and the same alignment
// as a plain loop.

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"

#ifdef SERIVO_HAVE_BOOST
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/point.hpp>
#endif

namespace {

constexpr int levels = 100;
constexpr int points = 500;
constexpr int height = 100;
constexpr int width = 100;

// Level i: a wobbly ring of radius about 50 at z = i, starting at a random angle.
const std::vector<std::vector<float>>& contours()
{
    // Built on the first call and kept, so both benchmarks read the same rings. The fixed seed and
    // the order of the draws (start, a, b per level) decide every shape, and an extra draw would
    // change all later levels.
    static const std::vector<std::vector<float>> c = [] {
        std::mt19937 engine(7);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::vector<std::vector<float>> r(levels);
        for (int i = 0; i < levels; ++i) {
            const double start = 2 * std::numbers::pi * u(engine);
            const double a = 4 * u(engine);
            const double b = 4 * u(engine);
            for (int k = 0; k < points; ++k) {
                // The last t falls one step short of a full turn (k = 499), so no point is stored
                // twice and the ring closes only by convention.
                const double t = start + 2 * std::numbers::pi * k / points;
                // a and b stay below 4, so the radius never drops under 42 and the ring cannot
                // cross itself.
                const double radius = 50 + 0.2 * i + a * std::sin(3 * t) + b * std::cos(5 * t);
                r[static_cast<std::size_t>(i)].push_back(static_cast<float>(radius * std::cos(t)));
                r[static_cast<std::size_t>(i)].push_back(static_cast<float>(radius * std::sin(t)));
                r[static_cast<std::size_t>(i)].push_back(static_cast<float>(i));
            }
        }
        return r;
    }();
    return c;
}

CurveStack<float> stack()
{
    CurveStack<float> s(3, levels, points, 0, 0, false);
    for (int i = 0; i < levels; ++i)
        for (int k = 0; k < points; ++k)
            for (int c = 0; c < 3; ++c)
                s.level(i).vertex(k)[c] = contours()[static_cast<std::size_t>(i)][static_cast<std::size_t>(3 * k + c)];
    return s;
}

void stackResample(benchmark::State& state)
{
    const CurveStack<float> s = stack();
    // Constructed once before the loop, so every run resamples into the same mesh object.
    QuadMesh<float> mesh(3, height, width, 0, 0, false);
    for (auto _ : state) {
        s.resample(mesh);
        benchmark::DoNotOptimize(mesh.level(height / 2).vertex(width / 2)[0]);
    }
    // The x coordinate of the middle vertex, which the peer also reports, so that the two results
    // can be compared.
    state.counters["x"] = mesh.level(height / 2).vertex(width / 2)[0];
}
BENCHMARK(stackResample)->Unit(benchmark::kMicrosecond);

#ifdef SERIVO_HAVE_BOOST
namespace bg = boost::geometry;
using BoostPoint = bg::model::point<float, 3, bg::cs::cartesian>;
using BoostLine = bg::model::linestring<BoostPoint>;
using BoostPoints = bg::model::multi_point<BoostPoint>;

// n points at equal steps along the line from its first point; the last one only
// when keepLast (an open path).
void boostResample(const BoostLine& line, int n, bool keepLast, BoostPoint* out)
{
    // A closed ring of n points has n gaps, an open path n - 1: for n = 100 the step is length /
    // 100 or length / 99.
    const int steps = keepLast ? n - 1 : n;
    const float step = static_cast<float>(bg::length(line)) / static_cast<float>(steps);
    BoostPoints found;
    // The points found start one step along the line, not at its beginning, hence the separate
    // out[0].
    bg::line_interpolate(line, step, found);
    out[0] = line.front();
    const int inner = keepLast ? n - 2 : n - 1;
    // Rounding in the float step can give a point more or fewer than wanted. Extra ones, such as
    // the end of a closed ring, are not read, and missing ones become the end of the line.
    for (int j = 0; j < inner; ++j)
        out[j + 1] = j < static_cast<int>(found.size()) ? found[static_cast<std::size_t>(j)] : line.back();
    if (keepLast) out[n - 1] = line.back();
}

void boostStackResample(benchmark::State& state)
{
    std::vector<BoostLine> rings(levels);
    for (int i = 0; i < levels; ++i) {
        const std::vector<float>& c = contours()[static_cast<std::size_t>(i)];
        // One step past the last point: k = 500 wraps to point 0, so the line string comes back to
        // its start and its length includes the closing edge.
        for (int k = 0; k <= points; ++k) {
            const std::size_t q = static_cast<std::size_t>(3 * (k % points));
            rings[static_cast<std::size_t>(i)].push_back(BoostPoint(c[q], c[q + 1], c[q + 2]));
        }
    }
    std::vector<BoostPoint> grid(static_cast<std::size_t>(levels * width));
    std::vector<BoostPoint> level(static_cast<std::size_t>(width));
    std::vector<BoostPoint> mesh(static_cast<std::size_t>(height * width));
    std::vector<BoostPoint> column(static_cast<std::size_t>(height));
    BoostLine source;
    for (auto _ : state) {
        for (int i = 0; i < levels; ++i) {
            BoostPoint* row = grid.data() + i * width;
            boostResample(rings[static_cast<std::size_t>(i)], width, false, level.data());
            int shift = 0;
            if (i > 0) {
                // The row above is already rotated, so shifts build up down the stack and the
                // levels must be handled in order.
                const BoostPoint* before = row - width;
                float best = 0;
                for (int s = 0; s < width; ++s) {
                    float score = 0;
                    // A cyclic shift leaves the sum of squared norms unchanged, so the largest sum
                    // of dot products is also the smallest sum of squared distances.
                    auto add = [&](const BoostPoint& a, const BoostPoint& b) {
                        score += a.get<0>() * b.get<0>() + a.get<1>() * b.get<1>() + a.get<2>() * b.get<2>();
                    };
                    // Two loops take the place of a modulo: for s = 30, p = 0..69 reads points
                    // 30..99 and p = 70..99 reads points 0..29.
                    for (int p = 0; p < width - s; ++p) add(level[static_cast<std::size_t>(p + s)], before[p]);
                    for (int p = width - s; p < width; ++p) add(level[static_cast<std::size_t>(p + s - width)], before[p]);
                    // Shift 0 sets the first best whatever its score, and the strict comparison
                    // keeps the smallest shift on ties.
                    if (s == 0 || score > best) {
                        best = score;
                        shift = s;
                    }
                }
            }
            for (int p = 0; p < width; ++p) row[p] = level[static_cast<std::size_t>((p + shift) % width)];
        }
        // Needs the whole grid aligned first. A column is an open path through the levels, so its
        // two ends stay on the first and last level.
        for (int j = 0; j < width; ++j) {
            source.clear();
            for (int i = 0; i < levels; ++i) source.push_back(grid[static_cast<std::size_t>(i * width + j)]);
            boostResample(source, height, true, column.data());
            for (int k = 0; k < height; ++k) mesh[static_cast<std::size_t>(k * width + j)] = column[static_cast<std::size_t>(k)];
        }
        benchmark::DoNotOptimize(mesh.data());
    }
    state.counters["x"] = mesh[static_cast<std::size_t>(height / 2 * width + width / 2)].get<0>();
}
BENCHMARK(boostStackResample)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
