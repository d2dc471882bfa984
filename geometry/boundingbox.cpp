/*
 * Measures, adjusts and combines axis-aligned boxes of any dimension, each held as two opposite
 * corners. min, max and the widths accept the corners in either order on every axis, whereas
 * contains, merge and expand take vertex1_ as the low corner and vertex2_ as the high one, so
 * rectify comes first where the order is not known. Dimension and axis checks run before
 * coordinates are indexed and report the calling method through its signature.
 */
#include "geometry/boundingbox.h"

#include <climits>
#include <utility>
#include <cmath>
#include <type_traits>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"
#include "geometry/vertices.h"

namespace {

// |b - a| in T; int wraps instead of overflowing.
template <class T>
T spread(T a, T b)
{
    return b >= a ? vorla::sub(b, a) : vorla::sub(a, b);
}

} // namespace

template <class T>
void BoundingBox<T>::checkCorners(const char* where) const
{
    if (vertex2_.getSize() != vertex1_.getSize()) raise<SizeError>(where, "The two corners have different dimensions");
}

// Tests the axis against both corners, so indexing either is in range even if their dimensions
// differ.
template <class T>
void BoundingBox<T>::checkAxis(int axis, const char* where) const
{
    if (axis < 0 || axis >= vertex1_.getSize() || axis >= vertex2_.getSize())
        raise<RangeError>(where, "Axis out of range");
}

// Swaps axis by axis, not whole corners: (3, 0) and (1, 5) become (1, 0) and (3, 5), the same box.
template <class T>
void BoundingBox<T>::rectify()
{
    checkCorners("void BoundingBox<T>::rectify()");
    for (int i = 0; i < vertex1_.getSize(); ++i)
        if (vertex1_[i] > vertex2_[i]) std::swap(vertex1_[i], vertex2_[i]);
}

// A negative x shrinks the box and can cross the corners: 0 and 4 with x = -3 become 3 and 1.
template <class T>
void BoundingBox<T>::expand(T x)
{
    vertex1_ -= x;
    vertex2_ += x;
}

template <class T>
void BoundingBox<T>::expand(const Vector<T>& e)
{
    vertex1_ -= e;
    vertex2_ += e;
}

// Widens the box evenly on both sides until each axis is a whole number of cells of size r, and
// returns these numbers. With corners 0 and 10 and r = 4, three cells cover 12, the margin is 1
// and the corners become -1 and 11. An axis of no width gets 0 cells and does not move.
template <class T>
Vector<int> BoundingBox<T>::adjustToResolution(T r)
{
    static const char* where = "Vector<int> BoundingBox<T>::adjustToResolution(T)";
    checkCorners(where);
    // Written as a negation so that a NaN is refused as well.
    if (!(r > T(0))) raise<ValueError>(where, "The resolution must be positive");
    const int d = vertex1_.getSize();
    Vector<int> counts(static_cast<unsigned int>(d));
    // All counts first, so that a refused axis leaves the box as it was.
    if constexpr (std::is_same_v<T, int>) {
        Vector<double> margins(static_cast<unsigned int>(d));
        for (int i = 0; i < d; ++i) {
            // A double holds the difference of any two 32-bit ints exactly, where the subtraction
            // in int could overflow.
            const double w = std::fabs(static_cast<double>(vertex2_[i]) - static_cast<double>(vertex1_[i]));
            const double n = std::ceil(w / static_cast<double>(r));
            if (n > static_cast<double>(INT_MAX)) raise<ValueError>(where, "Too many cells along an axis");
            counts[i] = static_cast<int>(n);
            margins[i] = (n * static_cast<double>(r) - w) / 2.0;
        }
        for (int i = 0; i < d; ++i) {
            vertex1_[i] = vorla::truncToInt(static_cast<double>(vertex1_[i]) - margins[i]);
            vertex2_[i] = vorla::truncToInt(static_cast<double>(vertex2_[i]) + margins[i]);
        }
    } else {
        // The halving in double for float and double, in long double for long double.
        using H = std::conditional_t<std::is_same_v<T, long double>, long double, double>;
        for (int i = 0; i < d; ++i) {
            const T w = spread(vertex1_[i], vertex2_[i]);
            const T n = std::ceil(w / r);
            // The negated form also refuses a NaN, which comes from corners that are not numbers
            // and could not be converted to int.
            if (!(n <= static_cast<T>(INT_MAX))) raise<ValueError>(where, "Too many cells along an axis");
            counts[i] = static_cast<int>(n);
        }
        for (int i = 0; i < d; ++i) {
            // Measured again rather than stored; each pass moves only its own axis, so this is
            // still the width that gave the count.
            const T w = spread(vertex1_[i], vertex2_[i]);
            const T excess = static_cast<T>(static_cast<T>(counts[i]) * r - w);
            const T m = static_cast<T>(static_cast<H>(excess) * H(0.5));
            vertex1_[i] = vertex1_[i] - m;
            vertex2_[i] = vertex2_[i] + m;
        }
    }
    return counts;
}

