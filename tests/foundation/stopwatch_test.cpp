#include "foundation/stopwatch.h"

#include <cstdio>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/capture.h"

namespace {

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
    volatile double sink = 0;
    for (int k = 0; k < 2000000; ++k) sink = sink + k * 0.5;
}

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
    EXPECT_TRUE(std::regex_match(out, std::regex("only: " + number + " sec \\((100|-?nan)%\\)\n"))) << out;
}

TEST(Stopwatch, PhasesInNameOrderWithSharesAndTotal)
{
    std::string out = capturedStdout([] {
        Stopwatch watch;
        watch.start("b");
        work();
        watch.stop("b");
        watch.start("a");
        work();
        work();
        watch.stop("a");
        watch.print();
    });
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(lines.size(), 6u) << out;
    EXPECT_EQ(lines[0], lines[3]);
    EXPECT_EQ(lines[1], lines[4]);
    EXPECT_EQ(lines[2], lines[5]);

    const std::regex phase("([a-z]+): " + number + " sec \\(" + number + "%\\)");
    std::smatch a, b, total;
    ASSERT_TRUE(std::regex_match(lines[0], a, phase)) << lines[0];
    ASSERT_TRUE(std::regex_match(lines[1], b, phase)) << lines[1];
    ASSERT_TRUE(std::regex_match(lines[2], total, std::regex("Total: " + number))) << lines[2];
    EXPECT_EQ(a[1], "a");
    EXPECT_EQ(b[1], "b");

    const double secA = std::stod(a[2]), secB = std::stod(b[2]), sum = std::stod(total[1]);
    const double shareA = std::stod(a[3]), shareB = std::stod(b[3]);
    ASSERT_GT(sum, 0.0);
    EXPECT_NEAR(secA + secB, sum, 1e-5 * sum + 2e-6);
    EXPECT_NEAR(shareA + shareB, 100.0, 1e-3);
    EXPECT_NEAR(shareA, secA * 100.0 / sum, 1e-3 * 100.0);
}

TEST(Stopwatch, StopWithoutStartCountsFromZero)
{
    std::clock_t now = std::clock();
    const std::string out = capturedStdout([] {
        Stopwatch watch;
        watch.stop("p");
        watch.print();
        watch.start("p"); // the destructor reports the same total
    });
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(lines.size(), 2u) << out;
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
        watch.stop("x");
        watch.start("y");
        work();
        watch.stop("y");
    });
    const std::vector<std::string> lines = linesOf(out);
    ASSERT_EQ(lines.size(), 3u) << out;
    std::smatch x, y;
    const std::regex phase("[a-z]+: " + number + " sec \\(" + number + "%\\)");
    ASSERT_TRUE(std::regex_match(lines[0], x, phase));
    ASSERT_TRUE(std::regex_match(lines[1], y, phase));
    // x holds its interval twice, y about one such interval: x has the larger share.
    EXPECT_GT(std::stod(x[2]), std::stod(y[2]));
}

} // namespace
