#include "imaging/meanfilter.h"

#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

#include "imaging/image.h"
#include "imaging/imageconversion.h"

namespace {

// One of the N interleaved channels of an image: samples of type S (unsigned char or
// uint16_t), the channel's sample at column c of a row at byte offset c * stride + offset.
template <class S, int N>
struct Channel
{
    static constexpr int stride = N * static_cast<int>(sizeof(S));
    unsigned char* const* rows;
    int width;
    int height;
    int offset;

    S get(int r, int c) const
    {
        S v;
        std::memcpy(&v, rows[r] + static_cast<std::size_t>(c) * stride + offset, sizeof(S));
        return v;
    }
    void set(int r, int c, S v) const
    {
        std::memcpy(rows[r] + static_cast<std::size_t>(c) * stride + offset, &v, sizeof(S));
    }
};

// Horizontal pass into sums, vertical pass back into the channel. The border
// columns keep their own value in the work rows instead of w times it, and the
// divisors are reduced by w to match, so no intermediate exceeds the largest box
// sum and any half size is safe; the quotients are those of the w-times form.
template <class Acc, class S, int N>
void boxMean(const Channel<S, N>& ch, long long w, Acc* const* sums)
{
    const int width = ch.width;
    const int height = ch.height;
    const long long h = (w - 1) / 2;
    // Inner columns [c0, c1), inner rows [r0, r1); empty when the line is too short.
    const bool innerColumns = w <= width;
    const int c0 = innerColumns ? static_cast<int>(h) : 0;
    const int c1 = innerColumns ? static_cast<int>(width - h) : 0;
    const bool innerRows = w <= height;
    const int r0 = innerRows ? static_cast<int>(h) : 0;
    const int r1 = innerRows ? static_cast<int>(height - h) : 0;
    const int hh = static_cast<int>(innerColumns || innerRows ? h : 0);

    for (int r = 0; r < height; ++r) {
        Acc* out = sums[r];
        if (!innerColumns) {
            for (int c = 0; c < width; ++c) out[c] = static_cast<Acc>(ch.get(r, c));
            continue;
        }
        for (int c = 0; c < c0; ++c) out[c] = static_cast<Acc>(ch.get(r, c));
        for (int c = c1; c < width; ++c) out[c] = static_cast<Acc>(ch.get(r, c));
        Acc s = 0;
        for (int c = 0; c < 2 * hh; ++c) s += ch.get(r, c);
        for (int c = c0; c < c1; ++c) {
            s += ch.get(r, c + hh);
            out[c] = s;
            s -= ch.get(r, c - hh);
        }
    }

    // Divisors by column: w^2 or w in an inner row, w or 1 in a border row. The
    // work rows are not changed, so the image rows can be written as they are done.
    const Acc wa = static_cast<Acc>(innerColumns || innerRows ? w : 1);
    // Sums stay below 2^53, so the double quotient truncates to the integer one.
    auto store = [&](int r, const Acc* s, Acc innerDivisor, Acc borderDivisor) {
        const double inner = static_cast<double>(innerDivisor);
        const double border = static_cast<double>(borderDivisor);
        for (int c = 0; c < c0; ++c) ch.set(r, c, static_cast<S>(static_cast<double>(s[c]) / border));
        for (int c = c0; c < c1; ++c) ch.set(r, c, static_cast<S>(static_cast<double>(s[c]) / inner));
        for (int c = c1; c < width; ++c) ch.set(r, c, static_cast<S>(static_cast<double>(s[c]) / border));
    };
    for (int r = 0; r < r0; ++r) store(r, sums[r], wa, 1);
    for (int r = r1; r < height; ++r) store(r, sums[r], wa, 1);
    if (!innerRows) return;
    std::vector<Acc> running(static_cast<std::size_t>(width), 0);
    Acc* s = running.data();
    for (int r = 0; r < 2 * hh; ++r) {
        const Acc* in = sums[r];
        for (int c = 0; c < width; ++c) s[c] += in[c];
    }
    for (int r = r0; r < r1; ++r) {
        const Acc* enter = sums[r + hh];
        for (int c = 0; c < width; ++c) s[c] += enter[c];
        store(r, s, innerColumns ? wa * wa : wa, wa);
        const Acc* leave = sums[r - hh];
        for (int c = 0; c < width; ++c) s[c] -= leave[c];
    }
}

// True when every sum of the box mean of side w over samples up to maxSample fits
// in a 32-bit signed integer.
bool fitsInt32(long long maxSample, long long w, int width, int height)
{
    const long long alongRows = w <= width ? w : 1;
    const long long alongColumns = w <= height ? w : 1;
    return maxSample * alongRows * alongColumns <= std::numeric_limits<std::int32_t>::max();
}

// Filters every channel with one work row per image row, each allocated apart.
template <class S, int channels>
void filterChannels(Image& image, long long w)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    if (width <= 0 || height <= 0) return;
    auto run = [&](auto zero) {
        using Acc = decltype(zero);
        std::vector<std::unique_ptr<Acc[]>> rows(static_cast<std::size_t>(height));
        std::vector<Acc*> table(static_cast<std::size_t>(height));
        for (int r = 0; r < height; ++r) {
            rows[r] = std::make_unique<Acc[]>(static_cast<std::size_t>(width));
            table[r] = rows[r].get();
        }
        for (int k = 0; k < channels; ++k) {
            const Channel<S, channels> ch{image.getPixels(), width, height, k};
            boxMean(ch, w, table.data());
        }
    };
    if (fitsInt32(std::numeric_limits<S>::max(), w, width, height))
        run(std::int32_t{0});
    else
        run(std::int64_t{0});
}

} // namespace

