/*
 * Tests the kernel, histogram and Poisson density estimators, and the masks, shape lists and
 * percentiles they share, for three floating-point types. Some tests place a few vertices so that
 * a cell's value can be worked out by hand; others compare an estimator with a direct evaluation
 * over seeded random points. The box given along with a map sets the cell size, so a 10 x 10 x 10
 * map over [0, 10] has unit cells with centres at i + 0.5. Estimators list shapes and masks by
 * address, hence the named locals that stay alive through the calls.
 */
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/gaussiankernelestimator.h"
#include "analysis/histogramdensityestimator.h"
#include "analysis/poissondensityestimator.h"
#include "analysistesting.h"
#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "geometry/grid.h"
#include "geometry/masksurface.h"
#include "geometry/quadmesh.h"
#include "geometry/trimesh.h"
#include "geometry/vertices.h"
#include "imaging/voxelmatrix.h"
#include "tests/common/capture.h"
#include "tests/foundation/progressrecorder.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace densityestimator_test {

namespace {

// Empty: it exists to carry the coordinate type into the typed tests.
template <class T>
class DensityEstimatorTest : public testing::Test
{
};
TYPED_TEST_SUITE(DensityEstimatorTest, AnalysisTypes);

template <class T>
Vector<T> vec(double x, double y, double z)
{
    Vector<T> v(3);
    v[0] = static_cast<T>(x);
    v[1] = static_cast<T>(y);
    v[2] = static_cast<T>(z);
    return v;
}

template <class T>
BoundingBox<T> boxOf(double lo, double hi)
{
    return BoundingBox<T>(vec<T>(lo, lo, lo), vec<T>(hi, hi, hi));
}

// Builds a three-dimensional list; an inner list needs at least three values, as they are read
// without a check.
template <class T>
Vertices<T> points(const std::vector<std::vector<double>>& list)
{
    Vertices<T> v(3, static_cast<int>(list.size()), 0, 0);
    for (std::size_t k = 0; k < list.size(); ++k)
        for (int a = 0; a < 3; ++a) v[static_cast<int>(k)][a] = static_cast<T>(list[k][static_cast<std::size_t>(a)]);
    return v;
}

template <class T>
Vertices<T> randomPoints(int n, double lo, double hi, unsigned int seed)
{
    // Numbers are drawn in double and cast afterwards, so the element types see the same points up
    // to rounding, and a given seed reproduces them.
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    Vertices<T> v(3, n, 0, 0);
    for (int k = 0; k < n; ++k)
        for (int a = 0; a < 3; ++a) v[k][a] = static_cast<T>(u(engine));
    return v;
}

template <class T>
double tolerance()
{
    // A relative bound, which callers multiply by the size of the expected value. Long double is
    // held to the same 1e-13 as double.
    return std::is_same_v<T, float> ? 1e-6 : 1e-13;
}

// A box [lo, hi] on each axis; the faces lie between the cell centres of the tests.
struct Block
{
    double lo[3];
    double hi[3];
    bool contains(double x, double y, double z) const
    {
        // The bounds are inclusive, which makes no difference for the blocks below, as no cell
        // centre i + 0.5 falls on a face.
        return x >= lo[0] && x <= hi[0] && y >= lo[1] && y <= hi[1] && z >= lo[2] && z <= hi[2];
    }
};

// On unit cells this block holds the centres 2.5 to 5.5 along x and y and 2.5 to 6.5 along z, so 4
// * 4 * 5 = 80 cells.
const Block block = {{2.3, 1.6, 2.2}, {6.2, 5.7, 6.9}};
// Starts at 7.1 along x, beyond the 6.2 where the first block ends, so the two share no cell.
const Block farBlock = {{7.1, 7.2, 7.3}, {9.1, 9.2, 9.3}};

// The closed surface of a block as twelve triangles.
template <class T>
TriMesh<T> cube(const Block& b)
{
    // The bits of the corner number choose the bounds: bit 0 for x, bit 1 for y, bit 2 for z.
    // Corner 5 is therefore at high x, low y, high z.
    TriMesh<T> mesh(3, 8, 0, 0);
    for (int c = 0; c < 8; ++c)
        mesh.vertex(c) = vec<T>(c & 1 ? b.hi[0] : b.lo[0], c & 2 ? b.hi[1] : b.lo[1], c & 4 ? b.hi[2] : b.lo[2]);
    // Two triangles per side, wound so that the right-hand normal points outward: (0, 2, 1) on the
    // low z side turns from y to x, which gives -z. A change to the corner numbering has to be
    // carried into this table.
    const unsigned int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                       {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) mesh.addTriangle(f[0], f[1], f[2]);
    return mesh;
}

// The Gaussian kernel through the generic window loop: every cell evaluated with eval.
template <class T>
class LiteralGaussian : public KernelDensityEstimator<T>
{
public:
    // The Gaussian is a member, not a base class, so that its own compute is not inherited. The
    // bandwidth and shapes are set on the outer object alone; the inner one just answers diameter
    // and eval.
    T diameter() const override { return gaussian.diameter(); }
    T eval(const Vector<T>& u) const override { return gaussian.eval(u); }

private:
    GaussianKernelEstimator<T> gaussian;
};

// Adds up in double whatever the element type; the small whole-number counts and fill values of
// these tests stay exact.
template <class T>
double mapSum(const VoxelMatrix<T>& map)
{
    double s = 0;
    for (int k = 0; k < map.getSize3(); ++k)
        for (int i = 0; i < map.getSize1(); ++i)
            for (int j = 0; j < map.getSize2(); ++j) s += static_cast<double>(map(i, j, k));
    return s;
}

// ----------------------------------------------------------------------------------
// Kernel estimator

TYPED_TEST(DensityEstimatorTest, KernelPeakSupportAndMass)
{
    using T = TypeParam;
    // One vertex at the centre of cell (4, 4, 4) of a map of unit cells.
    {
        // At the vertex itself the scaled distance is 0, so the cell holds the peak (2 pi)^(-3/2),
        // about 0.0635, divided by the product of the three bandwidths. The uneven bandwidths
        // multiply to 1.
        GaussianKernelEstimator<T> e;
        Vertices<T> one = points<T>({{4.5, 4.5, 4.5}});
        e.addShape(one);
        e.setBandwidth(vec<T>(1, 0.5, 2));
        VoxelMatrix<T> map(10, 10, 10);
        e.compute(map, boxOf<T>(0, 10));
        EXPECT_NEAR(static_cast<double>(map(4, 4, 4)), 0.06349363593424097 / (1 * 0.5 * 2), 0.0635 * tolerance<T>());
    }
    // Nothing where the scaled distance reaches 4, something everywhere nearer.
    {
        GaussianKernelEstimator<T> e;
        Vertices<T> one = points<T>({{4.5, 4.5, 4.5}});
        e.addShape(one);
        e.setBandwidth(vec<T>(1, 1, 1));
        VoxelMatrix<T> map(10, 10, 10);
        e.compute(map, boxOf<T>(0, 10));
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                for (int k = 0; k < 10; ++k) {
                    // With unit cells and unit bandwidth, index differences are scaled distances.
                    // Cell (8, 4, 4) has s = 16 and must be zero, while (7, 6, 5) has s = 14 and
                    // must not.
                    const double s = (i - 4) * (i - 4) + (j - 4) * (j - 4) + (k - 4) * (k - 4);
                    EXPECT_EQ(map(i, j, k) > T(0), s < 16) << i << " " << j << " " << k;
                }
    }
    // The mass sampled on cells of a quarter bandwidth: 1 - P(chi2_3 >= 16).
    {
        GaussianKernelEstimator<T> e;
        // Cells are 10 / 40 = 0.25 wide, and 0.125 is the centre of cell 20: -5 + 20.5 * 0.25. The
        // support of radius 4 fits inside the box, so no mass is lost at its borders.
        Vertices<T> one = points<T>({{0.125, 0.125, 0.125}});
        e.addShape(one);
        e.setBandwidth(vec<T>(1, 1, 1));
        VoxelMatrix<T> map(40, 40, 40);
        e.compute(map, boxOf<T>(-5, 5));
        // The sum times the cell volume approximates the integral. It stays below 1 because the
        // kernel is cut at distance 4 and is not rescaled for the lost tail.
        EXPECT_NEAR(mapSum(map) * 0.25 * 0.25 * 0.25, 0.998866, 1e-3);
    }
}

TYPED_TEST(DensityEstimatorTest, KernelEveryShapeWeighsAlike)
{
    using T = TypeParam;
    const double peak = 0.06349363593424097;
    Vertices<T> single = points<T>({{2.5, 2.5, 2.5}});
    // A hundred copies of one point: were vertices pooled instead of averaged per shape, cell (7,
    // 7, 7) would hold 100 / 101 of the peak and not half.
    Vertices<T> hundred(3, 100, 0, 0);
    for (int k = 0; k < 100; ++k) hundred[k] = vec<T>(7.5, 7.5, 7.5);
    // One vertex inside, three outside: a quarter of the peak.
    Vertices<T> outside = points<T>({{7.5, 2.5, 2.5}, {-1, 0, 0}, {11, 5, 5}, {5, 5, 20}});
    Vertices<T> empty(3, 0, 0, 0);
    VoxelMatrix<T> map(10, 10, 10);
    const BoundingBox<T> box = boxOf<T>(0, 10);
    {
        GaussianKernelEstimator<T> e;
        e.setBandwidth(vec<T>(1, 1, 1));
        e.setShapes({&single, &hundred});
        e.compute(map, box);
        // The two places are about 8.7 bandwidths apart, beyond the cut-off of 4, so neither shape
        // adds to the other's cell.
        EXPECT_NEAR(static_cast<double>(map(2, 2, 2)), peak / 2, peak * tolerance<T>());
        EXPECT_NEAR(static_cast<double>(map(7, 7, 7)), peak / 2, peak * tolerance<T>());
    }
    {
        GaussianKernelEstimator<T> e;
        e.setBandwidth(vec<T>(1, 1, 1));
        e.addShape(outside);
        e.compute(map, box);
        // The divisor is the shape's full count of 4 vertices, outsiders included. Those add
        // nothing here: the nearest, (11, 5, 5), is about 4.97 from this cell's centre.
        EXPECT_NEAR(static_cast<double>(map(7, 2, 2)), peak / 4, peak * tolerance<T>());
    }
    // A shape without vertices adds nothing but counts; no shape gives zeros.
    {
        GaussianKernelEstimator<T> e;
        e.setBandwidth(vec<T>(1, 1, 1));
        // The empty shape still counts in the number of shapes, so the peak is halved as if a
        // second shape were present.
        e.setShapes({&single, &empty});
        e.compute(map, box);
        EXPECT_NEAR(static_cast<double>(map(2, 2, 2)), peak / 2, peak * tolerance<T>());
        GaussianKernelEstimator<T> none;
        none.setBandwidth(vec<T>(1, 1, 1));
        // Stale values, to show that compute clears the map even when there is nothing to add.
        map.fill(T(3));
        none.compute(map, box);
        EXPECT_EQ(mapSum(map), 0.0);
    }
}

// The window loop that takes the exponential only inside the cut-off gives, cell by
// cell, the values of evaluating the kernel at every cell of every window.
TYPED_TEST(DensityEstimatorTest, KernelWindowsAreBitIdenticalToTheLiteralSums)
{
    using T = TypeParam;
    // These points overrun the box on each side, so that windows clipped at the map's borders are
    // compared too.
    Vertices<T> a = randomPoints<T>(60, -1, 11, 5);
    Vertices<T> b = randomPoints<T>(25, 2, 6, 6);
    // Bounds and map sizes differ per axis, giving cells of 10/17, 0.625 and 10/9, so that
    // mixed-up axes would show.
    const BoundingBox<T> box(vec<T>(0, 0.5, -1), vec<T>(10, 8, 9));
    for (const Vector<T>& h : {vec<T>(0.7, 1.3, 0.4), vec<T>(2.5, 2.5, 2.5)}) {
        GaussianKernelEstimator<T> fast;
        LiteralGaussian<T> literal;
        fast.setBandwidth(h);
        literal.setBandwidth(h);
        fast.setShapes({&a, &b});
        literal.setShapes({&a, &b});
        VoxelMatrix<T> m1(17, 12, 9), m2(17, 12, 9);
        fast.compute(m1, box);
        literal.compute(m2, box);
        // Exact equality, not a tolerance: the shortcut may skip work, but must add the same terms
        // in the same order. The sum is tested next because two maps of zeros would also be equal.
        EXPECT_TRUE(m1 == m2);
        EXPECT_GT(mapSum(m1), 0.0);
    }
}

TYPED_TEST(DensityEstimatorTest, KernelDensityMakesOneCellMorePerAxis)
{
    using T = TypeParam;
    GaussianKernelEstimator<T> e;
    e.setBandwidth(vec<T>(1, 1, 1));
    // The extent over the step, plus one: 10 / 1 + 1 = 11. With separate steps below, 10 / 2 + 1 =
    // 6, 4 / 1 + 1 = 5 and 2 / 0.5 + 1 = 5.
    const VoxelMatrix<T> map = e.density(boxOf<T>(0, 10), T(1));
    EXPECT_EQ(map.getSize1(), 11);
    EXPECT_EQ(map.getSize2(), 11);
    EXPECT_EQ(map.getSize3(), 11);
    const VoxelMatrix<T> steps = e.density(BoundingBox<T>(vec<T>(0, 0, 0), vec<T>(10, 4, 2)), T(2), T(1), T(0.5));
    EXPECT_EQ(steps.getSize1(), 6);
    EXPECT_EQ(steps.getSize2(), 5);
    EXPECT_EQ(steps.getSize3(), 5);
}

// ----------------------------------------------------------------------------------
// Histogram

TYPED_TEST(DensityEstimatorTest, HistogramCountsCornersAndDropsOutsiders)
{
    using T = TypeParam;
    // Cells are 2 wide. The box's upper corner (10, 10, 10) counts in the last cell rather than
    // falling out, and (2, 2, 2), on a shared face, goes to the upper cell 1.
    Vertices<T> three = points<T>({{0, 0, 0}, {10, 10, 10}, {2, 2, 2}});
    Vertices<T> five = points<T>({{9.99, 0, 5}, {5, 5, 5}, {5, 5, 5}, {1, 9, 3}, {4, 4, 4}});
    Vertices<T> outside = points<T>({{10.5, 5, 5}, {5, -0.01, 5}});
    HistogramDensityEstimator<T> e;
    e.setShapes({&three, &five, &outside});
    VoxelMatrix<T> map(5, 5, 5);
    map.fill(T(9));
    e.compute(map, boxOf<T>(0, 10));
    EXPECT_EQ(map(0, 0, 0), T(1));
    EXPECT_EQ(map(4, 4, 4), T(1));
    EXPECT_EQ(map(1, 1, 1), T(1));
    EXPECT_EQ(map(4, 0, 2), T(1));
    // Both copies of (5, 5, 5) and the point (4, 4, 4) land here, so duplicates count separately.
    EXPECT_EQ(map(2, 2, 2), T(3));
    EXPECT_EQ(map(0, 4, 1), T(1));
    // Three vertices and five, one count apiece and no weighting by shape; the two outsiders are
    // missing, and so is the earlier fill of 9.
    EXPECT_EQ(mapSum(map), 8.0);
}

// ----------------------------------------------------------------------------------
// Map geometry and masks

TYPED_TEST(DensityEstimatorTest, EveryEstimatorRefusesAnEmptyMapOrAFlatBox)
{
    using T = TypeParam;
    Vertices<T> one = points<T>({{1, 1, 1}, {2, 2, 2}});
    HistogramDensityEstimator<T> histogram;
    GaussianKernelEstimator<T> kernel;
    PoissonDensityEstimator<T> poisson;
    kernel.setBandwidth(vec<T>(1, 1, 1));
    // Held through the common base, so the same refusals are checked for the three estimators in
    // one loop.
    std::vector<DensityEstimator<T>*> estimators = {&histogram, &kernel, &poisson};
    // Zero extent along z alone is enough for a refusal, since the cells would have no thickness.
    const BoundingBox<T> flat(vec<T>(0, 0, 3), vec<T>(4, 4, 3));
    for (DensityEstimator<T>* e : estimators) {
        e->addShape(one);
        VoxelMatrix<T> empty(4, 0, 4);
        EXPECT_THROW(e->compute(empty, boxOf<T>(0, 4)), SizeError);
        VoxelMatrix<T> map(4, 4, 4);
        map.fill(T(5));
        EXPECT_THROW(e->compute(map, flat), SizeError);
        EXPECT_THROW(e->compute(map, BoundingBox<T>()), SizeError);
        // The fill of 5 is intact after the refusals, so the box is checked before the map is
        // written.
        EXPECT_EQ(mapSum(map), 5.0 * 64);
    }
    // A kernel without bandwidth, and a vertex of four coordinates.
    GaussianKernelEstimator<T> unset;
    unset.addShape(one);
    VoxelMatrix<T> map(4, 4, 4);
    EXPECT_THROW(unset.compute(map, boxOf<T>(0, 4)), SizeError);
    Vertices<T> four(4, 1, 0, 0);
    for (int a = 0; a < 4; ++a) four[0][a] = T(1);
    GaussianKernelEstimator<T> wide;
    wide.setBandwidth(vec<T>(1, 1, 1));
    wide.addShape(four);
    // A try block instead of EXPECT_THROW, because the message is compared as well; the
    // ADD_FAILURE catches the case where nothing is thrown.
    try {
        wide.compute(map, boxOf<T>(0, 4));
        ADD_FAILURE() << "no error";
    } catch (const SizeError& error) {
        EXPECT_EQ(error.getWhat(), "Incompatible vector dimensions");
    }
}

TYPED_TEST(DensityEstimatorTest, MasksKeepTheCellsTheirSurfacesAccept)
{
    using T = TypeParam;
    TriMesh<T> inner = cube<T>(block);
    TriMesh<T> other = cube<T>(farBlock);
    MaskSurface<T> inside, outside, disjoint;
    inside.setTriMesh(inner);
    outside.setTriMesh(inner);
    // Same mesh with the test reversed: this mask keeps the cells that the other one clears.
    outside.setInsideMask(false);
    disjoint.setTriMesh(other);
    HistogramDensityEstimator<T> e;
    const BoundingBox<T> box = boxOf<T>(0, 10);
    // The map starts at 1, so after the pass it reads as an indicator of the kept cells.
    // setMaskSurfaces replaces the previous list; if it appended, the second call would combine
    // both masks and clear the whole map.
    auto masked = [&](const std::vector<MaskSurface<T>*>& masks) {
        e.setMaskSurfaces(masks);
        VoxelMatrix<T> map(10, 10, 10);
        map.fill(T(1));
        e.applyMasks(map, box);
        return map;
    };
    const VoxelMatrix<T> in = masked({&inside});
    const VoxelMatrix<T> out = masked({&outside});
    // Masks combine by intersection: a cell has to be accepted by both, and the two blocks have no
    // cell in common, so nothing is left.
    const VoxelMatrix<T> none = masked({&inside, &disjoint});
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 10; ++k) {
                const bool within = block.contains(i + 0.5, j + 0.5, k + 0.5);
                EXPECT_EQ(in(i, j, k), within ? T(1) : T(0)) << i << " " << j << " " << k;
                EXPECT_EQ(out(i, j, k), within ? T(0) : T(1));
                EXPECT_EQ(none(i, j, k), T(0));
            }

