#include "foundation/stopwatch.h"

#include <ctime>
#include <iostream>

namespace {

// Processor time of the process, in microsecond ticks.
std::int64_t ticks()
{
    return static_cast<std::int64_t>(std::clock());
}

static_assert(CLOCKS_PER_SEC == 1000000, "processor clock ticks in microseconds");

const float ticksPerSecond = 1000000.0f;

} // namespace

Stopwatch::Stopwatch() = default;

Stopwatch::~Stopwatch()
{
    print();
}

void Stopwatch::start(const std::string& phase)
{
    starts_[phase] = ticks();
}

void Stopwatch::stop(const std::string& phase)
{
    std::int64_t now = ticks();
    totals_[phase] += now - starts_[phase];
}

void Stopwatch::print() const
{
    std::int64_t sum = 0;
    for (const auto& phase : totals_) sum += phase.second;
    for (const auto& phase : totals_) {
        std::cout << phase.first << ": " << static_cast<float>(phase.second) / ticksPerSecond << " sec"
                  << " (" << static_cast<double>(phase.second) * 100.0 / static_cast<double>(sum) << "%)"
                  << std::endl;
    }
    if (totals_.size() >= 2) std::cout << "Total: " << static_cast<float>(sum) / ticksPerSecond << std::endl;
}
