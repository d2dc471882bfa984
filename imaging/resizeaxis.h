#ifndef IMAGING_RESIZEAXIS_H
#define IMAGING_RESIZEAXIS_H

#include <cmath>
#include <vector>

// The sampling tables of the matrix and volume resizers, built once per axis and call.
namespace imaging::resize {

// Ratio of an axis of n old and m new samples when the last new sample falls on the
// last old one (0 for a single new sample), and when the new samples are n / m apart.
inline float endpointRatio(int n, int m)
{
    return m == 1 ? 0.0f : static_cast<float>(n - 1) / static_cast<float>(m - 1);
}
inline float spacingRatio(int n, int m) { return static_cast<float>(n) / static_cast<float>(m); }

// For each new sample i, at p = float(i) * ratio: the old sample j = floor(p), its
// upper neighbour and the fraction d = p - j, with the weight 1 - d in double
// precision. j stays inside the line; where d is 0 only sample j is read.
struct AxisTable
{
    std::vector<int> lower;
    std::vector<int> upper;
    std::vector<float> fraction;
    std::vector<double> complement;

    AxisTable(int n, int m, float ratio)
        : lower(static_cast<std::size_t>(m)), upper(static_cast<std::size_t>(m)),
          fraction(static_cast<std::size_t>(m)), complement(static_cast<std::size_t>(m))
    {
        for (int i = 0; i < m; ++i) {
            const float p = static_cast<float>(i) * ratio;
            int j = static_cast<int>(std::floor(p));
            float d = p - static_cast<float>(j);
            if (j >= n - 1) {
                j = n - 1;
                d = 0.0f;
            }
            if (j < 0) j = 0;
            lower[i] = j;
            upper[i] = d == 0.0f ? j : j + 1;
            fraction[i] = d;
            complement[i] = 1.0 - static_cast<double>(d);
        }
    }
    int size() const { return static_cast<int>(lower.size()); }
};

// d * s[j + 1] + s[j] * (1 - d), the sum converted to T; s[j] itself where d is 0.
template <class T>
inline T interpolate(T a, T b, float d, double complement)
{
    if (d == 0.0f) return a;
    return static_cast<T>(d * b + a * complement);
}

// Linear interpolation between two lines element by element, with one fraction.
template <class T>
inline void interpolateLines(const T* a, const T* b, float d, double complement, int n, T* out)
{
    if (d == 0.0f) {
        if (out != a)
            for (int k = 0; k < n; ++k) out[k] = a[k];
        return;
    }
    for (int k = 0; k < n; ++k) out[k] = static_cast<T>(d * b[k] + a[k] * complement);
}

// One line in place, from its first n old samples to m new ones (m >= n), from the
// last index down: every sample read is an old one. The linear form places the last
// new sample on the last old one first.
template <class T, bool Linear>
void growLine(T* s, const AxisTable& t, int n, int m)
{
    if constexpr (Linear) {
        s[m - 1] = s[n - 1];
        for (int i = m - 2; i >= 0; --i)
            s[i] = interpolate(s[t.lower[i]], s[t.upper[i]], t.fraction[i], t.complement[i]);
    } else {
        for (int i = m - 1; i >= 0; --i) s[i] = s[t.lower[i]];
    }
}

// The same across lines: line i of m takes, element by element over the width, the
// value sampled from the first n lines.
template <class T, bool Linear>
void growAcross(T* const* lines, const AxisTable& t, int n, int m, int width)
{
    if constexpr (Linear) {
        if (m != n)
            for (int k = 0; k < width; ++k) lines[m - 1][k] = lines[n - 1][k];
        for (int i = m - 2; i >= 0; --i)
            interpolateLines(lines[t.lower[i]], lines[t.upper[i]], t.fraction[i], t.complement[i], width, lines[i]);
    } else {
        for (int i = m - 1; i >= 0; --i) {
            const T* a = lines[t.lower[i]];
            if (a == lines[i]) continue;
            for (int k = 0; k < width; ++k) lines[i][k] = a[k];
        }
    }
}

// One line in place to its first m samples (m <= n), from index 0 up: every sample
// read is an old one.
template <class T, bool Linear>
void shrinkLine(T* s, const AxisTable& t, int m)
{
    for (int i = 0; i < m; ++i) {
        if constexpr (Linear)
            s[i] = interpolate(s[t.lower[i]], s[t.upper[i]], t.fraction[i], t.complement[i]);
        else
            s[i] = s[t.lower[i]];
    }
}

template <class T, bool Linear>
void shrinkAcross(T* const* lines, const AxisTable& t, int m, int width)
{
    for (int i = 0; i < m; ++i) {
        if constexpr (Linear) {
            interpolateLines(lines[t.lower[i]], lines[t.upper[i]], t.fraction[i], t.complement[i], width, lines[i]);
        } else {
            const T* a = lines[t.lower[i]];
            if (a == lines[i]) continue;
            for (int k = 0; k < width; ++k) lines[i][k] = a[k];
        }
    }
}

}  // namespace imaging::resize

#endif