    // The list operations.
    e.setMaskSurfaces({&inside, &outside, &disjoint});
    e.removeMaskSurface(disjoint);
    EXPECT_EQ(e.getMaskSurfaces(), (std::vector<MaskSurface<T>*>{&inside, &outside}));
    // Already listed, so the size stays at 2.
    e.addMaskSurface(inside);
    EXPECT_EQ(e.getMaskSurfaces().size(), 2u);
    e.clearMaskSurfaces();
    EXPECT_TRUE(e.getMaskSurfaces().empty());
}

// A capped quad mesh becomes an inside mask owned by the estimator; anything else is
// refused before any mask is added.
TYPED_TEST(DensityEstimatorTest, MaskShapesFromQuadMeshes)
{
    using T = TypeParam;
    // A rectangular tube along z through the block, closed by caps.
    QuadMesh<T> tube(3, 5, 4, 0, 0, false);
    const double corners[4][2] = {{block.lo[0], block.lo[1]}, {block.hi[0], block.lo[1]}, {block.hi[0], block.hi[1]},
                                  {block.lo[0], block.hi[1]}};
    // Five rings of four corners, (6.9 - 2.2) / 4 = 1.175 apart, with the last ring on the block's
    // upper face. The tube thus bounds the same cells as the block.
    for (int level = 0; level < 5; ++level)
        for (int j = 0; j < 4; ++j)
            tube[level][j] = vec<T>(corners[j][0], corners[j][1], block.lo[2] + level * (block.hi[2] - block.lo[2]) / 4);
    // The mesh has to be closed before it is used as a mask; without caps its two ends are open
    // and it bounds no volume.
    tube.buildCaps();
    Vertices<T> cloud = points<T>({{1, 1, 1}});
    HistogramDensityEstimator<T> e;
    // The valid tube comes first and the list is still empty afterwards, which shows that the
    // shapes are checked before the first mask is added.
    EXPECT_THROW(e.setMaskShapes({&tube, &cloud}), TypeError);
    EXPECT_TRUE(e.getMaskSurfaces().empty());
    e.setMaskShapes({&tube});
    // ASSERT rather than EXPECT, since the next line indexes the first element.
    ASSERT_EQ(e.getMaskSurfaces().size(), 1u);
    EXPECT_TRUE(e.getMaskSurfaces()[0]->isInsideMask());
    // The caller's mesh still has its caps after being turned into a mask.
    EXPECT_TRUE(tube.hasAnyCap());
    VoxelMatrix<T> map(10, 10, 10);
    map.fill(T(1));
    e.applyMasks(map, boxOf<T>(0, 10));
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 10; ++k)
                EXPECT_EQ(map(i, j, k), block.contains(i + 0.5, j + 0.5, k + 0.5) ? T(1) : T(0)) << i << " " << j << " " << k;
}

