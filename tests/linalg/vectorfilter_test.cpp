#include "linalg/vorlavector.h"

#include <climits>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/vectors.h"

#include "foundation/exception.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace vectorfilter_test {

namespace {

template <class T>
class VectorFilter : public testing::Test
{
};

using ElementTypes = VorlaElementTypes;
TYPED_TEST_SUITE(VectorFilter, ElementTypes);

// Small non-negative values, so that every element type holds them; for bool every
// nonzero value is true, and sums and products of truth values follow the same rows.
TYPED_TEST(VectorFilter, PlainCorrelationAndConvolution)
{
    using T = TypeParam;
    const Vector<T> x = vectorOf<T>({1, 2, 3, 4});
    EXPECT_EQ(x.corr(vectorOf<T>({1, 1, 1})), (vectorOf<T>({3, 6, 9, 7})));

    const Vector<T> impulse = vectorOf<T>({0, 0, 1, 0, 0});
    const Vector<T> kernel = vectorOf<T>({1, 2, 3});
    EXPECT_EQ(impulse.corr(kernel), (vectorOf<T>({0, 3, 2, 1, 0})));
    EXPECT_EQ(impulse.conv(kernel), (vectorOf<T>({0, 1, 2, 3, 0})));
    EXPECT_EQ(kernel, (vectorOf<T>({1, 2, 3})));

    // Orientation: kernel[h - d] weighs the element d places before.
    const Vector<T> y = vectorOf<T>({1, 0, 0, 1, 1});
    EXPECT_EQ(y.corr(vectorOf<T>({1, 0, 0})), (vectorOf<T>({0, 1, 0, 0, 1})));
    EXPECT_EQ(y.conv(vectorOf<T>({1, 0, 0})), (vectorOf<T>({0, 0, 1, 1, 0})));
    EXPECT_EQ(y.corr(vectorOf<T>({0, 1, 0, 0, 0})), (vectorOf<T>({0, 1, 0, 0, 1})));

    // A one-element kernel scales, also an empty vector.
    EXPECT_EQ(vectorOf<T>({1, 0, 3}).corr(vectorOf<T>({2})), (vectorOf<T>({2, 0, 6})));
    EXPECT_EQ(Vector<T>().corr(vectorOf<T>({2})).getSize(), 0);
}

TYPED_TEST(VectorFilter, MaskedCorrelationMirrorsMissingNeighbours)
{
    using T = TypeParam;
    const Vector<T> x = vectorOf<T>({1, 2, 3, 4});
    const Vector<T> ones = vectorOf<T>({1, 1, 1});
    EXPECT_EQ(x.corr(ones, vectorOf<T>({1, 1, 1, 1})), (vectorOf<T>({5, 6, 9, 10})));
    // Element 1 is outside and copied; element 2 uses x[3] on both sides.
    EXPECT_EQ(x.corr(ones, vectorOf<T>({1, 0, 1, 1})), (vectorOf<T>({1, 2, 11, 10})));
    // Masked convolution reverses the kernel: corr with (3, 2, 1).
    EXPECT_EQ(x.conv(vectorOf<T>({1, 2, 3}), vectorOf<T>({1, 1, 1, 1})), (vectorOf<T>({10, 10, 16, 20})));
    // Every neighbour outside: only the centre weight remains.
    EXPECT_EQ(vectorOf<T>({1, 2, 3, 4, 5}).corr(vectorOf<T>({2, 3, 5, 7, 11}), vectorOf<T>({0, 0, 1, 0, 0})),
              (vectorOf<T>({1, 2, 15, 4, 5})));

    const Vector<T> shortMask = vectorOf<T>({1, 1, 1});
    for (int through = 0; through < 2; ++through) {
        try {
            if (through == 0)
                x.corr(ones, shortMask);
            else
                x.conv(ones, shortMask);
            ADD_FAILURE() << "a mask of another length must be refused";
        } catch (SizeError& e) {
            EXPECT_EQ(e.getWhere(), "Vector<T> Vector<T>::corr(const Vector&, const Vector&) const");
            EXPECT_EQ(e.getWhat(), "The mask is not the same length as this vector");
        }
    }
}

TEST(VectorFilterFloating, NaNMaskElementsAreInside)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Vector<double> x = vectorOf<double>({1, 2, 3});
    const Vector<double> kernel = vectorOf<double>({1, 2, 1});
    EXPECT_EQ(x.corr(kernel, vectorOf<double>({nan, 0, 0})), (vectorOf<double>({2, 2, 3})));
    EXPECT_EQ(x.corr(kernel, vectorOf<double>({1, nan, 0})), (vectorOf<double>({6, 2 * 2 + 1 + 1, 3})));
}