MeanFilter::MeanFilter() : optimization(true)
{
    setHalfSize(1);
    setBallMode(false);
    setAcceptBallMode(false);
}

MeanFilter::~MeanFilter() = default;

void MeanFilter::apply(Image& image) const
{
    if (getHalfSize() <= 0) return;
    if (image.isIndexed()) {
        if (image.isGrayscale()) {
            ImageConversion conversion;
            conversion.targetGrayscale = true;
            conversion.targetIndexed = false;
            conversion.targetDepth = 8;
            conversion.apply(image);
        } else {
            image.make24bits();
        }
    }
    switch (image.getDepth()) {
    case 8:
        if (optimization)
            optMeanFilter8(image);
        else
            meanFilter8(image);
        break;
    case 16: meanFilter16(image); break;
    case 24: meanFilter24(image); break;
    case 32: meanFilter32(image); break;
    default:
        std::cerr << "MeanFilter::apply(): cannot filter this type of image." << std::endl;
        std::cerr << "MeanFilter::apply(): [ image depth = " << image.getDepth() << ", "
                  << (image.isIndexed() ? "" : "non-") << "indexed image ]" << std::endl;
        break;
    }
}

void MeanFilter::apply(Image& destination, const Image& source) const
{
    destination = source;
    apply(destination);
}

static long long windowSide(int h)
{
    return 2 * static_cast<long long>(h) + 1;
}

void MeanFilter::meanFilter8(Image& image) const
{
    filterChannels<unsigned char, 1>(image, windowSide(getHalfSize()));
}

void MeanFilter::optMeanFilter8(Image& image) const
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    if (width <= 0 || height <= 0) return;
    const long long w = windowSide(getHalfSize());
    // One block of sums and one table of image rows over the contiguous pixel data.
    std::vector<unsigned char*> imageRows(static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r) imageRows[r] = image.getData() + static_cast<std::size_t>(r) * width;
    const Channel<unsigned char, 1> ch{imageRows.data(), width, height, 0};
    auto run = [&](auto zero) {
        using Acc = decltype(zero);
        std::vector<Acc> block(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        std::vector<Acc*> table(static_cast<std::size_t>(height));
        for (int r = 0; r < height; ++r) table[r] = block.data() + static_cast<std::size_t>(r) * width;
        boxMean(ch, w, table.data());
    };
    if (fitsInt32(255, w, width, height))
        run(std::int32_t{0});
    else
        run(std::int64_t{0});
}

void MeanFilter::meanFilter16(Image& image) const
{
    filterChannels<std::uint16_t, 1>(image, windowSide(getHalfSize()));
}

void MeanFilter::meanFilter24(Image& image) const
{
    filterChannels<unsigned char, 3>(image, windowSide(getHalfSize()));
}

void MeanFilter::meanFilter32(Image& image) const
{
    filterChannels<unsigned char, 4>(image, windowSide(getHalfSize()));
}
