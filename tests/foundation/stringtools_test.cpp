/*
 * Pins down how StringTools splits text into tokens and formats integers, mostly at the edges:
 * empty input, embedded NUL characters, the limits of int, and fill widths that are too small or
 * negative.
 */
#include "foundation/stringtools.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// This source's names, kept apart from those of the other sources of its unity batch.
namespace stringtools_test {

namespace {

using Tokens = std::vector<std::string>;

TEST(StringTools, TokenizeDropsEmptyTokens)
{
    // The delimiters are a set of characters, not one separator string: a comma or a space splits
    // by itself.
    EXPECT_EQ(StringTools::tokenize("a, b,,c", ", "), (Tokens{"a", "b", "c"}));
    EXPECT_EQ(StringTools::tokenize(",,1,2,,", ","), (Tokens{"1", "2"}));
    EXPECT_EQ(StringTools::tokenize("", ","), Tokens{});
    EXPECT_EQ(StringTools::tokenize(" ,, ", ", "), Tokens{});
    EXPECT_EQ(StringTools::tokenize("abc", ","), Tokens{"abc"});
    // Without delimiters the whole text is one token.
    EXPECT_EQ(StringTools::tokenize("a,b", ""), Tokens{"a,b"});
}

TEST(StringTools, TokenizeStopsAtFirstNul)
{
    // The explicit length keeps the NUL and the characters after it in the string.
    const std::string text("a,b\0c,d", 7);
    EXPECT_EQ(StringTools::tokenize(text, ","), (Tokens{"a", "b"}));
    // The b lies behind the NUL and does not count as a delimiter, so "abc" stays whole.
    const std::string delimiters(",\0b", 3);
    EXPECT_EQ(StringTools::tokenize("abc,d", delimiters), (Tokens{"abc", "d"}));
}

TEST(StringTools, ToString)
{
    EXPECT_EQ(StringTools::toString(0), "0");
    EXPECT_EQ(StringTools::toString(-42), "-42");
    EXPECT_EQ(StringTools::toString(INT_MIN), "-2147483648");
    EXPECT_EQ(StringTools::toString(INT_MAX), "2147483647");
}

TEST(StringTools, ToStringWithFill)
{
    EXPECT_EQ(StringTools::toString(7, 3, '0'), "007");
    EXPECT_EQ(StringTools::toString(1234, 2, '0'), "1234");
    EXPECT_EQ(StringTools::toString(7, 0, '0'), "7");
    EXPECT_EQ(StringTools::toString(7, -5, '0'), "7");
    // The fill goes in front of the sign, and the sign counts towards the width.
    EXPECT_EQ(StringTools::toString(-5, 3, '0'), "0-5");
    EXPECT_EQ(StringTools::toString(42, 5, ' '), "   42");
    EXPECT_EQ(StringTools::toString(123, 3, '*'), "123");
}

} // namespace

}  // namespace stringtools_test
