// A least-squares rigid fit of 10^5 3-D vertex pairs (float and double) beside
// Eigen's umeyama without scaling on the same points, and the principal-axes
// registration of two 1024 x 1024 double images beside OpenCV's moments of both, and
// the pairwise error of a group of 20 sets of 4 references of 10^4 vertices beside
// OpenCV's norm of the differences over the same pairs, when the peers are installed.

#include <malloc.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/shapeset.h"
#include "geometry/shapesetgroup.h"
#include "geometry/vertices.h"
#include "imaging/pixelmatrix.h"
#include "registration/leastsquaresrigidshaperegistration.h"
#include "registration/principalaxesimageregistration.h"
#include "registration/shapesetgroupregistration.h"

#ifdef SERIVO_HAVE_EIGEN
// GCC 12 takes the packet loads of Eigen's fixed 3-vectors of float for reads past them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <Eigen/Geometry>
#pragma GCC diagnostic pop
#endif
#ifdef SERIVO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// The fixtures pairs, image and groupCoordinates are function-local statics, filled on first use
// from fixed seeds or formulas, so a benchmark of the library and its peer work on the same
// values. Each benchmark prepares its containers before the timed loop, and each iteration passes
// a result to DoNotOptimize so that the compiler cannot drop the work. A benchmark and its peer
// report items by the same formula, which makes their items per second comparable. The peers are
// compiled only when their macro is defined, and main sets up the allocator before anything runs.
constexpr int kPairs = 100000;
constexpr int kSide = 1024;

// Random points and their images under a fixed rotation and shift, with noise.
template <class T>
struct Pairs
{
    Vertices<T> moving{3, kPairs, 0, 0};
    Vertices<T> target{3, kPairs, 0, 0};
    // The same points as flat runs: point k takes entries 3k to 3k + 2, which is the column-major
    // order of a 3 x kPairs Eigen matrix.
    std::vector<T> movingCoordinates, targetCoordinates;
};

// Each T has its own static, but the engine is seeded alike and draws in double, so the float and
// double sets hold the same points up to rounding.
template <class T>
const Pairs<T>& pairs()
{
    static const Pairs<T> p = [] {
        Pairs<T> s;
        std::mt19937 engine(5);
        std::uniform_real_distribution<double> u(-50.0, 50.0);
        std::normal_distribution<double> noise(0.0, 0.01);
        // The target is the moving point turned by 0.6 radians about the z axis and shifted by (3,
        // -2, 7). Without noise, (10, 0, 0) goes to about (11.25, 3.65, 7).
        const double a = 0.6, c = std::cos(a), sn = std::sin(a);
        for (int k = 0; k < kPairs; ++k) {
            const double x = u(engine), y = u(engine), z = u(engine);
            const double q[3] = {c * x - sn * y + 3 + noise(engine), sn * x + c * y - 2 + noise(engine),
                                 z + 7 + noise(engine)};
            const double p[3] = {x, y, z};
            for (int i = 0; i < 3; ++i) {
                // The cast to T comes last and starts from the same double for both layouts, so
                // the vertices and the flat vectors agree exactly.
                s.moving[k][i] = static_cast<T>(p[i]);
                s.target[k][i] = static_cast<T>(q[i]);
                s.movingCoordinates.push_back(static_cast<T>(p[i]));
                s.targetCoordinates.push_back(static_cast<T>(q[i]));
            }
        }
        return s;
    }();
    return p;
}