TEST(VectorFilterBool, LogicalSums)
{
    const Vector<bool> x = vectorOf<bool>({1, 0, 0, 0, 1, 0});
    // An output is true when some included term has a true weight and a true value.
    EXPECT_EQ(x.corr(vectorOf<bool>({1, 0, 1})), (vectorOf<bool>({0, 1, 0, 1, 0, 1})));
    EXPECT_EQ(x.corr(vectorOf<bool>({1, 1, 1})), (vectorOf<bool>({1, 1, 0, 1, 1, 1})));
    EXPECT_EQ(x.corr(vectorOf<bool>({0, 1, 0}), vectorOf<bool>({1, 0, 1, 1, 1, 1})), x);
    EXPECT_EQ(vectorOf<bool>({1, 0, 0, 1}).diff(1), (vectorOf<bool>({1, 0, 1, 0})));
}

TEST(VectorFilterIntegers, SumsWrapToTheElementWidth)
{
    const auto ones = [](auto zero) {
        using T = decltype(zero);
        return vectorOf<T>({1, 1, 1});
    };
    EXPECT_EQ(vectorOf<unsigned char>({200, 200, 200}).corr(ones((unsigned char)0)),
              (vectorOf<unsigned char>({144, 88, 144})));
    EXPECT_EQ(vectorOf<char>({100, 100, 100}).corr(ones((char)0)), (vectorOf<char>({-56, 44, -56})));
    EXPECT_EQ(vectorOf<short>({30000, 30000, 30000}).corr(ones((short)0)), (vectorOf<short>({-5536, 24464, -5536})));
    EXPECT_EQ(vectorOf<unsigned short>({40000, 40000, 40000}).corr(ones((unsigned short)0)),
              (vectorOf<unsigned short>({14464, 54464, 14464})));
    // Products and pair sums beyond 32 bits wrap as well.
    Vector<int> big = vectorOf<int>({0, 0});
    big[0] = INT_MAX;
    big[1] = 1;
    EXPECT_EQ(big.corr(ones(0)), (vectorOf<int>({INT_MIN, INT_MIN})));
    Vector<short> large = vectorOf<short>({-32768, -32768, -32768});
    EXPECT_EQ(large.corr(vectorOf<short>({-32768, -32768, -32768})), (vectorOf<short>({0, 0, 0})));
    Vector<unsigned int> u = vectorOf<unsigned int>({4294967295.0, 2});
    EXPECT_EQ(u.corr(ones(0u)), (vectorOf<unsigned int>({1, 1})));
    EXPECT_EQ(vectorOf<unsigned char>({5, 3}).diff(1), (vectorOf<unsigned char>({254, 0})));
}

// Direct definitions in 64-bit integer arithmetic, wrapped at the end: independent
// of the order of the additions.
long long plainDefinition(const std::vector<int>& x, const std::vector<int>& kernel, int k)
{
    const int n = static_cast<int>(x.size()), h = static_cast<int>(kernel.size()) / 2;
    long long s = 0;
    for (int d = -h; d <= h; ++d)
        if (k + d >= 0 && k + d < n) s += static_cast<long long>(kernel[h + d]) * x[k + d];
    return s;
}

long long maskedDefinition(const std::vector<int>& x, const std::vector<int>& kernel, const std::vector<int>& mask,
                           int k)
{
    const int n = static_cast<int>(x.size()), h = static_cast<int>(kernel.size()) / 2;
    auto inside = [&](int p) { return p >= 0 && p < n && mask[p] != 0; };
    if (!inside(k)) return x[k];
    long long s = static_cast<long long>(kernel[h]) * x[k];
    for (int d = 1; d <= h; ++d) {
        const int l = k - d, r = k + d;
        if (inside(l) && inside(r))
            s += static_cast<long long>(kernel[h - d]) * x[l] + static_cast<long long>(kernel[h + d]) * x[r];
        else if (inside(l))
            s += static_cast<long long>(kernel[h - d] + kernel[h + d]) * x[l];
        else if (inside(r))
            s += static_cast<long long>(kernel[h - d] + kernel[h + d]) * x[r];
    }
    return s;
}

