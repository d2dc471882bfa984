// The normalisation core over 8 shape sets of 4 closed quad meshes of 100 curves of
// 200 points (double): the registration error over all pairs of sets, the point-wise
// normalisation error around the mean, and the principal-axes alignment of every set,
// each beside the same sums and axes in Eigen (SelfAdjointEigenSolver, then the affine
// map of every vertex) on the same points, when the peer is installed.

#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "analysis/fusion.h"
#include "bench/meshsets.h"
#include "geometry/quadmesh.h"
#include "linalg/vorlamatrix.h"

#ifdef SERIVO_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace {

using namespace meshsets;

// The sets registered with a fusion.
struct Sets : meshsets::Sets<double>
{
    // The base class is constructed before this body runs, so pointers can already be read here.
    Sets()
    {
        for (ShapeSet<double>* s : pointers) fusion.addShapeSet(s);
    }
    // As a member of the derived struct, it is destroyed before the base part that supplied its
    // pointers.
    Fusion<double> fusion;
};

void BM_FusionRegistrationError(benchmark::State& state)
{
    // Built before the loop, so making and registering the meshes is not timed.
    Sets sets;
    for (auto _ : state) {
        sets.fusion.computeGlobalRegistrationError(false);
        benchmark::DoNotOptimize(sets.fusion.getDistances().back());
    }
}
BENCHMARK(BM_FusionRegistrationError)->Unit(benchmark::kMillisecond);

void BM_FusionNormalizationError(benchmark::State& state)
{
    Sets sets;
    for (auto _ : state) {
        // The result is a fresh vector in each pass, so its allocation and release are part of the
        // time, as they are for the Eigen peer.
        const std::vector<Matrix<double>> errors = sets.fusion.computeNormalizationError();
        benchmark::DoNotOptimize(errors[0][0][0]);
    }
}
BENCHMARK(BM_FusionNormalizationError)->Unit(benchmark::kMillisecond);

void BM_FusionPatAlignment(benchmark::State& state)
{
    Sets sets;
    for (auto _ : state) {
        sets.fusion.patAlignment();
        benchmark::DoNotOptimize(sets.fusion.getTransformMatrices()[0][0][0]);
    }
}
BENCHMARK(BM_FusionPatAlignment)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_EIGEN

using Points = Eigen::Matrix3Xd;

// Copies the shared coordinates into matrices with one column a point. Eigen stores by columns, so
// each mesh must be laid out x, y, z, point after point. The Map only views that memory; push_back
// turns it into an owning matrix, which lets the alignment peer change its points.
std::vector<std::vector<Points>> eigenSets()
{
    const auto& xyz = coordinates<double>();
    std::vector<std::vector<Points>> sets(kSets);
    for (int s = 0; s < kSets; ++s)
        for (int m = 0; m < kMeshes; ++m)
            sets[static_cast<std::size_t>(s)].push_back(
                Eigen::Map<const Points>(xyz[static_cast<std::size_t>(s)][static_cast<std::size_t>(m)].data(), 3,
                                         kCurves * kPoints));
    return sets;
}

void BM_EigenRegistrationError(benchmark::State& state)
{
    const std::vector<std::vector<Points>> sets = eigenSets();
    // Number of unordered pairs, 8 * 7 / 2 = 28 for 8 sets. The integer division is exact, because
    // one of two consecutive numbers is even.
    const double pairs = kSets * (kSets - 1) / 2;
    for (auto _ : state) {
        double S = 0;
        // The squared distances of each mesh are averaged over the pairs, then added over the
        // meshes.
        for (int m = 0; m < kMeshes; ++m) {
            double s = 0;
            for (int a = 0; a + 1 < kSets; ++a)
                for (int b = a + 1; b < kSets; ++b)
                    s += (sets[static_cast<std::size_t>(a)][static_cast<std::size_t>(m)] -
                          sets[static_cast<std::size_t>(b)][static_cast<std::size_t>(m)])
                             .squaredNorm();
            S += s / pairs;
        }
        // Dividing by the points of a whole set before the root makes this a root mean square
        // distance a point.
        double e = std::sqrt(S / (kMeshes * kCurves * kPoints));
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_EigenRegistrationError)->Unit(benchmark::kMillisecond);

void BM_EigenNormalizationError(benchmark::State& state)
{
    const std::vector<std::vector<Points>> sets = eigenSets();
    for (auto _ : state) {
        std::vector<Eigen::MatrixXd> errors;
        for (int m = 0; m < kMeshes; ++m) {
            // Starts as a copy of set 0, which is why the summing loop begins at 1.
            Points mean = sets[0][static_cast<std::size_t>(m)];
            for (int s = 1; s < kSets; ++s) mean += sets[static_cast<std::size_t>(s)][static_cast<std::size_t>(m)];
            mean /= kSets;
            // One entry a point, curve after curve. With 200 points a curve, entry 205 is point 5
            // of curve 1; the reshape puts it in row 5, column 1, and the transpose moves it to
            // e(1, 5).
            Eigen::RowVectorXd sum = Eigen::RowVectorXd::Zero(kCurves * kPoints);
            for (int s = 0; s < kSets; ++s)
                sum += (sets[static_cast<std::size_t>(s)][static_cast<std::size_t>(m)] - mean).colwise().squaredNorm();
            // Curves by points, as the library's matrices.
            Eigen::MatrixXd e = (sum / kSets).cwiseSqrt().reshaped(kPoints, kCurves).transpose();
            errors.push_back(e);
        }
        benchmark::DoNotOptimize(errors[0](0, 0));
    }
}
BENCHMARK(BM_EigenNormalizationError)->Unit(benchmark::kMillisecond);

void BM_EigenPatAlignment(benchmark::State& state)
{
    std::vector<std::vector<Points>> sets = eigenSets();
    for (auto _ : state) {
        for (std::vector<Points>& set : sets) {
            // Centroid and axes are taken over all meshes of a set together, so one rigid map
            // moves the whole set and the meshes keep their places relative to each other.
            Eigen::Vector3d c = Eigen::Vector3d::Zero();
            Eigen::Index n = 0;
            for (const Points& p : set) {
                c += p.rowwise().sum();
                n += p.cols();
            }
            c /= static_cast<double>(n);
            // Sum of the outer products of the centred points, a symmetric 3 x 3 matrix as the
            // solver requires.
            Eigen::Matrix3d I = Eigen::Matrix3d::Zero();
            for (const Points& p : set) {
                const Points q = p.colwise() - c;
                I += q * q.transpose();
            }
            const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(I);
            // The eigenvectors are orthonormal columns, so the transpose projects onto them.
            // Eigenvalues come in increasing order: the first coordinate gets the direction of
            // least spread.
            const Eigen::Matrix3d R = solver.eigenvectors().transpose();
            // Chosen so that R * c + t = 0, which puts the centroid at the origin.
            const Eigen::Vector3d t = -(R * c);
            // Overwrites the points, so later iterations start from a set that is already aligned;
            // the number of operations on the points stays the same.
            for (Points& p : set) p = (R * p).colwise() + t;
        }
        benchmark::DoNotOptimize(sets[0][0](0, 0));
    }
}
BENCHMARK(BM_EigenPatAlignment)->Unit(benchmark::kMillisecond);

#endif

} // namespace

BENCHMARK_MAIN();
