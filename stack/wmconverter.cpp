/*
 * Maps positions between a world and a model rectangle with one small functor per direction, built
 * per axis from the stored origins and sizes. Points, boxes and registrations go through the four
 * single-axis methods, while a vertex list builds its two functors once and runs them over its
 * coordinates. Lengths take a separate path, a plain ratio of the widths without origin or
 * rounding. The rectangles have to be set first: until then the axes count as narrow and
 * coordinates collapse onto the target origin.
 */
#include "stack/wmconverter.h"

#include <cmath>
#include <cstdint>
#include <iostream>

#include "geometry/boundingbox.h"
#include "geometry/vertexserver.h"
#include "geometry/vertices.h"
#include "linalg/maths.h"
#include "linalg/vorlavector.h"
#include "stack/registration.h"

namespace {

// Signed 32-bit products and sums that wrap instead of overflowing.
inline int wrapMul(int a, int b)
{
    // Signed overflow is undefined in C++, whereas unsigned arithmetic is defined modulo 2^32, so
    // 65536 * 65536 gives 0 here instead of undefined behaviour.
    return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

inline int wrapAdd(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline int wrapSub(int a, unsigned b)
{
    // A coordinate before the origin comes out negative: 3 - 5 is 4294967294 as unsigned and -2
    // once cast back.
    return static_cast<int>(static_cast<std::uint32_t>(a) - b);
}

// One axis to the model: tO + floor(((c - fO) * (tS - 1)) / (fS - 1) + 0.5) in double.
// The quotient lies within the int range, so the floor converts exactly. Set up once
// per axis, so that a point list pays only for the arithmetic of each coordinate.
struct AxisToModel {
    // The divisor may be 0 or -1 for a source size of one or zero; narrow records that case so
    // that operator() does not divide by it.
    AxisToModel(unsigned fromOrigin, unsigned fromSize, unsigned toOrigin, unsigned toSize)
        : from(fromOrigin), to(static_cast<int>(toOrigin)), scale(static_cast<int>(toSize) - 1),
          divisor(static_cast<double>(static_cast<int>(fromSize) - 1)),
          narrow(static_cast<int>(fromSize) < 2 || static_cast<int>(toSize) < 2)
    {
    }

    int operator()(int c) const
    {
        // Has to come before the division, since a source one pixel wide has a divisor of 0.
        if (narrow) return to;
        // The product is formed before dividing, so the fraction survives until the rounding. From
        // size 5 to size 3, offset 1 gives floor(2 / 4 + 0.5) = 1 and offset -1 gives floor(-2 / 4
        // + 0.5) = 0: halves go to the larger integer on both sides of the origin.
        const int p = wrapMul(wrapSub(c, from), scale);
        return wrapAdd(to, static_cast<int>(std::floor(static_cast<double>(p) / divisor + 0.5)));
    }

    unsigned from;
    int to;
    int scale;
    double divisor;
    bool narrow;
};

// One axis to the world: the quotient in float, widened for the rounding.
struct AxisToWorld {
    AxisToWorld(unsigned fromOrigin, unsigned fromSize, unsigned toOrigin, unsigned toSize)
        : from(fromOrigin), to(static_cast<int>(toOrigin)), scale(static_cast<int>(toSize) - 1),
          divisor(static_cast<float>(static_cast<int>(fromSize) - 1)),
          narrow(static_cast<int>(fromSize) < 2 || static_cast<int>(toSize) < 2)
    {
    }

    int operator()(int c) const
    {
        if (narrow) return to;
        // Same integer product as in AxisToModel, but it is then cast to float, which holds
        // integers exactly only up to 2^24; beyond that the quotient can differ from the one in
        // double, so the two functors are not interchangeable.
        const int p = wrapMul(wrapSub(c, from), scale);
        return wrapAdd(to, Maths::fround<float>(static_cast<float>(p) / divisor));
    }

    unsigned from;
    int to;
    int scale;
    float divisor;
    bool narrow;
};

// A new list on its own server, vertex i converted from vertex i of the source, in
// one pass and in place in the new storage. Elements after the first two are copied.
template <class Axis>
Vertices<int> convertList(const Vertices<int>& list, const Axis& ax, const Axis& ay)
{
    const int n = list.getNumVertices();
    const int space = list.getSpace();
    Vertices<int> result(space, n, n, 0);
    if (n == 0) return result;
    const VertexServer<int>& source = *list.getServer();
    VertexServer<int>& target = *result.getServer();
    // Takes two accessors that turn an index into a coordinate pointer, so one loop body serves
    // both ways of reaching the storage. The source is read through getIndex, as a list's vertex i
    // need not be entry i of its server; the new list is written at i directly.
    auto convert = [&](auto from, auto to) {
        // Plane lists get a loop of their own, free of the dimension tests that the general loop
        // repeats per vertex.
        if (space == 2) {
            for (int i = 0; i < n; ++i) {
                const int* s = from(list.getIndex(i));
                int* d = to(i);
                d[0] = ax(s[0]);
                d[1] = ay(s[1]);
            }
        } else {
            for (int i = 0; i < n; ++i) {
                const int* s = from(list.getIndex(i));
                int* d = to(i);
                // A list of dimension one has no second element to write, and one of dimension
                // zero has none at all.
                if (space > 0) d[0] = ax(s[0]);
                if (space > 1) d[1] = ay(s[1]);
                for (int k = 2; k < space; ++k) d[k] = s[k];
            }
        }
        return 0;
    };
    // The new server is in place: written through its blocks.
    if (space > 0 && target.inPlace())
        source.withCoordinates([&](auto from) { return convert(from, VertexServer<int>::Cursor<int>(target)); });
    else
        convert([&source](int i) { return source.coordinates(i); }, [&target](int i) { return target[i].data(); });
    return result;
}

inline int scaleLength(int length, unsigned num, unsigned den)
{
    // A rectangle not yet set has width 0, which would otherwise be an integer division by zero.
    if (den == 0) return 0;
    // The product is taken modulo 2^32 before the division, and the remainder is dropped: length 7
    // with num 3 and den 2 gives 21 / 2 = 10.
    return static_cast<int>((static_cast<std::uint32_t>(length) * num) / den);
}

}  // namespace

// Zero sizes make both axes narrow, so a fresh converter gives 0 for coordinates and lengths
// alike.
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
    return AxisToModel(worldX_, worldWidth_, modelX_, modelWidth_)(x);
}

int WMConverter::yToModel(int y) const
{
    return AxisToModel(worldY_, worldHeight_, modelY_, modelHeight_)(y);
}

int WMConverter::xToWorld(int x) const
{
    return AxisToWorld(modelX_, modelWidth_, worldX_, worldWidth_)(x);
}

int WMConverter::yToWorld(int y) const
{
    return AxisToWorld(modelY_, modelHeight_, worldY_, worldHeight_)(y);
}

// Reads two elements without checking, so the point must have at least two; the box overload tests
// this before calling.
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

BoundingBox<int> WMConverter::toModel(const BoundingBox<int>& box) const
{
    const Vector<int>& a = box.getVertex1();
    const Vector<int>& b = box.getVertex2();
    // The corners are tested separately, so one without coordinates does not keep the other from
    // being converted.
    return BoundingBox<int>(a.getSize() < 2 ? Vector<int>() : toModel(a), b.getSize() < 2 ? Vector<int>() : toModel(b));
}

BoundingBox<int> WMConverter::toWorld(const BoundingBox<int>& box) const
{
    const Vector<int>& a = box.getVertex1();
    const Vector<int>& b = box.getVertex2();
    return BoundingBox<int>(a.getSize() < 2 ? Vector<int>() : toWorld(a), b.getSize() < 2 ? Vector<int>() : toWorld(b));
}

Vertices<int> WMConverter::toModel(const Vertices<int>& list) const
{
    return convertList(list, AxisToModel(worldX_, worldWidth_, modelX_, modelWidth_),
                       AxisToModel(worldY_, worldHeight_, modelY_, modelHeight_));
}

Vertices<int> WMConverter::toWorld(const Vertices<int>& list) const
{
    return convertList(list, AxisToWorld(modelX_, modelWidth_, worldX_, worldWidth_),
                       AxisToWorld(modelY_, modelHeight_, worldY_, worldHeight_));
}

Registration WMConverter::toModel(const Registration& r) const
{
    // The origins enter as they do for a point: with a world of x 0 and width 101 and a model of x
    // 5 and width 201, a horizontal shift of 10 becomes 5 + 20 = 25, and a zero shift becomes 5.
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
    // Inverse of lengthToModel only up to truncation: with model width 3 and world width 2, 7 goes
    // to 10 and comes back as 6.
    return scaleLength(length, worldWidth_, modelWidth_);
}

void WMConverter::print(const std::string& title) const
{
    if (!title.empty()) std::cout << title << '\n';
    std::cout << "World  x " << worldX_ << "  y " << worldY_ << "  w " << worldWidth_ << "  h " << worldHeight_ << '\n';
    std::cout << "Model  x " << modelX_ << "  y " << modelY_ << "  w " << modelWidth_ << "  h " << modelHeight_
              << std::endl;
}
