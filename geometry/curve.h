#ifndef GEOMETRY_CURVE_H
#define GEOMETRY_CURVE_H

#include <iosfwd>
#include <string>
#include <vector>

#include "geometry/concreteedgeiterator.h"
#include "geometry/geometryinstantiate.h"
#include "geometry/vertices.h"

template <class T>
class Edge;

// Polygonal curve: a point list that is an open polyline or a closed polygon (with
// an implicit closing edge from the last vertex back to the first). Copies share the
// vertex server until one of them detaches.
//
// Planar operations take two coordinate indexes (i, j): coordinate i is the abscissa,
// j the ordinate; the other coordinates are ignored. A signed area is positive when
// the polygon turns from axis i towards axis j.
template <class T>
class Curve : public Vertices<T>
{
public:
    // Edge walk: (P0, P1), ..., (P(n-2), P(n-1)), then (P(n-1), P0) for a closed
    // curve; none for fewer than two vertices. One edge object serves the whole pass,
    // on the curve's own server; advancing rewrites its two indexes.
    class __ConcreteEdgeIterator : public ConcreteEdgeIterator<T>
    {
    public:
        explicit __ConcreteEdgeIterator(const Curve<T>& curve);
        ~__ConcreteEdgeIterator() override;
        void operator++(int) override;
        void rewind() override;

        // Same curve object and same position; the other must be a curve edge walk
        // (else std::bad_cast).
        bool operator==(const ConcreteEdgeIterator<T>& other) const;
        bool operator!=(const ConcreteEdgeIterator<T>& other) const { return !(*this == other); }
        // This edge comes just before the other's (the closing edge before the first).
        bool isPrevious(const __ConcreteEdgeIterator& other) const;
        bool isNext(const __ConcreteEdgeIterator& other) const { return other.isPrevious(*this); }
        bool isAdjacent(const __ConcreteEdgeIterator& other) const { return isPrevious(other) || isNext(other); }

        // Curve position of the current edge's first vertex.
        int getPosition() const { return position_; }

    private:
        void release();

        int position_;
        const Curve<T>* curve_;
        bool closingPending_;
    };

    // The refusals of vertices that lack the coordinates of a plane: by the readers
    // of curve files (FileFormatError) and by the planar operations (SizeError).
    static constexpr const char* planarWhat = "Curve vertices need two coordinates at the least";
    static constexpr const char* axesWhat = "The axes exceed the coordinates of the vertices";

    Curve() : open_(false) {}
    Curve(int space, int size, int capacity, int growth, bool open);
    Curve(const Vertices<T>& points, bool open);
    Curve(const Curve<T>& other);
    // An empty closed curve that loads the named shape file; the name stays empty.
    explicit Curve(const std::string& fileName);
    ~Curve() override;

    using Vertices<T>::operator=;
    Curve<T>& operator=(const Curve<T>& other);
    // The source must be a curve (else std::bad_cast, this curve unchanged).
    void assign(const VertexClient<T>& source) override;

    Curve<T>* clone() const override { return new Curve<T>(*this); }
    int getShapeType() const override { return open_ ? 1 : 0; }
    // The point-list body; code 1 makes the curve open, any other code closed.
    // Vertices of fewer than two coordinates are refused.
    int read(std::istream& in) override;
    ConcreteEdgeIterator<T>* edgeIterator() override;
    ConcreteEdgeIterator<T>* edgeIterator() const override;

    void setOpen(bool open) { open_ = open; }
    bool isOpen() const { return open_; }
    bool isClosed() const { return !open_; }

    // Planar geometry. length() and closestPoint() use every coordinate; they and
    // normals() are not available for int. The operations on a plane (i, j) raise
    // SizeError when an axis is negative or some vertex (or the point) lacks it.
    T length() const;
    T twiceArea(int i, int j) const;
    bool isClockwise(int i, int j) const;
    void setClockwise(bool clockwise, int i, int j);
    // Crossing parity along a ray towards increasing coordinate i; a vertex is inside,
    // and of an edge the lower end counts, the upper end not.
    bool contains(const Vector<T>& point, int i, int j) const;
    bool contains(const Curve<T>& other, int i, int j) const;
    // Nearest point of the curve and its distance; -1 (closest unchanged) without edges.
    T closestPoint(const Vector<T>& point, Vector<T>& closest) const;
    // Unit normals, one per vertex, on a server of dimension 2.
    Vertices<T> normals(int i, int j) const;
    // Squared distance of every vertex to the centre of gravity.
    Vector<T> signature() const;

    // Resampling at equal arc-length steps over every coordinate, the new vertices on
    // the source's edges. A closed curve starts at vertex 0 and divides its perimeter
    // into n steps; an open one keeps both ends and divides its length into n - 1.
    // The target's vertex count is n; its vertices are written on its own server.
    // The closed form and the error measure are not available for int.
    Curve<T> resample(int n) const;
    void resample(Curve<T>& target) const;
    void resamplePolygon(Curve<T>& target) const;
    void resamplePolyline(Curve<T>& target) const;
    // Distance, in the plane (i, j), of every vertex to the line through the edge of
    // the reference that corresponds to it by arc length.
    void resamplingError(const Curve<T>& reference, Vector<T>& errors, int i, int j) const;

    // Intersections, splitting and joining. Segments meet when their projections on
    // (i, j) have a common point, touching ends included; parallel ones never meet.
    bool intersects(const Curve<T>& other, int i, int j) const;
    bool selfIntersects(int i, int j);
    // Edge positions of this curve, one per meeting pair, non-decreasing.
    std::vector<int> intersectionIndexes(const Curve<T>& other, int i, int j) const;
    // Pieces cut along the pairs (a_k, b_k) of crossed edges, each on its own server.
    std::vector<Curve<T>> split(const std::vector<int>& indexes) const;
    std::vector<Curve<T>> split(const Curve<T>& other, int i, int j) const;
    // Closed curve running through both, bridged at their closest vertices.
    Curve<T> join(const Curve<T>& other) const;

private:
    // SizeError unless every vertex has the coordinates i and j.
    void requireAxes(int i, int j, const char* where) const;
    int numEdges() const;
    bool containsPoint(const Vector<T>& point, int i, int j) const;

    bool open_;
};

GEOMETRY_EXTERN_TEMPLATE(Curve)

#endif
