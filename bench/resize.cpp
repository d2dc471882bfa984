// The resizers on a 2048 x 2048 image (8-bit grey, 24-bit colour and float) and a
// 256 x 256 x 64 float volume; the same jobs through OpenCV's resize on the same
// input (single-threaded), when found: INTER_NEAREST, INTER_LINEAR and INTER_AREA.
// A volume peer resizes every slice, then the lines across the slices as the rows
// of one matrix of slices x (rows x columns).

#include <vector>

#include <benchmark/benchmark.h>

#include "imaging/image.h"
#include "imaging/matrixresize.h"
#include "imaging/pixelmatrix.h"
#include "imaging/resizexform.h"
#include "imaging/volumeresize.h"
#include "imaging/voxelmatrix.h"

#ifdef SERIVO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Times the resizers on synthetic pixels that are computed once and then shared. Each input is a
// function-local static, filled on first use and handed out by const reference, so the benchmarks
// on both sides read the same values. The numbers given at registration reach a benchmark through
// state.range() and choose depth, mode and size; target() turns the size code into a side for the
// 2-D jobs of both libraries. The image resizers write to a separate output, while the matrix and
// volume resizers change their argument and so run through runInPlace(). The OpenCV part wraps or
// copies the same inputs into cv::Mat.
constexpr int kSide = 2048;
// The non-integer reduction and the enlargement of the 2-D jobs.
constexpr int kReduced = 1365;
constexpr int kEnlarged = 3072;
constexpr int kVolumeSide = 256;
constexpr int kVolumeSlices = 64;

// The remainder keeps the result in 0 to 250, so it fits a byte: value(10, 20) is (370 + 220 + 4)
// % 251 = 92. The largest product, 2047 * 2047, is far below the int limit.
int value(int i, int j) { return (i * 37 + j * 11 + (i * j) % 7) % 251; }

const Image& rasterImage(int depth)
{
    // Both depths are built on the first call, whichever is asked for. A depth other than 8
    // selects the 24-bit image.
    static const Image images[2] = {[] {
                                        Image im(kSide, kSide, 8);
                                        for (int i = 0; i < kSide; ++i)
                                            for (int j = 0; j < kSide; ++j)
                                                im.getPixels()[i][j] = static_cast<unsigned char>(value(i, j));
                                        return im;
                                    }(),
                                    [] {
                                        Image im(kSide, kSide, 24);
                                        // Here j counts bytes, three to a pixel: j = 7 is channel
                                        // 1 of pixel 2 and gets value(i, 2) + 1. The channel
                                        // offset raises the maximum to 252, still within a byte.
                                        for (int i = 0; i < kSide; ++i)
                                            for (int j = 0; j < 3 * kSide; ++j)
                                                im.getPixels()[i][j] = static_cast<unsigned char>(value(i, j / 3) + j % 3);
                                        return im;
                                    }()};
    return images[depth == 8 ? 0 : 1];
}

const PixelMatrix<float>& floatImage()
{
    static const PixelMatrix<float> m = [] {
        PixelMatrix<float> p(kSide, kSide);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) p[i][j] = static_cast<float>(value(i, j));
        return p;
    }();
    return m;
}

const VoxelMatrix<float>& volume()
{
    // The axes are row, column, slice, in the order that VolumeResizeFloat fills its size vector.
    static const VoxelMatrix<float> v = [] {
        VoxelMatrix<float> m(kVolumeSide, kVolumeSide, kVolumeSlices);
        for (int k = 0; k < kVolumeSlices; ++k)
            for (int i = 0; i < kVolumeSide; ++i)
                for (int j = 0; j < kVolumeSide; ++j) m(i, j, k) = static_cast<float>((i * 7 + j * 3 + k * 5) % 251);
        return m;
    }();
    return v;
}

// Target side of the 2-D jobs: 0 reduces to kReduced, 1 enlarges to kEnlarged, 2 halves.
int target(int64_t arg) { return arg == 0 ? kReduced : arg == 1 ? kEnlarged : kSide / 2; }

void ResizeXFormNearest(benchmark::State& state)
{
    const Image& in = rasterImage(static_cast<int>(state.range(0)));
    ResizeXForm r(NearestNeighbour);
    r.setSize(target(state.range(1)), target(state.range(1)));
    // Declared outside the loop, so from the second iteration on the call receives the previous
    // result as its output image.
    Image out;
    for (auto _ : state) {
        r.apply(out, in);
        benchmark::DoNotOptimize(out.getData());
    }
}

