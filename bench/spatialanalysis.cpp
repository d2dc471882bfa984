// Point-pattern statistics: the G and F functions of 10^4 points beside nanoflann
// answering the same nearest-point queries, 10^5 points drawn in a 200-vertex
// polygon beside Boost.Geometry's within on the same candidates, the pixel sampler
// beside std::discrete_distribution, and a whole Monte Carlo evaluation (99 patterns
// of 200 points, F, G and H). Peers run when installed.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "analysis/pixelsampler.h"
#include "analysis/spatialdescriptorfunctionf.h"
#include "analysis/spatialdescriptorfunctiong.h"
#include "analysis/spatialdescriptorfunctionh.h"
#include "analysis/spatialmodelcompleterandomness.h"
#include "analysis/spatialmodelevaluator.h"
#include "geometry/curve.h"
#include "geometry/vertices.h"
#include "imaging/pixelmatrix.h"
#include "numerics/dataset.h"
#include "numerics/randomgenerator.h"

#ifdef SERIVO_HAVE_NANOFLANN
#include <nanoflann.hpp>
#endif
#ifdef SERIVO_HAVE_BOOST
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#endif

namespace {

// Times nearest-distance statistics, draws inside a polygon, weighted pixel draws and a full model
// evaluation, giving each peer the same input as the library code. Points come from pattern(), the
// polygon from star() and the weights from weights(); the random ones use fixed seeds, so runs can
// be compared. Models, samplers and polygons are set up before the timed loop, while the nanoflann
// trees are built inside it because the descriptors also start from bare points. Apart from the
// whole evaluation, the benchmarks report items processed, which gives a rate in points per
// second.
constexpr int kPoints = 10000;
constexpr int kDraws = 100000;
constexpr int kVertices = 200;
constexpr long kSeed = 4711;

// Holds the same points twice: as plain arrays for nanoflann and as the Vertices list the
// descriptors take. The kdtree_ members are the names nanoflann calls on a data set, so a Pattern
// can be handed to a tree directly and must outlive it.
struct Pattern
{
    std::vector<std::array<float, 2>> points;
    Vertices<float> list;

