#ifndef NUMERICS_RECOMMENDEDRANDOMENGINE_H
#define NUMERICS_RECOMMENDEDRANDOMENGINE_H

#include <cstdint>

#include "numerics/randomengine.h"

// Combined generator: a linear congruential word, a xorshift word and a
// multiply-with-carry word, mixed on output.
class RecommendedRandomEngine : public RandomEngine
{
public:
    RecommendedRandomEngine();
    ~RecommendedRandomEngine() override;

    // Seeds the three words; a seed of 0 or less takes the calendar time in
    // seconds. Returns the seed used.
    long init(long seed) override;
    // A raw draw reduced to [0, 2^63 - 1].
    long uniformL() override;
    // A raw draw scaled by 2^-64, in [0, 1].
    double uniformLF() override;

    // One step of the combined generator: the raw 64-bit word.
    std::uint64_t uniformLL()
    {
        u_ = u_ * 2862933555777941757ULL + 7046029254386353087ULL;
        v_ ^= v_ >> 17;
        v_ ^= v_ << 31;
        v_ ^= v_ >> 8;
        w_ = 4294957665ULL * (w_ & 0xffffffffULL) + (w_ >> 32);
        std::uint64_t x = u_ ^ (u_ << 21);
        x ^= x >> 35;
        x ^= x << 4;
        return (x + v_) ^ w_;
    }

private:
    std::uint64_t u_;
    std::uint64_t v_;
    std::uint64_t w_;
};

#endif
