/*
 * Checks the mapping from a power of ten to the name and symbol of a metric length unit. A unit
 * holds a scale, and its name and symbol are a prefix for that scale followed by those of the
 * metre. Scales without a known prefix are accepted and shown with question marks. Class-wide
 * lists give the known scales, names and symbols in parallel, and the last tests compare them with
 * what single units report.
 */
#include "foundation/lengthunit.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

// This source's names, kept apart from those of the other sources of its unity batch.
namespace lengthunit_test {

namespace {

// The class-wide lists need no unit to have been constructed.
TEST(LengthUnit, ListsAreFilledOnFirstUse)
{
    // Seventeen prefixes and the plain metre make 18 entries.
    EXPECT_EQ(LengthUnit::availableNames().size(), 18u);
    EXPECT_EQ(LengthUnit::availableSymbols().size(), 18u);
}

TEST(LengthUnit, NewUnitIsTheMetre)
{
    LengthUnit unit;
    EXPECT_EQ(unit.getScale(), 0);
    EXPECT_EQ(unit.name(), "meter");
    EXPECT_EQ(unit.symbol(), "m");
    EXPECT_EQ(unit.prefixName(), "");
    EXPECT_EQ(unit.prefixSymbol(), "");
    EXPECT_EQ(LengthUnit::baseName(), "meter");
    EXPECT_EQ(LengthUnit::baseSymbol(), "m");
}

// One scale, as an exponent of ten, with the full name and symbol expected for it: -3 stands for
// "millimeter" and "mm".
struct UnitCase
{
    int scale;
    const char* name;
    const char* symbol;
};

class LengthUnitNames : public testing::TestWithParam<UnitCase>
{
};

TEST_P(LengthUnitNames, NameAndSymbolOfScale)
{
    LengthUnit unit;
    unit.setScale(GetParam().scale);
    EXPECT_EQ(unit.getScale(), GetParam().scale);
    EXPECT_EQ(unit.name(), GetParam().name);
    EXPECT_EQ(unit.symbol(), GetParam().symbol);
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterized test, so
// a minus sign has to be spelled out: -24 becomes "minus24".
std::string scaleName(const testing::TestParamInfo<UnitCase>& info)
{
    const int scale = info.param.scale;
    // Widening comes before negating, because the smallest int has no positive counterpart in int.
    // It gives "minus2147483648" without overflow.
    return scale < 0 ? "minus" + std::to_string(-static_cast<long long>(scale)) : std::to_string(scale);
}

// The micro sign is written as its two UTF-8 bytes; the "m" after it is not a hexadecimal digit
// and so ends the escape. The smallest int is written as a subtraction, since 2147483648 alone
// does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Scales, LengthUnitNames,
    testing::Values(UnitCase{-24, "yoctometer", "ym"}, UnitCase{-21, "zeptometer", "zm"},
                    UnitCase{-18, "attometer", "am"}, UnitCase{-15, "femtometer", "fm"},
                    UnitCase{-12, "picometer", "pm"}, UnitCase{-9, "nanometer", "nm"},
                    UnitCase{-6, "micrometer", "\xC2\xB5m"}, UnitCase{-3, "millimeter", "mm"},
                    UnitCase{-2, "centimeter", "cm"}, UnitCase{3, "kilometer", "km"},
                    UnitCase{6, "megameter", "Mm"}, UnitCase{9, "gigameter", "Gm"},
                    UnitCase{12, "terameter", "Tm"}, UnitCase{15, "petameter", "Pm"},
                    UnitCase{18, "exameter", "Em"}, UnitCase{21, "zettameter", "Zm"},
                    UnitCase{24, "yottameter", "Ym"},
                    // Scales without a prefix are stored all the same.
                    UnitCase{-1, "???meter", "???m"}, UnitCase{1, "???meter", "???m"},
                    UnitCase{2, "???meter", "???m"}, UnitCase{25, "???meter", "???m"},
                    UnitCase{-2147483647 - 1, "???meter", "???m"}),
    scaleName);

TEST(LengthUnit, UnknownScalePrefixTexts)
{
    LengthUnit unit;
    // 7 lies between two known scales, 6 and 9. It is not rounded to either of them.
    unit.setScale(7);
    EXPECT_EQ(unit.prefixName(), "???");
    EXPECT_EQ(unit.prefixSymbol(), "???");
}

TEST(LengthUnit, ParallelListsInAscendingScale)
{
    const std::vector<int> scales = LengthUnit::availableScales();
    EXPECT_EQ(scales, (std::vector<int>{-24, -21, -18, -15, -12, -9, -6, -3, -2, 0, 3, 6, 9, 12, 15, 18, 21, 24}));
    const std::vector<std::string> names = LengthUnit::availableNames();
    const std::vector<std::string> symbols = LengthUnit::availableSymbols();
    // These stop the test on a mismatch, because the lines below index all three lists with the
    // same positions.
    ASSERT_EQ(names.size(), scales.size());
    ASSERT_EQ(symbols.size(), scales.size());
    EXPECT_EQ(names.front(), "yoctometer");
    // Nine negative scales come first, so the metre with scale 0 sits at index 9.
    EXPECT_EQ(names[9], "meter");
    EXPECT_EQ(symbols[9], "m");
    for (std::size_t k = 0; k < scales.size(); ++k) {
        LengthUnit unit;
        unit.setScale(scales[k]);
        EXPECT_EQ(names[k], unit.name());
        EXPECT_EQ(symbols[k], unit.symbol());
    }
}

TEST(LengthUnit, ComparisonAndCopyByScale)
{
    LengthUnit a, b, c;
    a.setScale(-6);
    b.setScale(-6);
    c.setScale(-3);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a != c);

    LengthUnit copy(c);
    EXPECT_EQ(copy.getScale(), -3);
    // The assignment replaces the -3 taken over from c, and the symbol follows the new scale.
    copy = a;
    EXPECT_EQ(copy.getScale(), -6);
    EXPECT_EQ(copy.symbol(), "\xC2\xB5m");
}

} // namespace

}  // namespace lengthunit_test
