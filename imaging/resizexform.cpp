#include "imaging/resizexform.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "foundation/exception.h"
#include "imaging/colormap.h"
#include "imaging/image.h"
#include "imaging/matrixresize.h"
#include "imaging/pixelmatrix.h"

namespace {

// rintf of the single-precision quotient, as an int; 0 for a zero divisor, the
// quotient clamped to the range of int.
int roundedQuotient(long long numerator, int denominator)
{
    if (denominator == 0) return 0;
    const float q = std::rint(static_cast<float>(numerator) / static_cast<float>(denominator));
    if (!(q > static_cast<float>(INT_MIN))) return INT_MIN;
    if (!(q < static_cast<float>(INT_MAX))) return INT_MAX;
    return static_cast<int>(q);
}

// Copies the pixels of one output row from the source row through the column table.
template <int N>
void sampleRow(const unsigned char* source, const int* columns, int width, unsigned char* out)
{
    if constexpr (N == 1) {
        for (int x = 0; x < width; ++x) out[x] = source[columns[x]];
    } else if constexpr (N == 2) {
        for (int x = 0; x < width; ++x) std::memcpy(out + 2 * x, source + 2 * columns[x], 2);
    } else if constexpr (N == 3) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* s = source + 3 * columns[x];
            out[3 * x] = s[0];
            out[3 * x + 1] = s[1];
            out[3 * x + 2] = s[2];
        }
    } else {
        for (int x = 0; x < width; ++x) std::memcpy(out + 4 * x, source + 4 * columns[x], 4);
    }
}

// The element-wise loops are built for AVX2 as well, chosen when the processor has
// it; integer sums and shifts give the same results on either.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define IMAGING_HALVE_LANES __attribute__((target_clones("avx2", "default")))
#else
#define IMAGING_HALVE_LANES
#endif

// Wide lanes for the grey and 16-bit rows (GCC and Clang vector extensions): each
// 16-bit (32-bit) lane of a source row holds a horizontal pair of 8-bit (16-bit)
// samples, whose sum is the same whatever the byte order.
#if defined(__GNUC__)
#define IMAGING_HALVE_VECTORS 1
typedef std::uint16_t HalveU16x16 __attribute__((vector_size(32)));
typedef std::uint8_t HalveU8x16 __attribute__((vector_size(16)));
typedef std::uint32_t HalveU32x8 __attribute__((vector_size(32)));
typedef std::uint16_t HalveU16x8 __attribute__((vector_size(16)));
#else
#define IMAGING_HALVE_VECTORS 0
#endif

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define IMAGING_HALVE_SSE41 1
// The vector instructions the processor runs, asked once.
struct VectorSupport
{
    bool sse41;
    bool avx2;
};

const VectorSupport& vectorSupport()
{
    static const VectorSupport support = [] {
        __builtin_cpu_init();
        return VectorSupport{__builtin_cpu_supports("sse4.1") != 0, __builtin_cpu_supports("avx2") != 0};
    }();
    return support;
}

bool hasSse41()
{
    return vectorSupport().sse41;
}

bool hasAvx2()
{
    return vectorSupport().avx2;
}


// The first multiple of 32 output pixels of a grey halving row, 32 at a time, as the
// SSE4.1 loop below in 256-bit lanes; the pack works within 128-bit halves, so its
// 64-bit quarters are put back in order.
__attribute__((target("avx2"))) int halveGreyRowAvx2(const unsigned char* __restrict a,
                                                      const unsigned char* __restrict b, int width,
                                                      unsigned char* __restrict out)
{
    const __m256i ones = _mm256_set1_epi8(1);
    int l = 0;
    for (; l + 32 <= width; l += 32) {
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 2 * l));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 2 * l + 32));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 2 * l));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 2 * l + 32));
        const __m256i s0 =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(a0, ones), _mm256_maddubs_epi16(b0, ones)), 2);
        const __m256i s1 =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(a1, ones), _mm256_maddubs_epi16(b1, ones)), 2);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + l),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(s0, s1), 0xD8));
    }
    return l;
}

