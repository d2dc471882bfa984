/*
 * Makes smaller versions of an image in a worker: run() either shrinks the set image in place to
 * fit a target size, or builds a chain in which each level is half the one before. For the
 * in-place form, plain images of four depths take a shortcut that averages only around the pixels
 * kept; others go through the full mean filter and resize. Chain images wait in made_, guarded by
 * madeMutex_, until takeReducedImage() gives them away. The image, target size and given halvings
 * must be set before run() starts, as they are read without a lock.
 */
#include "gui/framework/svximageresizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>

#include "foundation/exception.h"
#include "gui/framework/svxguard.h"
#include "imaging/image.h"
#include "imaging/meanfilter.h"
#include "imaging/resizexform.h"

namespace {

// Adds the samples of one image row to the sums, sample by sample.
template <class S, class Acc>
void addSamples(const unsigned char* row, int n, Acc* sums)
{
    for (int i = 0; i < n; ++i) {
        S v;
        // Copying the bytes reads a sample from the raw row without relying on its alignment.
        std::memcpy(&v, row + static_cast<std::size_t>(i) * sizeof(S), sizeof(S));
        sums[i] += static_cast<Acc>(v);
    }
}

// The mean filter of side 2 half + 1 followed by nearest sampling to width x height,
// computed only at the sampled pixels: the window of a pixel within half of an end
// of an axis is that pixel alone along that axis, each mean is the truncated
// quotient of the window's sum, and the sampled rows and columns are those of the
// nearest resize.
template <class S, int N, class Acc>
void sampledMean(const Image& image, int half, int width, int height, Image& out)
{
    const int sw = image.getWidth();
    const int sh = image.getHeight();
    // With half 2 the window is 5 wide: in a row of 10 pixels, columns 2 to 7 are averaged and 0,
    // 1, 8 and 9 stand alone. An axis shorter than the window is not averaged at all.
    const long long w = 2LL * half + 1;
    const bool innerColumns = w <= sw;
    const bool innerRows = w <= sh;
    out.init(width, height, image.getDepth());
    if (width <= 0 || height <= 0) return;

    std::vector<int> columns(static_cast<std::size_t>(width));
    // Columns are computed in float and rows below in double; changing either precision could pick
    // other pixels than the nearest resize does. For 1000 columns sampled to 300, x = 1 gives 3.33
    // and so column 3.
    for (int x = 0; x < width; ++x)
        columns[x] = static_cast<int>(
            std::floor(static_cast<float>(static_cast<long long>(x) * sw) / static_cast<float>(width)));
    // Sums over the columns that some sampled window covers.
    const int first = std::max(0, columns.front() - half);
    const int last = std::min(sw - 1, columns.back() + half);
    const int n = (last - first + 1) * N;
    std::vector<Acc> sums(static_cast<std::size_t>(n));
    unsigned char* const* rows = image.getPixels();
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>(
            std::floor(static_cast<double>(static_cast<long long>(y) * sh) / static_cast<double>(height)));
        const bool innerRow = innerRows && sy >= half && sy < sh - half;
        const int r0 = innerRow ? sy - half : sy;
        const int r1 = innerRow ? sy + half : sy;
        std::fill(sums.begin(), sums.end(), Acc(0));
        // The rows of the window are summed once per column and shared by all pixels of this
        // output row, so a window of side 9 costs each pixel 9 additions per channel instead of
        // 81.
        for (int r = r0; r <= r1; ++r)
            addSamples<S, Acc>(rows[r] + static_cast<std::size_t>(first) * N * sizeof(S), n, sums.data());
        const Acc rowFactor = innerRow ? static_cast<Acc>(w) : Acc(1);
        unsigned char* target = out.getPixels()[y];
        for (int x = 0; x < width; ++x) {
            const int sx = columns[x];
            const bool innerColumn = innerColumns && sx >= half && sx < sw - half;
            const int c0 = (innerColumn ? sx - half : sx) - first;
            const int c1 = (innerColumn ? sx + half : sx) - first;
            // The divisor is the number of pixels really summed: for a window of side 5, it is 25
            // inside, 5 near the end of one axis and 1 near the ends of both.
            const Acc divisor = rowFactor * (innerColumn ? static_cast<Acc>(w) : Acc(1));
            for (int k = 0; k < N; ++k) {
                Acc s = 0;
                for (int c = c0; c <= c1; ++c) s += sums[static_cast<std::size_t>(c) * N + k];
                const S v = static_cast<S>(s / divisor);
                std::memcpy(target + (static_cast<std::size_t>(x) * N + k) * sizeof(S), &v, sizeof(S));
            }
        }
    }
}

// Chooses the sum type by the largest possible window sum, the sample maximum times w * w. For
// 16-bit samples, 32 bits suffice up to half 90 (w = 181, a sum of at most 2146992135); from half
// 91 on, 64 bits are used.
template <class S, int N>
void sampledMean(const Image& image, int half, int width, int height, Image& out)
{
    const long long w = 2LL * half + 1;
    if (static_cast<long long>(std::numeric_limits<S>::max()) * w * w <= std::numeric_limits<std::int32_t>::max())
        sampledMean<S, N, std::int32_t>(image, half, width, height, out);
    else
        sampledMean<S, N, std::int64_t>(image, half, width, height, out);
}