TYPED_TEST(DensityEstimatorTest, MaskPassReportsEvenWithoutSurfaces)
{
    using T = TypeParam;
    HistogramDensityEstimator<T> e;
    ProgressRecorder recorder;
    e.addMonitor(recorder);
    VoxelMatrix<T> map(3, 2, 2);
    map.fill(T(4));
    e.applyMasks(map, boxOf<T>(0, 1));
    // Progress runs over the first axis, 3 here, and counts from 0, so the last report before the
    // end is 2/3.
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"started Applying masks onto density map", "progressed 0/3",
                                                        "progressed 1/3", "progressed 2/3", "finished "}));
    EXPECT_EQ(mapSum(map), 4.0 * 12);
    // The corners have two coordinates where three are needed, so the box is refused on its
    // dimension.
    const BoundingBox<T> flat(Vector<T>(2), Vector<T>(2));
    EXPECT_THROW(e.applyMasks(map, flat), SizeError);
}

TYPED_TEST(DensityEstimatorTest, ShapeListKeepsEachShapeOnce)
{
    using T = TypeParam;
    Vertices<T> a = points<T>({{1, 1, 1}}), b = points<T>({{2, 2, 2}}), c = points<T>({{3, 3, 3}});
    HistogramDensityEstimator<T> e;
    e.addShape(a);
    e.addShape(a);
    // Replaces the list and takes the new order: had it appended, a would still stand before b.
    e.setShapes({&b, &a, &c});
    EXPECT_EQ(e.getShapes(), (std::vector<Shape<T>*>{&a, &b, &c}));
    e.removeShape(b);
    EXPECT_EQ(e.getShapes(), (std::vector<Shape<T>*>{&a, &c}));
    e.clearShapes();
    EXPECT_TRUE(e.getShapes().empty());
}