// The same definitions with floating terms in the documented order: the centre
// product, then for d = 1, 2, ... the pair sum (right product plus left product) or
// the one product that exists; masked pairs add their two products one by one, or
// the summed weights times the one value when the other side lies beyond the end.
template <class T>
T plainOrdered(const Vector<T>& x, const Vector<T>& c, int k)
{
    const int n = x.getSize(), h = c.getSize() / 2;
    T s = x[k] * c[h];
    for (int d = 1; d <= h; ++d) {
        const bool l = k - d >= 0, r = k + d < n;
        if (l && r)
            s += x[k + d] * c[h + d] + c[h - d] * x[k - d];
        else if (r)
            s += x[k + d] * c[h + d];
        else if (l)
            s += x[k - d] * c[h - d];
    }
    return s;
}

template <class T>
T maskedOrdered(const Vector<T>& x, const Vector<T>& c, const Vector<T>& m, int k)
{
    const int n = x.getSize(), h = c.getSize() / 2;
    if (m[k] == T(0)) return x[k];
    auto within = [&](int p) { return p >= 0 && p < n; };
    auto inside = [&](int p) { return within(p) && m[p] != T(0); };
    T s = x[k] * c[h];
    for (int d = 1; d <= h; ++d) {
        const int l = k - d, r = k + d;
        if (inside(l) && inside(r)) {
            s += x[l] * c[h - d];
            s += x[r] * c[h + d];
        } else if (inside(l) || inside(r)) {
            const int p = inside(l) ? l : r, other = inside(l) ? r : l;
            if (within(other)) {
                s += x[p] * c[h - d];
                s += x[p] * c[h + d];
            } else
                s += (c[h - d] + c[h + d]) * x[p];
        }
    }
    return s;
}

template <class T>
Vector<T> fromInts(const std::vector<int>& v)
{
    Vector<T> r(static_cast<unsigned int>(v.size()));
    for (int i = 0; i < r.getSize(); ++i) r[i] = static_cast<T>(v[i]);
    return r;
}

// Vectors shorter than, as long as and longer than the kernel reach, so that both
// the split path and the bounds-checked path are covered.
TEST(VectorFilterDefinition, IntegerResultsMatchDefinitionAtEverySize)
{
    std::mt19937 g(7);
    std::uniform_int_distribution<int> value(-300, 300), bit(0, 3);
    for (int n = 0; n <= 12; ++n) {
        for (int len = 1; len <= 11; len += 2) {
            std::vector<int> x(n), kernel(len), mask(n);
            for (int& e : x) e = value(g) * 1000;
            for (int& e : kernel) e = value(g) * 1000;
            for (int& e : mask) e = bit(g) != 0;
            std::vector<int> reversed(kernel.rbegin(), kernel.rend());
            const Vector<int> vx = fromInts<int>(x), vk = fromInts<int>(kernel), vm = fromInts<int>(mask);
            const Vector<short> sx = fromInts<short>(x), sk = fromInts<short>(kernel), sm = fromInts<short>(mask);
            const Vector<int> plain = vx.corr(vk), masked = vx.corr(vk, vm), conv = vx.conv(vk),
                              mconv = vx.conv(vk, vm);
            const Vector<short> splain = sx.corr(sk), smasked = sx.corr(sk, sm);
            ASSERT_EQ(plain.getSize(), n);
            ASSERT_EQ(masked.getSize(), n);
            for (int k = 0; k < n; ++k) {
                SCOPED_TRACE(testing::Message() << "n " << n << ", kernel " << len << ", k " << k);
                EXPECT_EQ(plain[k], static_cast<int>(static_cast<uint32_t>(plainDefinition(x, kernel, k))));
                EXPECT_EQ(masked[k], static_cast<int>(static_cast<uint32_t>(maskedDefinition(x, kernel, mask, k))));
                EXPECT_EQ(conv[k], static_cast<int>(static_cast<uint32_t>(plainDefinition(x, reversed, k))));
                EXPECT_EQ(mconv[k],
                          static_cast<int>(static_cast<uint32_t>(maskedDefinition(x, reversed, mask, k))));
                std::vector<int> sxv(sx.data(), sx.data() + n), skv(sk.data(), sk.data() + len);
                EXPECT_EQ(splain[k], static_cast<short>(plainDefinition(sxv, skv, k)));
                EXPECT_EQ(smasked[k], static_cast<short>(maskedDefinition(sxv, skv, mask, k)));
            }
        }
    }
}

