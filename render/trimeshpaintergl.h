#ifndef RENDER_TRIMESHPAINTERGL_H
#define RENDER_TRIMESHPAINTERGL_H

#include "render/verticespaintergl.h"

template <class T>
class TriMesh;

// Draws a triangle mesh as lit triangles with its stored normals and colours, as
// its edges, or as its vertices. The smoothing attribute smooths the mesh's own
// normals when it changes.
template <class T>
class TriMeshPainterGL : public VerticesPainterGL<T>
{
public:
    TriMeshPainterGL();
    ~TriMeshPainterGL() override;

    bool isOpaque() const override;
    // Triangle meshes only (TypeError otherwise, nothing changed).
    void setShape(const Shape<T>& shape) override;
    void setAttributes(const ShapePainterAttributesGL& attributes) override;
    void glDrawShape() const override;
    // All triangles in one batch; triangles with a corner past the vertices are
    // passed, a corner without normal gets (0, 0, 0), a colour mesh of another
    // vertex count is ignored.
    void glDrawSurface() const;
    // Every triangle's three edges in one batch (shared edges twice).
    void glDrawMesh() const;

private:
    const TriMesh<T>& mesh() const;
};

extern template class TriMeshPainterGL<float>;
extern template class TriMeshPainterGL<double>;
extern template class TriMeshPainterGL<long double>;

#endif