// ----------------------------------------------------------------------------------
// Percentiles

TYPED_TEST(DensityEstimatorTest, PercentilesOfTheMapAtTheVertices)
{
    using T = TypeParam;
    // A linear field on a 4 x 4 x 4 map of unit cells over [0, 4]^3: the trilinear
    // interpolation between centres reproduces it.
    VoxelMatrix<T> map(4, 4, 4);
    // The weights 1, 10 and 100 put the three indices into separate digits, so a swapped axis
    // changes the value.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) map(i, j, k) = static_cast<T>(i + 10 * j + 100 * k);
    Grid<T> grid;
    grid.setBoundingBox(boxOf<T>(0, 4));
    Vector<int> size(3);
    size.fill(4);
    grid.setSize(size);
    // Values 1.5 + 10 + 100 = 111.5, 0 + 0 + 200 = 200, nearest cells 333 and 0.
    Vertices<T> a = points<T>({{2.0, 1.5, 1.5}, {0.5, 0.5, 2.5}});
    // Both points lie beyond the outermost cell centres and take the value of the nearest cell:
    // (9, 9, 9) goes to cell (3, 3, 3) with 333, the other to cell (0, 0, 0) with 0.
    Vertices<T> b = points<T>({{9, 9, 9}, {0.2, 0.1, -5}});
    HistogramDensityEstimator<T> e;
    // Without shapes there are no values to rank, which is an error rather than a zero.
    EXPECT_THROW(e.percentile(map, grid, 50), SizeError);
    try {
        e.percentile(map, grid, 50);
    } catch (const SizeError& error) {
        EXPECT_EQ(error.getWhat(), "This vector is empty.");
    }
    e.setShapes({&a, &b});
    Vector<float> p(3);
    // Ranks deliberately out of order: the results come back in the order asked for.
    p[0] = 50;
    p[1] = 0;
    p[2] = 100;
    const Vector<T> r = e.percentiles(map, grid, p);
    // The four values sort to 0, 111.5, 200, 333. The 50th percentile is the third of them, 200,
    // and not the midpoint 155.75; the 25th is the second.
    EXPECT_NEAR(static_cast<double>(r[0]), 200, 1e-4);
    EXPECT_EQ(r[1], T(0));
    EXPECT_EQ(r[2], T(333));
    EXPECT_NEAR(static_cast<double>(e.percentile(map, grid, 25)), 111.5, 1e-4);
}

