#ifndef ANALYSIS_DENSITYESTIMATOR_H
#define ANALYSIS_DENSITYESTIMATOR_H

#include <memory>
#include <vector>

#include "foundation/progresssubject.h"

template <class T>
class Vector;
template <class T>
class Shape;
template <class T>
class TriMesh;
template <class T>
class MaskSurface;
template <class T>
class VoxelMatrix;
template <class T>
class BoundingBox;
template <class T>
class Grid;

// A density map of the vertices of several shapes over a three-dimensional box: a
// voxel matrix of nx x ny x nz cells cutting the box evenly, each cell standing for
// its centre. The shapes and the mask surfaces given by the caller are not owned;
// the triangle meshes and surfaces built by setMaskShapes are, and are deleted with
// the estimator. Exists for float, double and long double.
template <class T>
class DensityEstimator : public ProgressSubject
{
public:
    DensityEstimator();
    ~DensityEstimator() override;

    // Lists the shape unless it is already listed (by identity).
    virtual void addShape(Shape<T>& shape);
    // Unlists every entry of the shape.
    virtual void removeShape(Shape<T>& shape);
    // Fills every cell with the estimate over the box, then applies the masks. The
    // map must have a cell and the box a positive width on each of three axes, else
    // SizeError before anything is written. Once the cancel flag is raised the
    // kernel and nearest-neighbour estimates stop at their next progress report and
    // leave the map incomplete.
    virtual void compute(VoxelMatrix<T>& map, const BoundingBox<T>& box) = 0;
    // Sets to 0 every cell whose centre a mask surface rejects (a centre on a surface
    // counts as inside), with progress per row; a raised cancel flag stops it.
    virtual void applyMasks(VoxelMatrix<T>& map, const BoundingBox<T>& box);

    // The virtual removeShape on each shape, from the last to the first.
    void clearShapes();
    // The virtual addShape on each element in order.
    void setShapes(const std::vector<Shape<T>*>& list);
    const std::vector<Shape<T>*>& getShapes() const { return shapes; }

    void addMaskSurface(MaskSurface<T>& surface);
    void removeMaskSurface(MaskSurface<T>& surface);
    void clearMaskSurfaces();
    // A copy of the list, duplicates included.
    void setMaskSurfaces(const std::vector<MaskSurface<T>*>& list);
    const std::vector<MaskSurface<T>*>& getMaskSurfaces() const { return maskSurfaces; }
    // One inside mask per quad mesh of the list, on its triangles (caps included);
    // an element that is not a quad mesh raises TypeError and nothing is added.
    void setMaskShapes(const std::vector<Shape<T>*>& list);

    // The map's values at every vertex of the shapes (trilinear between cell centres,
    // the nearest cell elsewhere), sorted, read at each percentage.
    Vector<T> percentiles(const VoxelMatrix<T>& map, const Grid<T>& grid, const Vector<float>& percentages) const;
    T percentile(const VoxelMatrix<T>& map, const Grid<T>& grid, float percentage) const;

    void setIntensityFlag(bool flag) { intensityFlag = flag; }
    bool getIntensityFlag() const { return intensityFlag; }

protected:
    // SizeError from where unless the box has three axes of positive width and the
    // map a cell on each.
    static void checkGeometry(const VoxelMatrix<T>& map, const BoundingBox<T>& box, const char* where);
    // Per axis, the centres of the map's cells over the box.
    static std::vector<Vector<T>> cellCentres(const VoxelMatrix<T>& map, const BoundingBox<T>& box);

private:
    bool intensityFlag;
    std::vector<Shape<T>*> shapes;
    std::vector<MaskSurface<T>*> maskSurfaces;
    std::vector<std::unique_ptr<TriMesh<T>>> ownedMeshes;
    std::vector<std::unique_ptr<MaskSurface<T>>> ownedSurfaces;
};

extern template class DensityEstimator<float>;
extern template class DensityEstimator<double>;
extern template class DensityEstimator<long double>;

#endif
