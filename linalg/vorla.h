#ifndef LINALG_VORLA_H
#define LINALG_VORLA_H

#include <string>

// Process-wide print settings of the vectors and matrices.
class Vorla
{
public:
    Vorla() = delete;

    // Minimum field width of every printed number.
    static void setIOWidth(int width) { __io_width = width; }
    static int getIOWidth() { return __io_width; }
    // Digits after the decimal point.
    static void setIOPrecision(int precision) { __io_precision = precision; }
    static int getIOPrecision() { return __io_precision; }
    // Values whose magnitude is below it print as zero.
    static void setIOEpsilon(float epsilon) { __io_epsilon = epsilon; }
    static float getIOEpsilon() { return __io_epsilon; }
    // false: a vector prints on one line; true: one element per line.
    static void setIOTranspose(bool transpose) { __io_transpose = transpose; }
    static bool getIOTranspose() { return __io_transpose; }

private:
    static int __io_width;
    static int __io_precision;
    static float __io_epsilon;
    static bool __io_transpose;
};

// Console prompts: write "<Input> question: " to the standard output and read one
// value from the standard input. The stream state is neither tested nor cleared.
std::string ask4string(const std::string& question);
int ask4int(const std::string& question);
unsigned int ask4uint(const std::string& question);
float ask4float(const std::string& question);

#endif
