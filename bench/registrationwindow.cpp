// The registration canvas's composition of two slices beside OpenCV's nearest
// neighbour affine warp and absolute difference of the same images.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include "gui/framework/svxstack.h"
#include "gui/registration/svxregistrationcanvas.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "imaging/pixelcalibration.h"
#include "stack/stackslice.h"
#include "bench/guibenchmain.h"

#ifdef SERIVO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Times the canvas widget drawing one slice subtracted from another, and OpenCV doing an
// equivalent composition on plain matrices. Both sides take their pixels from grey with seeds 0
// and 17 and use the same angle and the same shift of (12, -7). The canvas gets its images through
// TIFF files and a stack of slices, while OpenCV fills its matrices directly; in both cases this
// happens before the timed loop. The OpenCV composition is measured with its default threads and
// again with one.
constexpr int side = 1024;
constexpr int canvasWidth = 1536;
constexpr int canvasHeight = 864;
constexpr double angle = 7.3;

// The product term keeps the pattern from being a plain repeating ramp. For x = 100, y = 50, seed
// = 17 the sum is 700 + 150 + 17 + 156 = 1023, which gives 255. Coordinates and seed are not
// negative here, so the remainder fits a byte.
unsigned char grey(int x, int y, int seed) { return static_cast<unsigned char>((x * 7 + y * 3 + seed + (x * y) / 32) % 256); }

Image picture(int seed)
{
    Image image(side, side, 8);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image.getPixels()[y][x] = grey(x, y, seed);
    return image;
}

// Two slices of 1024 x 1024 pixels written as TIFF files.
struct Slices {
    // Declared before the stack and so destroyed after it: the directory and its files are removed
    // only once the stack is gone.
    QTemporaryDir dir;
    SVXStack stack;
    Slices()
    {
        for (int i = 0; i < 2; ++i) {
            const std::string file = dir.filePath(QStringLiteral("s%1.tif").arg(i)).toStdString();
            // The file is written before a source names it. Seeds 0 and 17 are those of the OpenCV
            // background and foreground.
            ImageWriter().write(picture(17 * i), file, true);
            auto* slice = new StackSlice;
            slice->setStack(&stack);
            slice->setName("s" + std::to_string(i));
            ImageSourceFile source;
            source.setFilename(file);
            slice->setImageSource(source);
            slice->setPixelCalibration(PixelCalibration());
            slice->setAbsolutePosition(static_cast<float>(i));
            stack.addSlice(slice);
        }
    }
};

// The scale at which the larger image is shown 1024 pixels high, or nearly.
unsigned int fittingScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int height = screen ? screen->virtualGeometry().height() : 768;
    // Rounded up to a whole percentage: a height of 768, also the fallback without a screen, gives
    // 133.3 and so 134, and a height of 1080 gives 95.
    return static_cast<unsigned int>(std::ceil(side * 100.0 / height));
}

void BM_RegistrationCanvasDrawImages(benchmark::State& state)
{
    // Declared before the canvas, so the slice handed to the canvas outlives it.
    Slices slices;
    SVXRegistrationCanvas canvas;
    canvas.resize(canvasWidth + 20, canvasHeight + 20);
    canvas.show();
    // Lets the pending show and resize events be handled now, before the settings below and
    // outside the timing.
    QApplication::processEvents();
    canvas.setScale(fittingScale());
    canvas.setTransparencyMode(SubtractionMode);
    canvas.setSlice(*slices.stack.getSlice(1));
    canvas.setRegistration(Registration(12, -7, static_cast<float>(angle)));
    for (auto _ : state) {
        canvas.drawImages();
        benchmark::DoNotOptimize(canvas.displayImage().constBits());
    }
    // These counters show what was really drawn: canvas_w can be compared with canvasWidth, and
    // display is 0 if there is no foreground image.
    state.counters["display"] = canvas.foregroundImage() ? canvas.foregroundImage()->getWidth() : 0;
    state.counters["canvas_w"] = canvas.displayImage().width();
}
BENCHMARK(BM_RegistrationCanvasDrawImages)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_OPENCV
// The same composition: background placed in the canvas, foreground turned about its
// centre and shifted, nearest neighbour, then the absolute difference; on OpenCV's
// threads as set.
void warpAffineAbsdiff(benchmark::State& state)
{
    cv::Mat background(side, side, CV_8UC1);
    cv::Mat foreground(side, side, CV_8UC1);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            background.at<unsigned char>(y, x) = grey(x, y, 0);
            foreground.at<unsigned char>(y, x) = grey(x, y, 17);
        }
    cv::Mat display(canvasHeight, canvasWidth, CV_8UC1);
    cv::Mat warped(canvasHeight, canvasWidth, CV_8UC1);
    // The offsets centre the image in the canvas: ox = (1536 - 1024) / 2 = 256 and oy = (864 -
    // 1024) / 2 = -80, negative because the image is taller than the canvas.
    const int ox = (canvasWidth - side) / 2;
    const int oy = (canvasHeight - side) / 2;
    for (auto _ : state) {
        // The absolute difference below is written back into display, so each iteration has to
        // start from white and place the background again.
        display.setTo(255);
        // The rows of the background that the canvas holds.
        const int top = std::max(0, -oy);
        // With oy = -80 the visible rows are 80 to 943, which is 864 rows and fills the canvas
        // height from its row 0.
        const int bottom = std::min(side, canvasHeight - oy);
        background.rowRange(top, bottom).copyTo(display(cv::Rect(ox, oy + top, side, bottom - top)));
        cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(side / 2.0f, side / 2.0f), -angle, 1.0);
        // The matrix turns the foreground about its own centre; adding to the last column then
        // moves the result into canvas coordinates, by 256 + 12 = 268 across and -80 - 7 = -87
        // down.
        m.at<double>(0, 2) += ox + 12;
        m.at<double>(1, 2) += oy - 7;
        cv::warpAffine(foreground, warped, m, warped.size(), cv::INTER_NEAREST, cv::BORDER_TRANSPARENT);
        cv::absdiff(display, warped, display);
        benchmark::DoNotOptimize(display.data);
    }
    state.counters["threads"] = cv::getNumThreads();
}

// OpenCV as it runs by default.
void BM_OpenCV_WarpAffineAbsdiff(benchmark::State& state) { warpAffineAbsdiff(state); }
BENCHMARK(BM_OpenCV_WarpAffineAbsdiff)->Unit(benchmark::kMillisecond);

// OpenCV on one thread, as the canvas runs.
void BM_OpenCV_WarpAffineAbsdiffOneThread(benchmark::State& state)
{
    // The thread count is global to OpenCV, so it is saved and put back for whatever runs
    // afterwards.
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    warpAffineAbsdiff(state);
    cv::setNumThreads(threads);
}
BENCHMARK(BM_OpenCV_WarpAffineAbsdiffOneThread)->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char** argv) { return runGuiBenchmarks(argc, argv); }
