// A 3-D thin-plate-spline fit on 2000 source points (double) beside Eigen's
// PartialPivLU of the same system matrix with the same right-hand sides, and a
// degree-3 polynomial warp fit on 10^4 points beside Eigen's ColPivHouseholderQR of
// the monomial design matrix, when the peer is installed. The peer sides get their
// matrices ready-made; the warps build theirs inside the timing.

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/constvertexiterator.h"
#include "geometry/vertices.h"
#include "registration/polynomialwarp.h"
#include "registration/thinplatesplinewarp3d.h"

#ifdef SERIVO_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace {

// Times two warp fits and, where Eigen is available, direct solves of comparable systems. Pairs
// generates matching source and target points from a fixed seed; each set is built once and shared
// by a warp benchmark and its Eigen counterpart. The Eigen benchmarks copy the points into vectors
// for indexed access, assemble their matrices before the loop, and solve for displacements, target
// minus source.
constexpr int kSplinePoints = 2000;
constexpr int kPolynomialPoints = 10000;
constexpr int kDegree = 3;

// Random points in a unit cube and their images under a smooth non-linear map.
struct Pairs
{
    explicit Pairs(int n) : source(3, 0, 0, 0), target(3, 0, 0, 0)
    {
        // The constant seed makes every run with the same standard library fit the same points.
        std::mt19937 engine(7);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        Vector<double> p(3), q(3);
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < 3; ++k) p[k] = u(engine);
            // The point (0.5, 0.5, 0.5) maps to about (0.5997, 0.5125, 0.475). The sine keeps a
            // cubic polynomial from matching the map exactly.
            q[0] = p[0] + 0.1 * std::sin(3 * p[1]);
            q[1] = p[1] + 0.05 * p[0] * p[2];
            q[2] = p[2] - 0.1 * p[0] * p[0];
            source.append(p);
            target.append(q);
        }
    }
    // Vertex i of source corresponds to vertex i of target; the constructor appends to both in
    // step to keep that pairing.
    Vertices<double> source, target;
};

const Pairs& splinePairs()
{
    static const Pairs pairs(kSplinePoints);
    return pairs;
}

const Pairs& polynomialPairs()
{
    static const Pairs pairs(kPolynomialPoints);
    return pairs;
}

void BM_ThinPlateSplineFit(benchmark::State& state)
{
    const Pairs& pairs = splinePairs();
    for (auto _ : state) {
        // A new warp per iteration keeps one fit from reusing the state of the last.
        ThinPlateSplineWarp3D<double> warp;
        warp.fit(pairs.source, pairs.target);
        benchmark::DoNotOptimize(warp.getCoefficients()[0][0]);
    }
}
BENCHMARK(BM_ThinPlateSplineFit)->Unit(benchmark::kMillisecond);

void BM_PolynomialWarpFit(benchmark::State& state)
{
    const Pairs& pairs = polynomialPairs();
    for (auto _ : state) {
        PolynomialWarp<double> warp;
        warp.setDegree(kDegree);
        warp.fit(pairs.source, pairs.target);
        Vector<double> p(3);
        p[0] = p[1] = p[2] = 0.5;
        // One evaluation at the cube's centre is timed with the fit, and supplies the value that
        // is kept alive.
        warp.apply(p);
        benchmark::DoNotOptimize(p[0]);
    }
}
BENCHMARK(BM_PolynomialWarpFit)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_EIGEN

std::vector<Vector<double>> pointsOf(const Vertices<double>& shape)
{
    std::vector<Vector<double>> points;
    for (ConstVertexIterator<double> it(shape); it.current(); it++) points.push_back(*it.current());
    return points;
}

void BM_EigenPartialPivLU(benchmark::State& state)
{
    const Pairs& pairs = splinePairs();
    const std::vector<Vector<double>> s = pointsOf(pairs.source), t = pointsOf(pairs.target);
    // One weight per point plus four affine terms, so the system is 2004 x 2004.
    const int n = kSplinePoints, N = n + 4;
    // Starting from zero matters: the diagonal, the lower right 4 x 4 block and the last four rows
    // of R are not assigned below.
    Eigen::MatrixXd A = Eigen::MatrixXd::Zero(N, N);
    Eigen::MatrixXd R = Eigen::MatrixXd::Zero(N, 3);
    for (int i = 0; i < n; ++i) {
        for (int k = i + 1; k < n; ++k) A(i, k) = A(k, i) = s[i].distance(s[k]);
        for (int j = 0; j < 3; ++j) {
            // Columns and rows 2000 to 2002 hold the coordinates, and 2003 holds the ones for the
            // constant term.
            A(i, n + j) = A(n + j, i) = s[i][j];
            R(i, j) = t[i][j] - s[i][j];
        }
        A(i, n + 3) = A(n + 3, i) = 1;
    }
    for (auto _ : state) {
        // The zero diagonal makes row exchanges necessary. The decomposition works on its own
        // copy, so A is intact for the next pass.
        Eigen::PartialPivLU<Eigen::MatrixXd> lu(A);
        Eigen::MatrixXd W = lu.solve(R);
        benchmark::DoNotOptimize(W.data());
    }
}
BENCHMARK(BM_EigenPartialPivLU)->Unit(benchmark::kMillisecond);

void BM_EigenColPivHouseholderQR(benchmark::State& state)
{
    const Pairs& pairs = polynomialPairs();
    const std::vector<Vector<double>> s = pointsOf(pairs.source), t = pointsOf(pairs.target);
    const int m = kPolynomialPoints;
    // Monomials x^a y^b z^c with a + b + c <= 3.
    std::vector<std::array<int, 3>> exponents;
    // Yields 10 + 6 + 3 + 1 = 20 exponent triples for a = 0 to 3, making X 10000 x 20.
    for (int a = 0; a <= kDegree; ++a)
        for (int b = 0; a + b <= kDegree; ++b)
            for (int c = 0; a + b + c <= kDegree; ++c) exponents.push_back({a, b, c});
    Eigen::MatrixXd X(m, static_cast<int>(exponents.size()));
    Eigen::MatrixXd D(m, 3);
    for (int i = 0; i < m; ++i) {
        // std::pow with exponent 0 returns 1 even for a zero coordinate, so the (0, 0, 0) column
        // is all ones.
        for (std::size_t k = 0; k < exponents.size(); ++k)
            X(i, static_cast<int>(k)) = std::pow(s[i][0], exponents[k][0]) * std::pow(s[i][1], exponents[k][1]) *
                                        std::pow(s[i][2], exponents[k][2]);
        for (int j = 0; j < 3; ++j) D(i, j) = t[i][j] - s[i][j];
    }
    for (auto _ : state) {
        Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(X);
        // X has more rows than columns, so this is a least-squares solution, one column of 20
        // coefficients per coordinate.
        Eigen::MatrixXd C = qr.solve(D);
        benchmark::DoNotOptimize(C.data());
    }
}
BENCHMARK(BM_EigenColPivHouseholderQR)->Unit(benchmark::kMillisecond);

#endif

} // namespace

BENCHMARK_MAIN();
