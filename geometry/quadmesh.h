#ifndef GEOMETRY_QUADMESH_H
#define GEOMETRY_QUADMESH_H

#include <iosfwd>
#include <string>
#include <vector>

#include "geometry/curvestack.h"
#include "geometry/geometryinstantiate.h"

template <class T>
class TriMesh;

// Surface over a stack of curves that all have the mesh's width, so that point j of
// curve i and point j of curve i + 1 are neighbours. A closed mesh may be closed at
// its first and last curves by caps: ten-curve meshes it owns, also listed among its
// extensions. Optional vertex colours: a mesh of the same height and width whose
// points hold red, green and blue components. Files hold only the curves.
template <class T>
class QuadMesh : public CurveStack<T>
{
public:
    QuadMesh();
    // height curves of width points on a new store (coordinates not set).
    QuadMesh(int space, int height, int width, int capacity, int growth, bool open);
    // Shares the stack's storage; every curve must have the first one's size.
    explicit QuadMesh(const CurveStack<T>& stack);
    // Shares the storage; deep copies of the caps and colours.
    QuadMesh(const QuadMesh<T>& other);
    // An empty mesh that loads the named shape file.
    explicit QuadMesh(const std::string& fileName);
    ~QuadMesh() override;

    using CurveStack<T>::operator=;
    QuadMesh<T>& operator=(const QuadMesh<T>& other);
    void detach() override;

    QuadMesh<T>* clone() const override { return new QuadMesh<T>(*this); }
    int getShapeType() const override { return this->isOpen() ? 5 : 4; }
    // Curve-by-curve sum or difference with another quad mesh (else std::bad_cast)
    // of the same height, caps included.
    void operator+=(const Shape<T>& shape) override;
    void operator-=(const Shape<T>& shape) override;
    // The vertex-stack body; code 5 makes the mesh open, any other code closed.
    int read(std::istream& in) override;

    int getWidth() const;

    bool hasBeginCap() const { return beginCap_ != nullptr; }
    bool hasEndCap() const { return endCap_ != nullptr; }
    bool hasAnyCap() const { return beginCap_ || endCap_; }
    bool hasAllCaps() const { return beginCap_ && endCap_; }
    QuadMesh<T>* getBeginCap() { return beginCap_; }
    const QuadMesh<T>* getBeginCap() const { return beginCap_; }
    QuadMesh<T>* getEndCap() { return endCap_; }
    const QuadMesh<T>* getEndCap() const { return endCap_; }

    bool hasVertexColors() const { return vertexColors_ != nullptr; }
    QuadMesh<int>* getVertexColors() { return vertexColors_; }
    const QuadMesh<int>* getVertexColors() const { return vertexColors_; }
    // Adopts the colour mesh when its height and width match (else SizeError, no
    // colours, the caller keeps it); null removes the colours. The colours of
    // another mesh are copied, never owned twice.
    void setVertexColors(QuadMesh<int>* colors);

    // Caps on the first or last curve of a closed mesh; nothing for an open one.
    void buildBeginCap();
    void buildEndCap();
    void buildCaps();
    void destroyBeginCap();
    void destroyEndCap();
    void destroyCaps();
    // Splices the caps' curves in (h + 18 curves with both caps) and drops the caps.
    void extendToCaps();

    // Curve insertion keeping the width (else SizeError); an insertion at an end
    // drops the cap there.
    void prepend(const Curve<T>& curve);
    void append(const Curve<T>& curve);
    void insert(int position, const Curve<T>& curve);

    // Matching, averaging and comparison. Shifts re-origin curves cyclically: shift s
    // makes old point (j + s) mod width the new point j.
    // The shift that best aligns this closed mesh onto the other of the same height
    // and width: the largest sum over curves and positions of the dot products of
    // this mesh's point (j + s) mod width with the other's point j, summed in T (in
    // 64 bits for int); ties go to the smallest shift.
    unsigned int findMatch(const QuadMesh<T>& other) const;
    // Applies findMatch's shift to every curve, the caps' curves and those of the
    // colour mesh and its caps; returns it.
    unsigned int match(const QuadMesh<T>& other);
    // Point-wise mean (caps only where every mesh has them, the first mesh's colours);
    // a mesh without curves for an empty list.
    static QuadMesh<T> mean(const std::vector<const QuadMesh<T>*>& meshes);
    // Per curve and position of the mean, the mean squared distance of the meshes'
    // points to it: NaN cells (0 for int) for an empty list. Every mesh must reach
    // the mean's curves and positions (else SizeError).
    static Matrix<T> varianceMap(const QuadMesh<T>& mean, const std::vector<const QuadMesh<T>*>& meshes);
    // Per point, the curve and position of the other mesh's nearest point.
    QuadMesh<int> closestPointMap(const QuadMesh<T>& other) const;
    // A colour mesh of the matrix's rows and columns: each value's index on the
    // matrix's range, floor((v - min) / (max - min) x 255) (0 without a range or for
    // NaN), looked up in three colour tables of at least 256 entries each (the red,
    // green and blue tables of a colour map).
    static QuadMesh<int> buildVertexColors(const Matrix<T>& values, const Vector<unsigned char>& red,
                                           const Vector<unsigned char>& green, const Vector<unsigned char>& blue);
    // The quad grid as triangles, caps excluded: vertex i x width + j is point j of
    // curve i. The flag has no effect. Not available for int.
    TriMesh<T> toTriMesh(const bool forMask) const;

protected:
    // Every curve must have the first one's size.
    void checkBody(int space, const std::vector<int>& sizes) const override;

private:
    void buildCap(const Curve<T>& curve, QuadMesh& cap);
    void checkWidth(const Curve<T>& curve, const char* where) const;
    void addOrSubtract(const Shape<T>& shape, bool add);

    template <class U>
    friend class QuadMesh;
    // Takes the colour mesh and marks it as this mesh's.
    void holdColors(QuadMesh<int>* colors);

    QuadMesh<int>* vertexColors_;
    QuadMesh<T>* beginCap_;
    QuadMesh<T>* endCap_;
    // The mesh whose colour mesh this mesh is, if any; copies start without.
    const void* colorsOf_ = nullptr;
};

GEOMETRY_EXTERN_TEMPLATE(QuadMesh)

#endif
