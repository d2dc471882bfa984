#ifndef GEOMETRY_CURVEDECIMATION_H
#define GEOMETRY_CURVEDECIMATION_H

template <class T>
class Curve;

// Removal, in place, of the vertices of an integer curve that lie exactly on the line
// through their two neighbours (coordinates 0 and 1). A pass walks backwards from the
// last vertex (a closed curve tests it against vertex 0); vertex 0 and the last vertex
// of an open curve are never tested. Exists for int only.
template <class T>
class CurveDecimation
{
public:
    CurveDecimation() : recursive_(false) {}
    ~CurveDecimation() {}

    // Repeat the pass while the previous one removed a vertex.
    void setRecursive(bool recursive) { recursive_ = recursive; }
    bool isRecursive() const { return recursive_; }

    void apply(Curve<T>& curve);

private:
    bool recursive_;
};

extern template class CurveDecimation<int>;

#endif
