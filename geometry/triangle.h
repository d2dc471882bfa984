#ifndef GEOMETRY_TRIANGLE_H
#define GEOMETRY_TRIANGLE_H

#include "geometry/curve.h"
#include "geometry/geometryinstantiate.h"

template <class T>
class Edge;

// Face of a mesh: a closed curve of three indexes V0, V1, V2 into a shared vertex
// server, oriented V0 -> V1 -> V2. It keeps no data of its own: every operation reads
// the coordinates at the time of the call. Tolerances are Vector<T>::epsilon(); the
// plane tests project on the two axes other than the normal's dominant one.
template <class T>
class Triangle : public Curve<T>
{
public:
    // An empty closed curve; callers attach a server and give it three indexes.
    Triangle();
    // Indexes 0, 1, 2 on a new server of three vertices of that dimension, not set.
    explicit Triangle(int space);
    // Shares the server of vertices; the indexes are those at positions i, j and k.
    Triangle(const Vertices<T>& vertices, int i, int j, int k);
    Triangle(const Triangle<T>& other);
    ~Triangle() override;

    using Curve<T>::operator=;
    Triangle<T>& operator=(const Triangle<T>& other);
    Triangle<T>* clone() const override { return new Triangle<T>(*this); }

    // (V1 - V0) x (V2 - V1), twice the area long; unit (or zero) when asked.
    Vector<T> normal(bool unit) const;

    using Curve<T>::contains;
    // Whether p lies in the triangle: within epsilon of its plane (|(V0 - p).n| < eps)
    // and inside it in projection, a vertex included. n is a normal of any length.
    bool contains(const Vector<T>& p, const Vector<T>& n) const;
    bool contains(const Vector<T>& p) const;

    using Curve<T>::intersects;
    // 0: the segment misses the triangle; 1: it crosses the interior at out; 2: it
    // meets an edge or a vertex (within tolerance), or lies in the plane across the
    // boundary. out receives the segment's plane intersection.
    int intersects(Edge<T>& segment, Vector<T>& out, const Vector<T>& n) const;
    int intersects(Edge<T>& segment, Vector<T>& out) const;

    // Nearest point of the triangle in out and its distance to p, in any dimension.
    // A triangle without area (det 0) answers with its longest edge (the first of
    // V0-V1, V1-V2, V2-V0 on ties). Not available for int.
    T closestPoint(const Vector<T>& p, Vector<T>& out) const;

    // The parameters (s, t) of the point V0 + s E0 + t E1 nearest to p, from
    // a = E0.E0, b = E0.E1, c = E1.E1, d = E0.D, e = E1.D and det = ac - b^2, where
    // E0 = V1 - V0, E1 = V2 - V0 and D = V0 - p; det must not be 0.
    static void closestParameters(T a, T b, T c, T d, T e, T det, T& s, T& t)
    {
        s = b * e - c * d;
        t = b * d - a * e;
        auto edge02 = [&] {
            s = 0;
            t = c * e >= 0 ? T(0) : (-e >= c ? T(1) : -e / c);
        };
        auto edge01 = [&] {
            t = 0;
            s = a * d >= 0 ? T(0) : (-d >= a ? T(1) : -d / a);
        };
        if (s + t <= det) {
            if (s < 0 && t < 0) {
                if (d < 0)
                    edge01();
                else
                    edge02();
            } else if (s < 0) {
                edge02();
            } else if (t < 0) {
                edge01();
            } else {
                const T inv = T(1) / det;
                s *= inv;
                t *= inv;
            }
        } else if (s < 0) {
            const T u0 = b + d, u1 = c + e;
            if (u1 > u0) {
                const T numer = u1 - u0, denom = a - 2 * b + c;
                if (numer >= denom) {
                    s = 1;
                    t = 0;
                } else {
                    s = numer / denom;
                    t = 1 - s;
                }
            } else {
                s = 0;
                t = u1 <= 0 ? T(1) : (e >= 0 ? T(0) : -e / c);
            }
        } else if (t < 0) {
            const T u0 = b + e, u1 = a + d;
            if (u1 > u0) {
                const T numer = u1 - u0, denom = a - 2 * b + c;
                if (numer >= denom) {
                    t = 1;
                    s = 0;
                } else {
                    t = numer / denom;
                    s = 1 - t;
                }
            } else {
                t = 0;
                s = u1 <= 0 ? T(1) : (d >= 0 ? T(0) : -d / a);
            }
        } else {
            const T numer = c + e - b - d;
            if (numer <= 0) {
                s = 0;
                t = 1;
            } else {
                const T denom = a - 2 * b + c;
                if (numer >= denom) {
                    s = 1;
                    t = 0;
                } else {
                    s = numer / denom;
                    t = 1 - s;
                }
            }
        }
    }

    // The projection axes (i, j) of a normal: the two other than its dominant one.
    static void projectionAxes(const Vector<T>& n, int& i, int& j);

private:
    // Raises SizeError unless p and the three vertices have one size of at least 3.
    void checkSpace(const Vector<T>& p, const char* where) const;
};

GEOMETRY_EXTERN_TEMPLATE(Triangle)

#endif
