#ifndef RENDER_QUADMESHPAINTERGL_H
#define RENDER_QUADMESHPAINTERGL_H

#include <vector>

#include "geometry/quadmesh.h"
#include "render/curvestackpaintergl.h"

// Draws a quadrangular mesh as lit triangle strips with vertex normals computed
// when the shape is set, as grid lines, or as its levels; then the caps the
// attributes ask for.
template <class T>
class QuadMeshPainterGL : public CurveStackPainterGL<T>
{
public:
    QuadMeshPainterGL();
    ~QuadMeshPainterGL() override;

    bool isOpaque() const override;
    // Quadrangular meshes only (TypeError otherwise, nothing changed); computes
    // the vertex normals.
    void setShape(const Shape<T>& shape) override;
    void glDrawShape() const override;
    void glDrawSurface() const;

    void allocateNormalBuffer();
    void computeNormalBuffer();
    void computeNormals();
    void deleteNormalBuffer();

protected:
    // One unit (or zero) normal per mesh vertex, at the vertex's level and column.
    QuadMesh<T> normalMesh_;

private:
    const QuadMesh<T>& mesh() const { return static_cast<const QuadMesh<T>&>(*this->getShape()); }
    // Whether every level holds the first level's number of vertices.
    bool isRegular() const;
    // Entry e of row r (-1 .. n-1) of the triangle-normal table.
    T* entry(int r, int e) { return &normalBuffer_[(static_cast<std::size_t>(r + 1) * rowLength_ + e) * 3]; }

    // (n + 1) rows of 2w + 2 three-component normals, contiguous; only while
    // setShape runs.
    std::vector<T> normalBuffer_;
    std::size_t rowLength_;
};

extern template class QuadMeshPainterGL<float>;
extern template class QuadMeshPainterGL<double>;
extern template class QuadMeshPainterGL<long double>;

#endif