// The first multiple of 16 output pixels of a grey halving row, 16 at a time: the
// horizontal pair sums of each row from a multiply-add of its bytes by ones, the two
// rows' sums added and shifted in 16-bit lanes, packed back to bytes in order.
// Returns the pixels written.
__attribute__((target("sse4.1"))) int halveGreyRowSse41(const unsigned char* __restrict a,
                                                         const unsigned char* __restrict b, int width,
                                                         unsigned char* __restrict out)
{
    const __m128i ones = _mm_set1_epi8(1);
    int l = 0;
    for (; l + 16 <= width; l += 16) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * l));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * l + 16));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * l));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * l + 16));
        const __m128i s0 = _mm_srli_epi16(_mm_add_epi16(_mm_maddubs_epi16(a0, ones), _mm_maddubs_epi16(b0, ones)), 2);
        const __m128i s1 = _mm_srli_epi16(_mm_add_epi16(_mm_maddubs_epi16(a1, ones), _mm_maddubs_epi16(b1, ones)), 2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + l), _mm_packus_epi16(s0, s1));
    }
    return l;
}

// The first multiple of 16 output samples of a 16-bit halving row, 16 at a time, as
// the SSE4.1 loop below in 256-bit lanes, quarters put back in order after the pack.
__attribute__((target("avx2"))) int halve16RowAvx2(const unsigned char* __restrict a,
                                                    const unsigned char* __restrict b, int width,
                                                    unsigned char* __restrict out)
{
    const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i offsets = _mm256_set1_epi32(4 * 32768);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i a0 = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 4 * x)), flip);
        const __m256i a1 =
            _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 4 * x + 32)), flip);
        const __m256i b0 = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 4 * x)), flip);
        const __m256i b1 =
            _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 4 * x + 32)), flip);
        const __m256i s0 = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(a0, ones), _mm256_madd_epi16(b0, ones)), offsets), 2);
        const __m256i s1 = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(a1, ones), _mm256_madd_epi16(b1, ones)), offsets), 2);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * x),
                            _mm256_permute4x64_epi64(_mm256_packus_epi32(s0, s1), 0xD8));
    }
    return x;
}

// The same for 16-bit samples, 8 at a time: each sample less 32768 as a signed lane,
// the pair sums from a multiply-add by ones in 32-bit lanes, the two rows' sums added
// and the four offsets of 32768 taken back before the shift.
__attribute__((target("sse4.1"))) int halve16RowSse41(const unsigned char* __restrict a,
                                                       const unsigned char* __restrict b, int width,
                                                       unsigned char* __restrict out)
{
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i offsets = _mm_set1_epi32(4 * 32768);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i a0 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * x)), flip);
        const __m128i a1 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * x + 16)), flip);
        const __m128i b0 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * x)), flip);
        const __m128i b1 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * x + 16)), flip);
        const __m128i s0 = _mm_srli_epi32(
            _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(a0, ones), _mm_madd_epi16(b0, ones)), offsets), 2);
        const __m128i s1 = _mm_srli_epi32(
            _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(a1, ones), _mm_madd_epi16(b1, ones)), offsets), 2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_packus_epi32(s0, s1));
    }
    return x;
}
#else
#define IMAGING_HALVE_SSE41 0
#endif

// One output row of the halving of grey rows a and b: output pixel l is the truncated
// mean of pixels 2l and 2l + 1 of both rows.
void halveGreyRow(const unsigned char* __restrict a, const unsigned char* __restrict b, int width,
                  unsigned char* __restrict out)
{
    int l = 0;
#if IMAGING_HALVE_SSE41
    if (hasAvx2()) l = halveGreyRowAvx2(a, b, width, out);
    if (hasSse41()) l += halveGreyRowSse41(a + 2 * l, b + 2 * l, width - l, out + l);
#endif
#if IMAGING_HALVE_VECTORS
    for (; l + 16 <= width; l += 16) {
        HalveU16x16 p;
        HalveU16x16 q;
        std::memcpy(&p, a + 2 * l, sizeof p);
        std::memcpy(&q, b + 2 * l, sizeof q);
        const HalveU16x16 sum = (p & 0xff) + (p >> 8) + (q & 0xff) + (q >> 8);
        const HalveU8x16 mean = __builtin_convertvector(sum >> 2, HalveU8x16);
        std::memcpy(out + l, &mean, sizeof mean);
    }
#endif
    for (; l < width; ++l)
        out[l] = static_cast<unsigned char>(
            (static_cast<unsigned int>(a[2 * l]) + a[2 * l + 1] + b[2 * l] + b[2 * l + 1]) >> 2);
}

