/*
 * Checks the lines that Trace writes to standard output and the static state behind them. Entering
 * a function counts the call under its name and raises the depth, leaving lowers the depth, and
 * the other output is indented by it. As this state outlives a test, the fixture resets it before
 * and after, and each test must bring the depth back to zero.
 */
#include "foundation/trace.h"

#include <cstdio>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/capture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace trace_test {

namespace {

// The trace state is process-wide: every test starts from a clean one.
class TraceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Trace::depth = 0;
        Trace::countMap.clear();
    }
    void TearDown() override
    {
        // A non-fatal check, so the resets below still run and an unbalanced test does not disturb
        // the next one.
        EXPECT_EQ(Trace::depth, 0);
        Trace::depth = 0;
        Trace::countMap.clear();
    }
};

TEST_F(TraceTest, NestedEntriesCountAndIndent)
{
    const std::string out = capturedStdout([] {
        Trace::enterFunction("f");
        Trace::enterFunction("f");
        Trace::print("inner");
        Trace::leaveFunction("f");
        Trace::leaveFunction("f");
    });
    // ENTER is written before the depth rises and LEAVE after it falls, so a pair lines up while
    // the output between them sits one level deeper.
    EXPECT_EQ(out, "ENTER> f [1]\n"
                   "|   ENTER> f [2]\n"
                   "|   |   PRINT> inner\n"
                   "|   LEAVE> f\n"
                   "LEAVE> f\n");
    EXPECT_EQ(Trace::depth, 0);
    // Leaving does not lower the count: it tells how often f was entered, not how deep it is
    // nested.
    EXPECT_EQ(Trace::countMap["f"], 2);
}

TEST_F(TraceTest, CountsAreKeptPerName)
{
    const std::string out = capturedStdout([] {
        Trace::enterFunction("g");
        Trace::leaveFunction("g");
        Trace::enterFunction("h");
        Trace::leaveFunction("h");
        Trace::enterFunction("g");
        Trace::leaveFunction("g");
    });
    EXPECT_EQ(out, "ENTER> g [1]\nLEAVE> g\nENTER> h [1]\nLEAVE> h\nENTER> g [2]\nLEAVE> g\n");
}

TEST_F(TraceTest, NegativeDepthIndentsNothing)
{
    const std::string out = capturedStdout([] {
        // Takes the depth to -1. Entering "back" then raises it to 0, so a bar first appears
        // inside "deeper", at depth 1.
        Trace::leaveFunction("stray");
        Trace::print("at -1");
        Trace::enterFunction("back");
        Trace::print("at 0");
        Trace::enterFunction("deeper");
        Trace::print("at 1");
        Trace::leaveFunction("deeper");
        Trace::leaveFunction("back");
        // Makes up for the stray leave at the start, so that the depth ends at 0.
        Trace::enterFunction("stray");
    });
    EXPECT_EQ(out, "LEAVE> stray\n"
                   "PRINT> at -1\n"
                   "ENTER> back [1]\n"
                   "PRINT> at 0\n"
                   "ENTER> deeper [1]\n"
                   "|   PRINT> at 1\n"
                   "LEAVE> deeper\n"
                   "LEAVE> back\n"
                   "ENTER> stray [1]\n");
    EXPECT_EQ(Trace::depth, 0);
}

TEST_F(TraceTest, EvalLeavesTheLineToTheCaller)
{
    const std::string out = capturedStdout([] {
        Trace::enterFunction("e");
        // eval writes the indent, the expression and the equals sign, then hands back the stream;
        // the value and the line end come from here.
        Trace::eval("x + 1") << 3 << std::endl;
        Trace::leaveFunction("e");
    });
    EXPECT_EQ(out, "ENTER> e [1]\n|   EVAL> x + 1 = 3\nLEAVE> e\n");
}

TEST_F(TraceTest, IndentWritesOneBarPerLevel)
{
    const std::string out = capturedStdout([] {
        // Writes nothing, as the depth is still 0.
        traceIndent();
        Trace::enterFunction("i");
        Trace::enterFunction("j");
        traceIndent();
        Trace::leaveFunction("j");
        Trace::leaveFunction("i");
    });
    // traceIndent ends no line, so its two bars at depth 2 run into the single bar of the LEAVE
    // line at depth 1, which makes three.
    EXPECT_EQ(out, "ENTER> i [1]\n|   ENTER> j [1]\n|   |   |   LEAVE> j\nLEAVE> i\n");
}

TEST_F(TraceTest, ObsoleteWarning)
{
    EXPECT_EQ(capturedStdout([] { OBSOLETE("void A::old()", "void A::young()"); }),
              "*** WARNING: Obsolete call to void A::old()\n***   Replace by call to: void A::young()\n");
    const std::string nested = capturedStdout([] {
        Trace::enterFunction("o");
        OBSOLETE("a", "b");
        Trace::leaveFunction("o");
    });
    // The indent applies to the first line of the warning; the second starts at the margin at any
    // depth.
    EXPECT_EQ(nested, "ENTER> o [1]\n|   *** WARNING: Obsolete call to a\n***   Replace by call to: b\nLEAVE> o\n");
}

} // namespace

}  // namespace trace_test
