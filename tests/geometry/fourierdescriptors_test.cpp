#include "geometry/fourierdescriptors.h"

#include <cmath>
#include <numbers>
#include <random>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace fourierdescriptors_test {

namespace {

template <class T>
class FourierDescriptorsTest : public testing::Test {};
TYPED_TEST_SUITE(FourierDescriptorsTest, GeometryTypes);

// A regular polygon of n vertices, radius r about (cx, cy), counter-clockwise.
template <class T>
Curve<T> polygon(int n, double r, double cx, double cy)
{
    Curve<T> c(2, 0, 0, 0, false);
    for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * k / n;
        c.append(vectorOf<T>({cx + r * std::cos(a), cy + r * std::sin(a)}));
    }
    return c;
}

}  // namespace

TYPED_TEST(FourierDescriptorsTest, RegularPolygonKeepsOrderOne)
{
    using T = TypeParam;
    const Curve<T> source = polygon<T>(12, 200, 300, 250);
    Curve<T> curve(source);
    curve.detach();
    using FD = FourierDescriptors<T>;
    const float fidelity = FD::filter(curve, 1);
    // Integer vertices are only nearly regular.
    EXPECT_NEAR(fidelity, 1.0f, (std::is_same_v<T, int>) ? 1e-2f : 1e-4f);
    const double slack = (std::is_same_v<T, int>) ? 1.0 : 1e-3;
    for (int k = 0; k < 12; ++k)
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(static_cast<double>(curve.vertex(k)[i]), static_cast<double>(source.vertex(k)[i]), slack);
    // Fidelity any above 0 needs the one order; 0 needs none.
    Curve<T> again(source);
    again.detach();
    EXPECT_EQ(FD::filter(again, 0.5f), 1);
    Curve<T> none(source);
    none.detach();
    EXPECT_EQ(FD::filter(none, 0.0f), 0);
}

TYPED_TEST(FourierDescriptorsTest, CountsZeroAndAll)
{
    using T = TypeParam;
    using FD = FourierDescriptors<T>;
    // An irregular pentagon: n = 0 moves every vertex to the centroid.
    const Curve<T> source = Curve<T>(pointsOf<T>(2, {{0, 0}, {10, 0}, {12, 7}, {3, 9}, {-1, 4}}), true);
    Curve<T> mean(source);
    mean.detach();
    EXPECT_EQ(FD::filter(mean, 0), 0.0f);
    EXPECT_TRUE(mean.isOpen());
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(static_cast<double>(mean.vertex(k)[0]), (std::is_same_v<T, int>) ? 4 : 4.8, 1e-4);
        EXPECT_NEAR(static_cast<double>(mean.vertex(k)[1]), 4, (std::is_same_v<T, int>) ? 1 : 1e-4);
    }
    // 2n + 1 >= N cuts nothing; the fidelity of all orders of an odd count is 1.
    for (int n : {2, 3, 4, 100}) {
        Curve<T> all(source);
        all.detach();
        const float f = FD::filter(all, n);
        if (n == 2) {
            EXPECT_NEAR(f, 1.0f, 1e-5f);
        }
        for (int k = 0; k < 5; ++k)
            for (int i = 0; i < 2; ++i)
                EXPECT_NEAR(static_cast<double>(all.vertex(k)[i]), static_cast<double>(source.vertex(k)[i]),
                            (std::is_same_v<T, int>) ? 1.0 : 1e-4);
    }
    // Negative counts are 0.
    Curve<T> negative(source);
    negative.detach();
    EXPECT_EQ(FD::filter(negative, -4), 0.0f);
    EXPECT_EQ(coords(negative.vertex(0)), coords(mean.vertex(0)));
}

