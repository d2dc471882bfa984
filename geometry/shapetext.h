#ifndef GEOMETRY_SHAPETEXT_H
#define GEOMETRY_SHAPETEXT_H

#include <iosfwd>
#include <vector>

#include "geometry/geometryinstantiate.h"

template <class T>
class Vector;

// Checked items of shape-file bodies. Reading: every item must be extracted, and
// every count is non-negative and fits in what the stream can still hold (when its
// size is known) before anything is sized from it; the body readers collect the
// items here first, so a refused body changes no shape. Failures raise
// FileFormatError (FileReadError when the stream itself fails) without a file name;
// the file frame adds it. Writing: one vertex line of coordinates.
template <class T>
class ShapeText
{
public:
    ShapeText(std::istream& in, const char* where);

    // The largest number of coordinates per vertex a file may give.
    static constexpr int maxDimension = 65536;

    // A marker character (any) and an integer.
    int header();
    // A dimension from 0 to maxDimension.
    int dimension();
    // A level count the file can hold.
    int levelCount();
    // A header holding a count of items of the given number of coordinates each,
    // whose sum with the vertices read before stays a valid vertex count.
    int vertexCount(int space, long long before);
    // Appends n x space coordinates.
    void coordinates(int n, int space, std::vector<T>& out);

    // The coordinates of v separated by one blank, without a line end; a float
    // coordinate is written as a double.
    static void writeVertex(std::ostream& out, const Vector<T>& v);

private:
    [[noreturn]] void fail(const char* what) const;
    // Accounts for items of at least the given number of bytes.
    void require(long long bytes, const char* what);

    std::istream& in_;
    const char* where_;
    // Bytes left for the items not read yet; negative when the stream's size is unknown.
    long long budget_;
};

GEOMETRY_EXTERN_TEMPLATE(ShapeText)

#endif