// The same for rows of 16-bit samples in the machine's byte order.
void halve16Row(const unsigned char* __restrict a, const unsigned char* __restrict b, int width,
                unsigned char* __restrict out)
{
    int x = 0;
#if IMAGING_HALVE_SSE41
    if (hasAvx2()) x = halve16RowAvx2(a, b, width, out);
    if (hasSse41()) x += halve16RowSse41(a + 4 * x, b + 4 * x, width - x, out + 2 * x);
#endif
#if IMAGING_HALVE_VECTORS
    for (; x + 8 <= width; x += 8) {
        HalveU32x8 p;
        HalveU32x8 q;
        std::memcpy(&p, a + 4 * x, sizeof p);
        std::memcpy(&q, b + 4 * x, sizeof q);
        const HalveU32x8 sum = (p & 0xffff) + (p >> 16) + (q & 0xffff) + (q >> 16);
        const HalveU16x8 mean = __builtin_convertvector(sum >> 2, HalveU16x8);
        std::memcpy(out + 2 * x, &mean, sizeof mean);
    }
#endif
    for (; x < width; ++x) {
        std::uint16_t s[4];
        std::memcpy(s, a + 4 * x, 4);
        std::memcpy(s + 2, b + 4 * x, 4);
        const std::uint16_t mean =
            static_cast<std::uint16_t>((static_cast<unsigned int>(s[0]) + s[1] + s[2] + s[3]) >> 2);
        std::memcpy(out + 2 * x, &mean, 2);
    }
}

// One output row of the halving, every byte of an N-byte pixel (N > 1) on its own:
// byte c of output pixel l is the truncated mean of bytes c of pixels 2l and 2l + 1
// of the two source rows a and b. The mean is first taken at every byte position that
// starts a horizontal pair (twice the bytes needed, in contiguous loops), then the
// positions of the even pixels are kept. `pairs` holds 2 N width bytes.
template <int N>
IMAGING_HALVE_LANES void halveRow(const unsigned char* __restrict a, const unsigned char* __restrict b, int width,
                                  unsigned char* __restrict out, unsigned char* __restrict pairs)
{
    static_assert(N > 1);
    const int n = 2 * N * width - N;
    for (int i = 0; i < n; ++i)
        pairs[i] = static_cast<unsigned char>((static_cast<unsigned int>(a[i]) + a[i + N] + b[i] + b[i + N]) >> 2);
    // Four bytes at a time, the bytes past the pixel rewritten by the next one.
    int l = 0;
    for (; l + 1 < width; ++l) {
        std::uint32_t v;
        std::memcpy(&v, pairs + 2 * N * l, 4);
        std::memcpy(out + N * l, &v, 4);
    }
    for (; l < width; ++l)
        for (int c = 0; c < N; ++c) out[N * l + c] = pairs[2 * N * l + c];
}

// The output rows of the halving of a source into a destination, all bytes.
class RowHalver
{
public:
    RowHalver(const Image& source, Image& destination)
        : source_(source), destination_(destination), width_(destination.getWidth()),
          bytes_(destination.bytesPerPixel()),
          pairs_(width_ > 0 ? 2 * static_cast<std::size_t>(width_) * static_cast<std::size_t>(bytes_) : 0)
    {
    }

