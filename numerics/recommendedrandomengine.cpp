#include "numerics/recommendedrandomengine.h"

#include <ctime>

// The state is meaningless until init; it is zeroed only so that it is never read
// uninitialised.
RecommendedRandomEngine::RecommendedRandomEngine() : u_(0), v_(0), w_(0) {}

RecommendedRandomEngine::~RecommendedRandomEngine() = default;

long RecommendedRandomEngine::init(long seed)
{
    if (seed <= 0) seed = static_cast<long>(std::time(nullptr));
    w_ = 1;
    v_ = 4101842887655102017ULL;
    u_ = static_cast<std::uint64_t>(seed) ^ v_;
    uniformLL();
    v_ = u_;
    uniformLL();
    w_ = v_;
    uniformLL();
    return seed;
}

long RecommendedRandomEngine::uniformL()
{
    const std::uint64_t modulus = 0x7fffffffffffffffULL;  // 2^63 - 1
    std::uint64_t r = uniformLL();
    if (r >> 63) {
        // r mod (2^63 - 1) for r in [2^63, 2^64 - 1].
        if (r < 0xfffffffffffffffeULL)
            r -= modulus;
        else
            r -= 2 * modulus;
    }
    return static_cast<long>(r);
}

double RecommendedRandomEngine::uniformLF()
{
    static_assert(0x1p-64 == 5.421010862427522e-20, "2^-64");
    return static_cast<double>(uniformLL()) * 0x1p-64;
}
