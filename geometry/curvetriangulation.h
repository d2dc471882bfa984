#ifndef GEOMETRY_CURVETRIANGULATION_H
#define GEOMETRY_CURVETRIANGULATION_H

#include <array>
#include <vector>

template <class T>
class Curve;

// Triangulation of a closed curve seen in its first two coordinates. Every
// orientation test is exact for float coordinates, so the answers do not depend on
// rounding.
class CurveTriangulation
{
public:
    // Positions of three points of the curve.
    using Triangle = std::array<int, 3>;

    // Whether the closed curve is simple: at least three points, all finite, no edge
    // of zero length, and no two edges meeting but neighbours at their common point
    // (touching and overlapping count as meeting). A sweep over the points sorted
    // along the first axis, O(n log n).
    static bool isSimple(const Curve<float>& curve);

    // Triangles of the curve's points that cover the simple curve exactly once, each
    // turning as the curve does and of positive area; every point is a corner of some
    // triangle and every edge of the curve is a side of exactly one, so n - 2
    // triangles in all. Ear clipping: points in line with their neighbours are set
    // aside and fanned in at the end, and each ear is the best shaped among a few
    // corners after the last cut, its test helped by a tree of the corners that can
    // lie in an ear. Empty when the curve is not simple or encloses no area.
    static std::vector<Triangle> triangulate(const Curve<float>& curve);
};

#endif