    std::size_t kdtree_get_point_count() const { return points.size(); }
    float kdtree_get_pt(std::size_t i, std::size_t d) const { return points[i][d]; }
    // Returning false tells nanoflann that no box is known beforehand, and it then computes one
    // from the points.
    template <class B>
    bool kdtree_get_bbox(B&) const
    {
        return false;
    }
};

// The argument indexes an array of two, so it must be 0 or 1. An empty points vector marks a
// pattern not yet made; the first call fills it and later calls return the same object. The seeds
// 17 and 18 make the two patterns differ.
const Pattern& pattern(int which)
{
    static Pattern patterns[2];
    Pattern& p = patterns[which];
    if (p.points.empty()) {
        std::mt19937 engine(static_cast<unsigned>(17 + which));
        std::uniform_real_distribution<float> u(0.0f, 1000.0f);
        p.points.resize(kPoints);
        p.list = Vertices<float>(2, kPoints, 0, 0);
        // One draw is assigned to both copies, so the library and nanoflann see identical
        // coordinates.
        for (int k = 0; k < kPoints; ++k)
            for (int i = 0; i < 2; ++i) p.list[k][i] = p.points[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = u(engine);
    }
    return p;
}

#ifdef SERIVO_HAVE_NANOFLANN
// The sorted distances and their cumulative values, as the descriptors give them.
void finish(std::vector<float>& values, std::vector<float>& cdf)
{
    std::sort(values.begin(), values.end());
    cdf.resize(values.size());
    // Relies on the sort above: the value at k has k + 1 values up to and including it. Four
    // values give 0.25, 0.5, 0.75 and 1.
    for (std::size_t k = 0; k < values.size(); ++k) cdf[k] = float(k + 1) / float(values.size());
}
#endif

void GFunction(benchmark::State& state)
{
    const Pattern& p = pattern(0);
    SpatialDescriptorFunctionG<float> g;
    Vector<float> values, cdf;
    for (auto _ : state) {
        g.eval(p.list, values, cdf);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(GFunction)->Unit(benchmark::kMillisecond);

// The query positions are the second pattern and the distances run to the first. With one pattern
// in both roles each query would find itself at distance 0.
void FFunction(benchmark::State& state)
{
    SpatialDescriptorFunctionF<float> f;
    f.setEvaluationPositions(pattern(1).list);
    Vector<float> values, cdf;
    for (auto _ : state) {
        f.eval(pattern(0).list, values, cdf);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(FFunction)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_NANOFLANN
using NanoTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Pattern>, Pattern, 2>;

// Answers the G queries with a tree over the same points, rebuilt in each iteration so that its
// construction is timed along with the searches.
void GFunctionNanoflann(benchmark::State& state)
{
    const Pattern& p = pattern(0);
    std::vector<float> values(kPoints), cdf;
    for (auto _ : state) {
        NanoTree tree(2, p, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        std::array<unsigned int, 2> index;
        std::array<float, 2> dist;
        for (std::size_t k = 0; k < p.points.size(); ++k) {
            // The query point is itself in the tree and comes back first at distance 0, so two
            // neighbours are asked for and the second is used.
            tree.knnSearch(p.points[k].data(), 2, index.data(), dist.data());
            // The L2 adaptor returns squared distances, so 9 stands for a distance of 3; without
            // the root the values would not be distances as the descriptors give them.
            values[k] = std::sqrt(dist[1]);
        }
        finish(values, cdf);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(GFunctionNanoflann)->Unit(benchmark::kMillisecond);

void FFunctionNanoflann(benchmark::State& state)
{
    const Pattern& p = pattern(0);
    const Pattern& q = pattern(1);
    std::vector<float> values(kPoints), cdf;
    for (auto _ : state) {
        NanoTree tree(2, p, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        unsigned int index;
        float dist;
        for (std::size_t k = 0; k < q.points.size(); ++k) {
            // One neighbour is enough here, because the queries come from pattern(1) and the tree
            // holds pattern(0).
            tree.knnSearch(q.points[k].data(), 1, &index, &dist);
            values[k] = std::sqrt(dist);
        }
        finish(values, cdf);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(FFunctionNanoflann)->Unit(benchmark::kMillisecond);
#endif

// A star of 200 vertices with alternating radii: about half its box.
Curve<float> star()
{
    // Vertices lie 1.8 degrees apart, counter-clockwise. Each neighbouring pair spans a triangle
    // with the centre of 0.5 x 100 x 60 x sin(1.8°), about 94.2, so the star covers about 18,850.
    // Its box is 200 x 200 = 40,000, since the vertices at 0, 90, 180 and 270 degrees have even k
    // and radius 100. Some 47% of uniform candidates therefore fall inside.
    Curve<float> c(2, kVertices, 0, 0, false);
    for (int k = 0; k < kVertices; ++k) {
        const double a = 2.0 * std::numbers::pi * k / kVertices;
        const double r = k % 2 ? 60.0 : 100.0;
        c[k][0] = static_cast<float>(r * std::cos(a));
        c[k][1] = static_cast<float>(r * std::sin(a));
    }
    return c;
}

void BoundaryDraws(benchmark::State& state)
{
    const Curve<float> boundary = star();
    RandomGenerator g;
    SpatialModelCompleteRandomness<float, float> model;
    model.setBoundary(boundary);
    model.setRandomGenerator(g);
    model.initialize();
    for (auto _ : state) {
        // The generator goes back to kSeed in each iteration, the same starting point that
        // BoundaryDrawsBoost uses.
        g.init(kSeed);
        const Vertices<float> v = model.drawSample(kDraws);
        benchmark::DoNotOptimize(v[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BoundaryDraws)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_BOOST
namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<float>;
using BoostPolygon = bg::model::polygon<BoostPoint, false>;

void BoundaryDrawsBoost(benchmark::State& state)
{
    const Curve<float> boundary = star();
    BoostPolygon polygon;
    // The polygon type is declared counter-clockwise, which is the order star() produces. It is
    // also closed, Boost's default, so the first vertex is appended again after the loop.
    for (int k = 0; k < kVertices; ++k) bg::append(polygon.outer(), BoostPoint(boundary[k][0], boundary[k][1]));
    bg::append(polygon.outer(), BoostPoint(boundary[0][0], boundary[0][1]));
    const BoundingBox<float> box = boundary.boundingBox();
    RandomGenerator g;
    // Sized once before the loop, so allocating the output is not timed.
    std::vector<BoostPoint> out(kDraws);
    for (auto _ : state) {
        // The same generator and seed: the same candidates.
        g.init(kSeed);
        for (int k = 0; k < kDraws; ++k) {
            // Rejection sampling: candidates are drawn in the bounding box until one lies inside
            // the polygon. With 47% accepted, a kept point costs about 2.1 candidates and as many
            // within tests.
            for (;;) {
                const BoostPoint p(static_cast<float>(g.uniformLF(box.min(0), box.max(0))),
                                   static_cast<float>(g.uniformLF(box.min(1), box.max(1))));
                if (bg::within(p, polygon)) {
                    out[static_cast<std::size_t>(k)] = p;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BoundaryDrawsBoost)->Unit(benchmark::kMillisecond);
#endif

// Builds a 256 x 256 matrix of weights from 0 to 10. The engine is local with a fixed seed, so
// both sampler benchmarks get equal matrices from separate calls.
PixelMatrix<float> weights()
{
    std::mt19937 engine(3);
    std::uniform_real_distribution<float> u(0.0f, 10.0f);
    PixelMatrix<float> m(256, 256);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) m[r][c] = u(engine);
    return m;
}

void PixelSamplerDraws(benchmark::State& state)
{
    RandomGenerator g;
    // Seeded once before the loop, unlike in BoundaryDraws, where it happens in each iteration.
    g.init(kSeed);
    PixelSampler<float, float> s;
    s.setRandomGenerator(g);
    s.setPixelMatrix(weights());
    for (auto _ : state) {
        const Vertices<float> v = s.generateVertices(kDraws);
        benchmark::DoNotOptimize(v[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(PixelSamplerDraws)->Unit(benchmark::kMillisecond);

void PixelSamplerDiscreteDistribution(benchmark::State& state)
{
    const PixelMatrix<float> m = weights();
    // Column-major, as the sampler orders its cumulative weights.
    std::vector<double> w;
    for (int c = 0; c < 256; ++c)
        for (int r = 0; r < 256; ++r) w.push_back(m[r][c]);
    // The distribution scales the weights itself, so they need not sum to 1. Building its table
    // happens outside the timed loop.
    std::discrete_distribution<int> pixel(w.begin(), w.end());
    std::uniform_real_distribution<double> offset(-0.5, 0.5);
    std::mt19937_64 engine(kSeed);
    std::vector<std::array<float, 2>> out(kDraws);
    for (auto _ : state) {
        for (auto& p : out) {
            const int k = pixel(engine);
            // The weights were appended column by column, so the remainder is the row and the
            // quotient the column: k = 515 gives row 3 and column 2. The offset then spreads the
            // point over the unit square centred on that pixel, here 2.5 to 3.5 and 1.5 to 2.5.
            p[0] = static_cast<float>(k % 256 + offset(engine));
            p[1] = static_cast<float>(k / 256 + offset(engine));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(PixelSamplerDiscreteDistribution)->Unit(benchmark::kMillisecond);

// Times the evaluation of one observed pattern that is drawn from the very model it is tested
// against, so it is a typical case and not an extreme one.
void WholeEvaluation(benchmark::State& state)
{
    const Curve<float> boundary = star();
    RandomGenerator g;
    g.init(kSeed);
    SpatialModelCompleteRandomness<float, float> model;
    model.setBoundary(boundary);
    model.setRandomGenerator(g);
    model.initialize();
    SpatialDescriptorFunctionF<float> f;
    // These positions are drawn before the observed pattern from the same model. Swapping the two
    // draws would change the data being measured.
    f.setEvaluationPositions(model.drawSample(200));
    SpatialDescriptorFunctionG<float> gd;
    SpatialDescriptorFunctionH<float> hd;
    // Declared after the model and the descriptors, so it is destroyed before them.
    SpatialModelEvaluator<float, float> evaluator;
    evaluator.setModel(model);
    evaluator.setNumMonteCarloSamples(99);
    evaluator.addDescriptor(f);
    evaluator.addDescriptor(gd);
    evaluator.addDescriptor(hd);
    const Vertices<float> observed = model.drawSample(200);
    std::vector<float> sdis;
    std::vector<int> ranks;
    for (auto _ : state) {
        // A new set for each iteration, so curves from earlier evaluations cannot gather in it.
        DataSet curves;
        evaluator.eval(observed, sdis, ranks, &curves);
        benchmark::DoNotOptimize(sdis.data());
    }
}
BENCHMARK(WholeEvaluation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