// The smaller coordinate of the two corners, so a box that was never rectified gives the right
// answer too; max mirrors this.
template <class T>
T BoundingBox<T>::min(int axis) const
{
    checkAxis(axis, "T BoundingBox<T>::min(int) const");
    return vertex2_[axis] < vertex1_[axis] ? vertex2_[axis] : vertex1_[axis];
}

template <class T>
T BoundingBox<T>::max(int axis) const
{
    checkAxis(axis, "T BoundingBox<T>::max(int) const");
    return vertex2_[axis] > vertex1_[axis] ? vertex2_[axis] : vertex1_[axis];
}

template <class T>
T BoundingBox<T>::width(int axis) const
{
    checkAxis(axis, "T BoundingBox<T>::width(int) const");
    return spread(vertex1_[axis], vertex2_[axis]);
}

template <class T>
Vector<T> BoundingBox<T>::widths() const
{
    checkCorners("Vector<T> BoundingBox<T>::widths() const");
    const int d = vertex1_.getSize();
    Vector<T> w(static_cast<unsigned int>(d));
    for (int i = 0; i < d; ++i) w[i] = spread(vertex1_[i], vertex2_[i]);
    return w;
}

template <class T>
T BoundingBox<T>::diagonal() const
{
    return vertex1_.distance(vertex2_);
}

template <class T>
Vector<T> BoundingBox<T>::cog() const
{
    return (vertex1_ + vertex2_) / T(2);
}

// Lists the 2 to the power d corners. Bit i of the index k picks vertex1_ on axis i when set and
// vertex2_ when clear: in two dimensions k = 0 is vertex2_, k = 1 takes only its first coordinate
// from vertex1_, and k = 3 is vertex1_.
template <class T>
Vertices<T> BoundingBox<T>::vertices() const
{
    checkCorners("Vertices<T> BoundingBox<T>::vertices() const");
    const int d = vertex1_.getSize();
    // The count has to fit an int: 1 << 30 does, 1 << 31 does not.
    if (d > 30) raise<SizeError>("Vertices<T> BoundingBox<T>::vertices() const", "Too many dimensions for a corner list");
    const int count = 1 << d;
    Vertices<T> corners(d, count, 0, 0);
    for (int k = 0; k < count; ++k) {
        Vector<T>& v = corners[k];
        for (int i = 0; i < d; ++i) v[i] = (k >> i) & 1 ? vertex1_[i] : vertex2_[i];
    }
    return corners;
}

// The faces belong to the box. Coordinates of p beyond the box's dimension are ignored, and a box
// of dimension 0 contains every point. On an axis where vertex1_ lies above vertex2_ no number
// passes both tests.
template <class T>
bool BoundingBox<T>::contains(const Vector<T>& p) const
{
    const int d = vertex1_.getSize();
    if (d == 0) return true;
    static const char* where = "bool BoundingBox<T>::contains(const Vector<T>&) const";
    checkCorners(where);
    if (p.getSize() < d) raise<SizeError>(where, "The point has fewer coordinates than the box");
    for (int i = 0; i < d; ++i)
        if (p[i] < vertex1_[i] || p[i] > vertex2_[i]) return false;
    return true;
}

// Stops at the first vertex inside; a shape without vertices gives false. Only vertices are
// tested, so an edge or face crossing the box does not count by itself.
template <class T>
bool BoundingBox<T>::containsAny(const Shape<T>& s) const
{
    for (ConstVertexIterator<T> it(s); it.current(); it++)
        if (contains(*it.current())) return true;
    return false;
}

// The smallest box around both. An empty box is neutral and is handled before the dimensions are
// compared, so it may differ in dimension from the other. Intervals 0 to 2 and 5 to 6 give 0 to 6,
// gap included.
template <class T>
BoundingBox<T> BoundingBox<T>::merge(const BoundingBox<T>& other) const
{
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    const int d = vertex1_.getSize();
    if (vertex2_.getSize() != d || other.vertex1_.getSize() != d || other.vertex2_.getSize() != d)
        raise<SizeError>("BoundingBox<T> BoundingBox<T>::merge(const BoundingBox<T>&) const",
                         "The boxes have different dimensions");
    BoundingBox<T> result(vertex1_, vertex2_);
    for (int i = 0; i < d; ++i) {
        if (other.vertex1_[i] < result.vertex1_[i]) result.vertex1_[i] = other.vertex1_[i];
        if (other.vertex2_[i] > result.vertex2_[i]) result.vertex2_[i] = other.vertex2_[i];
    }
    return result;
}

// The member definitions are in this source file, so the class has to be instantiated here for
// other sources to link against them.
GEOMETRY_INSTANTIATE(BoundingBox)
