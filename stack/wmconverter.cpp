#include "stack/wmconverter.h"

#include <cmath>
#include <cstdint>
#include <iostream>

#include "linalg/maths.h"
#include "linalg/vorlavector.h"
#include "stack/registration.h"

namespace {

// Signed 32-bit products and sums that wrap instead of overflowing.
inline int wrapMul(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

inline int wrapAdd(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// One axis to the model: tO + floor(((c - fO) * (tS - 1)) / (fS - 1) + 0.5) in double.
// The quotient lies within the int range, so the floor converts exactly.
inline int axisToModel(int c, unsigned fromOrigin, unsigned fromSize, unsigned toOrigin, unsigned toSize)
{
    const int fs = static_cast<int>(fromSize);
    const int ts = static_cast<int>(toSize);
    if (fs < 2 || ts < 2) return static_cast<int>(toOrigin);
    const int p = wrapMul(wrapAdd(c, -static_cast<int>(fromOrigin)), ts - 1);
    const double q = static_cast<double>(p) / static_cast<double>(fs - 1);
    return wrapAdd(static_cast<int>(toOrigin), static_cast<int>(std::floor(q + 0.5)));
}

// One axis to the world: the quotient in float, widened for the rounding.
inline int axisToWorld(int c, unsigned fromOrigin, unsigned fromSize, unsigned toOrigin, unsigned toSize)
{
    const int fs = static_cast<int>(fromSize);
    const int ts = static_cast<int>(toSize);
    if (fs < 2 || ts < 2) return static_cast<int>(toOrigin);
    const int p = wrapMul(wrapAdd(c, -static_cast<int>(fromOrigin)), ts - 1);
    const float q = static_cast<float>(p) / static_cast<float>(fs - 1);
    return wrapAdd(static_cast<int>(toOrigin), Maths::fround<float>(q));
}

inline int scaleLength(int length, unsigned num, unsigned den)
{
    if (den == 0) return 0;
    return static_cast<int>((static_cast<std::uint32_t>(length) * num) / den);
}

}  // namespace

WMConverter::WMConverter()
    : worldX_(0), worldY_(0), worldHeight_(0), worldWidth_(0), modelX_(0), modelY_(0), modelHeight_(0), modelWidth_(0)
{
}

WMConverter::~WMConverter() = default;

void WMConverter::setWorld(unsigned int x, unsigned int y, unsigned int width, unsigned int height)
{
    worldX_ = x;
    worldY_ = y;
    worldWidth_ = width;
    worldHeight_ = height;
}

void WMConverter::setModel(unsigned int x, unsigned int y, unsigned int width, unsigned int height)
{
    modelX_ = x;
    modelY_ = y;
    modelWidth_ = width;
    modelHeight_ = height;
}

int WMConverter::xToModel(int x) const
{
    return axisToModel(x, worldX_, worldWidth_, modelX_, modelWidth_);
}

int WMConverter::yToModel(int y) const
{
    return axisToModel(y, worldY_, worldHeight_, modelY_, modelHeight_);
}

int WMConverter::xToWorld(int x) const
{
    return axisToWorld(x, modelX_, modelWidth_, worldX_, worldWidth_);
}

int WMConverter::yToWorld(int y) const
{
    return axisToWorld(y, modelY_, modelHeight_, worldY_, worldHeight_);
}

Vector<int> WMConverter::toModel(const Vector<int>& point) const
{
    Vector<int> r(2u);
    r[0] = xToModel(point[0]);
    r[1] = yToModel(point[1]);
    return r;
}

Vector<int> WMConverter::toWorld(const Vector<int>& point) const
{
    Vector<int> r(2u);
    r[0] = xToWorld(point[0]);
    r[1] = yToWorld(point[1]);
    return r;
}

Registration WMConverter::toModel(const Registration& r) const
{
    return Registration(xToModel(r.getHorShift()), yToModel(r.getVerShift()), r.getRotationAngle());
}

Registration WMConverter::toWorld(const Registration& r) const
{
    return Registration(xToWorld(r.getHorShift()), yToWorld(r.getVerShift()), r.getRotationAngle());
}

int WMConverter::lengthToModel(int length) const
{
    return scaleLength(length, modelWidth_, worldWidth_);
}

int WMConverter::lengthToWorld(int length) const
{
    return scaleLength(length, worldWidth_, modelWidth_);
}

void WMConverter::print(const std::string& title) const
{
    if (!title.empty()) std::cout << title << '\n';
    std::cout << "World  x " << worldX_ << "  y " << worldY_ << "  w " << worldWidth_ << "  h " << worldHeight_ << '\n';
    std::cout << "Model  x " << modelX_ << "  y " << modelY_ << "  w " << modelWidth_ << "  h " << modelHeight_
              << std::endl;
}
