#ifndef GEOMETRY_CURVESTACK_H
#define GEOMETRY_CURVESTACK_H

#include <iosfwd>
#include <string>

#include "geometry/curve.h"
#include "geometry/geometryinstantiate.h"
#include "geometry/vertexstack.h"

template <class T>
class QuadMesh;

// Stack of planar contours: levels that are curves of one closure, every level open
// or every level closed, normally on the stack's one server. A level inserted from
// elsewhere keeps the server of the curve it was copied from.
template <class T>
class CurveStack : public VertexStack<T>
{
public:
    CurveStack() : open_(false) {}
    // One new server of height x width vertices (coordinates not set); level i
    // indexes vertices i.width to i.width + width - 1.
    CurveStack(int space, int height, int width, int capacity, int growth, bool open);
    // Wraps any vertex stack: its server and one curve per level on the level's indexes.
    CurveStack(const VertexStack<T>& stack, bool open);
    CurveStack(const CurveStack<T>& other);
    // An empty stack that loads the named shape file; the name stays empty.
    explicit CurveStack(const std::string& fileName);
    ~CurveStack() override;

    using VertexStack<T>::operator=;
    CurveStack<T>& operator=(const CurveStack<T>& other);
    // The source must be a curve stack (else std::bad_cast, this stack unchanged).
    void assign(const VertexClient<T>& other) override;

    CurveStack<T>* clone() const override { return new CurveStack<T>(*this); }
    int getShapeType() const override { return open_ ? 3 : 2; }
    // The vertex-stack body; code 3 makes the stack and its levels open, any other
    // code closed.
    int read(std::istream& in) override;

    using VertexStack<T>::append;
    using VertexStack<T>::prepend;
    void append(const Vertices<T>& curve) override;
    void prepend(const Vertices<T>& curve) override;
    // Inserts a copy of the curve before position (the count appends); the curve must
    // be a curve (else std::bad_cast) of the stack's closure (else TypeError).
    void insert(int position, const Vertices<T>& curve);
    Curve<T>* newLevel() const override;

    // Levels, without bounds checks; a level that is not a curve raises std::bad_cast.
    using VertexStack<T>::operator[];
    Curve<T>& operator[](int i) { return level(i); }
    const Curve<T>& operator[](int i) const { return level(i); }
    Curve<T>& level(int i);
    const Curve<T>& level(int i) const;
    // SizeError for an empty stack.
    Curve<T>& getFirstCurve();
    const Curve<T>& getFirstCurve() const;
    Curve<T>& getLastCurve();
    const Curve<T>& getLastCurve() const;

    bool isOpen() const { return open_; }
    void setOpen(bool open);

    // Whether two successive levels start at the same third coordinate (levels whose
    // first vertex has none are passed over).
    bool isBranching() const;
    // For every vertex, the level and position of the other stack's nearest vertex.
    CurveStack<int> closestPointMap(const CurveStack<T>& other) const;

    // Resampling into quad meshes; z is the third coordinate. Fills the sized mesh:
    // every level resampled to the mesh's width and aligned cyclically on the one
    // before, then every column resampled to the mesh's height. The mesh takes the
    // stack's open flag.
    void resample(QuadMesh<T>& mesh) const;
    // A new mesh of the stack's space, height levels of width points, filled as above;
    // SizeError, before allocating, for negative sizes or more coordinates than an int counts.
    QuadMesh<T> resample(int height, int width) const;
    // The mesh re-sliced at the heights of the levels: dimension 3, one level per
    // level, the mesh's width and open flag; the mesh needs two levels at least.
    QuadMesh<T> interpolate(const QuadMesh<T>& mesh) const;
    // Per level, the largest distance from its vertices to the nearest vertex of the
    // re-sliced mesh.
    Vector<T> resamplingError(const QuadMesh<T>& mesh) const;
    // The smallest width, with its height, whose largest resampling error is within
    // tolerance (doubling, then bisection); returns that error.
    T optimalResampling(T tolerance, unsigned int& height, unsigned int& width) const;

private:
    bool open_;
};

GEOMETRY_EXTERN_TEMPLATE(CurveStack)

#endif
