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
    Stopwatch(const Stopwatch&) = default;
    Stopwatch& operator=(const Stopwatch&) = default;
    ~Stopwatch();

    void start(const std::string& phase);
    void stop(const std::string& phase);
    void print() const;

private:
    std::map<std::string, std::int64_t> starts_;
    std::map<std::string, std::int64_t> totals_;
};

#endif
