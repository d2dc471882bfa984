#ifndef FOUNDATION_STOPWATCH_H
#define FOUNDATION_STOPWATCH_H

#include <cstdint>
#include <map>
#include <string>

// Processor time per named phase; the report (seconds and share of each phase)
// goes to the standard output on print() and on destruction.
class Stopwatch
{
public:
    Stopwatch();
    // Reads the given clock (ticks of a microsecond) instead of the processor clock.
    explicit Stopwatch(std::int64_t (*clock)());
    Stopwatch(const Stopwatch&) = default;
    Stopwatch& operator=(const Stopwatch&) = default;
    ~Stopwatch();

    void start(const std::string& phase);
    void stop(const std::string& phase);
    void print() const;

private:
    std::int64_t (*clock_)();
    std::map<std::string, std::int64_t> starts_;
    std::map<std::string, std::int64_t> totals_;
};

#endif
