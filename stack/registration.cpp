/*
 * Adds and subtracts registrations field by field: two integer shifts and an angle in degrees.
 */
#include "stack/registration.h"

#include <cstdint>

namespace {

// One correction into [0, 360); a NaN stays NaN.
float wrapOnce(float r)
{
    // 350 + 20 gives 10, and 10 - 20 gives 350. Only one turn is corrected, so 800 becomes 440.
    if (r < 0.0f) return r + 360.0f;
    if (r >= 360.0f) return r - 360.0f;
    return r;
}

// Shift sums wrap in 32 bits instead of overflowing.
int wrappedAdd(int a, int b)
{
    // Unsigned arithmetic is defined on overflow, signed is not.
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

int wrappedSub(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

Registration Registration::operator+(const Registration& r) const
{
    return Registration(wrappedAdd(horShift_, r.horShift_), wrappedAdd(verShift_, r.verShift_),
                        wrapOnce(angle_ + r.angle_));
}

Registration Registration::operator-(const Registration& r) const
{
    return Registration(wrappedSub(horShift_, r.horShift_), wrappedSub(verShift_, r.verShift_),
                        wrapOnce(angle_ - r.angle_));
}
