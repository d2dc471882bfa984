#ifndef REGISTRATION_SURFACEPAIRING_H
#define REGISTRATION_SURFACEPAIRING_H

#include "registration/registrationinstantiate.h"

template <class T>
class CurveStack;
template <class T>
class QuadMesh;

// Closed quad meshes of one structure cut in sections, whose vertices pair by where
// they lie on the structure rather than by where its sections fall.
//
// Along the structure a level stands at a share of the depth between its two ends,
// each end where the outline areas of that end's sections extrapolate to nothing.
// Around a level a vertex stands where the ray from the level's centre crosses the
// outline; rays that cross it several times take the farthest crossing.
template <class T>
class SurfacePairing
{
public:
    // Depths (coordinate 2) of the two ends of planar closed sections, low first.
    struct Ends {
        double low = 0;
        double high = 0;
    };

    // Whether the sections suit the rest: closed, at least two of them, each with at
    // least three points at one depth, no two at one depth.
    static bool suits(const CurveStack<T>& sections);
    // The ends of suiting sections: per end, a quadratic fit of the areas of its outer
    // sections over depth crossing zero beyond them; where it does not, the line
    // through the two outer areas; where that does not either, half a spacing out.
    static Ends endsOf(const CurveStack<T>& sections);

    // A closed mesh of height levels (at least 2) of width points (at least 3): level k
    // at the share from + (1 - 2 from) k / (height - 1) of the depth between the ends.
    // Its outline passes through the ends of rays at equal angles from its centre, eight
    // to a point, the first towards the first section's first point, turning as the
    // first section turns; the points are spread evenly along it from the first ray's
    // end. Between two sections centre and ray lengths are interpolated in depth;
    // beyond the outer section they are its own, the lengths shrunk by the square root
    // of the share of the distance to the end left.
    static QuadMesh<T> resample(const CurveStack<T>& sections, const Ends& ends, double from, int height, int width);

    // Re-places every point of moving so that it pairs with the point of target of the
    // same index by where both lie on their surfaces. Each mesh's levels lie along its
    // depth axis (the levels' mean normal) between ends found as endsOf finds them;
    // level i of moving moves to the share of its depth between its ends at which
    // level i of target lies between target's, from the other end where the axes run
    // opposite ways. There its centre and ray lengths are interpolated between the
    // moving levels about it (beyond the outer one, that one's rays shrunk as resample
    // shrinks them), and point j lies on the ray in the direction, across the moving
    // levels, of point j of target's level from its centre. Meshes of other sizes, and
    // meshes with a level without a plane, levels more than 60 degrees off the axis or
    // depths that do not grow with the level index (caps spliced in), are left as
    // they are.
    static void pair(QuadMesh<T>& moving, const QuadMesh<T>& target);

    // How far the paired vertices of two meshes of one size lie apart against how far
    // their surfaces do: the root mean square distance of the pairs, and that of every
    // vertex of each mesh from the other's surface. With scaled, a is first scaled
    // along each coordinate axis about its vertices' centroid by the factor that brings
    // its pairs nearest b's (least squares) and moved onto b's centroid. Zero for
    // meshes of other sizes.
    struct Distances {
        double pairs = 0;
        double surfaces = 0;
    };
    static Distances distances(const QuadMesh<T>& a, const QuadMesh<T>& b, bool scaled = false);
};

REGISTRATION_FOR_REAL_TYPES(extern template, SurfacePairing)

#endif