void ResizeXFormHalve(benchmark::State& state)
{
    const Image& in = rasterImage(static_cast<int>(state.range(0)));
    ResizeXForm r(NearestNeighbour);
    Image out;
    for (auto _ : state) {
        // No target size is set here, unlike in ResizeXFormNearest; halve() is a separate entry
        // point from apply().
        r.halve(out, in);
        benchmark::DoNotOptimize(out.getData());
    }
}

// The in-place resizers on a fresh copy of the input each time; the copy is not timed.
template <class Input, class Resizer>
void runInPlace(benchmark::State& state, const Input& input, Resizer& resizer)
{
    Input work = input;
    for (auto _ : state) {
        state.PauseTiming();
        // apply() leaves its result in work, so without this restore the second iteration would
        // start from an image already at the target size.
        work = input;
        state.ResumeTiming();
        resizer.apply(work);
        benchmark::DoNotOptimize(work);
    }
}

// Arguments: mode (0 nearest, 1 linear), target (as above), low-pass.
void MatrixResizeFloat(benchmark::State& state)
{
    MatrixResize<float> r;
    Vector<int> size(2);
    size[0] = size[1] = target(state.range(1));
    r.setSize(size);
    r.setInterpolationMode(state.range(0) == 0 ? NearestNeighbour : Linear);
    r.setLowPassFilteringEnabled(state.range(2) != 0);
    runInPlace(state, floatImage(), r);
}

// Arguments: mode, 0 halves every axis and 1 doubles the rows and columns, low-pass.
void VolumeResizeFloat(benchmark::State& state)
{
    VolumeResize<float> r;
    const bool grow = state.range(1) == 1;
    Vector<int> size(3);
    // Growing gives 512 x 512 x 64, with the slice count unchanged; otherwise the target is 128 x
    // 128 x 32.
    size[0] = size[1] = grow ? 2 * kVolumeSide : kVolumeSide / 2;
    size[2] = grow ? kVolumeSlices : kVolumeSlices / 2;
    r.setSize(size);
    r.setInterpolationMode(state.range(0) == 0 ? NearestNeighbour : Linear);
    r.setLowPassFilteringEnabled(state.range(2) != 0);
    runInPlace(state, volume(), r);
}

}  // namespace

// The order within Args is the order of state.range(): {24, 0} takes the 24-bit image from 2048
// down to 1365.
BENCHMARK(ResizeXFormNearest)
    ->ArgNames({"depth", "target"})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({24, 0})
    ->Args({24, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ResizeXFormHalve)->ArgName("depth")->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);
