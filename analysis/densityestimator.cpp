/*
 * Keeps the lists of shapes and mask surfaces that a density estimate works with, and does the
 * work around the estimate itself, which derived classes supply through compute. Masks act on a
 * map that is already filled: applyMasks takes each cell for its centre point and zeroes the cells
 * that a mask rejects. percentiles goes the other way, from the vertices of the listed shapes to
 * interpolated map values. Both lists hold plain pointers, so whatever the caller lists has to
 * outlive its entry.
 */
#include "analysis/densityestimator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "geometry/constvertexiterator.h"
#include "geometry/grid.h"
#include "geometry/masksurface.h"
#include "geometry/quadmesh.h"
#include "geometry/shape.h"
#include "geometry/trimesh.h"
#include "geometry/trimeshquery.h"
#include "imaging/linearinterpolation.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlavector.h"

template <class T>
DensityEstimator<T>::DensityEstimator() : intensityFlag(false)
{
}

// The qualified call picks this class's removeShape without virtual dispatch, as the derived part
// is already gone at this point. The members follow in reverse order of declaration, so the owned
// surfaces are deleted before the meshes they were given.
template <class T>
DensityEstimator<T>::~DensityEstimator()
{
    while (!shapes.empty()) DensityEstimator<T>::removeShape(*shapes.back());
}

template <class T>
void DensityEstimator<T>::addShape(Shape<T>& shape)
{
    if (std::find(shapes.begin(), shapes.end(), &shape) == shapes.end()) shapes.push_back(&shape);
}

template <class T>
void DensityEstimator<T>::removeShape(Shape<T>& shape)
{
    shapes.erase(std::remove(shapes.begin(), shapes.end(), &shape), shapes.end());
}

// The loop ends only because each call shortens the list, so an override of removeShape has to
// pass the shape on to this class's version.
template <class T>
void DensityEstimator<T>::clearShapes()
{
    while (!shapes.empty()) removeShape(*shapes.back());
}

// Adds to the shapes already listed, whereas setMaskSurfaces overwrites its list.
template <class T>
void DensityEstimator<T>::setShapes(const std::vector<Shape<T>*>& list)
{
    for (Shape<T>* shape : list) addShape(*shape);
}

template <class T>
void DensityEstimator<T>::addMaskSurface(MaskSurface<T>& surface)
{
    if (std::find(maskSurfaces.begin(), maskSurfaces.end(), &surface) == maskSurfaces.end())
        maskSurfaces.push_back(&surface);
}

template <class T>
void DensityEstimator<T>::removeMaskSurface(MaskSurface<T>& surface)
{
    maskSurfaces.erase(std::remove(maskSurfaces.begin(), maskSurfaces.end(), &surface), maskSurfaces.end());
}

template <class T>
void DensityEstimator<T>::clearMaskSurfaces()
{
    // Only the list is emptied: surfaces built by setMaskShapes stay in ownedSurfaces, so pointers
    // to them remain valid.
    maskSurfaces.clear();
}

template <class T>
void DensityEstimator<T>::setMaskSurfaces(const std::vector<MaskSurface<T>*>& list)
{
    maskSurfaces = list;
}

template <class T>
void DensityEstimator<T>::setMaskShapes(const std::vector<Shape<T>*>& list)
{
    std::vector<const QuadMesh<T>*> meshes;
    for (Shape<T>* shape : list) {
        // A null element fails this cast too and raises the same error.
        const auto* mesh = dynamic_cast<const QuadMesh<T>*>(shape);
        if (!mesh)
            raise<TypeError>("void DensityEstimator<T>::setMaskShapes(const std::vector<Shape<T>*>&)",
                             "A mask shape is not a quad mesh");
        meshes.push_back(mesh);
    }
    // Every mesh is built before any is listed, so that a failure adds nothing.
    std::vector<std::unique_ptr<TriMesh<T>>> built;
    for (const QuadMesh<T>* mesh : meshes) {
        if (mesh->hasAnyCap()) {
            // The caller's mesh is only read, so the caps are worked into a copy.
            QuadMesh<T> copy(*mesh);
            copy.detach();
            copy.extendToCaps();
            built.push_back(std::make_unique<TriMesh<T>>(copy.toTriMesh(true)));
        } else {
            built.push_back(std::make_unique<TriMesh<T>>(mesh->toTriMesh(true)));
        }
    }
    for (std::unique_ptr<TriMesh<T>>& mesh : built) {
        auto surface = std::make_unique<MaskSurface<T>>();
        surface->setTriMesh(*mesh);
        // An inside mask zeroes what lies outside it, so after two shapes only the cells inside
        // both keep their values.
        surface->setInsideMask(true);
        // Moving the pointer hands over ownership but leaves the mesh where it is, so the address
        // seen by setTriMesh stays good. The same holds for the surface, listed just before its
        // own move.
        ownedMeshes.push_back(std::move(mesh));
        addMaskSurface(*surface);
        ownedSurfaces.push_back(std::move(surface));
    }
}

