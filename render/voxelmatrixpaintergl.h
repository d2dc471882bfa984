#ifndef RENDER_VOXELMATRIXPAINTERGL_H
#define RENDER_VOXELMATRIXPAINTERGL_H

#include "geometry/boundingbox.h"
#include "render/paintergl.h"
#include "render/shapepainterattributesgl.h"

template <class T>
class VoxelMatrix;

// Draws a voxel matrix as one symbol per voxel at the cell centres of a grid over
// a box, sized by the voxel's value: the largest value gets 0.45 times the
// narrowest cell width. Voxels of size 0 or less are not drawn, nor is anything
// when the largest value is not positive, without matrix or without a 3-D box.
template <class T>
class VoxelMatrixPainterGL : public PainterGL<T>
{
public:
    VoxelMatrixPainterGL();
    ~VoxelMatrixPainterGL() override;

    // The box set, whatever the matrix holds.
    BoundingBox<T> boundingBox() const override { return box_; }
    void glDraw() const override;

    void setAttributes(const ShapePainterAttributesGL& attributes) { attributes_ = attributes; }
    const ShapePainterAttributesGL& getAttributes() const { return attributes_; }
    // The matrix stays the caller's.
    void setVoxelMatrix(const VoxelMatrix<T>& matrix) { matrix_ = &matrix; }
    const VoxelMatrix<T>* getVoxelMatrix() const { return matrix_; }
    void setBoundingBox(const BoundingBox<T>& box) { box_ = box; }

private:
    ShapePainterAttributesGL attributes_;
    const VoxelMatrix<T>* matrix_;
    BoundingBox<T> box_;
};

extern template class VoxelMatrixPainterGL<float>;
extern template class VoxelMatrixPainterGL<double>;
extern template class VoxelMatrixPainterGL<long double>;

#endif
