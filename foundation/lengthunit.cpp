/*
 * Turns a power of ten into the name and symbol of a metric length unit. The lookups go through
 * one static table, keyed by the exponent and reached with prefixMap(); name() and symbol() put
 * the prefix found there in front of a fixed base text. setScale() does not check its argument, so
 * a missing exponent shows only when a text is asked for.
 */
#include "foundation/lengthunit.h"

#include <map>
#include <utility>

namespace {

using PrefixMap = std::map<int, std::pair<std::string, std::string>>;

// The prefix table: scale to prefix name and symbol. Built once, on first use,
// and only read afterwards.
const PrefixMap& prefixMap()
{
    static const PrefixMap _prefixMap = {
        {-24, {"yocto", "y"}}, {-21, {"zepto", "z"}}, {-18, {"atto", "a"}},  {-15, {"femto", "f"}},
        {-12, {"pico", "p"}},  {-9, {"nano", "n"}},   {-6, {"micro", "\xC2\xB5"}}, {-3, {"milli", "m"}},
        {-2, {"centi", "c"}},  {0, {"", ""}},         {3, {"kilo", "k"}},    {6, {"mega", "M"}},
        {9, {"giga", "G"}},    {12, {"tera", "T"}},   {15, {"peta", "P"}},   {18, {"exa", "E"}},
        {21, {"zetta", "Z"}},  {24, {"yotta", "Y"}},
    };
    return _prefixMap;
}

const char* const unknownPrefix = "???";

} // namespace

LengthUnit::LengthUnit() : scale_(0)
{
    // The result is dropped; the call builds the table with the first unit, unless a lookup has
    // already done so.
    prefixMap();
}

LengthUnit::~LengthUnit() = default;

void LengthUnit::setScale(int scale)
{
    scale_ = scale;
}

std::string LengthUnit::baseName()
{
    return "meter";
}

std::string LengthUnit::baseSymbol()
{
    return "m";
}

std::string LengthUnit::prefixName() const
{
    const PrefixMap& table = prefixMap();
    // find() leaves the constant table as it is when the scale is missing.
    auto it = table.find(scale_);
    return it == table.end() ? std::string(unknownPrefix) : it->second.first;
}

std::string LengthUnit::prefixSymbol() const
{
    const PrefixMap& table = prefixMap();
    auto it = table.find(scale_);
    return it == table.end() ? std::string(unknownPrefix) : it->second.second;
}

std::string LengthUnit::name() const
{
    return prefixName() + baseName();
}

std::string LengthUnit::symbol() const
{
    return prefixSymbol() + baseSymbol();
}

std::vector<int> LengthUnit::availableScales()
{
    std::vector<int> scales;
    for (const auto& entry : prefixMap()) scales.push_back(entry.first);
    return scales;
}

std::vector<std::string> LengthUnit::availableNames()
{
    std::vector<std::string> names;
    for (const auto& entry : prefixMap()) names.push_back(entry.second.first + baseName());
    return names;
}

std::vector<std::string> LengthUnit::availableSymbols()
{
    std::vector<std::string> symbols;
    for (const auto& entry : prefixMap()) symbols.push_back(entry.second.second + baseSymbol());
    return symbols;
}

bool LengthUnit::operator==(const LengthUnit& other) const
{
    return scale_ == other.scale_;
}

bool LengthUnit::operator!=(const LengthUnit& other) const
{
    return !(*this == other);
}