template <class T>
class VectorFilterRounding : public testing::Test
{
};

using FloatingTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(VectorFilterRounding, FloatingTypes);

TYPED_TEST(VectorFilterRounding, FloatingResultsAreBitIdenticalToTheOrderedDefinition)
{
    using T = TypeParam;
    std::mt19937 g(11);
    std::uniform_real_distribution<double> value(-10, 10);
    std::uniform_int_distribution<int> bit(0, 3);
    for (int n = 0; n <= 12; ++n) {
        for (int len = 1; len <= 11; len += 2) {
            Vector<T> x(static_cast<unsigned int>(n)), c(static_cast<unsigned int>(len)),
                m(static_cast<unsigned int>(n));
            for (int i = 0; i < n; ++i) x[i] = static_cast<T>(value(g));
            for (int i = 0; i < len; ++i) c[i] = static_cast<T>(value(g));
            for (int i = 0; i < n; ++i) m[i] = static_cast<T>(bit(g) != 0);
            const Vector<T> plain = x.corr(c), masked = x.corr(c, m);
            for (int k = 0; k < n; ++k) {
                SCOPED_TRACE(testing::Message() << "n " << n << ", kernel " << len << ", k " << k);
                EXPECT_EQ(plain[k], plainOrdered(x, c, k));
                EXPECT_EQ(masked[k], maskedOrdered(x, c, m, k));
            }
        }
    }
}

TYPED_TEST(VectorFilter, LaggedDifferences)
{
    using T = TypeParam;
    if constexpr (!vorla::isBool<T>) {
        const Vector<T> x = vectorOf<T>({1, 4, 9, 16});
        EXPECT_EQ(x.diff(1), (vectorOf<T>({3, 5, 7, 0})));
        EXPECT_EQ(x.diff(3), (vectorOf<T>({15, 0, 0, 0})));
        EXPECT_EQ(x.diff(0), (vectorOf<T>({0, 0, 0, 0})));
    }
    const Vector<T> empty;
    for (const auto& [v, k] : {std::pair{vectorOf<T>({1, 0, 1, 1}), 4}, std::pair{empty, 0}}) {
        try {
            v.diff(k);
            ADD_FAILURE() << "a lag of at least the length must be refused";
        } catch (SizeError& e) {
            EXPECT_EQ(e.getWhere(), "Vector<T> Vector<T>::diff(const int) const");
            EXPECT_EQ(e.getWhat(), "This vector does not contain enough elements");
        }
    }
}

TEST(VectorFilterResults, OwningResultsAndUnusualArguments)
{
    double memory[4] = {1, 2, 3, 4};
    const Vector<double> view = Vector<double>::view(memory, 4);
    const Vector<double> r = view.corr(vectorOf<double>({1, 1, 1}));
    EXPECT_FALSE(r.isShallow());
    EXPECT_FALSE(view.diff(1).isShallow());
    EXPECT_EQ(memory[0], 1.0);

    // Even and empty kernels are centred at half their length with a zero weight
    // after their end.
    EXPECT_EQ(view.corr(vectorOf<double>({1, 1})), (vectorOf<double>({1, 3, 5, 7})));
    EXPECT_EQ(view.corr(Vector<double>()), (vectorOf<double>({0, 0, 0, 0})));

    // A negative lag pairs each element with an earlier one; the first -k are zero.
    EXPECT_EQ(view.diff(-1), (vectorOf<double>({0, -1, -1, -1})));
    EXPECT_EQ(view.diff(-4), (vectorOf<double>({0, 0, 0, 0})));
}

}  // namespace

}  // namespace vectorfilter_test
