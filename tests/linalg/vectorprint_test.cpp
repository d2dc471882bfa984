/*
 * Checks the exact text that Vector::print produces under the process-wide width, precision,
 * epsilon and transpose settings, then the console prompts that read single values from std::cin.
 * A print test builds a vector with vec and passes it to printed, which runs the call inside
 * capture and so sees stdout and stderr separately. The settings are global, so a PrintSettings
 * object must exist before a test changes them, and its destructor puts them back. The prompt
 * tests share std::cin in the same way and swap its buffer for the length of one test.
 */
#include "linalg/vorlavector.h"

#include <cstdio>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linalg/vorla.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace vectorprint_test {

namespace {

template <class T>
Vector<T> vec(const std::vector<T>& values)
{
    Vector<T> v(static_cast<unsigned int>(values.size()));
    // Copied element by element because std::vector<bool> packs its values and offers no pointer
    // to an array of bool.
    for (int i = 0; i < v.getSize(); ++i) v[i] = values[static_cast<size_t>(i)];
    return v;
}

// Restores the process-wide print settings after each test.
class PrintSettings
{
public:
    PrintSettings()
        : width_(Vorla::getIOWidth()),
          precision_(Vorla::getIOPrecision()),
          epsilon_(Vorla::getIOEpsilon()),
          transpose_(Vorla::getIOTranspose())
    {
    }
    ~PrintSettings()
    {
        Vorla::setIOWidth(width_);
        Vorla::setIOPrecision(precision_);
        Vorla::setIOEpsilon(epsilon_);
        Vorla::setIOTranspose(transpose_);
    }

private:
    int width_;
    int precision_;
    float epsilon_;
    bool transpose_;
};

struct Output {
    std::string out;
    std::string err;
};

template <class F>
Output capture(F&& f)
{
    // Text still buffered from earlier code must leave before the capture starts, or it would be
    // counted as output of f.
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    // Both the C++ streams and the C buffers are emptied before the capture is read; text left in
    // them would be missing from the result.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    Output o;
    o.err = testing::internal::GetCapturedStderr();
    o.out = testing::internal::GetCapturedStdout();
    return o;
}

template <class T>
std::string printed(const Vector<T>& v, const std::string& title = "")
{
    // The stream must be std::cout itself: for any other stream tested below, the numbers go to
    // stderr instead.
    const Output o = capture([&] { v.print(title, std::cout); });
    EXPECT_EQ(o.err, "");
    return o.out;
}

class VectorPrint : public testing::Test
{
    // Built before the test body and destroyed after it, so the settings come back even when an
    // assertion ends the test early.
    PrintSettings saved_;
};

// The first four checks hold only if nothing earlier in the process left a setting changed. The
// setters store what they get without clamping: a width of -3 and an epsilon of -1.5 read back as
// given.
TEST_F(VectorPrint, InitialSettings)
{
    EXPECT_EQ(Vorla::getIOWidth(), 7);
    EXPECT_EQ(Vorla::getIOPrecision(), 2);
    EXPECT_EQ(Vorla::getIOEpsilon(), 0.0f);
    EXPECT_FALSE(Vorla::getIOTranspose());
    Vorla::setIOWidth(-3);
    Vorla::setIOPrecision(40);
    Vorla::setIOEpsilon(-1.5f);
    Vorla::setIOTranspose(true);
    EXPECT_EQ(Vorla::getIOWidth(), -3);
    EXPECT_EQ(Vorla::getIOPrecision(), 40);
    EXPECT_EQ(Vorla::getIOEpsilon(), -1.5f);
    EXPECT_TRUE(Vorla::getIOTranspose());
}

TEST_F(VectorPrint, RowLayout)
{
    const Vector<float> v = vec<float>({1, 2.5f, -3});
    EXPECT_EQ(printed(v), "   1.00   2.50  -3.00\n");
    // The title is followed directly by the first field, so the gap after "v =" is just the
    // padding of 1.00 to seven characters.
    EXPECT_EQ(printed(v, "v ="), "v =   1.00   2.50  -3.00\n");
    // A number wider than the field runs into its neighbour.
    EXPECT_EQ(printed(vec<float>({1, 12345})), "   1.0012345.00\n");
    // In row layout the closing newline is written even without elements; in column layout each
    // element brings its own, so an empty vector without a title prints nothing.
    EXPECT_EQ(printed(Vector<float>()), "\n");
    EXPECT_EQ(printed(Vector<float>(), "t"), "t\n");
}

TEST_F(VectorPrint, ColumnLayout)
{
    Vorla::setIOTranspose(true);
    const Vector<float> v = vec<float>({1, 2.5f, -3});
    EXPECT_EQ(printed(v, "v"), "v\n   1.00\n   2.50\n  -3.00\n");
    EXPECT_EQ(printed(v), "   1.00\n   2.50\n  -3.00\n");
    EXPECT_EQ(printed(Vector<float>()), "");
    EXPECT_EQ(printed(Vector<float>(), "t"), "t\n");
}

TEST_F(VectorPrint, WidthAndPrecision)
{
    Vorla::setIOWidth(10);
    Vorla::setIOPrecision(4);
    EXPECT_EQ(printed(vec<double>({3.14159, -0.5})), "    3.1416   -0.5000\n");
    // Width 0 gives no padding and nothing else separates the numbers, so 1, 22 and -3 run
    // together as 122-3.
    Vorla::setIOWidth(0);
    Vorla::setIOPrecision(0);
    EXPECT_EQ(printed(vec<double>({1, 22, -3})), "122-3\n");
    // 0.25 with 20 decimals takes 22 characters, which leaves 8 spaces in a field of 30.
    Vorla::setIOWidth(30);
    Vorla::setIOPrecision(20);
    EXPECT_EQ(printed(vec<double>({0.25})), "        0.25000000000000000000\n");
}

TEST_F(VectorPrint, EpsilonAndSpecialValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With epsilon 0 a negative zero keeps its sign, while a NaN is printed as 0.00.
    EXPECT_EQ(printed(vec<float>({-0.0f, nan})), "  -0.00   0.00\n");
    Vorla::setIOEpsilon(0.01f);
    // Magnitudes below epsilon print as plain zero, so -0.004 loses its sign as well; 0.01, equal
    // to epsilon, is still printed.
    EXPECT_EQ(printed(vec<float>({0.004f, -0.004f, 0.01f, -0.02f})), "   0.00   0.00   0.01  -0.02\n");
    EXPECT_EQ(printed(vec<double>({-0.004, 0.5})), "   0.00   0.50\n");
}

// One row per element type: a value and its printed field.
template <class T>
struct PrintRow {
    T value;
    const char* field;
};
// Declared without a general definition, so an element type added to the list without its own row
// fails the build.
template <class T>
PrintRow<T> printRow();
template <> PrintRow<bool> printRow() { return {true, "   1.00"}; }
// Needs a platform whose char is signed; otherwise -5 in braces is a narrowing error.
template <> PrintRow<char> printRow() { return {-5, "  -5.00"}; }
template <> PrintRow<unsigned char> printRow() { return {255, " 255.00"}; }
template <> PrintRow<short> printRow() { return {-32768, "-32768.00"}; }
template <> PrintRow<unsigned short> printRow() { return {65535, "65535.00"}; }
template <> PrintRow<int> printRow() { return {std::numeric_limits<int>::min(), "-2147483648.00"}; }
template <> PrintRow<unsigned int> printRow() { return {4294967295u, "4294967295.00"}; }
template <> PrintRow<float> printRow() { return {-0.75f, "  -0.75"}; }
template <> PrintRow<double> printRow() { return {1e10, "10000000000.00"}; }
template <> PrintRow<long double> printRow() { return {0.25L, "   0.25"}; }

template <class T>
class VectorPrintTyped : public testing::Test
{
    PrintSettings saved_;
};
using ElementTypes = testing::Types<bool, char, unsigned char, short, unsigned short, int, unsigned int, float,
                                    double, long double>;
TYPED_TEST_SUITE(VectorPrintTyped, ElementTypes);

// A bool or char sent to a stream as itself would not appear with two decimals; the expected
// fields show each value converted to double first.
TYPED_TEST(VectorPrintTyped, ElementsPrintAsDoubles)
{
    using T = TypeParam;
    const PrintRow<T> row = printRow<T>();
    EXPECT_EQ(printed(vec<T>({row.value, T(0)})), std::string(row.field) + "   0.00\n");
}

TEST(VectorPrintTypedLongDouble, RoundsToDouble)
{
    PrintSettings saved;
    // Twenty decimals are needed to see the difference: 2^-60 is about 8.7e-19, so without the
    // rounding the text would end in 87.
    Vorla::setIOPrecision(20);
    // 1 + 2^-60 exists in the extended type but rounds to 1 as a double.
    const long double x = 1.0L + 1.0L / 1152921504606846976.0L;
    // Fails where long double is no wider than double, since the test would then prove nothing.
    ASSERT_NE(x, 1.0L);
    EXPECT_EQ(printed(vec<long double>({x})), "1.00000000000000000000\n");
}

TEST_F(VectorPrint, OtherStreamsGetNumbersOnStderr)
{
    const Vector<int> v = vec<int>({1, 2});
    std::ostringstream text;
    Output o = capture([&] { v.print("t", text); });
    EXPECT_EQ(text.str(), "t\n");
    EXPECT_EQ(o.err, "   1.00   2.00");
    EXPECT_EQ(o.out, "");

    Vorla::setIOTranspose(true);
    std::ostringstream column;
    o = capture([&] { v.print("t", column); });
    // One newline ends the title and one follows each of the two elements, although the numbers
    // themselves went to stderr.
    EXPECT_EQ(column.str(), "t\n\n\n");
    EXPECT_EQ(o.err, "   1.00   2.00");

    Vorla::setIOTranspose(false);
    o = capture([&] { v.print("e", std::cerr); });
    EXPECT_EQ(o.err, "e   1.00   2.00\n");
    EXPECT_EQ(o.out, "");
}

// Prompts read std::cin, whose buffer each test replaces.
class VorlaPrompt : public testing::Test
{
protected:
    // Call it at most once per test: a second call would store the test's own buffer in saved_,
    // and std::cin would keep it after the fixture is gone.
    void feed(const std::string& text)
    {
        input_.str(text);
        saved_ = std::cin.rdbuf(input_.rdbuf());
    }
    void TearDown() override
    {
        // Must happen before input_ is destroyed, as std::cin would otherwise point into a dead
        // buffer.
        if (saved_) std::cin.rdbuf(saved_);
        std::cin.clear();
    }

private:
    std::istringstream input_;
    std::streambuf* saved_ = nullptr;
};

TEST_F(VorlaPrompt, PromptsAndReadsOneValueEach)
{
    feed("  42\n-7 word\t-3.5 rest\n");
    unsigned int u = 0;
    int i = 0;
    std::string s;
    float f = 0;
    const Output o = capture([&] {
        u = ask4uint("iquery");
        i = ask4int("int");
        s = ask4string("name");
        f = ask4float("x");
    });
    EXPECT_EQ(o.out, "<Input> iquery: <Input> int: <Input> name: <Input> x: ");
    EXPECT_EQ(u, 42u);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(s, "word");
    EXPECT_EQ(f, -3.5f);
    // Each prompt takes one token and leaves the rest, so the word after -3.5 is still there to
    // read.
    std::string next;
    std::cin >> next;
    EXPECT_EQ(next, "rest");
}

TEST_F(VorlaPrompt, FailedReadLeavesTheStreamFailed)
{
    feed("abc 5");
    // The starting values differ from the expected results, so a prompt that returned nothing new
    // would be noticed.
    int i = -1;
    std::string s = "x";
    unsigned int u = 9;
    float f = 9;
    // The first read fails on "abc" and the stream stays failed, so the later prompts return empty
    // or zero values although "abc" would do as a string.
    capture([&] {
        i = ask4int("n");
        s = ask4string("s");
        u = ask4uint("u");
        f = ask4float("f");
    });
    EXPECT_EQ(i, 0);
    EXPECT_EQ(s, "");
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(f, 0.0f);
    EXPECT_TRUE(std::cin.fail());
}

TEST_F(VorlaPrompt, EndOfInput)
{
    feed("   ");
    std::string s = "x";
    capture([&] { s = ask4string("s"); });
    EXPECT_EQ(s, "");
    EXPECT_TRUE(std::cin.fail());
}

}  // namespace

}  // namespace vectorprint_test
