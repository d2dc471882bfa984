/*
 * Checks RecommendedRandomEngine bit for bit against a second implementation of its generator,
 * whose state is the three words u, v and w. Engine and reference are seeded alike and then drawn
 * in lockstep, so one extra or missing step on either side breaks every later comparison. The
 * integer and real draws are compared with values worked out from the raw 64-bit word of an
 * equally seeded engine or of the reference.
 */
#include "numerics/recommendedrandomengine.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include <gtest/gtest.h>

// This source's names, kept apart from those of the other sources of its unity batch.
namespace randomengine_test {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// A separate statement of the combined generator: products are formed in 128 bits
// and reduced explicitly, the multiply-with-carry step splits w into its halves.
struct ReferenceEngine
{
    u64 u = 0, v = 0, w = 0;

    u64 step()
    {
        // The mask is zero-extended to 128 bits, so it keeps the low 64 bits, which is reduction
        // modulo 2^64.
        u = static_cast<u64>((static_cast<u128>(u) * 2862933555777941757ULL + 7046029254386353087ULL) &
                             ~static_cast<u64>(0));
        v = v ^ (v >> 17);
        v = v ^ (v << 31);
        v = v ^ (v >> 8);
        const u64 low = w & 0xffffffffULL, high = w >> 32;
        // The sum cannot exceed 4294957666 x (2^32 - 1), which is below 2^64, so the cast loses
        // nothing.
        w = static_cast<u64>(static_cast<u128>(4294957665ULL) * low + high);
        u64 x = u ^ (u << 21);
        x = x ^ (x >> 35);
        x = x ^ (x << 4);
        return static_cast<u64>((static_cast<u128>(x) + v) % (static_cast<u128>(1) << 64)) ^ w;
    }

    // The order matters: v takes the u left by the first step, and w takes the v left by the
    // second.
    void seed(long s)
    {
        w = 1;
        v = 4101842887655102017ULL;
        u = static_cast<u64>(s) ^ v;
        step();
        v = u;
        step();
        w = v;
        step();
    }
};

TEST(RecommendedRandomEngine, RawDrawsFollowTheCombinedGenerator)
{
    // The fourth seed equals the starting v, so the xor in seed() begins with u = 0; the last is
    // the largest 64-bit long.
    for (long seed : {1L, 7L, 12345L, 4101842887655102017L, 0x7fffffffffffffffL}) {
        RecommendedRandomEngine engine;
        ReferenceEngine reference;
        EXPECT_EQ(engine.init(seed), seed);
        reference.seed(seed);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(engine.uniformLL(), reference.step()) << "seed " << seed << " draw " << i;
    }
}

TEST(RecommendedRandomEngine, FirstDrawAfterSeedSeven)
{
    // The state after seeding with 7, stepped once by hand from the algorithm.
    ReferenceEngine reference;
    reference.seed(7);
    // Unsigned 64-bit arithmetic wraps by itself, which replaces the explicit reduction in step().
    const u64 u = reference.u * 2862933555777941757ULL + 7046029254386353087ULL;
    u64 v = reference.v;
    v ^= v >> 17;
    v ^= v << 31;
    v ^= v >> 8;
    const u64 w = 4294957665ULL * (reference.w & 0xffffffffULL) + (reference.w >> 32);
    u64 x = u ^ (u << 21);
    x ^= x >> 35;
    x ^= x << 4;
    RecommendedRandomEngine engine;
    engine.init(7);
    EXPECT_EQ(engine.uniformLL(), (x + v) ^ w);
}

TEST(RecommendedRandomEngine, DerivedDrawsReduceTheRawWord)
{
    RecommendedRandomEngine integers, reals, raw;
    integers.init(99);
    reals.init(99);
    raw.init(99);
    // The modulus is 2^63 - 1, so r = 2^63 - 1 gives 0 and r = 2^63 gives 1.
    const u128 modulus = (static_cast<u128>(1) << 63) - 1;
    int topBitSet = 0;
    for (int i = 0; i < 2000; ++i) {
        const u64 r = raw.uniformLL();
        topBitSet += static_cast<int>(r >> 63);
        const long l = integers.uniformL();
        ASSERT_GE(l, 0);
        ASSERT_EQ(static_cast<u128>(l), static_cast<u128>(r) % modulus);
        const double f = reals.uniformLF();
        ASSERT_EQ(f, std::ldexp(static_cast<double>(r), -64));
        ASSERT_GE(f, 0.0);
        // The bound is inclusive because a word close to 2^64 rounds up to 2^64 as a double and
        // scales to exactly 1.
        ASSERT_LE(f, 1.0);
    }
    // Both branches of the reduction were taken.
    EXPECT_GT(topBitSet, 0);
    EXPECT_LT(topBitSet, 2000);
}

TEST(RecommendedRandomEngine, SameSeedSameSequence)
{
    RecommendedRandomEngine a, b;
    a.init(7);
    b.init(7);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.uniformLL(), b.uniformLL());
    // Reseeding restarts the sequence.
    a.init(7);
    RecommendedRandomEngine c;
    c.init(7);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.uniformLL(), c.uniformLL());
}

TEST(RecommendedRandomEngine, NonPositiveSeedTakesTheClock)
{
    for (long seed : {0L, -5L, -1L}) {
        RecommendedRandomEngine engine;
        const long before = static_cast<long>(std::time(nullptr));
        const long used = engine.init(seed);
        const long after = static_cast<long>(std::time(nullptr));
        // The clock may tick during init, so the seed is only known to lie between the two
        // readings.
        EXPECT_GE(used, before);
        EXPECT_LE(used, after);
        // The clock value seeds the engine as a positive seed would.
        RecommendedRandomEngine again;
        again.init(used);
        for (int i = 0; i < 10; ++i) ASSERT_EQ(engine.uniformLL(), again.uniformLL());
    }
}

TEST(RecommendedRandomEngine, ThroughTheBaseInterface)
{
    RecommendedRandomEngine concrete;
    RandomEngine& engine = concrete;
    ReferenceEngine reference;
    EXPECT_EQ(engine.init(3), 3);
    reference.seed(3);
    // Both kinds of draw advance one shared sequence: the real uses the first reference word, the
    // integer the second.
    EXPECT_EQ(engine.uniformLF(), std::ldexp(static_cast<double>(reference.step()), -64));
    EXPECT_EQ(static_cast<u128>(engine.uniformL()), static_cast<u128>(reference.step()) % ((static_cast<u128>(1) << 63) - 1));
}

}  // namespace

}  // namespace randomengine_test