// ----------------------------------------------------------------------------------
// Poisson estimator

TYPED_TEST(DensityEstimatorTest, PoissonValuesAndTheAverageLine)
{
    using T = TypeParam;
    const BoundingBox<T> box = boxOf<T>(0, 2);  // one cell, centre (1, 1, 1)
    Vertices<T> a = points<T>({{2, 1, 1}}), b = points<T>({{1, 0, 1}});
    VoxelMatrix<T> map(1, 1, 1);
    {
        PoissonDensityEstimator<T> e;
        e.setShapes({&a, &b});
        const std::string line = capturedStdout([&] { e.compute(map, box); });
        // Both shapes have their nearest vertex at distance 1. The numerator is (2 * 1 - 1) * 0.75
        // / pi = 0.2387 and the sum of cubed distances is 2, which gives 0.1194.
        EXPECT_NEAR(static_cast<double>(map(0, 0, 0)), 0.1193662073189215, 0.12 * tolerance<T>());
        EXPECT_EQ(line, "Average distance to kth nearest neighbor: 1\n");
    }
    {
        PoissonDensityEstimator<T> e;
        e.addShape(a);
        // At distance 0.5 from the centre: if this shape left its tree behind on removal, the
        // average printed below would drop under 1.
        Vertices<T> near = points<T>({{1, 1, 1.5}});
        e.addShape(near);
        e.removeShape(near);
        const std::string line = capturedStdout([&] { e.compute(map, box); });
        // With one shape and rank 1 the numerator is 1 * 1 - 1 = 0, so the estimate vanishes
        // whatever the distance.
        EXPECT_EQ(map(0, 0, 0), T(0));
        EXPECT_EQ(line, "Average distance to kth nearest neighbor: 1\n");
    }
    // Both k-th neighbours at the centre: the largest finite value.
    {
        PoissonDensityEstimator<T> e;
        Vertices<T> c = points<T>({{1, 1, 1}}), d = points<T>({{1, 1, 1}});
        e.setShapes({&c, &d});
        capturedStdout([&] { e.compute(map, box); });
        // The summed distances are 0; the result is capped, so that no infinity gets into the map.
        EXPECT_EQ(map(0, 0, 0), std::numeric_limits<T>::max());
    }
}

