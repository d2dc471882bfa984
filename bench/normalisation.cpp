// The normalisation worker: a synchronous run (shape sets built from the models, then
// principal-axes alignment, global registration and averaging) over 4 stacks of 3
// contour structures; and the averaging's point-wise mean of 8 shape sets of 4 closed
// quad meshes of 100 curves of 200 points, beside the same mean in Eigen (one 3 x n
// matrix per mesh, summed and divided) when the peer is installed.

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include "bench/meshsets.h"
#include "gui/normalisation/svxfusion.h"
#include "tests/gui/normalisation/fusionfixture.h"

#ifdef SERIVO_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace {

using namespace meshsets;

void synchronousRun(benchmark::State& state)
{
    std::vector<std::unique_ptr<SVXStack>> stacks;
    const std::vector<fusionfixture::ModelDrawing> models = {{"A", Polygon, true}, {"B", Polygon, true}, {"C", Polygon, true}};
    for (int s = 0; s < 4; ++s)
        stacks.push_back(fusionfixture::makeStack("s" + std::to_string(s), models, 1.0 + 0.05 * s, 3 * s, -2 * s));
    SVXFusionConfig<float> config;
    config.setName(QStringLiteral("normalization1"));
    config.setStacks(fusionfixture::pointers(stacks));
    config.setStructures({fusionfixture::structure("A", true, 20, 40), fusionfixture::structure("B", true, 20, 40),
                          fusionfixture::structure("C", true, 20, 40)});
    SVXFusionStrategy strategy;
    strategy.setAlignment(true);
    strategy.setRegistration(true);
    config.setStrategy(strategy);
    for (auto _ : state) {
        SVXFusion fusion;
        fusion.setConfig(config);
        fusion.run();
        benchmark::DoNotOptimize(fusion.getMeanShapeSet());
    }
}
BENCHMARK(synchronousRun)->Unit(benchmark::kMillisecond);

using Sets = meshsets::Sets<float>;

void averagingMean(benchmark::State& state)
{
    Sets sets;
    for (auto _ : state) {
        ShapeSet<float> mean = ShapeSet<float>::computeMean(sets.pointers);
        benchmark::DoNotOptimize(mean[0]);
        mean.clear();
    }
    state.SetItemsProcessed(state.iterations() * kSets * kMeshes * kCurves * kPoints);
}
BENCHMARK(averagingMean)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_EIGEN
void eigenMean(benchmark::State& state)
{
    const auto& xyz = coordinates<float>();
    std::vector<std::vector<Eigen::Matrix3Xf>> meshes(kSets);
    for (int s = 0; s < kSets; ++s)
        for (int m = 0; m < kMeshes; ++m)
            meshes[static_cast<std::size_t>(s)].push_back(Eigen::Map<const Eigen::Matrix3Xf>(
                xyz[static_cast<std::size_t>(s)][static_cast<std::size_t>(m)].data(), 3, kCurves * kPoints));
    for (auto _ : state) {
        std::vector<Eigen::Matrix3Xf> mean;
        for (int m = 0; m < kMeshes; ++m) {
            Eigen::Matrix3Xf sum = meshes[0][static_cast<std::size_t>(m)];
            for (int s = 1; s < kSets; ++s) sum += meshes[static_cast<std::size_t>(s)][static_cast<std::size_t>(m)];
            sum /= static_cast<float>(kSets);
            mean.push_back(std::move(sum));
        }
        benchmark::DoNotOptimize(mean[0](0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kSets * kMeshes * kCurves * kPoints);
}
BENCHMARK(eigenMean)->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