// Whether the sampled form applies: plain images of the four depths.
bool sampledReduction(Image& image, int half, int width, int height)
{
    // Samples of an indexed image are table positions, whose mean is no colour, so the caller's
    // general path takes it.
    if (image.isIndexed()) return false;
    Image out;
    switch (image.getDepth()) {
    case 8: sampledMean<std::uint8_t, 1>(image, half, width, height, out); break;
    case 16: sampledMean<std::uint16_t, 1>(image, half, width, height, out); break;
    case 24: sampledMean<std::uint8_t, 3>(image, half, width, height, out); break;
    case 32: sampledMean<std::uint8_t, 4>(image, half, width, height, out); break;
    default: return false;
    }
    // The result is built apart, since source rows are read until the last output row; the swap
    // keeps the caller's Image object in place.
    image.swap(out);
    return true;
}

} // namespace

SVXImageResizer::SVXImageResizer() : image_(nullptr), targetSize_(0, 0) {}

SVXImageResizer::~SVXImageResizer() = default;

void SVXImageResizer::reduceImage(Image& image)
{
    ResizeXForm xform(NearestNeighbour);
    xform.setAspectFriendly(true);
    xform.setSize(targetSize_.width(), targetSize_.height());
    int width = image.getWidth();
    int height = image.getHeight();
    xform.convertSize(width, height);
    // A fitted size without rows would leave no pixel: the image stays whole.
    if (!isCanceled() && width >= 1 && height >= 1 && image.getWidth() > 2 * width) {
        // A 4000 x 3000 image fitted to 500 x 375 gives half 4, a window of 9 for a sampling step
        // of 8. The condition above makes half at least 1; an image 900 wide would stay whole, as
        // 900 is not more than 1000.
        const int half = image.getWidth() / (2 * width);
        if (!sampledReduction(image, half, width, height)) {
            MeanFilter filter;
            filter.setHalfSize(half);
            filter.apply(image);
            xform.apply(image);
        }
    }
    // Also emitted when the image was left whole or the run was cancelled; only an exception skips
    // it.
    emit imageAvailable();
}

void SVXImageResizer::computeReducedImages(Image& image)
{
    std::vector<std::unique_ptr<Image>> given;
    // The given halvings belong to image_ and serve one call; for another image they are dropped
    // unused.
    if (&image == image_) given = std::move(halvings_);
    halvings_.clear();
    const Image* current = &image;
    // From 1000 x 800 the levels are 500 x 400, 250 x 200, 125 x 100 and 62 x 50, where the loop
    // ends.
    for (std::size_t level = 0; !isCanceled() && current->getWidth() > 63 && current->getHeight() > 63; ++level) {
        std::unique_ptr<Image> reduced;
        // A given halving of a plain image stands for its own while each level before
        // it was given too.
        if (level < given.size() && given[level] && !current->isIndexed() &&
            given[level]->getWidth() == current->getWidth() / 2 &&
            given[level]->getHeight() == current->getHeight() / 2 && given[level]->getDepth() == current->getDepth() &&
            (current->getDepth() == 8 || current->getDepth() == 16)) {
            reduced = std::move(given[level]);
        } else {
            // Once a level is made here, the remaining given ones are discarded too.
            given.clear();
            reduced = std::make_unique<Image>();
            ResizeXForm xform(NearestNeighbour);
            xform.addMonitor(*this);
            xform.halve(*reduced, *current);
        }
        if (!reduced->getData() || reduced->getWidth() <= 0 || reduced->getHeight() <= 0) break;
        Image* made = reduced.get();
        {
            QMutexLocker locker(&madeMutex_);
            made_.push_back(std::move(reduced));
        }
        // Emitted after the lock is released, because a directly connected slot may call
        // takeReducedImage(), which locks the same mutex.
        emit imageAvailable(made);
        // The next halving reads this image even if a receiver has taken it, so the taker must
        // keep it alive and unchanged while the run goes on.
        current = made;
    }
}

Image* SVXImageResizer::takeReducedImage(Image* image)
{
    QMutexLocker locker(&madeMutex_);
    const auto found =
        std::find_if(made_.begin(), made_.end(), [image](const std::unique_ptr<Image>& p) { return p.get() == image; });
    if (found == made_.end()) return nullptr;
    // Only addresses are compared, so a pointer from a late signal is never followed. The release
    // comes before the erase, which would otherwise delete the image.
    Image* taken = found->release();
    made_.erase(found);
    return taken;
}

void SVXImageResizer::cancel()
{
    ProgressSubject::cancel();
}

// Without this, a step's finish could pass for the end of the whole run, which run() reports
// itself.
void SVXImageResizer::subjectFinished(const std::string&) {}

void SVXImageResizer::run()
{
    notifyStarted(std::string());
    if (image_) {
        QString error;
        try {
            // A target size of 0 x 0, the initial value, selects the chain of halvings.
            if (targetSize_ != QSize(0, 0))
                reduceImage(*image_);
            else
                computeReducedImages(*image_);
        } catch (const Exception& e) {
            error = SVXGuard::errorText(e);
        } catch (const std::exception& e) {
            error = SVXGuard::errorText(e);
        }
        if (!error.isEmpty()) notifyProgressed(error.toLatin1().toStdString());
    }
    // An error is only a progress message: the run still ends with one report, cancelled or
    // finished, even when no image was set.
    if (isCanceled())
        notifyCanceled(std::string());
    else
        notifyFinished(std::string());
}
