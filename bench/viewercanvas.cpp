// The viewer's snapshot crop beside OpenCV's compare, bounding rectangle and ROI copy:
// a 4096 x 4096 RGB32 frame of one background colour with a disc of radius 1024 at
// its centre, cut to the disc's square.

#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#ifdef SERIVO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include "render/viewercanvasgl.h"
#include "bench/guibenchmain.h"

namespace {

constexpr int side = 4096;
constexpr int radius = 1024;

const QImage& frame()
{
    static const QImage image = [] {
        QImage f(side, side, QImage::Format_RGB32);
        f.fill(QColor(85, 170, 255));
        QPainter painter(&f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 60, 30));
        painter.drawEllipse(QPoint(side / 2, side / 2), radius, radius);
        return f;
    }();
    return image;
}

void BM_CropImage(benchmark::State& state)
{
    // An unshown canvas: the crop needs no context.
    QWidget host;
    ViewerCanvasGL canvas(&host);
    const QImage& full = frame();
    for (auto _ : state) {
        QImage image = full;
        canvas.cropImage(image);
        benchmark::DoNotOptimize(image.constBits());
        if (image.width() > 2 * radius + 1) state.SkipWithError("not cropped");
    }
}

#ifdef SERIVO_HAVE_OPENCV
void BM_OpenCVCrop(benchmark::State& state)
{
    const QImage& full = frame();
    // One 32-bit word per pixel, compared with the corner pixel's word.
    const cv::Mat pixels(side, side, CV_32SC1, const_cast<uchar*>(full.constBits()),
                         static_cast<std::size_t>(full.bytesPerLine()));
    const int background = pixels.at<int>(0, 0);
    cv::Mat mask;
    for (auto _ : state) {
        cv::compare(pixels, cv::Scalar(background), mask, cv::CMP_NE);
        const cv::Rect box = cv::boundingRect(mask);
        cv::Mat cut = pixels(box).clone();
        benchmark::DoNotOptimize(cut.data);
        if (cut.cols > 2 * radius + 1) state.SkipWithError("not cropped");
    }
}
BENCHMARK(BM_OpenCVCrop)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK(BM_CropImage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runGuiBenchmarks(argc, argv); }
