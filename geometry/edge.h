#ifndef GEOMETRY_EDGE_H
#define GEOMETRY_EDGE_H

#include "geometry/curve.h"
#include "geometry/geometryinstantiate.h"
#include "linalg/vorlaarithmetic.h"

// Segment from its start vertex A to its end vertex B: an open curve of exactly two
// indexes, on a server of its own or shared with the point list it was taken from.
// Coordinates are read at each call, so a shared edge follows its vertices.
template <class T>
class Edge : public Curve<T>
{
public:
    Edge();
    // A new server of two vertices of that dimension, not set.
    explicit Edge(int space);
    // Shares the server of vertices; the indexes are those at positions i and j.
    Edge(const Vertices<T>& vertices, int i, int j);
    Edge(const Edge<T>& other);
    ~Edge() override;

    using Curve<T>::operator=;
    Edge<T>& operator=(const Edge<T>& other);
    Edge<T>* clone() const override { return new Edge<T>(*this); }

    using Curve<T>::intersects;
    // Meeting with the plane normal.x = d: 0 none, 1 one point, 2 the segment lies in
    // it; out is written for 1 and 2 only. Exact comparisons; not available for int.
    int intersects(const Vector<T>& normal, T d, Vector<T>& out) const;
    // Nearest point of the segment in out; returns the unclamped parameter of the
    // projection on the line AB (0 at A, 1 at B). A zero-length edge gives A and 0.
    T closestPoint(const Vector<T>& point, Vector<T>& out) const;
    // Whether the projections on the axes (i, j) have a common point, both ends
    // included; parallel projections never do. out gets the two projected
    // coordinates of the meeting point.
    bool projectionIntersects(const Edge<T>& other, int i, int j, Vector<T>* out) const;
    // The same against the whole line through other.
    bool projectionIntersectsLine(const Edge<T>& other, int i, int j, Vector<T>* out) const;

    // The projected test on plain coordinates: segment A-B against C-D (or the line
    // through C and D), x and y the two chosen coordinates, in T (int wraps); a
    // not-a-number never meets. den and the numerator of A-B's parameter are left behind.
    static bool projectionsMeet(T Ax, T Ay, T Bx, T By, T Cx, T Cy, T Dx, T Dy, T& den, T& alphaNum, bool line)
    {
        using vorla::mul;
        using vorla::sub;
        const T ax = sub(Ax, Bx), ay = sub(Ay, By);
        const T bx = sub(Cx, Dx), by = sub(Cy, Dy);
        const T cx = sub(Ax, Cx), cy = sub(Ay, Cy);
        den = sub(mul(bx, ay), mul(ax, by));
        alphaNum = sub(mul(bx, cy), mul(by, cx));
        if (den > 0) {
            if (!(alphaNum >= 0 && alphaNum <= den)) return false;
            if (line) return true;
            const T betaNum = sub(mul(ax, cy), mul(ay, cx));
            return betaNum >= 0 && betaNum <= den;
        }
        if (den < 0) {
            if (!(alphaNum <= 0 && alphaNum >= den)) return false;
            if (line) return true;
            const T betaNum = sub(mul(ax, cy), mul(ay, cx));
            return betaNum <= 0 && betaNum >= den;
        }
        return false;
    }

private:
    bool projection(const Edge<T>& other, int i, int j, Vector<T>* out, bool line) const;
};

GEOMETRY_EXTERN_TEMPLATE(Edge)

#endif