TYPED_TEST(DensityEstimatorTest, PoissonTreesFollowTheShapeList)
{
    using T = TypeParam;
    const BoundingBox<T> box = boxOf<T>(0, 2);
    Vertices<T> a = points<T>({{2, 1, 1}}), b = points<T>({{1, 0, 1}});
    VoxelMatrix<T> map(1, 1, 1);
    PoissonDensityEstimator<T> e;
    // Refills the map with 7 before each estimate, so a cell left unwritten cannot pass for the
    // result of the previous call.
    auto value = [&](const char* expectedLine) {
        map.fill(T(7));
        const std::string line = capturedStdout([&] { e.compute(map, box); });
        EXPECT_EQ(line, expectedLine);
        return static_cast<double>(map(0, 0, 0));
    };
    const char* average = "Average distance to kth nearest neighbor: 1\n";
    // The repeated a, and the b added next, are dropped. The value matches two shapes, so the
    // trees are not duplicated either.
    e.setShapes({&a, &b, &a});
    e.addShape(b);
    EXPECT_NEAR(value(average), 0.1193662073189215, 0.12 * tolerance<T>());
    e.removeShape(b);
    EXPECT_EQ(value(average), 0.0);
    e.clearShapes();
    // With no shapes the map is set to zero and no average line is printed.
    EXPECT_EQ(value(""), 0.0);
    e.addShape(b);
    e.addShape(a);
    EXPECT_NEAR(value(average), 0.1193662073189215, 0.12 * tolerance<T>());
    // A shape without vertices stays listed without a tree.
    Vertices<T> empty(3, 0, 0, 0);
    EXPECT_THROW(e.addShape(empty), UsageError);
    EXPECT_EQ(e.getShapes().size(), 3u);
    // The estimate counts the two trees, not the three listed shapes; with three the numerator
    // would double and the value would be 0.2387.
    EXPECT_NEAR(value(average), 0.1193662073189215, 0.12 * tolerance<T>());
}

