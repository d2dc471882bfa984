// The automatic contour tools of the slice editor beside their peers on the same input:
// a thresholding run on a 4096 x 4096 8-bit slice (smoothing 10, a 1000 x 1000 region
// of interest) against OpenCV boxFilter, threshold and findContours of the same image,
// and the Fourier preview of a 10^4-vertex contour against one FFTW transform of its
// points.

#include <cmath>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "geometry/boundingbox.h"
#include "geometry/curve.h"
#include "geometry/vertices.h"
#include "gui/views/svxsliceeditwidgetmediatorfourierdelegate.h"
#include "gui/views/svxsliceeditwidgetmediatorthresholdingdelegate.h"
#include "imaging/image.h"
#include "imaging/pixelmatrix.h"
#include "stack/modelitem.h"

#ifdef SERIVO_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int Side = 4096;
constexpr int Region = 1000;
constexpr int Smoothing = 10;

// A bright slice with a faint texture and a dark disc of radius 400 in the middle,
// the region of interest around it.
const Image& slice()
{
    static const Image image = [] {
        Image im(Side, Side, 8);
        unsigned char* data = im.getData();
        const int c = Side / 2;
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                const int texture = (x * 7 + y * 13) % 17;
                const bool dark = (x - c) * (x - c) + (y - c) * (y - c) <= 400 * 400;
                data[static_cast<std::size_t>(y) * Side + x] = static_cast<unsigned char>((dark ? 40 : 200) + texture);
            }
        return im;
    }();
    return image;
}

BoundingBox<int> region()
{
    Vector<int> low(2u), high(2u);
    low[0] = low[1] = (Side - Region) / 2;
    high[0] = high[1] = (Side + Region) / 2 - 1;
    return BoundingBox<int>(low, high);
}

// What the tool computes between its two dialogs and after them: the threshold of
// the smoothed region, the start pixel, the traced boundary and the contour.
void thresholdingRun(benchmark::State& state)
{
    const Image& image = slice();
    const BoundingBox<int> roi = region();
    for (auto _ : state) {
        const SVXSliceEditWidgetMediatorThresholdingDelegate::Outline outline(image, roi, Smoothing);
        if (!outline.hasStart()) {
            state.SkipWithError("no start pixel");
            return;
        }
        Curve<int> curve(2, 0, 100, 100, false);
        outline.extractCurve(curve, 0);
        benchmark::DoNotOptimize(curve.getNumVertices());
    }
}
BENCHMARK(thresholdingRun)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_OPENCV
// The peer: the box mean of the same window, a fixed inverted threshold and the
// boundaries of every region of the whole image.
void thresholdingOpenCV(benchmark::State& state)
{
    const Image& image = slice();
    const cv::Mat source(Side, Side, CV_8UC1, const_cast<unsigned char*>(image.getData()));
    cv::Mat smoothed, binary;
    for (auto _ : state) {
        cv::boxFilter(source, smoothed, -1, cv::Size(2 * Smoothing + 1, 2 * Smoothing + 1));
        cv::threshold(smoothed, binary, 128, 255, cv::THRESH_BINARY_INV);
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(binary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
        benchmark::DoNotOptimize(contours.size());
    }
}
BENCHMARK(thresholdingOpenCV)->Unit(benchmark::kMillisecond);
#endif

constexpr int Vertices10k = 10000;

// A wavy circle of radius 3000 in image pixels.
Vertices<int> contour()
{
    Vertices<int> list(2, 0, Vertices10k, 10);
    Vector<int> v(2u);
    for (int k = 0; k < Vertices10k; ++k) {
        const double a = 2 * std::numbers::pi * k / Vertices10k;
        const double r = 3000 + 40 * std::sin(37 * a) + 7 * std::cos(501 * a);
        v[0] = static_cast<int>(std::lround(4000 + r * std::cos(a)));
        v[1] = static_cast<int>(std::lround(4000 + r * std::sin(a)));
        list.append(v);
    }
    return list;
}

// One preview as the Fourier tool computes it while the fidelity changes: the item's
// spectrum, kept from the first preview of the dialog (made here before the loop),
// smoothed into the list the preview held before, which the preview item then takes.
void fourierPreview(benchmark::State& state)
{
    const Vertices<int> item = contour();
    const SVXSliceEditWidgetMediatorFourierDelegate::Spectrum spectrum(item);
    const float fidelity = static_cast<float>(state.range(0)) / 100.0f;
    ModelItem preview;
    Vertices<int> list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SVXSliceEditWidgetMediatorFourierDelegate::smooth(spectrum, list, fidelity));
        preview.exchangeVertices(list);
        benchmark::DoNotOptimize(preview.getSize());
    }
}
BENCHMARK(fourierPreview)->Arg(100)->Arg(90)->Unit(benchmark::kMicrosecond);

// The peer: the points copied into a buffer and one forward transform with a kept plan.
void fourierFFTWOne(benchmark::State& state)
{
    const Vertices<int> item = contour();
    fftwf_complex* data = fftwf_alloc_complex(Vertices10k);
    fftwf_plan plan = fftwf_plan_dft_1d(Vertices10k, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    for (auto _ : state) {
        for (int k = 0; k < Vertices10k; ++k) {
            const Vector<int>& v = item.vertex(k);
            data[k][0] = static_cast<float>(v[0]);
            data[k][1] = static_cast<float>(v[1]);
        }
        fftwf_execute(plan);
        benchmark::DoNotOptimize(data[5][0]);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(data);
}
BENCHMARK(fourierFFTWOne)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