    void halve(int from, int to)
    {
        if (width_ <= 0) return;
        for (int k = from; k < to; ++k) {
            const unsigned char* a = source_.getPixels()[2 * k];
            const unsigned char* b = source_.getPixels()[2 * k + 1];
            unsigned char* out = destination_.getPixels()[k];
            switch (bytes_) {
            case 1: halveGreyRow(a, b, width_, out); break;
            case 2: halveRow<2>(a, b, width_, out, pairs_.data()); break;
            case 3: halveRow<3>(a, b, width_, out, pairs_.data()); break;
            case 4: halveRow<4>(a, b, width_, out, pairs_.data()); break;
            default: break;
            }
        }
    }

private:
    const Image& source_;
    Image& destination_;
    int width_;
    int bytes_;
    std::vector<unsigned char> pairs_;
};

// What a channel of a cancelled halving holds from a row on: bytes c >= channel of
// the first output-width pixels of the source row of the same index, unaveraged.
void keepSourceBytes(const Image& source, Image& destination, int channel, int from, int to)
{
    const int w = destination.getWidth();
    const int n = destination.bytesPerPixel();
    for (int k = from; k < to; ++k) {
        const unsigned char* s = source.getPixels()[k];
        unsigned char* d = destination.getPixels()[k];
        for (int x = 0; x < w; ++x)
            for (int c = channel; c < n; ++c) d[n * x + c] = s[n * x + c];
    }
}

// An 8-bit destination without colormap stays plain when it is reused.
void dropColormap(Image& image)
{
    if (image.isIndexed()) image.setGrayscale(0);
}

}  // namespace

ResizeXForm::ResizeXForm(InterpolationMode m) : mode(m), aspectFriendly(false), targetWidth(0), targetHeight(0) {}

ResizeXForm::~ResizeXForm() = default;

void ResizeXForm::convertSize(int& width, int& height) const
{
    const int sw = width;
    const int sh = height;
    if (!aspectFriendly) {
        width = targetWidth;
        height = targetHeight;
        return;
    }
    const long long a = static_cast<long long>(targetHeight) * sw;
    const long long b = static_cast<long long>(targetWidth) * sh;
    if (a > b) {
        width = targetWidth;
        height = roundedQuotient(b, sw);
    } else {
        width = roundedQuotient(a, sh);
        height = targetHeight;
    }
}

void ResizeXForm::apply(Image& destination, const Image& source) const
{
    int w = source.getWidth();
    int h = source.getHeight();
    convertSize(w, h);
    if (w == source.getWidth() && h == source.getHeight()) {
        destination = source;
        if (!source.isIndexed()) dropColormap(destination);
        return;
    }
    // Only nearest-neighbour sampling is offered; the linear mode falls back to it.
    nearestResize(destination, source);
}

void ResizeXForm::apply(Image& image) const
{
    int w = image.getWidth();
    int h = image.getHeight();
    convertSize(w, h);
    if (w == image.getWidth() && h == image.getHeight()) return;
    Image resized;
    apply(resized, image);
    image.swap(resized);
}

void ResizeXForm::nearestResize(Image& destination, const Image& source) const
{
    if (&destination == &source) {
        const Image copy(source);
        nearestResize(destination, copy);
        return;
    }
    const int sw = source.getWidth();
    const int sh = source.getHeight();
    int w = sw;
    int h = sh;
    convertSize(w, h);
    destination.init(w, h, source.getDepth());
    if (source.isIndexed())
        destination.setColormap(*source.getColormap());
    else
        dropColormap(destination);
    if (w <= 0 || h <= 0) return;
    if (sw <= 0 || sh <= 0)
        raise<SizeError>("void ResizeXForm::nearestResize(Image&, const Image&) const", "Cannot resize an empty image");

    std::vector<int> columns(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x)
        columns[x] = static_cast<int>(
            std::floor(static_cast<float>(static_cast<long long>(x) * sw) / static_cast<float>(w)));

    const int bpp = source.bytesPerPixel();
    const std::size_t lineBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
    const unsigned char* data = source.getData();
    const std::size_t sourceLine = static_cast<std::size_t>(source.bytesPerLine());
    unsigned char* out = destination.getData();
    int previous = -1;
    for (int y = 0; y < h; ++y, out += lineBytes) {
        const int sy = static_cast<int>(
            std::floor(static_cast<double>(static_cast<long long>(y) * sh) / static_cast<double>(h)));
        // An enlarged image repeats source rows: copy the output row already made.
        if (sy == previous) {
            std::memcpy(out, out - lineBytes, lineBytes);
            continue;
        }
        previous = sy;
        const unsigned char* row = data + static_cast<std::size_t>(sy) * sourceLine;
        switch (bpp) {
        case 1: sampleRow<1>(row, columns.data(), w, out); break;
        case 2: sampleRow<2>(row, columns.data(), w, out); break;
        case 3: sampleRow<3>(row, columns.data(), w, out); break;
        case 4: sampleRow<4>(row, columns.data(), w, out); break;
        default: break;
        }
    }
}

