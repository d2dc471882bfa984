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

// The element-wise loops are built for AVX2 as well, chosen when the processor has
// it; integer sums and the exact quotients below give the same results on either.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define IMAGING_MEAN_LANES __attribute__((target_clones("avx2", "default")))
#else
#define IMAGING_MEAN_LANES
#endif

// Samples of type S, n of them from the bytes at p, as integers.
template <class S>
IMAGING_MEAN_LANES void widen(const unsigned char* p, int n, std::int32_t* out)
{
    for (int i = 0; i < n; ++i) {
        S v;
        std::memcpy(&v, p + static_cast<std::size_t>(i) * sizeof(S), sizeof(S));
        out[i] = v;
    }
}

IMAGING_MEAN_LANES void addRow(std::int32_t* s, const std::int32_t* in, int n)
{
    for (int i = 0; i < n; ++i) s[i] += in[i];
}

IMAGING_MEAN_LANES void slideRow(std::int32_t* s, const std::int32_t* enter, const std::int32_t* leave, int n)
{
    for (int i = 0; i < n; ++i) s[i] += enter[i] - leave[i];
}

// out[i] += in[i + shift] for i in [0, n).
IMAGING_MEAN_LANES void addShifted(std::int32_t* out, const std::int32_t* in, int shift, int n)
{
    for (int i = 0; i < n; ++i) out[i] += in[i + shift];
}

// The quotients of n sums by divisor into samples of type S at p. Every sum is below
// 2^24, so it and its single-precision quotient are exact enough that truncation
// gives the integer quotient: a quotient q - e with e >= 1 / divisor cannot round up
// to q, its error being below q * 2^-24 <= sum / divisor * 2^-24 < 1 / divisor.
template <class S>
IMAGING_MEAN_LANES void storeQuotients(const std::int32_t* sums, int n, float divisor, unsigned char* p)
{
    for (int i = 0; i < n; ++i) {
        const S v = static_cast<S>(static_cast<std::int32_t>(static_cast<float>(sums[i]) / divisor));
        std::memcpy(p + static_cast<std::size_t>(i) * sizeof(S), &v, sizeof(S));
    }
}

// The box mean of all N interleaved channels at once, over rows of width * N samples
// of type S: column sums first (running sums of whole rows), then the sums along
// each row, whose order changes no integer result. Needs every sum below 2^24.
template <class S, int N>
void fastBoxMean(unsigned char* const* rows, int width, int height, long long w)
{
    const int h = static_cast<int>((w - 1) / 2);
    const bool innerColumns = w <= width;
    const bool innerRows = w <= height;
    if (!innerColumns && !innerRows) return;
    const int n = width * N;
    const std::size_t line = static_cast<std::size_t>(n);
    std::vector<std::int32_t> samples(line * static_cast<std::size_t>(height));
    auto row = [&](int r) { return samples.data() + static_cast<std::size_t>(r) * line; };
    for (int r = 0; r < height; ++r) widen<S>(rows[r], n, row(r));
    std::vector<std::int32_t> columnSums(line, 0), sums(line);
    // Samples [b0, b1) of a row lie in inner columns.
    const int b0 = innerColumns ? h * N : 0;
    const int b1 = innerColumns ? (width - h) * N : 0;
    const float wf = static_cast<float>(w);
    if (innerRows)
        for (int r = 0; r < 2 * h; ++r) addRow(columnSums.data(), row(r), n);
    for (int r = 0; r < height; ++r) {
        const bool inner = innerRows && r >= h && r < height - h;
        const std::int32_t* v = row(r);
        if (inner) {
            if (r == h)
                addRow(columnSums.data(), row(r + h), n);
            else
                slideRow(columnSums.data(), row(r + h), row(r - h - 1), n);
            v = columnSums.data();
        }
        unsigned char* out = rows[r];
        const float border = inner ? wf : 1.0f;
        if (b1 > b0) {
            std::int32_t* s = sums.data() + b0;
            const int m = b1 - b0;
            if (h <= 8) {
                std::copy(v + b0 - h * N, v + b0 - h * N + m, s);
                for (int d = 1; d <= 2 * h; ++d) addShifted(s, v + b0 - h * N, d * N, m);
            } else {
                // One running sum per channel.
                for (int k = 0; k < N; ++k) {
                    std::int32_t t = 0;
                    for (int c = 0; c < 2 * h; ++c) t += v[c * N + k];
                    for (int b = b0 + k; b < b1; b += N) {
                        t += v[b + h * N];
                        sums[static_cast<std::size_t>(b)] = t;
                        t -= v[b - h * N];
                    }
                }
            }
            storeQuotients<S>(s, m, border * wf, out + static_cast<std::size_t>(b0) * sizeof(S));
        }
        storeQuotients<S>(v, b0, border, out);
        storeQuotients<S>(v + b1, n - b1, border, out + static_cast<std::size_t>(b1) * sizeof(S));
    }
}

// True when every sum of the box mean of side w over samples up to maxSample is
// below limit.
bool sumsBelow(long long maxSample, long long w, int width, int height, long long limit)
{
    const long long alongRows = w <= width ? w : 1;
    const long long alongColumns = w <= height ? w : 1;
    return maxSample * alongRows * alongColumns < limit;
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
    if (sumsBelow(std::numeric_limits<S>::max(), w, width, height, 1LL << 24)) {
        fastBoxMean<S, channels>(image.getPixels(), width, height, w);
        return;
    }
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
    if (sumsBelow(255, w, width, height, 1LL << 24)) {
        fastBoxMean<unsigned char, 1>(imageRows.data(), width, height, w);
        return;
    }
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