TYPED_TEST(DensityEstimatorTest, PoissonProgressThenMaskPass)
{
    using T = TypeParam;
    Vertices<T> a = randomPoints<T>(5, 0, 1, 1);
    PoissonDensityEstimator<T> e;
    e.addShape(a);
    ProgressRecorder recorder;
    e.addMonitor(recorder);
    // Three different sizes tell the axes apart in the reports: the estimation advances along the
    // third axis, 4, and the mask pass along the first, 2.
    VoxelMatrix<T> map(2, 3, 4);
    // The average line goes to standard output; capturing it keeps the test log quiet.
    capturedStdout([&] { e.compute(map, boxOf<T>(0, 1)); });
    EXPECT_EQ(recorder.lines,
              (std::vector<std::string>{"started Poisson density estimation", "progressed 0/4", "progressed 1/4",
                                        "progressed 2/4", "progressed 3/4", "finished ",
                                        "started Applying masks onto density map", "progressed 0/2", "progressed 1/2",
                                        "finished "}));
}

// The map shared among threads equals, cell by cell, the estimate from the full scans,
// and compute3D gives the same values.
TYPED_TEST(DensityEstimatorTest, PoissonAgreesWithTheBruteForce)
{
    using T = TypeParam;
    Vertices<T> a = randomPoints<T>(200, -1, 5, 11);
    Vertices<T> b = randomPoints<T>(150, 0, 4, 12);
    Vertices<T> c = randomPoints<T>(40, 1, 2, 13);
    const BoundingBox<T> box(vec<T>(0, 0, 0), vec<T>(4, 3, 2));
    Grid<T> grid;
    grid.setBoundingBox(box);
    Vector<int> size(3);
    size[0] = 20;
    size[1] = 15;
    size[2] = 3;
    grid.setSize(size);
    const Vector<T> cx = grid.centers(0), cy = grid.centers(1), cz = grid.centers(2);
    // The smallest shape has 40 vertices, so the ranks tried here stay within what each shape can
    // supply.
    for (int k : {1, 3, 7}) {
        PoissonDensityEstimator<T> e;
        e.setNeighbourRank(k);
        e.setShapes({&a, &b, &c});
        VoxelMatrix<T> map(20, 15, 3);
        capturedStdout([&] { e.compute(map, box); });
        // Three shapes times rank k, minus one, over the unit ball's volume 4 pi / 3: for k = 1
        // this is 2 * 0.75 / pi, about 0.477. It is worked out in double and then cast, because
        // the comparison below is exact.
        const T numerator = static_cast<T>(static_cast<double>(3 * k - 1) * 0.75 / 3.141592653589793);
        Vertices<T> centres(3, 20 * 15 * 3, 0, 0);
        int n = 0;
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 15; ++j)
                for (int z = 0; z < 3; ++z) {
                    Vector<T> p(3);
                    p[0] = cx[i];
                    p[1] = cy[j];
                    p[2] = cz[z];
                    T sum = T(0);
                    // The brute force returns a squared distance, so the power 1.5 makes it a
                    // cube: 4 becomes 8. The shapes are added in list order, as a different order
                    // could round differently.
                    for (const Vertices<T>* s : {&a, &b, &c}) sum += std::pow(e.bruteForceKthNeighbourDistance(*s, p), T(1.5));
                    // ASSERT stops at the first wrong cell instead of reporting up to 900 of them.
                    ASSERT_EQ(map(i, j, z), numerator / sum) << k << ": " << i << " " << j << " " << z;
                    EXPECT_EQ(e.compute3D(p), map(i, j, z));
                    // Collected in loop order, so entry 0 is cell (0, 0, 0) and entry 899 is cell
                    // (19, 14, 2), the two that are checked after the loops.
                    centres[n++] = p;
                }
        const Vector<T> values = e.compute3D(centres);
        EXPECT_EQ(values[0], map(0, 0, 0));
        EXPECT_EQ(values[n - 1], map(19, 14, 2));
    }
}