template <class T>
void DensityEstimator<T>::checkGeometry(const VoxelMatrix<T>& map, const BoundingBox<T>& box, const char* where)
{
    if (box.getVertex1().getSize() != 3 || box.getVertex2().getSize() != 3)
        raise<SizeError>(where, "The box is not three-dimensional");
    for (int a = 0; a < 3; ++a) {
        // getSize counts the axes from 1, width from 0.
        if (map.getSize(a + 1) < 1) raise<SizeError>(where, "The map needs at least one cell on every axis");
        // Written as a negation so that a NaN width is refused along with zero and negative ones.
        if (!(box.width(a) > T(0))) raise<SizeError>(where, "The box needs a positive width on every axis");
    }
}

template <class T>
std::vector<Vector<T>> DensityEstimator<T>::cellCentres(const VoxelMatrix<T>& map, const BoundingBox<T>& box)
{
    // Reached without the estimators' checks only from applyMasks.
    if (box.getVertex1().getSize() != 3 || box.getVertex2().getSize() != 3)
        raise<SizeError>("void DensityEstimator<T>::applyMasks(VoxelMatrix<T>&, const BoundingBox<T>&)",
                         "The box is not three-dimensional");
    // A side from 0 to 10 cut into 5 cells has its centres at 1, 3, 5, 7 and 9.
    Grid<T> grid;
    grid.setBoundingBox(box);
    grid.setSize(map.getSize());
    std::vector<Vector<T>> centres;
    grid.centers(centres);
    return centres;
}

template <class T>
void DensityEstimator<T>::applyMasks(VoxelMatrix<T>& map, const BoundingBox<T>& box)
{
    const int nx = map.getSize1();
    const int ny = map.getSize2();
    const int nz = map.getSize3();
    const std::vector<Vector<T>> centres = this->cellCentres(map, box);
    const Vector<T>& cx = centres[0];
    const Vector<T>& cy = centres[1];
    const Vector<T>& cz = centres[2];
    notifyStarted("Applying masks onto density map");
    // One query per mask is set up before the cell loop and reused for every cell. A mask without
    // a mesh therefore raises before any cell is written.
    std::vector<TriMeshQuery<T>> queries(maskSurfaces.size());
    for (std::size_t m = 0; m < maskSurfaces.size(); ++m) {
        const TriMesh<T>* mesh = maskSurfaces[m]->getTriMesh();
        if (!mesh)
            raise<UsageError>("void DensityEstimator<T>::applyMasks(VoxelMatrix<T>&, const BoundingBox<T>&)",
                              "A mask surface has no triangle mesh");
        queries[m].setTriMesh(*mesh);
    }
    // A centre on a mask's surface counts as inside, on every face alike: the inside
    // test leaves the faces whose minimum equals the point's coordinate outside, so
    // the surface itself is tested by its distance, zero within rounding.
    std::vector<BoundingBox<T>> boxes;
    for (std::size_t m = 0; m < maskSurfaces.size(); ++m) boxes.push_back(maskSurfaces[m]->getTriMesh()->boundingBox());
    Vector<T> nearest(3);
    auto inside = [&](std::size_t m, const Vector<T>& point) {
        if (queries[m].contains(point)) return true;
        // The tolerance follows the largest coordinate, but never drops below that for 1. In
        // double, a point with largest coordinate 100 gets 16 x 2.2e-16 x 100, about 3.6e-13.
        T scale = T(1);
        for (int a = 0; a < 3; ++a) scale = std::max(scale, T(std::fabs(point[a])));
        const T tolerance = T(16) * std::numeric_limits<T>::epsilon() * scale;
        const Vector<T>& lo = boxes[m].getVertex1();
        const Vector<T>& hi = boxes[m].getVertex2();
        // A point outside the widened box cannot lie on the surface, which spares it the distance
        // query.
        for (int a = 0; a < 3; ++a)
            if (!(point[a] >= lo[a] - tolerance && point[a] <= hi[a] + tolerance)) return false;
        return queries[m].closestPoint(point, nearest) <= tolerance;
    };
    Vector<T> p(3);
    for (int i = 0; i < nx; ++i) {
        p[0] = cx[i];
        for (int j = 0; j < ny; ++j) {
            p[1] = cy[j];
            for (int k = 0; k < nz; ++k) {
                p[2] = cz[k];
                // One rejecting mask settles the cell. An inside mask rejects centres outside its
                // mesh, any other mask those inside it or on its surface; with no mask listed the
                // map stays as it is.
                for (std::size_t m = 0; m < queries.size(); ++m)
                    if (inside(m, p) != maskSurfaces[m]->isInsideMask()) {
                        map(i, j, k) = T(0);
                        break;
                    }
            }
        }
        // Reported after a whole row of the first axis, so a cancelled run has masked rows 0 to i
        // and left the later ones untouched, without a finish notice.
        notifyProgressed(static_cast<unsigned int>(i), static_cast<unsigned int>(nx));
        if (this->isCanceled()) return;
    }
    notifyFinished("");
}

