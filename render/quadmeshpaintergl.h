#ifndef RENDER_QUADMESHPAINTERGL_H
#define RENDER_QUADMESHPAINTERGL_H

#include <vector>

#include "geometry/quadmesh.h"
#include "render/curvestackpaintergl.h"

// Draws a quadrangular mesh as lit triangle strips, as grid lines, or as its
// levels; then the caps the attributes ask for. The vertex normals of the strips
// are those of the mesh as it is when first drawn after setShape: a painter whose
// mesh is never drawn as a surface never computes them.
template <class T>
class QuadMeshPainterGL : public CurveStackPainterGL<T>
{
public:
    QuadMeshPainterGL();
    ~QuadMeshPainterGL() override;

    bool isOpaque() const override;
    // Quadrangular meshes only (TypeError otherwise, nothing changed); the vertex
    // normals are computed again when next needed.
    void setShape(const Shape<T>& shape) override;
    void glDrawShape() const override;
    void glDrawSurface() const;

    // The four stages of the normal computation, in this order; they change only
    // the cached normals.
    void allocateNormalBuffer() const;
    void computeNormalBuffer() const;
    void computeNormals() const;
    void deleteNormalBuffer() const;

protected:
    // One unit (or zero) normal per mesh vertex, at the vertex's level and column;
    // computed here when setShape has been called since they last were.
    const QuadMesh<T>& normalMesh() const;

private:
    const QuadMesh<T>& mesh() const { return static_cast<const QuadMesh<T>&>(*this->getShape()); }
    // Whether every level holds the first level's number of vertices.
    bool isRegular() const;
    // Entry e of row r (-1 .. n-1) of the triangle-normal table.
    T* entry(int r, int e) const { return &normalBuffer_[(static_cast<std::size_t>(r + 1) * rowLength_ + e) * 3]; }

    // The normals as the four stages above compute them; a cache of the drawing.
    mutable QuadMesh<T> normalMesh_;
    mutable bool normalsStale_;
    // (n + 1) rows of 2w + 2 three-component normals, contiguous; only while the
    // normals are computed.
    mutable std::vector<T> normalBuffer_;
    mutable std::size_t rowLength_;
};

extern template class QuadMeshPainterGL<float>;
extern template class QuadMeshPainterGL<double>;
extern template class QuadMeshPainterGL<long double>;

#endif