void ResizeXForm::halve(Image& destination, const Image& source)
{
    // The destination is allocated before the source is read.
    if (&destination == &source) {
        if (source.bytesPerPixel() == 0) return;
        const Image copy(source);
        halve(destination, copy);
        return;
    }
    switch (source.getDepth()) {
    case 8:
        if (!source.isIndexed() || source.getColormap()->isIdentity()) {
            halveGrayscaleImage(destination, source);
        } else {
            Image colour(source);
            colour.make24bits();
            halveTrueColorImage(destination, colour);
        }
        break;
    case 16: halve16(destination, source); break;
    case 24:
    case 32: halveTrueColorImage(destination, source); break;
    default: break;
    }
}

void ResizeXForm::halveGrayscaleImage(Image& destination, const Image& source) const
{
    destination.init(source.getWidth() / 2, source.getHeight() / 2, 8);
    dropColormap(destination);
    // A plain image or one indexed through the identity: the bytes are the grey levels.
    // The halver of the channel would have no monitor and could not be cancelled.
    RowHalver(source, destination).halve(0, destination.getHeight());
}

// One pass over the source for all channels, with the notifications and the cancel
// of a halver that takes the channels one after the other: each channel is reported
// started and then finished, or canceled once the halver's flag is set; a channel
// whose turn comes after the cancel (its loop stopping at its first row), and the
// rest of a channel cancelled during the pass, hold the source's bytes.
void ResizeXForm::halveTrueColorImage(Image& destination, const Image& source)
{
    const int depth = source.getDepth();
    destination.init(source.getWidth() / 2, source.getHeight() / 2, depth);
    MatrixResize<float> halver;
    halver.addMonitor(*this);
    const int channels = depth / 8;
    const int h = destination.getHeight();
    RowHalver rows(source, destination);
    auto end = [&] {
        if (halver.isCanceled())
            halver.notifyCanceled("");
        else
            halver.notifyFinished("");
    };
    // Channels from `averaged` on hold the source's bytes.
    int averaged = channels;
    for (int c = 0; c < channels; ++c) {
        halver.notifyStarted("");
        if (c == 0) {
            int k = 0;
            for (; k < h && !halver.isCanceled(); ++k) rows.halve(k, k + 1);
            if (k < h) {
                keepSourceBytes(source, destination, 0, k, h);
                keepSourceBytes(source, destination, 1, 0, k);
                averaged = 1;
            }
        } else if (c < averaged && halver.isCanceled()) {
            keepSourceBytes(source, destination, c, 0, h);
            averaged = c;
        }
        end();
    }
}

// Truncated means of the 2 x 2 blocks of 16-bit samples.
void ResizeXForm::halve16(Image& destination, const Image& source) const
{
    const int w = source.getWidth() / 2;
    const int h = source.getHeight() / 2;
    destination.init(w, h, 16);
    for (int y = 0; y < h; ++y)
        halve16Row(source.getPixels()[2 * y], source.getPixels()[2 * y + 1], w, destination.getPixels()[y]);
}

void ResizeXForm::halveRow(const unsigned char* upper, const unsigned char* lower, int width, int depth,
                           unsigned char* out)
{
    if (width <= 0) return;
    if (depth == 8)
        halveGreyRow(upper, lower, width, out);
    else if (depth == 16)
        halve16Row(upper, lower, width, out);
}
