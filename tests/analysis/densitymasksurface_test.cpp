// Cell centres on the surface of a density mask count as inside on every face.
#include <gtest/gtest.h>

#include "analysis/histogramdensityestimator.h"
#include "geometry/boundingbox.h"
#include "geometry/masksurface.h"
#include "geometry/trimesh.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace densitymasksurface_test {

namespace {

template <class T>
Vector<T> point(double x, double y, double z)
{
    Vector<T> v(3);
    v[0] = static_cast<T>(x);
    v[1] = static_cast<T>(y);
    v[2] = static_cast<T>(z);
    return v;
}

// The closed surface of the box [lo, hi]^3 as twelve outward triangles.
template <class T>
TriMesh<T> cube(double lo, double hi)
{
    TriMesh<T> mesh(3, 8, 0, 0);
    for (int c = 0; c < 8; ++c) mesh.vertex(c) = point<T>(c & 1 ? hi : lo, c & 2 ? hi : lo, c & 4 ? hi : lo);
    const unsigned int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                       {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) mesh.addTriangle(f[0], f[1], f[2]);
    return mesh;
}

template <class T>
class DensityMaskSurfaceTest : public testing::Test
{
};
using MaskTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(DensityMaskSurfaceTest, MaskTypes);

} // namespace

// A 5 x 5 x 5 map over [-1.5, 3.5]^3 has its centres at -1, 0, 1, 2, 3 on each axis;
// the mask box [0, 2]^3 holds the 27 centres at 0, 1 and 2, 26 of them on its faces.
TYPED_TEST(DensityMaskSurfaceTest, CentresOnEveryFaceCountAlike)
{
    using T = TypeParam;
    TriMesh<T> box = cube<T>(0, 2);
    const BoundingBox<T> over(point<T>(-1.5, -1.5, -1.5), point<T>(3.5, 3.5, 3.5));
    for (const bool insideMask : {true, false}) {
        SCOPED_TRACE(insideMask ? "inside mask" : "outside mask");
        MaskSurface<T> surface;
        surface.setTriMesh(box);
        surface.setInsideMask(insideMask);
        HistogramDensityEstimator<T> e;
        e.addMaskSurface(surface);
        VoxelMatrix<T> map(5, 5, 5);
        map.fill(T(1));
        e.applyMasks(map, over);
        int kept = 0;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                for (int k = 0; k < 5; ++k) {
                    const bool inBox = i >= 1 && i <= 3 && j >= 1 && j <= 3 && k >= 1 && k <= 3;
                    EXPECT_EQ(map(i, j, k), inBox == insideMask ? T(1) : T(0)) << i << " " << j << " " << k;
                    kept += map(i, j, k) == T(1);
                }
        EXPECT_EQ(kept, insideMask ? 27 : 125 - 27);
    }
}

}  // namespace densitymasksurface_test
