/*
 * Runs a Stopwatch inside capturedStdout and checks the text it reports. The destructor writes the
 * report too, so a test that also calls print() expects the same lines twice. The first group
 * measures real processor time and matches the lines with patterns and tolerances. The second
 * group passes in a scripted clock, which makes the exact text predictable; script() must load the
 * readings before the watch runs.
 */
#include "foundation/stopwatch.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iomanip>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/capture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace stopwatch_test {

namespace {

// The newline that ends the text adds no empty element, so the size equals the number of lines
// printed.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Spends some processor time so that phases are not all zero.
void work()
{
    // Volatile keeps the compiler from dropping the loop, whose result is otherwise unused.
    volatile double sink = 0;
    for (int k = 0; k < 2000000; ++k) sink = sink + k * 0.5;
}

// Brings one capture group into each pattern it is put in, which shifts the numbers of the groups
// after it.
const std::string number = "([-+0-9.e]+|-?nan|inf)";

TEST(Stopwatch, NoPhasesPrintsNothing)
{
    EXPECT_EQ(capturedStdout([] {
                  Stopwatch watch;
                  watch.print();
              }),
              "");
}

TEST(Stopwatch, OnePhaseHasNoTotalLine)
{
    const std::string out = capturedStdout([] {
        Stopwatch watch;
        watch.start("only");
        work();
        watch.stop("only");
    });
    // There is no print() call here, so this line comes from the destructor. The share is nan when
    // the clock did not advance during the phase, as 0 is then divided by 0.
    EXPECT_TRUE(std::regex_match(out, std::regex("only: " + number + " sec \\((100|-?nan)%\\)\n"))) << out;
}

TEST(Stopwatch, PhasesInNameOrderWithSharesAndTotal)
{
    std::string out = capturedStdout([] {
        Stopwatch watch;
        watch.start("b");
        work();
        watch.stop("b");
        // Started second and given twice the work, yet expected first: the order follows the
        // names, not the start times or the durations.
        watch.start("a");
        work();
        work();
        watch.stop("a");
        watch.print();
    });
    const std::vector<std::string> lines = linesOf(out);
    // Two phases and a total make three lines, written once by print() and once by the destructor.
    ASSERT_EQ(lines.size(), 6u) << out;
    EXPECT_EQ(lines[0], lines[3]);
    EXPECT_EQ(lines[1], lines[4]);
    EXPECT_EQ(lines[2], lines[5]);

    // Group 1 is the name, 2 the seconds and 3 the share.
    const std::regex phase("([a-z]+): " + number + " sec \\(" + number + "%\\)");
    std::smatch a, b, total;
    ASSERT_TRUE(std::regex_match(lines[0], a, phase)) << lines[0];
    ASSERT_TRUE(std::regex_match(lines[1], b, phase)) << lines[1];
    ASSERT_TRUE(std::regex_match(lines[2], total, std::regex("Total: " + number))) << lines[2];
    EXPECT_EQ(a[1], "a");
    EXPECT_EQ(b[1], "b");

    const double secA = std::stod(a[2]), secB = std::stod(b[2]), sum = std::stod(total[1]);
    const double shareA = std::stod(a[3]), shareB = std::stod(b[3]);
    // The sum is a divisor below, so a zero must end the test here.
    ASSERT_GT(sum, 0.0);
    // Rounding to six significant digits shifts a number by at most 5e-6 of itself. Over the two
    // phases and the total that adds up to 1e-5 of the sum.
    EXPECT_NEAR(secA + secB, sum, 1e-5 * sum + 2e-6);
    EXPECT_NEAR(shareA + shareB, 100.0, 1e-3);
    EXPECT_NEAR(shareA, secA * 100.0 / sum, 1e-3 * 100.0);
}

TEST(Stopwatch, StopWithoutStartCountsFromZero)
{
    // Read before the watch exists, so it is a lower bound for a phase that counts from zero.
    std::clock_t now = std::clock();
    const std::string out = capturedStdout([] {
        Stopwatch watch;
        watch.stop("p");
        watch.print();
        watch.start("p"); // the destructor reports the same total
    });
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(lines.size(), 2u) << out;
    // A start adds no time by itself, so the start after print() leaves the total as it was.
    EXPECT_EQ(lines[0], lines[1]);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, std::regex("p: " + number + " sec \\(100%\\)"))) << lines[0];
    // The whole processor time of the process so far.
    EXPECT_GE(std::stod(m[1]), static_cast<double>(now) / 1e6 * (1 - 1e-5));
}