TYPED_TEST(DensityEstimatorTest, PoissonNeedsKVerticesPerShape)
{
    using T = TypeParam;
    PoissonDensityEstimator<T> e;
    e.setNeighbourRank(2);
    // Distances 3, 1 and 2 from the origin: the second nearest at squared distance 4.
    Vertices<T> three = points<T>({{3, 0, 0}, {0, 1, 0}, {0, 0, -2}});
    EXPECT_EQ(e.bruteForceKthNeighbourDistance(three, vec<T>(0, 0, 0)), T(4));
    Vertices<T> single = points<T>({{1, 1, 1}});
    // One vertex cannot have a second nearest, so rank 2 is refused instead of falling back on the
    // first.
    EXPECT_THROW(e.bruteForceKthNeighbourDistance(single, vec<T>(0, 0, 0)), UsageError);
    // Listing a shape that is too small is accepted; the refusal comes when compute runs, even
    // though the first shape has enough vertices.
    e.setShapes({&three, &single});
    VoxelMatrix<T> map(3, 3, 3);
    map.fill(T(7));
    const std::string line = capturedStdout([&] { EXPECT_THROW(e.compute(map, boxOf<T>(0, 1)), UsageError); });
    EXPECT_EQ(line, "");
    // The fill of 7 survives and no line was printed, so the ranks are checked before the
    // estimation writes anything.
    EXPECT_EQ(mapSum(map), 7.0 * 27);
}

}  // namespace

}  // namespace densityestimator_test