template <class T>
void LeastSquaresFit(benchmark::State& state)
{
    // Fetched before the loop, so that building the points on the first call is not timed.
    const Pairs<T>& p = pairs<T>();
    LeastSquaresRigidShapeRegistration<T> fit;
    for (auto _ : state) {
        fit.fit(p.moving, p.target);
        benchmark::DoNotOptimize(fit.getTranslationVector().data());
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

BENCHMARK_TEMPLATE(LeastSquaresFit, float)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(LeastSquaresFit, double)->Unit(benchmark::kMicrosecond);

#ifdef SERIVO_HAVE_EIGEN
template <class T>
void EigenUmeyama(benchmark::State& state)
{
    const Pairs<T>& p = pairs<T>();
    using Points = Eigen::Matrix<T, 3, Eigen::Dynamic>;
    // The maps are copied into matrices of their own here, outside the timing, so the loop
    // measures only umeyama.
    const Points src = Eigen::Map<const Points>(p.movingCoordinates.data(), 3, kPairs);
    const Points dst = Eigen::Map<const Points>(p.targetCoordinates.data(), 3, kPairs);
    for (auto _ : state) {
        Eigen::Matrix<T, 4, 4> m = Eigen::umeyama(src, dst, false);
        benchmark::DoNotOptimize(m.data());
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

BENCHMARK_TEMPLATE(EigenUmeyama, float)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(EigenUmeyama, double)->Unit(benchmark::kMicrosecond);
#endif

// Two elongated blobs on a background ramp, turned and shifted against each other.
const PixelMatrix<double>& image(int which)
{
    // Both images are built on the first call, whichever is asked for; which must be 0 or 1, as it
    // indexes the array unchecked.
    static const PixelMatrix<double> images[2] = {[] {
        PixelMatrix<double> m(kSide, kSide);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                // u and v are coordinates along the blob's axes about its centre (500, 530). The
                // exponential falls to 1/e at u = 200 but already at v = 71 or so, which gives the
                // blob a clear long axis, about 25.5 degrees from the i axis. The ramp adds 0 to
                // 16.
                const double u = (i - 500) * 0.9 + (j - 530) * 0.43, v = -(i - 500) * 0.43 + (j - 530) * 0.9;
                m[i][j] = 200.0 * std::exp(-(u * u / 40000.0 + v * v / 5000.0)) + (i + j) % 17;
            }
        return m;
    }(), [] {
        PixelMatrix<double> m(kSide, kSide);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                // The centre has moved by (20, -40) and the long axis is now about 36.9 degrees
                // from the i axis, so the two images differ by a turn of roughly 11 degrees.
                const double u = (i - 520) * 0.8 + (j - 490) * 0.6, v = -(i - 520) * 0.6 + (j - 490) * 0.8;
                m[i][j] = 200.0 * std::exp(-(u * u / 40000.0 + v * v / 5000.0)) + (i * 3 + j) % 13;
            }
        return m;
    }()};
    return images[which];
}

void PrincipalAxesImages(benchmark::State& state)
{
    PrincipalAxesImageRegistration<double> registration;
    registration.setSource(image(0));
    registration.setTarget(image(1));
    for (auto _ : state) {
        registration.run();
        benchmark::DoNotOptimize(registration.translation().data());
    }
    // The factor 2 counts the pixels of both images, as each run takes in the source and the
    // target.
    state.SetItemsProcessed(state.iterations() * 2 * kSide * kSide);
}

BENCHMARK(PrincipalAxesImages)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_OPENCV
void OpenCVMoments(benchmark::State& state)
{
    // This setting holds for the whole process, so it also applies to OpenCV calls in benchmarks
    // that run later.
    cv::setNumThreads(1);
    cv::Mat a(kSide, kSide, CV_64F), b(kSide, kSide, CV_64F);
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) {
            a.at<double>(i, j) = image(0)[i][j];
            b.at<double>(i, j) = image(1)[i][j];
        }
    for (auto _ : state) {
        const cv::Moments ma = cv::moments(a), mb = cv::moments(b);
        benchmark::DoNotOptimize(ma.mu11 + mb.mu11);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kSide * kSide);
}

BENCHMARK(OpenCVMoments)->Unit(benchmark::kMillisecond);
#endif

constexpr int kSets = 20;
constexpr int kReferences = 4;
constexpr int kVertices = 10000;

// The coordinates of reference k of set i, vertex by vertex.
template <class T>
const std::vector<std::vector<std::vector<T>>>& groupCoordinates()
{
    static const std::vector<std::vector<std::vector<T>>> c = [] {
        std::mt19937 engine(7);
        std::uniform_real_distribution<double> u(-20.0, 20.0);
        std::normal_distribution<double> noise(0.0, 0.5);
        std::vector<std::vector<std::vector<T>>> r(kSets, std::vector<std::vector<T>>(kReferences));
        std::vector<double> base(3 * kVertices);
        for (int k = 0; k < kReferences; ++k) {
            // One base shape is drawn per reference and shared by the sets, which add their own
            // noise to it. Vertex v of reference k therefore corresponds across the sets, as a
            // pairwise error needs.
            for (double& x : base) x = u(engine);
            for (int i = 0; i < kSets; ++i)
                for (double x : base) r[i][k].push_back(static_cast<T>(x + noise(engine)));
        }
        return r;
    }();
    return c;
}

template <class T>
struct Group
{
    // Owns the vertices whose raw pointers go to addShape. Being declared first it is destroyed
    // last, after sets and group, and the unique_ptr keeps each address fixed while this vector
    // grows.
    std::vector<std::unique_ptr<Vertices<T>>> shapes;
    // Sized here and not grown later, so sets[i] keeps its address after it has been passed to
    // addShapeSet.
    std::vector<ShapeSet<T>> sets{kSets};
    ShapeSetGroup<T> group;

    // Vertices are filled before they enter their set, and a set is complete before it joins the
    // group, so nothing depends on later changes being noticed.
    Group()
    {
        const auto& c = groupCoordinates<T>();
        for (int i = 0; i < kSets; ++i) {
            for (int k = 0; k < kReferences; ++k) {
                shapes.push_back(std::make_unique<Vertices<T>>(3, kVertices, 0, 0));
                for (int v = 0; v < kVertices; ++v)
                    for (int a = 0; a < 3; ++a) (*shapes.back())[v][a] = c[i][k][3 * v + a];
                sets[i].addShape(shapes.back().get(), true);
            }
            group.addShapeSet(sets[i]);
        }
    }
};

// Unordered pairs of sets, taken once per reference: 4 * 20 * 19 / 2 = 760.
constexpr int kPairsOfReferences = kReferences * kSets * (kSets - 1) / 2;

template <class T>
void GroupErrorType1(benchmark::State& state)
{
    // Static because the benchmark library may call this function several times with growing
    // iteration counts; the group is built only once per T.
    static const Group<T> g;
    for (auto _ : state) {
        const Vector<T> e = ShapeSetGroupRegistration<T>::errorType1(g.group);
        benchmark::DoNotOptimize(e.data());
    }
    state.SetItemsProcessed(state.iterations() * kPairsOfReferences * kVertices);
}

BENCHMARK_TEMPLATE(GroupErrorType1, float)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(GroupErrorType1, double)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_OPENCV
template <class T>
void OpenCVNormPairs(benchmark::State& state)
{
    cv::setNumThreads(1);
    const auto& c = groupCoordinates<T>();
    // Each matrix first wraps the flat coordinates as kVertices rows of 3 and is then cloned, so
    // it has its own data. The const_cast only satisfies the cv::Mat constructor; the shared
    // coordinates are not written.
    std::vector<std::vector<cv::Mat>> mats(kSets);
    for (int i = 0; i < kSets; ++i)
        for (int k = 0; k < kReferences; ++k)
            mats[i].push_back(cv::Mat(kVertices, 3, cv::DataType<T>::type, const_cast<T*>(c[i][k].data())).clone());
    std::vector<double> e(kPairsOfReferences);
    for (auto _ : state) {
        // q visits the pairs i < j and their references in turn and ends at 760, the size of e.
        // The L2 norm over all coordinates divided by the root of the vertex count is the root
        // mean square distance between corresponding vertices.
        std::size_t q = 0;
        for (int i = 0; i < kSets; ++i)
            for (int j = i + 1; j < kSets; ++j)
                for (int k = 0; k < kReferences; ++k)
                    e[q++] = cv::norm(mats[i][k], mats[j][k], cv::NORM_L2) / std::sqrt(double(kVertices));
        benchmark::DoNotOptimize(e.data());
    }
    state.SetItemsProcessed(state.iterations() * kPairsOfReferences * kVertices);
}

BENCHMARK_TEMPLATE(OpenCVNormPairs, float)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(OpenCVNormPairs, double)->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char** argv)
{
    // The peer allocates megabytes of centred copies per fit: keep freed memory in the
    // heap, so that the timings measure the fits rather than fresh pages of the system.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Initialize removes the flags it knows from argv, so it must come before the check, which
    // treats what is left as unrecognised and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