TYPED_TEST(FourierDescriptorsTest, CoefficientsAndTheirMeasures)
{
    using T = TypeParam;
    using FD = FourierDescriptors<T>;
    // Square of side 2 at (0,0)..(2,2): centroid (1, 1).
    const Curve<T> square = Curve<T>(pointsOf<T>(2, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}), false);
    Vector<float> re, im;
    FD::computeForward(square, re, im);
    ASSERT_EQ(re.getSize(), 4);
    EXPECT_FLOAT_EQ(re[0], 1.0f);
    EXPECT_FLOAT_EQ(im[0], 1.0f);
    // z = 0, 2, 2+2i, 2i: order 1 holds -(1+i)... whatever its phase, its amplitude
    // is sqrt 2, order -1 (k = 3) is 0, and order 2 is the Nyquist term counted twice.
    const float a1 = std::hypot(re[1], im[1]);
    const float a2 = std::hypot(re[2], im[2]);
    const float a3 = std::hypot(re[3], im[3]);
    EXPECT_NEAR(a1, std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(a3, 0.0f, 1e-6f);
    const float total = a1 + a2 + a3;
    EXPECT_FLOAT_EQ(FD::fidelityFromNumDescriptors(re, im, 1), (a1 + a3) / total);
    EXPECT_FLOAT_EQ(FD::fidelityFromNumDescriptors(re, im, 2), (a1 + a3 + 2 * a2) / total);
    EXPECT_EQ(FD::fidelityFromNumDescriptors(re, im, 0), 0.0f);
    EXPECT_FLOAT_EQ(FD::fidelityFromNumDescriptors(re, im, 9), FD::fidelityFromNumDescriptors(re, im, 3));
    EXPECT_EQ(FD::numDescriptorsFromFidelity(re, im, 0.0f), 0);
    EXPECT_EQ(FD::numDescriptorsFromFidelity(re, im, 0.1f), 1);
    // A fidelity above 1 stops at N - 1.
    EXPECT_LE(FD::numDescriptorsFromFidelity(re, im, 5.0f), 3);
    // The cut keeps the mean and orders up to n both ways.
    Vector<float> cre(re), cim(im);
    FD::cut(cre, cim, 1);
    EXPECT_EQ(cre[2], 0.0f);
    EXPECT_EQ(cim[2], 0.0f);
    EXPECT_EQ(cre[1], re[1]);
    EXPECT_EQ(cre[3], re[3]);
    // The backward transform rebuilds a curve of another count as a closed planar one.
    Curve<T> other(3, 7, 0, 0, true);
    FD::computeBackward(re, im, other);
    EXPECT_EQ(other.getNumVertices(), 4);
    EXPECT_TRUE(other.isClosed());
    EXPECT_EQ(other.getSpace(), 2);
    EXPECT_NEAR(static_cast<double>(other.vertex(2)[0]), 2.0, (std::is_same_v<T, int>) ? 1.0 : 1e-5);
}

TYPED_TEST(FourierDescriptorsTest, CoincidentAndTooShortCurves)
{
    using T = TypeParam;
    using FD = FourierDescriptors<T>;
    // All vertices at one point: A = 0, the fidelity filter gives 0 orders.
    Curve<T> still = Curve<T>(pointsOf<T>(2, {{3, 5}, {3, 5}, {3, 5}}), false);
    EXPECT_EQ(FD::filter(still, 0.9f), 0);
    EXPECT_EQ(FD::filter(still, 1), 0.0f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(static_cast<double>(still.vertex(k)[0]), 3, (std::is_same_v<T, int>) ? 1 : 1e-5);
        EXPECT_NEAR(static_cast<double>(still.vertex(k)[1]), 5, (std::is_same_v<T, int>) ? 1 : 1e-5);
    }
    // One vertex or none: the empty amplitude total refuses; the curve is unchanged.
    Curve<T> one = Curve<T>(pointsOf<T>(2, {{3, 5}}), false);
    Curve<T> empty(2, 0, 0, 0, false);
    for (Curve<T>* c : {&one, &empty}) {
        expectError<SizeError>([&] { FD::filter(*c, 1); }, "T Vector<T>::sum() const", "This vector is empty.");
        expectError<SizeError>([&] { FD::filter(*c, 0.5f); }, "T Vector<T>::sum() const", "This vector is empty.");
        expectError<SizeError>([&] { typename FD::Spectrum spectrum(*c); }, "T Vector<T>::sum() const",
                               "This vector is empty.");
    }
    EXPECT_EQ(coords(one.vertex(0)), (std::vector<long double>{3, 5}));
    EXPECT_EQ(empty.getNumVertices(), 0);
}

