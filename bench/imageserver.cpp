// The reductions of the image server on a 4096 x 4096 16-bit slice: the base-size
// reduction to 256 x 256 beside QImage (Grayscale16) scaled to the same size with
// smooth transformation, and the halving pyramid beside repeated smooth halvings.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtGui/QImage>

#include "gui/framework/svximageresizer.h"
#include "imaging/image.h"

namespace {

constexpr int side = 4096;
constexpr int base = 256;

const Image& slice()
{
    static const Image image = [] {
        Image made(side, side, 16);
        for (int y = 0; y < side; ++y) {
            unsigned char* row = made.getPixels()[y];
            for (int x = 0; x < side; ++x) {
                const auto v = static_cast<std::uint16_t>((x * 13 + y * 7 + ((x * y) >> 5)) & 0xffff);
                std::memcpy(row + 2 * x, &v, 2);
            }
        }
        return made;
    }();
    return image;
}

const QImage& peerSlice()
{
    static const QImage image = [] {
        QImage made(side, side, QImage::Format_Grayscale16);
        for (int y = 0; y < side; ++y) std::memcpy(made.scanLine(y), slice().getPixels()[y], 2 * side);
        return made;
    }();
    return image;
}

void BM_BaseSizeReduction(benchmark::State& state)
{
    SVXImageResizer resizer;
    resizer.setTargetSize(QSize(base, base));
    for (auto _ : state) {
        state.PauseTiming();
        Image image(slice());
        state.ResumeTiming();
        resizer.reduceImage(image);
        benchmark::DoNotOptimize(image.getData());
    }
}
BENCHMARK(BM_BaseSizeReduction)->Unit(benchmark::kMillisecond);

void BM_QImageSmoothScaled(benchmark::State& state)
{
    const QImage& image = peerSlice();
    for (auto _ : state) {
        QImage reduced = image.scaled(base, base, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(reduced.constBits());
    }
}
BENCHMARK(BM_QImageSmoothScaled)->Unit(benchmark::kMillisecond);

void BM_HalvingPyramid(benchmark::State& state)
{
    SVXImageResizer resizer;
    std::vector<Image*> made;
    QObject::connect(&resizer, qOverload<Image*>(&SVXImageResizer::imageAvailable),
                     [&made](Image* image) { made.push_back(image); });
    for (auto _ : state) {
        made.clear();
        resizer.computeReducedImages(const_cast<Image&>(slice()));
        for (Image* image : made) std::unique_ptr<Image>(resizer.takeReducedImage(image));
    }
    state.counters["levels"] = static_cast<double>(made.size());
}
BENCHMARK(BM_HalvingPyramid)->Unit(benchmark::kMillisecond);

void BM_QImageSmoothHalvings(benchmark::State& state)
{
    int levels = 0;
    for (auto _ : state) {
        QImage current = peerSlice();
        levels = 0;
        while (current.width() > 63 && current.height() > 63) {
            current = current.scaled(current.width() / 2, current.height() / 2, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
            benchmark::DoNotOptimize(current.constBits());
            ++levels;
        }
    }
    state.counters["levels"] = levels;
}
BENCHMARK(BM_QImageSmoothHalvings)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