// The low-pass filter is timed only in the last entry, a nearest-mode reduction to 1024.
BENCHMARK(MatrixResizeFloat)
    ->ArgNames({"mode", "target", "lowpass"})
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({0, 2, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(VolumeResizeFloat)
    ->ArgNames({"mode", "grow", "lowpass"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 1})
    ->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_OPENCV

namespace {

// Any mode other than 0 or 1 gives area averaging; the registrations use 2 for it.
int interpolation(int64_t mode) { return mode == 0 ? cv::INTER_NEAREST : mode == 1 ? cv::INTER_LINEAR : cv::INTER_AREA; }

cv::Mat asMat(const Image& image)
{
    // The matrix borrows the pixels without copying, so the image must outlive it; rasterImage()
    // returns statics, which do. With no step passed, OpenCV takes the rows as packed, 2048 or
    // 6144 bytes each. The const_cast only satisfies the constructor, as the matrices serve as
    // resize sources.
    return cv::Mat(image.getHeight(), image.getWidth(), image.getDepth() == 8 ? CV_8UC1 : CV_8UC3,
                   const_cast<unsigned char*>(image.getData()));
}

const cv::Mat& floatMat()
{
    static const cv::Mat m = [] {
        cv::Mat p(kSide, kSide, CV_32FC1);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) p.at<float>(i, j) = floatImage()[i][j];
        return p;
    }();
    return m;
}

// The volume as one matrix per slice.
const std::vector<cv::Mat>& volumeMats()
{
    static const std::vector<cv::Mat> slices = [] {
        std::vector<cv::Mat> s;
        for (int k = 0; k < kVolumeSlices; ++k) {
            // Constructed anew for each slice because push_back copies only the header: one matrix
            // reused across slices would leave all the entries sharing one buffer.
            cv::Mat m(kVolumeSide, kVolumeSide, CV_32FC1);
            for (int i = 0; i < kVolumeSide; ++i)
                for (int j = 0; j < kVolumeSide; ++j) m.at<float>(i, j) = volume()(i, j, k);
            s.push_back(m);
        }
        return s;
    }();
    return slices;
}

// Arguments: depth, target; nearest sampling.
void OpenCV_ResizeImageNearest(benchmark::State& state)
{
    // The thread count is a process-wide OpenCV setting, so each benchmark sets it itself and does
    // not depend on which others ran before.
    cv::setNumThreads(1);
    const cv::Mat in = asMat(rasterImage(static_cast<int>(state.range(0))));
    const int side = target(state.range(1));
    cv::Mat out;
    for (auto _ : state) {
        // The zero scale factors are ignored because an explicit size is given. OpenCV allocates
        // out on the first pass and reuses it while size and type stay the same.
        cv::resize(in, out, cv::Size(side, side), 0, 0, cv::INTER_NEAREST);
        benchmark::DoNotOptimize(out.data);
    }
}

void OpenCV_ResizeImageHalveArea(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat in = asMat(rasterImage(static_cast<int>(state.range(0))));
    cv::Mat out;
    for (auto _ : state) {
        // At exactly half the side, area interpolation averages each 2 x 2 block into one pixel.
        cv::resize(in, out, cv::Size(kSide / 2, kSide / 2), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(out.data);
    }
}

// Arguments: interpolation (0 nearest, 1 linear, 2 area), target.
void OpenCV_ResizeFloat(benchmark::State& state)
{
    cv::setNumThreads(1);
    const int side = target(state.range(1));
    cv::Mat out;
    for (auto _ : state) {
        cv::resize(floatMat(), out, cv::Size(side, side), 0, 0, interpolation(state.range(0)));
        benchmark::DoNotOptimize(out.data);
    }
}

// Arguments: interpolation, 0 halves every axis and 1 doubles the rows and columns.
void OpenCV_ResizeVolume(benchmark::State& state)
{
    cv::setNumThreads(1);
    const bool grow = state.range(1) == 1;
    const int side = grow ? 2 * kVolumeSide : kVolumeSide / 2;
    const int slices = grow ? kVolumeSlices : kVolumeSlices / 2;
    const int mode = interpolation(state.range(0));
    std::vector<cv::Mat> resized(kVolumeSlices);
    // One row per slice, one column per pixel position of the resized slice: 64 x 16384 when
    // halving, 64 x 262144 when growing.
    cv::Mat across(kVolumeSlices, side * side, CV_32FC1);
    cv::Mat out;
    for (auto _ : state) {
        for (int k = 0; k < kVolumeSlices; ++k) {
            cv::resize(volumeMats()[k], resized[k], cv::Size(side, side), 0, 0, mode);
            // Flattens the slice to a single row, pixel (i, j) landing in column i * side + j. The
            // row header matches in size and type, so copyTo writes into across instead of
            // allocating a new matrix.
            resized[k].reshape(1, 1).copyTo(across.row(k));
        }
        // The width stays the same, so only the rows are resampled, which blends or picks slices
        // at each pixel position: 64 rows become 32. When growing, the slice count is unchanged
        // and out just shares the data of across.
        if (slices != kVolumeSlices)
            cv::resize(across, out, cv::Size(side * side, slices), 0, 0, mode);
        else
            out = across;
        benchmark::DoNotOptimize(out.data);
    }
}

}  // namespace

BENCHMARK(OpenCV_ResizeImageNearest)
    ->ArgNames({"depth", "target"})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({24, 0})
    ->Args({24, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenCV_ResizeImageHalveArea)->ArgName("depth")->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);
// Area mode is paired with target 2, the halving that MatrixResizeFloat runs with its low-pass
// filter.
BENCHMARK(OpenCV_ResizeFloat)
    ->ArgNames({"interp", "target"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 2})
    ->Unit(benchmark::kMicrosecond);
// The last entry averages 2 x 2 pixels in each slice and then pairs of slices, so eight voxels
// make one.
BENCHMARK(OpenCV_ResizeVolume)
    ->ArgNames({"interp", "grow"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond);

#endif

// Stands outside the OpenCV condition, so the program also builds and runs with the resizers
// alone.
BENCHMARK_MAIN();