template <class T>
Vector<T> DensityEstimator<T>::percentiles(const VoxelMatrix<T>& map, const Grid<T>& grid,
                                           const Vector<float>& percentages) const
{
    static const char* where =
        "Vector<T> DensityEstimator<T>::percentiles(const VoxelMatrix<T>&, const Grid<T>&, const Vector<float>&) const";
    // Counted first because sample is allocated once and then filled by index; the vertex walk
    // below has to yield exactly this many.
    std::size_t total = 0;
    for (const Shape<T>* shape : shapes) total += static_cast<std::size_t>(shape->getNumVertices());
    Vector<T> sample(static_cast<unsigned int>(total));
    // Without vertices the map and the grid are neither checked nor read.
    if (total > 0) {
        if (!grid.isValid() || grid.getSize().getSize() != 3 || map.getSize1() < 1 || map.getSize2() < 1 ||
            map.getSize3() < 1)
            raise<SizeError>(where, "The map and its grid need at least one cell on each of three axes");
        const Vector<T> r = grid.resolutions();
        // The centre of the first cell on each axis is the origin of the index coordinates
        // computed below.
        T c0[3];
        for (int a = 0; a < 3; ++a) {
            const Vector<T> c = grid.centers(a);
            if (c.getSize() < 1) raise<SizeError>(where, "The map and its grid need at least one cell on each of three axes");
            c0[a] = c[0];
        }
        const LinearInterpolation<T> interpolation;
        int n = 0;
        for (const Shape<T>* shape : shapes)
            for (ConstVertexIterator<T> it(*shape); it.current(); it++) {
                const Vector<T>& v = *it.current();
                if (v.getSize() != 3)
                    raise<SizeError>("Vector<T> Vector<T>::operator-(const Vector&) const", "Incompatible vector dimensions");
                float a[3];
                // Turns a position into a fractional cell index: with cells 2 wide and the first
                // centre at 1, a vertex at 4 gives 1.5, halfway between cells 1 and 2.
                for (int d = 0; d < 3; ++d) a[d] = static_cast<float>((v[d] - c0[d]) / r[d]);
                sample[n++] = interpolation.eval(a[0], a[1], a[2], map);
            }
        // Sorted once, outside the loop that reads it at each percentage.
        sample.sort();
    }
    Vector<T> result(static_cast<unsigned int>(percentages.getSize()));
    for (int p = 0; p < percentages.getSize(); ++p) result[p] = sample.percentile(percentages[p]);
    return result;
}

template <class T>
T DensityEstimator<T>::percentile(const VoxelMatrix<T>& map, const Grid<T>& grid, float percentage) const
{
    Vector<float> one(1);
    one[0] = percentage;
    return percentiles(map, grid, one)[0];
}

// The member bodies are in this source file and the header declares these instantiations extern,
// so another element type needs its own line in both places.
template class DensityEstimator<float>;
template class DensityEstimator<double>;
template class DensityEstimator<long double>;
