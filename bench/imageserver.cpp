// The reductions of the image server on a 4096 x 4096 16-bit slice: the base-size
// reduction to 256 x 256 beside QImage (Grayscale16) scaled to the same size with
// smooth transformation, and the halving pyramid beside repeated smooth halvings.
// A slice step of the slice views' server, from the request of a TIFF file's image
// to the reduction a view of 800 x 800 draws, beside a plain libtiff loop that reads
// the file scanline by scanline and reduces it to 8 bits at the view's size, on a
// 2048 x 2048 16-bit and a 4096 x 4096 8-bit file.

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include "bench/guibenchmain.h"
#include "bench/tiffviewpeer.h"
#include "gui/framework/svximageproxy.h"
#include "gui/framework/svximageresizer.h"
#include "gui/framework/svximageserver.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"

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

// Slice files, written once into a directory removed at the end.
const std::filesystem::path& benchDirectory()
{
    static const std::filesystem::path dir = [] {
        const std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("serivo-bench-server-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return dir;
}

const std::string& sliceFile(int side, int depth)
{
    static std::string files[2];
    std::string& name = files[depth == 16 ? 0 : 1];
    if (name.empty()) {
        Image image(side, side, depth);
        for (int y = 0; y < side; ++y) {
            unsigned char* row = image.getPixels()[y];
            for (int x = 0; x < side; ++x) {
                const auto v = static_cast<std::uint16_t>((x * 13 + y * 7 + ((x * y) >> 5)) & 0xffff);
                if (depth == 16)
                    std::memcpy(row + 2 * x, &v, 2);
                else
                    row[x] = static_cast<unsigned char>(v);
            }
        }
        name = (benchDirectory() / ("slice" + std::to_string(depth) + ".tif")).string();
        ImageWriter().write(image, name, true);
    }
    return name;
}

constexpr int viewSide = 800;

// The slice views' server (no base size, auto-delete on): a proxy asks for the
// source, the events run until the proxy holds the reduction that the view draws
// (the smallest image wider than the view: no later one is drawn), then the proxy
// leaves, as it does for the next slice, and the served image goes.
void serverSliceStep(benchmark::State& state, int side, int depth)
{
    ImageSourceFile source;
    source.setFilename(sliceFile(side, depth));
    SVXImageServer server;
    int drawnWidth = 0;
    for (auto _ : state) {
        SVXImageProxy proxy;
        bool finished = false;
        QObject::connect(&proxy, &SVXProgressProxy::finished, [&finished] { finished = true; });
        proxy.setImageServer(server);
        proxy.setImageSource(source);
        const auto drawn = [&proxy] {
            return proxy.hasImage() && proxy.getImage(QSize(viewSide, viewSide)).getWidth() <= 2 * viewSide;
        };
        while (!finished && !drawn()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        drawnWidth = proxy.hasImage() ? proxy.getImage(QSize(viewSide, viewSide)).getWidth() : 0;
        benchmark::DoNotOptimize(drawnWidth);
        proxy.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["drawn"] = drawnWidth;
}

// The peer: scanlines read one by one, the view's rows and columns sampled and
// brought to 8 bits.
void libtiffSliceStep(benchmark::State& state, int side, int depth)
{
    const std::string& name = sliceFile(side, depth);
    TIFFSetWarningHandler(nullptr);
    std::vector<unsigned char> view;
    for (auto _ : state) {
        if (!libtiffView(name, side, depth, viewSide, view)) {
            state.SkipWithError("TIFFOpen");
            return;
        }
        benchmark::DoNotOptimize(view.data());
    }
}

BENCHMARK_CAPTURE(serverSliceStep, 2048x2048x16, 2048, 16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(libtiffSliceStep, 2048x2048x16, 2048, 16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(serverSliceStep, 4096x4096x8, 4096, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(libtiffSliceStep, 4096x4096x8, 4096, 8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const int status = runGuiBenchmarks(argc, argv);
    std::error_code ec;
    std::filesystem::remove_all(benchDirectory(), ec);
    return status;
}
