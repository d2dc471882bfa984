/*
 * Keeps a colour table as three byte vectors of equal length, which setSize resizes together,
 * since getSize reads the red one alone. The tests and the comparison walk the cells and stop at
 * the first that disagrees. Two factories build ready tables, one of fixed length and one of
 * logarithmic ramps.
 */
#include "imaging/colormap.h"

#include <cmath>
#include <cstdio>

#include "foundation/exception.h"

Colormap::Colormap() = default;

Colormap::Colormap(int n)
{
    setSize(n);
}

Colormap::Colormap(const Colormap& c) : red(c.red), green(c.green), blue(c.blue)
{
}

Colormap& Colormap::operator=(const Colormap& c)
{
    if (this != &c) {
        red = c.red;
        green = c.green;
        blue = c.blue;
    }
    return *this;
}

Colormap::~Colormap() = default;

void Colormap::setSize(int n)
{
    if (n < 0) n = 0;
    red.setSize(n);
    green.setSize(n);
    blue.setSize(n);
}

void Colormap::clear()
{
    setSize(0);
}

// Cell i gets i * 255 / (n - 1), cut to an integer: four cells become 0, 85, 170 and 255. A single
// cell would divide zero by zero, so it is set to 0.
void Colormap::makeGrayscale()
{
    const int n = getSize();
    for (int i = 0; i < n; ++i) {
        unsigned char g = 0;
        if (n > 1) {
            const double x = static_cast<double>(static_cast<float>(i)) * 255.0 /
                             static_cast<double>(static_cast<float>(n - 1));
            g = static_cast<unsigned char>(static_cast<int>(x));
        }
        red[i] = green[i] = blue[i] = g;
    }
}

void Colormap::convertToGrayscale()
{
    const int n = getSize();
    for (int i = 0; i < n; ++i) {
        // The sum is formed in int, so it can reach 765 without wrapping; (255, 0, 0) gives 85.
        const unsigned char g = static_cast<unsigned char>((red[i] + green[i] + blue[i]) / 3);
        red[i] = green[i] = blue[i] = g;
    }
}

bool Colormap::isIdentity() const
{
    const int n = getSize();
    // A byte ends at 255, so cell 256 could never equal its index. Shorter tables can still pass.
    if (n > 256) return false;
    for (int i = 0; i < n; ++i)
        if (red[i] != i || green[i] != i || blue[i] != i) return false;
    return true;
}

bool Colormap::isGrayscale() const
{
    const int n = getSize();
    for (int i = 0; i < n; ++i)
        if (red[i] != green[i] || red[i] != blue[i]) return false;
    return true;
}

// An all black table passes this test and also the green and blue ones, so the three do not
// exclude each other.
bool Colormap::isRedOnly() const
{
    const int n = getSize();
    for (int i = 0; i < n; ++i)
        if (green[i] != 0 || blue[i] != 0) return false;
    return true;
}

bool Colormap::isGreenOnly() const
{
    const int n = getSize();
    for (int i = 0; i < n; ++i)
        if (red[i] != 0 || blue[i] != 0) return false;
    return true;
}

bool Colormap::isBlueOnly() const
{
    const int n = getSize();
    for (int i = 0; i < n; ++i)
        if (red[i] != 0 || green[i] != 0) return false;
    return true;
}

bool Colormap::operator==(const Colormap& c) const
{
    const int n = getSize();
    // The sizes have to agree before the loop, which reads both tables up to n.
    if (n != c.getSize()) return false;
    for (int i = 0; i < n; ++i)
        if (red[i] != c.red[i] || green[i] != c.green[i] || blue[i] != c.blue[i]) return false;
    return true;
}

bool Colormap::operator!=(const Colormap& c) const
{
    return !(*this == c);
}

void Colormap::print(const std::string& title) const
{
    if (!title.empty()) std::printf("%s\n", title.c_str());
    for (int i = 0; i < getSize(); ++i) std::printf("%d = %d %d %d\n", i, red[i], green[i], blue[i]);
    std::fflush(stdout);
}

Colormap Colormap::flag()
{
    static const unsigned char table[16][3] = {
        {0, 0, 0},       {255, 255, 255}, {255, 0, 0},   {85, 0, 255},   {0, 170, 0},    {255, 170, 0},
        {170, 255, 127}, {170, 170, 0},   {0, 170, 255}, {255, 170, 255}, {170, 0, 255}, {170, 170, 255},
        {255, 255, 0},   {170, 85, 0},    {0, 255, 255}, {255, 0, 255}};
    Colormap c(16);
    for (int i = 0; i < 16; ++i) {
        c.red[i] = table[i][0];
        c.green[i] = table[i][1];
        c.blue[i] = table[i][2];
    }
    return c;
}

namespace {

// Truncation toward zero of a colour level; a product that is not finite gives 0.
template <class F>
unsigned char level(F x)
{
    // Converting an infinity or NaN to int is undefined, so such values have to leave before the
    // cast.
    if (!std::isfinite(x)) return 0;
    return static_cast<unsigned char>(static_cast<int>(x));
}

}  // namespace

// Each quarter of q cells moves one channel along a logarithm and holds the other two: green
// rises, blue falls, red rises, green falls. The moving level changes fastest near 0.
Colormap Colormap::cold2Hot(unsigned int n)
{
    if (n % 4 != 0)
        raise<SizeError>("Colormap Colormap::cold2Hot(const unsigned int)", "Colormap dimension is not a multiple of 4");
    const int q = static_cast<int>(n / 4);
    Colormap c(static_cast<int>(n));
    // Zero passes the test for a multiple of 4 and ends here as an empty table.
    if (q == 0) return c;
    // a scales log(q) to 255 and b scales log(q + 1). For q = 1, log(1) is 0 and a is infinite;
    // level turns the products with it into 0.
    const float a = 255.0f / std::log(static_cast<float>(q));
    const float b = 255.0f / std::log(static_cast<float>(q + 1));
    for (int i = 0; i < q; ++i) {
        c.red[i] = 0;
        // With n = 256, q is 64: cells 0 and 1 get 0, from log(0) and log(1), and cell 63 gets
        // 254.
        c.green[i] = level(std::log(static_cast<float>(i)) * a);
        c.blue[i] = 255;
    }
    for (int j = 0; j < q; ++j) {
        c.red[q + j] = 0;
        c.green[q + j] = 255;
        c.blue[q + j] = level(std::log(static_cast<float>(q - j)) * a);
    }
    for (int l = 0; l < q; ++l) {
        // Starting at log(2) makes red visible from the first cell: 42 for q = 64.
        c.red[2 * q + l] = level(std::log(static_cast<double>(l + 2)) * static_cast<double>(b));
        c.green[2 * q + l] = 255;
        c.blue[2 * q + l] = 0;
    }
    for (int m = 0; m < q; ++m) {
        c.red[3 * q + m] = 255;
        // The last cell takes log(1), which is 0, so the table ends in pure red.
        c.green[3 * q + m] = level(std::log(static_cast<float>(q - m)) * b);
        c.blue[3 * q + m] = 0;
    }
    return c;
}
