/*
 * Splits texts at delimiter characters and writes integers as decimal text, padded on request.
 */
#include "foundation/stringtools.h"

#include <string_view>

StringTools::StringTools() = default;

StringTools::~StringTools() = default;

std::vector<std::string> StringTools::tokenize(const std::string& text, const std::string& delimiters)
{
    const std::string_view source(text.c_str());
    const std::string_view separators(delimiters.c_str());
    std::vector<std::string> tokens;
    std::string_view::size_type pos = 0;
    while (pos < source.size()) {
        // Skips a whole run of delimiters, so "a,,b" split at "," gives "a" and "b"; a text of
        // delimiters alone gives no tokens.
        std::string_view::size_type begin = source.find_first_not_of(separators, pos);
        if (begin == std::string_view::npos) break;
        std::string_view::size_type end = source.find_first_of(separators, begin);
        if (end == std::string_view::npos) end = source.size();
        tokens.emplace_back(source.substr(begin, end - begin));
        pos = end;
    }
    return tokens;
}

std::string StringTools::toString(int value)
{
    return std::to_string(value);
}

std::string StringTools::toString(int value, int width, char fill)
{
    std::string digits = std::to_string(value);
    // The width is a minimum: 7 in width 3 with '0' gives "007", while 1234 stays whole. Testing
    // for a positive width first keeps a negative one from becoming huge in the cast.
    if (width > 0 && digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), fill);
    return digits;
}
