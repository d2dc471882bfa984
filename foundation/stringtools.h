#ifndef FOUNDATION_STRINGTOOLS_H
#define FOUNDATION_STRINGTOOLS_H

#include <string>
#include <vector>

class StringTools
{
public:
    StringTools();
    ~StringTools();

    // The non-empty runs between delimiter characters, in order; each text counts
    // up to its first NUL.
    static std::vector<std::string> tokenize(const std::string& text, const std::string& delimiters);
    static std::string toString(int value);
    // Right-aligned in at least width characters, filled on the left.
    static std::string toString(int value, int width, char fill);
};

#endif
