/*
 * Adds up clock ticks per phase name and prints them as seconds and percentages. start() stores a
 * reading, stop() adds the time since that reading to the phase's total, and print() reads the
 * totals alone, so a phase appears only once it has been stopped. Each start() must come before
 * its stop().
 */
#include "foundation/stopwatch.h"

#include <ctime>
#include <iostream>

namespace {

// Processor time of the process, in microsecond ticks.
std::int64_t ticks()
{
    return static_cast<std::int64_t>(std::clock());
}

// The conversion to seconds relies on this tick rate; a platform with another one fails to
// compile.
static_assert(CLOCKS_PER_SEC == 1000000, "processor clock ticks in microseconds");

const float ticksPerSecond = 1000000.0f;

// Sets a stream to its default number format and restores the caller's on leaving.
class StreamFormat
{
public:
    explicit StreamFormat(std::ostream& stream)
        : stream_(stream), flags_(stream.flags()), precision_(stream.precision()), width_(stream.width()),
          fill_(stream.fill())
    {
        // Replacing the whole set of flags also drops fixed, scientific or hex left by the caller.
        stream_.flags(std::ios_base::skipws | std::ios_base::dec);
        stream_.precision(6);
        stream_.width(0);
        stream_.fill(' ');
    }
    ~StreamFormat()
    {
        stream_.flags(flags_);
        stream_.precision(precision_);
        stream_.width(width_);
        stream_.fill(fill_);
    }
    StreamFormat(const StreamFormat&) = delete;
    StreamFormat& operator=(const StreamFormat&) = delete;

private:
    std::ostream& stream_;
    std::ios_base::fmtflags flags_;
    std::streamsize precision_;
    std::streamsize width_;
    char fill_;
};

}  // namespace

Stopwatch::Stopwatch() : clock_(&ticks)
{
}

// A null clock falls back to the processor clock, so clock_ can be called without a test.
Stopwatch::Stopwatch(std::int64_t (*clock)()) : clock_(clock ? clock : &ticks)
{
}

Stopwatch::~Stopwatch()
{
    print();
}

void Stopwatch::start(const std::string& phase)
{
    starts_[phase] = clock_();
}

void Stopwatch::stop(const std::string& phase)
{
    std::int64_t now = clock_();
    // Repeated runs add up: 200000 and then 300000 ticks make 500000, printed as 0.5 sec.
    totals_[phase] += now - starts_[phase];
}

void Stopwatch::print() const
{
    std::int64_t sum = 0;
    for (const auto& phase : totals_) sum += phase.second;
    // The report uses the default number format, whatever the caller left on the stream.
    const StreamFormat format(std::cout);
    for (const auto& phase : totals_) {
        std::cout << phase.first << ": " << static_cast<float>(phase.second) / ticksPerSecond << " sec"
                  << " (" << static_cast<double>(phase.second) * 100.0 / static_cast<double>(sum) << "%)"
                  << std::endl;
    }
    // With a single phase the total would only repeat its line.
    if (totals_.size() >= 2) std::cout << "Total: " << static_cast<float>(sum) / ticksPerSecond << std::endl;
}
