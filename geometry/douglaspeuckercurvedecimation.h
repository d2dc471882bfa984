#ifndef GEOMETRY_DOUGLASPEUCKERCURVEDECIMATION_H
#define GEOMETRY_DOUGLASPEUCKERCURVEDECIMATION_H

#include <utility>
#include <vector>

#include "geometry/geometryinstantiate.h"
#include "linalg/vorlavector.h"

template <class T>
class Curve;
template <class T>
class Edge;

// Douglas-Peucker decimation in the plane of coordinates 0 and 1: a vertex is kept
// when it lies farther than the tolerance from the chord of the range being split.
// The result holds copies of the kept vertices on a server of its own, of space 2.
// An object runs one decimation at a time (its distance buffer is shared).
template <class T>
class DouglasPeuckerCurveDecimation
{
public:
    DouglasPeuckerCurveDecimation() : tolerance_(0) {}
    ~DouglasPeuckerCurveDecimation() {}

    // A negative tolerance counts as 0.
    void setTolerance(int tolerance) { tolerance_ = tolerance; }

    // An empty curve and a closed curve of one vertex stay as they are.
    void apply(Curve<T>& curve);
    // The split between vertex indexes a and b: flags the vertices between them that
    // it keeps. Expects the distance buffer sized by apply(Curve&).
    void apply(const Curve<T>& curve, Vector<bool>& keep, int a, int b);
    // Distances of the vertices strictly between a and b to the line through them.
    void findVerticesDistances(const Curve<T>& curve, int a, int b);
    // Distance of a point to the infinite line through the edge's two vertices; when
    // they coincide, the distance to that point.
    float findVertexDistance(const Vector<T>& point, const Edge<T>& edge) const;
    // Closed curves: re-tests the last vertex, then (if kept) vertex 0.
    void postProcess(Curve<T>& curve, Vector<bool>& keep);

private:
    float tolerance() const { return tolerance_ > 0 ? static_cast<float>(tolerance_) : 0.0f; }

    // The split of apply(Curve&) on the coordinates as floats, with the flags in keep_.
    void split(int a, int b);

    int tolerance_;
    Vector<float> distances_;
    // Reused by every apply(Curve&): the coordinates 0 and 1 converted to float, the
    // keep flags and the ranges still to split.
    std::vector<float> x_, y_;
    std::vector<char> keep_;
    std::vector<std::pair<int, int>> ranges_;
};

GEOMETRY_EXTERN_TEMPLATE(DouglasPeuckerCurveDecimation)

#endif