namespace {

// The filters as their steps: forward into coefficient vectors, the measure on the full
// coefficients, the cut and the inverse.
template <class T>
float stepwiseFilter(Curve<T>& curve, int n)
{
    using FD = FourierDescriptors<T>;
    Vector<float> re, im;
    FD::computeForward(curve, re, im);
    const float fidelity = FD::fidelityFromNumDescriptors(re, im, n);
    FD::cut(re, im, n);
    FD::computeBackward(re, im, curve);
    return fidelity;
}

template <class T>
int stepwiseFilter(Curve<T>& curve, float f)
{
    using FD = FourierDescriptors<T>;
    Vector<float> re, im;
    FD::computeForward(curve, re, im);
    const int n = FD::numDescriptorsFromFidelity(re, im, f);
    FD::cut(re, im, n);
    FD::computeBackward(re, im, curve);
    return n;
}

template <class T>
void expectSameBits(const Curve<T>& a, const Curve<T>& b)
{
    ASSERT_EQ(a.getNumVertices(), b.getNumVertices());
    for (int k = 0; k < a.getNumVertices(); ++k)
        for (int i = 0; i < a.vertex(k).getSize(); ++i) {
            const T x = a.vertex(k)[i], y = b.vertex(k)[i];
            if constexpr (std::is_same_v<T, int>)
                EXPECT_EQ(x, y) << "vertex " << k << ", coordinate " << i;
            else
                EXPECT_TRUE((x == y && std::signbit(x) == std::signbit(y)) || (std::isnan(x) && std::isnan(y)))
                    << "vertex " << k << ", coordinate " << i;
        }
}

// Random contours of many lengths, integer contours with repeated values, coincident
// vertices, two vertices and, for integers, coordinates at the ends of the range.
template <class T>
std::vector<Curve<T>> sampleCurves()
{
    std::mt19937 engine(3);
    std::uniform_real_distribution<double> noise(-3, 3);
    std::vector<Curve<T>> curves;
    for (int n : {2, 3, 5, 16, 17, 64, 97, 250, 1000, 4096}) {
        Curve<T> c(2, 0, 0, 0, n % 2 == 0);
        for (int k = 0; k < n; ++k) {
            const double a = 2 * std::numbers::pi * k / n;
            c.append(vectorOf<T>({300 + 100 * std::cos(a) + noise(engine), 200 + 80 * std::sin(3 * a) + noise(engine)}));
        }
        curves.push_back(c);
        Curve<T> ties(2, 0, 0, 0, false);
        for (int k = 0; k < n; ++k)
            ties.append(vectorOf<T>({static_cast<double>(engine() % 3), static_cast<double>(engine() % 2) * 4}));
        curves.push_back(ties);
    }
    Curve<T> same(2, 0, 0, 0, false);
    for (int k = 0; k < 9; ++k) same.append(vectorOf<T>({7, -2}));
    curves.push_back(same);
    if constexpr (std::is_integral_v<T>) {
        // Coordinates at the ends of the range: smoothed values past them truncate
        // to the range's ends.
        Curve<T> wide(2, 0, 0, 0, false);
        for (int k = 0; k < 11; ++k)
            wide.append(vectorOf<T>({k % 2 ? 2147483647.0 : 2147483000.0, k % 3 ? -2147483647.0 - 1 : -2147482000.0}));
        curves.push_back(wide);
    }
    return curves;
}

}  // namespace