TEST(Stopwatch, SecondStopAddsAgainFromTheSameStart)
{
    const std::string out = capturedStdout([] {
        Stopwatch watch;
        watch.start("x");
        work();
        watch.stop("x");
        // The start mark stays after a stop. With a start at 100 and stops at 150 and 151, x would
        // hold 50 + 51 = 101 ticks.
        watch.stop("x");
        watch.start("y");
        work();
        watch.stop("y");
    });
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(lines.size(), 3u) << out;
    std::smatch x, y;
    // The name is not captured here, so group 2 is the share.
    const std::regex phase("[a-z]+: " + number + " sec \\(" + number + "%\\)");
    ASSERT_TRUE(std::regex_match(lines[0], x, phase));
    ASSERT_TRUE(std::regex_match(lines[1], y, phase));
    // x holds its interval twice, y about one such interval: x has the larger share.
    EXPECT_GT(std::stod(x[2]), std::stod(y[2]));
}

} // namespace

namespace {

// A clock that returns the scripted readings one after the other.
std::int64_t scriptedReadings[8];
int scriptedNext = 0;

// The watch takes a plain function pointer, which can carry no state, so the readings and the
// position lie in globals.
std::int64_t scriptedClock()
{
    return scriptedReadings[scriptedNext++];
}

// Takes at most eight readings, the size of the array, and rewinds to the first one.
void script(std::initializer_list<std::int64_t> readings)
{
    int k = 0;
    for (const std::int64_t r : readings) scriptedReadings[k++] = r;
    scriptedNext = 0;
}

// a runs 1,500,000 ticks and b 500,000: "a: 1.5 sec (75%)", "b: 0.5 sec (25%)", "Total: 2".
std::string reportOfTwoPhases()
{
    script({1000000, 2500000, 3000000, 3500000});
    return capturedStdout([] {
        Stopwatch watch(&scriptedClock);
        watch.start("a");
        watch.stop("a");
        watch.start("b");
        watch.stop("b");
        watch.print();
    });
}

const char* const twoPhaseReport = "a: 1.5 sec (75%)\nb: 0.5 sec (25%)\nTotal: 2\n";

TEST(StopwatchReport, ScriptedClockGivesTheExampleLines)
{
    const std::string out = reportOfTwoPhases();
    EXPECT_EQ(out, std::string(twoPhaseReport) + twoPhaseReport);
}

TEST(StopwatchReport, DefaultFormatWhateverTheStreamFlags)
{
    const std::ios_base::fmtflags flags = std::cout.flags();
    const std::streamsize precision = std::cout.precision();
    // Applied to the report, these settings would turn 1.5 into +1.50.
    std::cout << std::fixed << std::showpos << std::showpoint << std::uppercase << std::setprecision(2);
    std::cout.fill('*');
    const std::ios_base::fmtflags left = std::cout.flags();
    const std::string out = reportOfTwoPhases();
    // The caller's format is back in place afterwards.
    EXPECT_EQ(std::cout.flags(), left);
    EXPECT_EQ(std::cout.precision(), 2);
    EXPECT_EQ(std::cout.fill(), '*');
    // std::cout is shared by the whole process, so its format is restored for the tests that
    // follow.
    std::cout.flags(flags);
    std::cout.precision(precision);
    std::cout.fill(' ');
    EXPECT_EQ(out, std::string(twoPhaseReport) + twoPhaseReport);
}

TEST(StopwatchReport, ZeroTotalsGiveNotANumberShare)
{
    // Equal readings make a phase of zero length, and its share is 0 / 0. The sign printed for
    // that nan varies, so both forms pass.
    script({7, 7});
    const std::string out = capturedStdout([] {
        Stopwatch watch(&scriptedClock);
        watch.start("z");
        watch.stop("z");
        watch.print();
    });
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(lines.size(), 2u) << out;
    EXPECT_TRUE(lines[0] == "z: 0 sec (nan%)" || lines[0] == "z: 0 sec (-nan%)") << lines[0];
}

}  // namespace

}  // namespace stopwatch_test