// Both filters give the bits of their steps on the sample contours.
TYPED_TEST(FourierDescriptorsTest, FiltersEqualTheirStepsBitForBit)
{
    using T = TypeParam;
    const std::vector<Curve<T>> curves = sampleCurves<T>();
    for (const Curve<T>& source : curves) {
        const int n = source.getNumVertices();
        SCOPED_TRACE(testing::Message() << n << " vertices");
        // run(a, b) filters a by itself and b by its steps.
        auto compare = [&](auto run) {
            Curve<T> a(source), b(source);
            a.detach();
            b.detach();
            run(a, b);
            expectSameBits(a, b);
        };
        // The filters from the source into another curve: an empty one, one of as
        // many other vertices (written in place) and one of another count; the
        // source stays as it is.
        auto compareInto = [&](auto run) {
            Curve<T> b(source);
            b.detach();
            run(b, b);
            Curve<T> other(source);
            other.detach();
            for (int k = 0; k < n; ++k) other.vertex(k)[0] = other.vertex(k)[1] = T(5);
            std::vector<Curve<T>> targets{Curve<T>(), other, polygon<T>(3, 1, 0, 0)};
            for (Curve<T>& into : targets) {
                run(source, into);
                EXPECT_EQ(into.getNumVertices(), n);
                expectSameBits(into, b);
            }
        };
        for (int count : {0, 1, 2, n / 4, n / 2, n - 1})
            compare([count](Curve<T>& a, Curve<T>& b) {
                const float fa = FourierDescriptors<T>::filter(a, count);
                const float fb = stepwiseFilter(b, count);
                EXPECT_TRUE(fa == fb || (std::isnan(fa) && std::isnan(fb))) << "count " << count;
            });
        for (float fidelity : {0.0f, 0.3f, 0.9f, 0.999f, 1.0f})
            compare([fidelity](Curve<T>& a, Curve<T>& b) {
                EXPECT_EQ(FourierDescriptors<T>::filter(a, fidelity), stepwiseFilter(b, fidelity))
                    << "fidelity " << fidelity;
            });
        for (int count : {0, 1, n / 2})
            compareInto([count](const Curve<T>& from, Curve<T>& into) {
                if (&from == &into)
                    stepwiseFilter(into, count);
                else
                    FourierDescriptors<T>::filter(from, into, count);
            });
        for (float fidelity : {0.3f, 1.0f})
            compareInto([fidelity](const Curve<T>& from, Curve<T>& into) {
                if (&from == &into)
                    stepwiseFilter(into, fidelity);
                else
                    FourierDescriptors<T>::filter(from, into, fidelity);
            });
        // The source is only read.
        const Curve<T> kept = [&] {
            Curve<T> c(source);
            c.detach();
            return c;
        }();
        Curve<T> into;
        FourierDescriptors<T>::filter(source, into, 0.5f);
        expectSameBits(source, kept);
    }
}

// A kept spectrum smooths as the filters on its source, at every count and fidelity,
// again and again, with transforms of other sizes on the thread in between, into
// curves of any count; the source may change afterwards.
TYPED_TEST(FourierDescriptorsTest, KeptSpectrumFiltersAsTheSource)
{
    using T = TypeParam;
    using FD = FourierDescriptors<T>;
    const Curve<T> between = polygon<T>(7, 30, 1, 2);
    for (const Curve<T>& c : sampleCurves<T>()) {
        Curve<T> source(c);
        source.detach();
        const int n = source.getNumVertices();
        SCOPED_TRACE(testing::Message() << n << " vertices");
        const typename FD::Spectrum spectrum(source);
        EXPECT_EQ(spectrum.getSize(), n);
        for (int round = 0; round < 2; ++round) {
            for (int count : {n - 1, 0, 1, 2, n / 4, n / 2, n, -3}) {
                Curve<T> expected, into(between);
                into.detach();
                const float fe = FD::filter(source, expected, count);
                const float fs = spectrum.filter(into, count);
                EXPECT_TRUE(fe == fs || (std::isnan(fe) && std::isnan(fs))) << "count " << count;
                expectSameBits(into, expected);
                Curve<T> other;
                FD::filter(between, other, 2);
            }
            for (float fidelity : {1.0f, 0.0f, 0.3f, 0.9f, 0.999f, 1.5f}) {
                // Into an empty curve, then in place into one of as many vertices.
                Curve<T> expected, into = round ? Curve<T>(source) : Curve<T>();
                into.detach();
                EXPECT_EQ(spectrum.filter(into, fidelity), FD::filter(source, expected, fidelity))
                    << "fidelity " << fidelity;
                expectSameBits(into, expected);
            }
        }
        // The spectrum keeps its values when the source changes.
        Curve<T> expected, into;
        FD::filter(source, expected, 0.5f);
        for (int k = 0; k < n; ++k) source.vertex(k)[0] = T(1);
        spectrum.filter(into, 0.5f);
        expectSameBits(into, expected);
    }
}

}  // namespace fourierdescriptors_test
