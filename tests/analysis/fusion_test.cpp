/*
 * Exercises Fusion for each scalar type in RealTypes, from registering shape sets through
 * alignment and warping to error measures and colour maps. The inputs are stacks of elliptical
 * rings whose vertices follow from a formula, so expected positions come from long double
 * arithmetic outside Fusion. Sets are registered by pointer and alignment and warping move their
 * shapes in place, which is why tests copy the points they need before such a call and compare
 * them afterwards. The probe class exposes the pair list and the reference snapshots, the internal
 * state that has to stay in step with the registered sets.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/fusion.h"
#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/curve.h"
#include "geometry/quadmesh.h"
#include "geometry/vertexiterator.h"
#include "geometry/vertices.h"
#include "imaging/colormap.h"
#include "linalg/vorlamatrix.h"
#include "tests/common/errors.h"
#include "tests/common/rigidtransforms.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/registration/shapesettesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace fusion_test {

namespace {

// Opens the protected lists to the tests.
template <class T>
class FusionProbe : public Fusion<T>
{
public:
    using Fusion<T>::correspondences;
    using Fusion<T>::referenceShapeSets;
};

using Pairs = std::vector<std::pair<unsigned int, unsigned int>>;

// Narrows a long double point to T. The length follows the point, so the same helper serves any
// dimension.
template <class T>
Vector<T> vectorFrom(const Point& p)
{
    Vector<T> v(static_cast<unsigned int>(p.size()));
    for (std::size_t i = 0; i < p.size(); ++i) v[static_cast<int>(i)] = static_cast<T>(p[i]);
    return v;
}

// The order is the number of rows, and as many columns are read from each row, so no row may be
// shorter than that.
template <class T>
SquareMatrix<T> squareFrom(const Rows& rows)
{
    SquareMatrix<T> m(static_cast<unsigned int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows.size(); ++j) m[static_cast<int>(i)][static_cast<int>(j)] = static_cast<T>(rows[i][j]);
    return m;
}

// Keeps the stored order, so a comparison with a literal list checks the order of the pairs as
// well as their presence.
template <class T>
Pairs pairsOf(const FusionProbe<T>& f)
{
    Pairs p;
    for (const auto& c : f.correspondences) p.emplace_back(c.getFirstShapeSet(), c.getSecondShapeSet());
    return p;
}

// A closed mesh of rings: curve i at height z0 + i, point j on the ellipse of axes a
// and b at angle 2 pi (j + start) / width, then rotated by M and shifted by s.
template <class T>
QuadMesh<T>* ringMesh(int height, int width, long double a, long double b, int start = 0, const Rows& M = identityRows(3),
                      const Point& s = {0, 0, 0}, long double z0 = 0)
{
    // The caller receives a raw pointer and must place it in a set. In these tests an OwnedSet
    // holds that set and clears it at the end.
    auto* mesh = new QuadMesh<T>(3, height, width, 0, 0, false);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            // A start shifts the numbering and leaves the ring itself alone: with width 8 and
            // start 3, point 0 sits where point 3 of the plain ring does. Point 5 then gets the
            // angle 2 pi instead of 0, so matching points of two such rings may differ by rounding
            // and need a tolerance.
            const long double angle = 2 * kPi * static_cast<long double>(j + start) / width;
            const Point q = affine(M, {a * std::cos(angle), b * std::sin(angle), z0 + i}, s);
            Vector<T>& v = (*mesh)[i].vertex(j);
            for (int k = 0; k < 3; ++k) v[k] = static_cast<T>(q[static_cast<std::size_t>(k)]);
        }
    return mesh;
}

// The largest difference in a single coordinate, not a Euclidean distance. Lists of unequal length
// are reported as a failure but do not stop the test; the gap then covers the common leading part.
// Two empty lists give 0.
long double largestGap(const std::vector<Point>& a, const std::vector<Point>& b)
{
    EXPECT_EQ(a.size(), b.size());
    long double gap = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (std::size_t k = 0; k < a[i].size(); ++k) gap = std::max(gap, std::fabs(a[i][k] - b[i][k]));
    return gap;
}

// A set that owns its shapes: cleared when the holder goes.
template <class T>
struct OwnedSet
{
    OwnedSet() = default;
    // Copying is ruled out because two holders would each clear the same shapes.
    OwnedSet(const OwnedSet&) = delete;
    OwnedSet& operator=(const OwnedSet&) = delete;
    ~OwnedSet() { set.clear(); }
    ShapeSet<T>* operator->() { return &set; }
    ShapeSet<T>* get() { return &set; }
    ShapeSet<T> set;
};

// Empty on purpose: the typed suite needs a class template to hang the tests on, and each test
// builds its own state.
template <class T>
class FusionTest : public testing::Test
{
};

// Has to come before the first TYPED_TEST of the suite, which is instantiated once for each type
// listed here.
TYPED_TEST_SUITE(FusionTest, RealTypes);

// State and shape-set management

TYPED_TEST(FusionTest, ListsOnePairPerUnorderedPairInLexicographicOrder)
{
    using T = TypeParam;
    // The count is n(n - 1) / 2, so four sets give six pairs. None and one give an empty list.
    const std::vector<std::pair<int, Pairs>> cases = {
        {0, {}},
        {1, {}},
        {2, {{0, 1}}},
        {3, {{0, 1}, {0, 2}, {1, 2}}},
        {4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}},
    };
    for (const auto& [n, expected] : cases) {
        FusionProbe<T> f;
        std::vector<ShapeSet<T>> sets(static_cast<std::size_t>(n));
        // The sets arrive one at a time, yet the result must be sorted. With the fourth set, {0,
        // 3} belongs before {1, 2}, so putting the new pairs at the end of the list would fail
        // here. Empty sets suffice, as the pairs depend on registration alone.
        for (auto& s : sets) f.addShapeSet(&s);
        EXPECT_EQ(f.getSize(), n);
        EXPECT_EQ(pairsOf(f), expected) << n << " sets";
        EXPECT_EQ(f.getTransformMatrices().size(), static_cast<std::size_t>(n));
        EXPECT_EQ(f.getOffsets().size(), static_cast<std::size_t>(n));
        EXPECT_EQ(f.referenceShapeSets.size(), static_cast<std::size_t>(n));
        EXPECT_TRUE(f.getDistances().empty());
    }
}

TYPED_TEST(FusionTest, AdditionTakesIdentityZeroOffsetsAndTheReferenceSnapshot)
{
    using T = TypeParam;
    OwnedSet<T> a, none;
    // References sit in slots 0 and 3, with a null slot and a plain shape between them, so
    // positions in the snapshot differ from slots in the set.
    a->addShape(ringMesh<T>(2, 4, 3, 2), true);
    a->addShape(nullptr, false);
    a->addShape(ringMesh<T>(2, 4, 1, 1), false);
    a->addShape(ringMesh<T>(2, 4, 2, 1), true);
    none->addShape(ringMesh<T>(2, 4, 3, 2), false);
    FusionProbe<T> f;
    f.addShapeSet(a.get());
    f.addShapeSet(none.get());

    const ShapeSet<T>& snapshot = f.referenceShapeSets[0];
    EXPECT_EQ(snapshot.getName(), "");
    ASSERT_EQ(snapshot.getSize(), 2);
    // The same pointers are expected, not copies: snapshot position 1 stands for slot 3 of the
    // set.
    EXPECT_EQ(snapshot[0], a.set[0]);
    EXPECT_EQ(snapshot[1], a.set[3]);
    EXPECT_TRUE(snapshot.isReference(0) && snapshot.isReference(1));
    // Offsets are counted per reference shape, so four slots with two references give two entries.
    ASSERT_EQ(f.getOffsets()[0].getSize(), 2);
    EXPECT_EQ(f.getOffsets()[0][0], 0);
    EXPECT_EQ(f.getOffsets()[0][1], 0);
    // A set without reference shapes: an empty snapshot and no offsets.
    EXPECT_EQ(f.referenceShapeSets[1].getSize(), 0);
    EXPECT_EQ(f.getOffsets()[1].getSize(), 0);
    // The tolerance of 0 asks for an exact identity, since nothing has been computed yet.
    for (const SquareMatrix<T>& M : f.getTransformMatrices()) expectNear(M, identityRows(4), 0);
    EXPECT_EQ(f.getShapeSets()[0], a.get());
    EXPECT_EQ(f.getShapeSets()[1], none.get());

    expectError<UsageError>([&] { f.addShapeSet(nullptr); }, "void Fusion<T>::addShapeSet(ShapeSet<T>*)",
                            "The shape set is null");
    // The refused null pointer must not leave a half-made registration behind.
    EXPECT_EQ(f.getSize(), 2);
}

TYPED_TEST(FusionTest, RemovalKeepsTheOtherSetsWithTheirOwnState)
{
    using T = TypeParam;
    OwnedSet<T> sets[3];
    // Set k gets k + 1 references, so the lengths 1, 2 and 3 of the offset vectors and snapshots
    // tell which set a record belongs to after the removal.
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r <= k; ++r) sets[k]->addShape(ringMesh<T>(2, 4, 1 + k, 1), true);
    FusionProbe<T> f;
    for (auto& s : sets) f.addShapeSet(s.get());
    // Distinguishable matrices and offsets, and one error in the history.
    for (unsigned int k = 0; k < 3; ++k) {
        Vector<T> t(3);
        t.fill(static_cast<T>(k + 1));
        SquareMatrix<T> R;
        R.setIdentity(3);
        // With an identity rotation the translation lands unchanged in the last column, so entry
        // [0][3] reads 1, 2 or 3 for sets 0, 1 and 2.
        f.combineTransformMatrix(k, t, R);
        Vector<int> v(k + 1);
        v.fill(static_cast<int>(10 * (k + 1)));
        f.combineOffsets(k, v);
    }
    f.computeGlobalRegistrationError(false);
    const std::vector<T> history = f.getDistances();

    // A pointer never added changes nothing.
    ShapeSet<T> stranger;
    // Removal looks the pointer up among the registered sets; one that is not found leaves sets
    // and pairs as they were.
    f.removeShapeSet(&stranger);
    EXPECT_EQ(f.getSize(), 3);
    EXPECT_EQ(pairsOf(f), (Pairs{{0, 1}, {0, 2}, {1, 2}}));

    f.removeShapeSet(sets[1].get());
    ASSERT_EQ(f.getSize(), 2);
    EXPECT_EQ(f.getShapeSets()[0], sets[0].get());
    EXPECT_EQ(f.getShapeSets()[1], sets[2].get());
    // The survivors are renumbered. Old set 2 is now set 1, so the old pair {0, 2} has to appear
    // as {0, 1}; a stale index 2 would point past the end.
    EXPECT_EQ(pairsOf(f), (Pairs{{0, 1}}));
    EXPECT_EQ(f.getTransformMatrices()[0][0][3], T(1));
    // The value 3 was given to old set 2, which shows that the matrix moved down together with its
    // set.
    EXPECT_EQ(f.getTransformMatrices()[1][0][3], T(3));
    ASSERT_EQ(f.getOffsets()[1].getSize(), 3);
    EXPECT_EQ(f.getOffsets()[0][0], 10);
    EXPECT_EQ(f.getOffsets()[1][2], 30);
    ASSERT_EQ(f.referenceShapeSets[1].getSize(), 3);
    EXPECT_EQ(f.referenceShapeSets[1][0], sets[2].set[0]);
    // The error history belongs to the whole Fusion and not to one set, so removing a set does not
    // shorten it.
    EXPECT_EQ(f.getDistances(), history);
}

TYPED_TEST(FusionTest, ASetAddedTwiceIsRegisteredTwiceAndRemovedFirstFirst)
{
    using T = TypeParam;
    ShapeSet<T> a, b;
    FusionProbe<T> f;
    f.addShapeSet(&a);
    f.addShapeSet(&b);
    f.addShapeSet(&a);
    SquareMatrix<T> M;
    M.setIdentity(4);
    // Marks the third registration, so that the two entries for the same pointer can be told apart
    // by their matrices.
    M[0][0] = T(2);
    f.combineTransformMatrix(2u, M);
    EXPECT_EQ(pairsOf(f), (Pairs{{0, 1}, {0, 2}, {1, 2}}));
    // One call drops one registration, the earliest that matches. Going from a, b, a to b, a also
    // shifts the marked matrix from position 2 to position 1.
    f.removeShapeSet(&a);
    ASSERT_EQ(f.getSize(), 2);
    EXPECT_EQ(f.getShapeSets()[0], &b);
    EXPECT_EQ(f.getShapeSets()[1], &a);
    // The second registration, with its own matrix, is the one left.
    EXPECT_EQ(f.getTransformMatrices()[1][0][0], T(2));
    EXPECT_EQ(pairsOf(f), (Pairs{{0, 1}}));
}

TYPED_TEST(FusionTest, RecordsKeptInPlaceKeepTheirMappings)
{
    using T = TypeParam;
    ShapeSet<T> a, b, c;
    FusionProbe<T> f;
    f.addShapeSet(&a);
    f.addShapeSet(&b);
    // The weights serve as a marker on the record of pair {0, 1}; their values play no part.
    typename ShapeSetCorrespondence<T>::Weights w(1, Vector<T>(2));
    f.correspondences[0].setWeights(w);
    f.addShapeSet(&c);
    // Adding c turns the list into {0, 1}, {0, 2}, {1, 2}. Pair {0, 1} keeps its place and so its
    // weights, while record 2 is new and starts without any. Rebuilding the whole list would lose
    // the marker.
    EXPECT_EQ(f.correspondences[0].getWeights().size(), 1u);
    EXPECT_TRUE(f.correspondences[2].getWeights().empty());
}

TYPED_TEST(FusionTest, SnapshotsSeeMovedVerticesButNotLaterFlagsOrMembership)
{
    using T = TypeParam;
    OwnedSet<T> a;
    a->addShape(ringMesh<T>(2, 4, 3, 2), true);
    a->addShape(ringMesh<T>(2, 4, 1, 1), false);
    FusionProbe<T> f;
    f.addShapeSet(a.get());
    // The snapshot holds this very pointer, so moving the shape through the set is visible there
    // too.
    Shape<T>* reference = a.set[0];
    Vector<T> t(3);
    t.fill(T(5));
    reference->translate(t);
    // The reference becomes a non-reference at the end, a new reference is added.
    a->removeShape(reference);
    // The same pointer goes back in, which relies on removeShape leaving the shape alive.
    a->addShape(reference, false);
    a->addShape(ringMesh<T>(2, 4, 2, 2), true);

    const ShapeSet<T>& snapshot = f.referenceShapeSets[0];
    // The snapshot dates from addShapeSet: the flag cleared and the reference added since then do
    // not reach it, and the offsets keep their length of 1 as well.
    ASSERT_EQ(snapshot.getSize(), 1);
    EXPECT_EQ(snapshot[0], reference);
    EXPECT_TRUE(snapshot.isReference(0));
    const auto& mesh = dynamic_cast<const QuadMesh<T>&>(*snapshot[0]);
    // Curve 1 was built at height 1 and translated by 5, hence 6.
    EXPECT_EQ(mesh[1].vertex(0)[2], T(6));
    EXPECT_EQ(f.getOffsets()[0].getSize(), 1);
}

// Offsets and transforms

TYPED_TEST(FusionTest, TransformStepsComposeFromTheLeft)
{
    using T = TypeParam;
    // A fixed seed makes the random poses repeat from run to run.
    std::mt19937 engine(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ShapeSet<T> a;
    Fusion<T> f;
    f.addShapeSet(&a);
    for (int trial = 0; trial < 5; ++trial) {
        const Rows R1 = rotation3(3 * u(engine), {u(engine), u(engine), u(engine)});
        const Rows R2 = rotation3(3 * u(engine), {u(engine), u(engine), u(engine)});
        const Point t1 = {u(engine), u(engine), u(engine)};
        const Point t2 = {u(engine), u(engine), u(engine)};
        Fusion<T> g;
        g.addShapeSet(&a);
        g.combineTransformMatrix(0u, vectorFrom<T>(t1), squareFrom<T>(R1));
        g.combineTransformMatrix(0u, vectorFrom<T>(t2), squareFrom<T>(R2));
        // [R2 | t2] [R1 | t1] = [R2 R1 | R2 t1 + t2]
        Rows expected = identityRows(4);
        // The translation of the first step is itself turned by the second, so the expected last
        // column is R2 t1 + t2 and not t1 + t2.
        const Point c = affine(R2, t1, t2);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                long double s = 0;
                for (int k = 0; k < 3; ++k) s += R2[i][k] * R1[k][j];
                expected[i][j] = s;
            }
            expected[i][3] = c[i];
        }
        // Two steps are accumulated in T while the expectation is formed in long double, so the
        // tolerance is widened tenfold.
        expectNear(g.getTransformMatrices()[0], expected, 10 * tolerance<T>());
    }
}

TYPED_TEST(FusionTest, AFullMatrixStepMultipliesFromTheLeft)
{
    using T = TypeParam;
    ShapeSet<T> a;
    Fusion<T> f;
    f.addShapeSet(&a);
    SquareMatrix<T> M1(4), M2(4);
    M1.setZeros();
    M2.setZeros();
    for (int i = 0; i < 4; ++i) {
        M1[i][(i + 1) % 4] = T(1);  // cyclic permutation
        // Unequal diagonal entries make the order of the product visible. M2 M1 has 1 at [0][1],
        // whereas M1 M2 would have 2 there.
        M2[i][i] = static_cast<T>(i + 1);
    }
    f.combineTransformMatrix(0u, M1);
    f.combineTransformMatrix(0u, M2);
    // (M2 M1)[i][j] = (i + 1) at j = i + 1 mod 4.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(f.getTransformMatrices()[0][i][j], j == (i + 1) % 4 ? T(i + 1) : T(0));
}

TYPED_TEST(FusionTest, WrongSizesRaiseTheirErrorsAndChangeNothing)
{
    using T = TypeParam;
    OwnedSet<T> a;
    // Two references give an offset vector of length 2, the size that the calls below violate or
    // respect.
    a->addShape(ringMesh<T>(2, 4, 3, 2), true);
    a->addShape(ringMesh<T>(2, 4, 3, 2), true);
    Fusion<T> f;
    f.addShapeSet(a.get());
    // A copy, not a reference, so that the comparison after the failed calls has something
    // independent to compare with.
    const SquareMatrix<T> before = f.getTransformMatrices()[0];

    Vector<int> three(3);
    three.setOnes();
    expectError<SizeError>([&] { f.combineOffsets(0u, three); }, "void Vector<T>::operator+=(const Vector&)",
                           "Incompatible vector dimensions");
    // The size is checked before any entry is added, so no partial sum remains.
    EXPECT_EQ(f.getOffsets()[0][0], 0);
    EXPECT_EQ(f.getOffsets()[0][1], 0);

    Vector<T> t(3);
    t.setOnes();
    SquareMatrix<T> five(5);
    five.setZeros();
    // A 5 x 5 block does not fit into the 4 x 4 step matrix, so the failure arises while the step
    // is put together, before the stored matrix is multiplied.
    expectError<SizeError>([&] { f.combineTransformMatrix(0u, t, five); }, "void Matrix<T>::paste(...)",
                           "Cannot paste block at specified position");
    SquareMatrix<T> three3(3);
    three3.setIdentity();
    // The overload without a translation expects a full 4 x 4 step; a bare 3 x 3 rotation fails in
    // the product instead.
    expectError<SizeError>([&] { f.combineTransformMatrix(0u, three3); },
                           "Matrix<T> Matrix<T>::operator*(const Matrix&) const",
                           "The dimensions of the two matrices are not compatible");
    Vector<T> two(2);
    two.setOnes();
    expectWhat<SizeError>([&] { f.combineTransformMatrix(0u, two, three3); }, "Incompatible vector dimensions");
    // Positions that name no set.
    expectWhat<RangeError>([&] { f.combineOffsets(1u, Vector<int>(2)); }, "No shape set is registered at this position");
    expectWhat<RangeError>([&] { f.combineTransformMatrix(1u, t, three3); },
                           "No shape set is registered at this position");
    EXPECT_EQ(f.getTransformMatrices()[0], before);

    Vector<int> shifts(2);
    shifts[0] = 3;
    shifts[1] = -1;
    // Offsets add up over calls: 3 twice gives 6 and -1 twice gives -2. Exact results also show
    // that the refused calls above contributed nothing.
    f.combineOffsets(0u, shifts);
    f.combineOffsets(0u, shifts);
    EXPECT_EQ(f.getOffsets()[0][0], 6);
    EXPECT_EQ(f.getOffsets()[0][1], -2);
}

// Principal-axes alignment

TYPED_TEST(FusionTest, AlignmentCentresEachSetOnItsReferencesAndRecordsTheMap)
{
    using T = TypeParam;
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    OwnedSet<T> sets[3];
    for (auto& s : sets) {
        // Each set gets its own rotation and a shift of up to 10 per axis, so agreement after the
        // alignment cannot come from the input.
        const Rows M = rotation3(3 * u(engine), {u(engine), u(engine), u(engine)});
        const Point shift = {10 * u(engine), 10 * u(engine), 10 * u(engine)};
        s->addShape(ringMesh<T>(4, 12, 3, 2, 0, M, shift), true);
        s->addShape(nullptr, false);
        // A plain shape seven units up the stack. It would pull the centre away if it counted, yet
        // it has to move along with the references.
        s->addShape(ringMesh<T>(3, 6, 1, 0.5, 0, M, shift, 7), false);
        s->addShape(ringMesh<T>(2, 8, 2.5, 1.5, 0, M, shift, -2), true);
    }
    Fusion<T> f;
    std::vector<std::vector<std::vector<Point>>> before;
    for (auto& s : sets) {
        f.addShapeSet(s.get());
        std::vector<std::vector<Point>> shapes;
        // A null slot is recorded as an empty list, so that indices in the copy stay equal to slot
        // numbers.
        for (int k = 0; k < s->getSize(); ++k) shapes.push_back(s.set[k] ? pointsIn(*s.set[k]) : std::vector<Point>{});
        before.push_back(shapes);
    }
    f.patAlignment();

    for (std::size_t i = 0; i < 3; ++i) {
        const ShapeSet<T>& s = sets[i].set;
        Point centre = {0, 0, 0};
        long double extent = 0;
        int n = 0;
        // Slots 0 and 3 are the references; the centre is taken over their vertices alone.
        for (int k : {0, 3})
            for (const Point& p : pointsIn(*s[k])) {
                for (int c = 0; c < 3; ++c) centre[c] += p[c];
                // The tolerance for the centre grows with the size of the coordinates, because
                // rounding in T does so too.
                extent = std::max(extent, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
                ++n;
            }
        for (int c = 0; c < 3; ++c) EXPECT_LE(std::fabs(centre[c] / n), 1e-5L * extent) << "set " << i;

        const Rows M = rowsOf(f.getTransformMatrices()[i]);
        // Copies the bottom row, which has to stay 0 0 0 1 for the matrix to be an affine map.
        expectNear(f.getTransformMatrices()[i].copy(3, 3, 0, 3), {{0, 0, 0, 1}}, tolerance<T>());
        Rows R = {M[0], M[1], M[2]};
        for (auto& row : R) row.pop_back();
        const Point t = {M[0][3], M[1][3], M[2][3]};
        // A determinant of +1 excludes a reflection, which principal axes with freely chosen signs
        // could otherwise produce.
        EXPECT_NEAR(static_cast<double>(det3(R)), 1.0, 1e-5);
        for (int k : {0, 2, 3}) {
            std::vector<Point> mapped;
            // Applying the recorded matrix to the old points must reproduce the new ones, slot 2
            // with the plain shape included. This ties the stored map to the motion actually
            // carried out.
            for (const Point& p : before[i][static_cast<std::size_t>(k)]) mapped.push_back(affine(R, p, t));
            EXPECT_LE(largestGap(mapped, pointsIn(*s[k])), 1e-5L * 20) << "set " << i << " slot " << k;
        }
        EXPECT_EQ(s[1], nullptr);
    }
    EXPECT_TRUE(f.getDistances().empty());
}

// Copies of one symmetric structure turned a little from each other about z come out
// superposed vertex by vertex: the first set turns least and the others as near to it
// as their axes allow, also when the long axis lies near y, where the least turn of
// each set on its own would leave a half turn between them.
TYPED_TEST(FusionTest, AlignmentSuperposesSetsTurnedALittle)
{
    using T = TypeParam;
    // Turns about z in degrees. In the third case, bringing the long axis to x by the least turn
    // would take 85 back by 85 but 95 forward by 85, to 180, leaving the two sets half a turn
    // apart. The rings would still coincide as curves, but not vertex by vertex.
    const std::vector<std::vector<long double>> cases = {
        {0, 15, -25}, {0, 20, -50}, {85, 95, 100}, {-92, -80, -100}, {30, 70, -10}};
    for (const auto& turns : cases) {
        OwnedSet<T> sets[3];
        Fusion<T> f;
        for (std::size_t i = 0; i < 3; ++i) {
            const Rows M = rotation3(turns[i] * kPi / 180, {0, 0, 1});
            // The sets lie 7 units apart in x, so the centring has work to do as well as the
            // rotation.
            const Point shift = {7.0L * static_cast<long double>(i), -3, 2};
            sets[i]->addShape(ringMesh<T>(4, 12, 3, 2, 0, M, shift), true);
            sets[i]->addShape(ringMesh<T>(2, 6, 1, 0.5, 0, M, shift, 5), false);
            f.addShapeSet(sets[i].get());
        }
        f.patAlignment();
        for (std::size_t i = 1; i < 3; ++i) {
            // Slot 1 is not a reference. Its match shows that the plain shapes get the same choice
            // of axes.
            for (int k : {0, 1})
                EXPECT_LE(largestGap(pointsIn(*sets[0].set[k]), pointsIn(*sets[i].set[k])), 1e-4L)
                    << "turns " << static_cast<double>(turns[0]) << " and " << static_cast<double>(turns[i])
                    << ", slot " << k;
            EXPECT_NEAR(static_cast<double>(det3(f.getTransformMatrices()[i])), 1.0, 1e-5);
        }
    }
}

TYPED_TEST(FusionTest, AlignmentStopsAtASnapshotShapeThatIsNoVertexStack)
{
    using T = TypeParam;
    OwnedSet<T> good, bad;
    // The heights 5, 6 and 7 put the centre at (5, 5, 6), so aligning this set has to record a
    // translation that is not zero.
    good->addShape(ringMesh<T>(3, 6, 3, 2, 0, identityRows(3), {5, 5, 5}), true);
    auto* list = new Vertices<T>(3, 4, 0, 0);
    // The three unit vectors and the origin: a valid point list, but without the curves that the
    // alignment needs.
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 3; ++c) (*list)[p][c] = static_cast<T>(p == c);
    bad->addShape(list, true);
    Fusion<T> f;
    f.addShapeSet(good.get());
    f.addShapeSet(bad.get());
    EXPECT_THROW(f.patAlignment(), std::bad_cast);
    // The first set stays aligned and recorded.
    EXPECT_NE(f.getTransformMatrices()[0][0][3], T(0));
    // The failing set must not receive a matrix for a motion that did not take place.
    expectNear(f.getTransformMatrices()[1], identityRows(4), 0);
}

// Registration error

TYPED_TEST(FusionTest, RegistrationErrorIsTheRmsDistanceOverAllPairs)
{
    using T = TypeParam;
    const long double d = 0.75;
    // The factors 0.6 and 0.8 give a vector of length exactly d, here (0.45, 0, 0.6) for 0.75.
    const Point direction = {0.6L * d, 0, 0.8L * d};
    OwnedSet<T> a, b, c;
    for (OwnedSet<T>* s : {&a, &b}) {
        (*s)->addShape(ringMesh<T>(3, 8, 3, 2), true);
        (*s)->addShape(nullptr, false);
        (*s)->addShape(ringMesh<T>(2, 5, 1, 1, 0, identityRows(3), {0, 0, 0}, 4), false);
    }
    c->addShape(ringMesh<T>(3, 8, 3, 2, 0, identityRows(3), direction), true);
    c->addShape(nullptr, false);
    c->addShape(ringMesh<T>(2, 5, 1, 1, 0, identityRows(3), direction, 4), false);

    Fusion<T> same;
    same.addShapeSet(a.get());
    same.addShapeSet(b.get());
    same.computeGlobalRegistrationError(false);
    same.computeGlobalRegistrationError(true);
    // Each call appends one value to the history, and identical sets give an exact zero with and
    // without matching.
    EXPECT_EQ(same.getDistances(), (std::vector<T>{T(0), T(0)}));

    Fusion<T> shifted;
    shifted.addShapeSet(a.get());
    shifted.addShapeSet(c.get());
    shifted.computeGlobalRegistrationError(false);
    ASSERT_EQ(shifted.getDistances().size(), 1u);
    // Every vertex of c is displaced by the same vector, so the root mean square is its length d.
    EXPECT_NEAR(static_cast<double>(shifted.getDistances()[0]), static_cast<double>(d), 1e-5);

    // Three sets, of which two coincide: pairs (0,1) 0, (0,2) and (1,2) d^2 per point,
    // so the mean over the pairs is 2 d^2 / 3.
    Fusion<T> three;
    three.addShapeSet(a.get());
    three.addShapeSet(b.get());
    three.addShapeSet(c.get());
    three.computeGlobalRegistrationError(false);
    // With d = 0.75 this is about 0.612. Summing over the pairs without dividing by their number
    // would give a larger value.
    EXPECT_NEAR(static_cast<double>(three.getDistances()[0]), static_cast<double>(d * std::sqrt(2.0L / 3)), 1e-5);
}

TYPED_TEST(FusionTest, MatchedRegistrationErrorIgnoresCyclicShiftsAndChangesNoSet)
{
    using T = TypeParam;
    OwnedSet<T> a, b;
    a->addShape(ringMesh<T>(3, 10, 3, 2), true);
    a->addShape(ringMesh<T>(2, 7, 1, 0.5, 0, identityRows(3), {0, 0, 0}, 5), false);
    // The two shapes start at different points, 3 of 10 and 2 of 7, so a single shift for the
    // whole set would not match both.
    b->addShape(ringMesh<T>(3, 10, 3, 2, 3), true);
    b->addShape(ringMesh<T>(2, 7, 1, 0.5, 2, identityRows(3), {0, 0, 0}, 5), false);
    const std::vector<Point> before = pointsIn(*b.set[0]);
    Fusion<T> f;
    f.addShapeSet(a.get());
    f.addShapeSet(b.get());
    // The matched error comes first on purpose. If matching renumbered set b itself, the plain
    // error after it would drop to about 0 and the check for a value above 1 would fail.
    f.computeGlobalRegistrationError(true);
    f.computeGlobalRegistrationError(false);
    const std::vector<T> e = f.getDistances();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_NEAR(static_cast<double>(e[0]), 0.0, 1e-6);
    // On the large rings a shift of three points is a turn of 108 degrees, which gives a mean
    // squared distance of 4 sin^2(54 deg) x (9 + 4) / 2, about 17.
    EXPECT_GT(e[1], T(1));
    EXPECT_EQ(pointsIn(*b.set[0]), before);
}

TYPED_TEST(FusionTest, RegistrationErrorWithoutAMeanIsZeroAndWithoutSetsAnError)
{
    using T = TypeParam;
    Fusion<T> empty;
    expectError<UsageError>([&] { empty.computeGlobalRegistrationError(false); },
                            "void Fusion<T>::computeGlobalRegistrationError(bool)", "No shape set is registered");
    // The refused call must not append an entry.
    EXPECT_TRUE(empty.getDistances().empty());

    OwnedSet<T> a, b, c, d;
    a->addShape(ringMesh<T>(2, 4, 3, 2), true);
    Fusion<T> one;
    one.addShapeSet(a.get());
    // One set forms no pair, so there is nothing to average; a zero is still recorded, which keeps
    // one entry per successful call.
    one.computeGlobalRegistrationError(true);
    EXPECT_EQ(one.getDistances(), std::vector<T>{T(0)});

    // Set 0 holds no quad mesh: no vertex to count.
    c->addShape(nullptr, false);
    d->addShape(ringMesh<T>(2, 4, 3, 2), true);
    Fusion<T> none;
    none.addShapeSet(c.get());
    none.addShapeSet(d.get());
    none.computeGlobalRegistrationError(false);
    EXPECT_EQ(none.getDistances(), std::vector<T>{T(0)});
}

// Warping

TYPED_TEST(FusionTest, WarpingSetsThatCoincideWithTheTargetLeavesThemInPlace)
{
    using T = TypeParam;
    using Run = std::function<void(Fusion<T>&, const ShapeSet<T>&)>;
    // Both warps are wrapped in one signature so that the same checks run on each; the name
    // appears in the failure message.
    const std::vector<std::pair<std::string, Run>> warps = {
        {"spline", [](Fusion<T>& f, const ShapeSet<T>& t) { f.tpsWarping(t); }},
        {"degree 1", [](Fusion<T>& f, const ShapeSet<T>& t) { f.polynomialWarping(t, 1); }},
    };
    for (const auto& [name, run] : warps) {
        OwnedSet<T> target, a;
        target->addShape(ringMesh<T>(3, 8, 3, 2), true);
        target->addShape(ringMesh<T>(2, 6, 2, 1, 0, identityRows(3), {0, 0, 0}, 4), true);
        a->addShape(ringMesh<T>(3, 8, 3, 2), true);
        // The plain shape sits between the references, so target shapes 0 and 1 correspond to
        // slots 0 and 2 of this set. Matching by raw slot would pair rings of 6 points with rings
        // of 5.
        a->addShape(ringMesh<T>(2, 5, 1, 1, 0, identityRows(3), {1, 0, 0}, 1), false);
        a->addShape(ringMesh<T>(2, 6, 2, 1, 0, identityRows(3), {0, 0, 0}, 4), true);
        std::vector<std::vector<Point>> before;
        for (int k = 0; k < 3; ++k) before.push_back(pointsIn(*a.set[k]));
        Fusion<T> f;
        f.addShapeSet(a.get());
        run(f, target.set);
        // Source and target coincide, so the warp is the identity and must leave the plain shape
        // in slot 1 in place too.
        for (int k = 0; k < 3; ++k) EXPECT_LE(largestGap(before[k], pointsIn(*a.set[k])), 1e-4L) << name << " slot " << k;
        // Warping moves vertices without entering anything in the transform matrix, which
        // describes the linear steps.
        expectNear(f.getTransformMatrices()[0], identityRows(4), 0);
    }
}

TYPED_TEST(FusionTest, PolynomialWarpingReportsOneStepPerSetAfterTheTarget)
{
    using T = TypeParam;
    OwnedSet<T> target, sets[3];
    target->addShape(ringMesh<T>(3, 6, 3, 2), true);
    for (auto& s : sets) s->addShape(ringMesh<T>(3, 6, 3, 2), true);
    ProgressRecorder log;

    Fusion<T> none;
    none.addMonitor(log);
    none.polynomialWarping(target.set, 1);
    // Preparing the target counts as a step of its own, so progress runs to 1 even without a set,
    // and to 4 with three sets.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"started ", "progressed 1/1", "finished "}));

    log.lines.clear();
    Fusion<T> f;
    f.addMonitor(log);
    for (auto& s : sets) f.addShapeSet(s.get());
    f.polynomialWarping(target.set, 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"started ", "progressed 1/4", "progressed 2/4", "progressed 3/4", "progressed 4/4", "finished "}));

    log.lines.clear();
    f.tpsWarping(target.set);
    // The spline warp sends nothing to the monitor, so a listener must not wait for a finished
    // message from it.
    EXPECT_TRUE(log.lines.empty());
}

TYPED_TEST(FusionTest, NonReferencesFollowTheWarpOfTheirOwnSet)
{
    using T = TypeParam;
    // The target is an affine image of set a's reference; set b's reference is a's
    // shifted by s, so each set's degree-1 warp is its own affine map.
    const Rows S = {{1.5L, 0.1L, 0}, {0, 0.8L, 0.2L}, {0.1L, 0, 1.2L}};
    const Point t = {2, -1, 0.5L};
    const Point s = {4, 0, -3};
    auto mapA = [&](const Point& p) { return affine(S, p, t); };
    // The reference of b is that of a plus s, so its map first takes s away and then applies S and
    // t.
    auto mapB = [&](const Point& p) { return affine(S, {p[0] - s[0], p[1] - s[1], p[2] - s[2]}, t); };
    OwnedSet<T> target, a, b;
    target->addShape(ringMesh<T>(4, 8, 3, 2), true);
    // The target starts as a's reference and is moved in place to S p + t, which a degree-1
    // polynomial can reproduce exactly.
    move<T>(*target.set[0], S, t);
    a->addShape(ringMesh<T>(4, 8, 3, 2), true);
    a->addShape(ringMesh<T>(2, 5, 1, 1, 0, identityRows(3), {1, 1, 0}, 1), false);
    b->addShape(ringMesh<T>(4, 8, 3, 2, 0, identityRows(3), s), true);
    // The same vertices as the plain shape of a. The results must still differ by S s = (6, -0.6,
    // -3.2), so using one set's warp for the other would show at once.
    b->addShape(ringMesh<T>(2, 5, 1, 1, 0, identityRows(3), {1, 1, 0}, 1), false);
    // The expected points are worked out before the warp, since it overwrites the vertices they
    // depend on.
    std::vector<Point> expectedA, expectedB;
    for (const Point& p : pointsIn(*a.set[1])) expectedA.push_back(mapA(p));
    for (const Point& p : pointsIn(*b.set[1])) expectedB.push_back(mapB(p));

    Fusion<T> f;
    f.addShapeSet(a.get());
    f.addShapeSet(b.get());
    f.polynomialWarping(target.set, 1);
    // Single precision loses more in the fit, hence the wider bound for float.
    const long double tol = std::is_same_v<T, float> ? 1e-3L : 1e-8L;
    EXPECT_LE(largestGap(expectedA, pointsIn(*a.set[1])), tol);
    EXPECT_LE(largestGap(expectedB, pointsIn(*b.set[1])), tol);
    EXPECT_LE(largestGap(pointsIn(*target.set[0]), pointsIn(*b.set[0])), tol);
}

TYPED_TEST(FusionTest, WarpingReoriginsClosedReferencesOntoTheTargetFirst)
{
    using T = TypeParam;
    OwnedSet<T> target, a;
    target->addShape(ringMesh<T>(3, 8, 3, 2), true);
    // The same rings, each curve starting three points further along.
    a->addShape(ringMesh<T>(3, 8, 3, 2, 3), true);
    const std::vector<Point> goal = pointsIn(*target.set[0]);
    Fusion<T> f;
    f.addShapeSet(a.get());
    f.tpsWarping(target.set);
    // Points are compared index by index, so the numbering of each curve has to agree with the
    // target and not just the shape of the ring.
    EXPECT_LE(largestGap(goal, pointsIn(*a.set[0])), 1e-4L);
}

TYPED_TEST(FusionTest, WarpingNeedsAQuadMeshInEverySlot)
{
    using T = TypeParam;
    OwnedSet<T> target, holed, a, b;
    target->addShape(ringMesh<T>(3, 6, 3, 2), true);
    holed->addShape(ringMesh<T>(3, 6, 3, 2), true);
    // The null slot lies beyond the one reference of set a, so the failure shows that every slot
    // of the target is checked and not just those that have a partner.
    holed->addShape(nullptr, false);
    // Set a warps onto the target; set b's snapshot holds a point list.
    a->addShape(ringMesh<T>(3, 6, 3, 2, 0, identityRows(3), {1, 0, 0}), true);
    auto* list = new Vertices<T>(3, 2, 0, 0);
    b->addShape(list, true);
    for (bool spline : {true, false}) {
        Fusion<T> f;
        f.addShapeSet(a.get());
        // The same call runs against two targets, with the warp chosen by the loop variable.
        auto run = [&](const ShapeSet<T>& t) { spline ? f.tpsWarping(t) : f.polynomialWarping(t, 1); };
        const std::vector<Point> before = pointsIn(*a.set[0]);
        EXPECT_THROW(run(holed.set), std::bad_cast) << spline;
        // The target is refused before any set is touched, so the points must be identical,
        // without a tolerance.
        EXPECT_EQ(pointsIn(*a.set[0]), before);
        // Registered second, so the warp reaches set a first and fails afterwards at b.
        f.addShapeSet(b.get());
        EXPECT_THROW(run(target.set), std::bad_cast) << spline;
        // Set a was warped before the failure and stays so.
        EXPECT_LE(largestGap(pointsIn(*target.set[0]), pointsIn(*a.set[0])), 1e-4L);
        // Set a now lies on the target. Shifting it by (1, 0, 0) restores its starting position,
        // so the second kind of warp again has a distance to cover.
        move<T>(*a.set[0], identityRows(3), {1, 0, 0});
    }
}

// Normalisation error and colour maps

TYPED_TEST(FusionTest, NormalisationErrorIsTheRmsDistanceFromTheMean)
{
    using T = TypeParam;
    const long double d = 1.25;
    // The shift has length exactly d, here (0, 0.75, 1) for 1.25.
    const Point shift = {0, 0.6L * d, 0.8L * d};
    OwnedSet<T> a, b, c;
    a->addShape(ringMesh<T>(3, 8, 3, 2), true);
    a->addShape(nullptr, false);
    a->addShape(ringMesh<T>(2, 5, 1, 1), false);
    b->addShape(ringMesh<T>(3, 8, 3, 2, 0, identityRows(3), shift), true);
    b->addShape(nullptr, false);
    // Slot 1 is empty in both sets and slot 2 only in this one, which separates a slot without any
    // mesh from one with a single mesh.
    b->addShape(nullptr, false);
    c->addShape(ringMesh<T>(3, 8, 3, 2), true);
    c->addShape(nullptr, false);
    c->addShape(ringMesh<T>(2, 5, 1, 1), false);
    Fusion<T> f;
    // Without sets there are no slots and so no matrices, and the colour maps accept that empty
    // list.
    EXPECT_TRUE(f.computeNormalizationError().empty());
    EXPECT_TRUE(f.computeColorMaps(f.computeNormalizationError()).empty());
    f.addShapeSet(a.get());
    f.addShapeSet(b.get());
    const std::vector<Matrix<T>> e = f.computeNormalizationError();
    ASSERT_EQ(e.size(), 3u);
    ASSERT_EQ(e[0].getSize1(), 3);
    ASSERT_EQ(e[0].getSize2(), 8);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_NEAR(static_cast<double>(e[0][r][c]), static_cast<double>(d / 2), 1e-5);
    // A slot without a mesh keeps its place as an empty matrix, so that results can still be
    // indexed by slot.
    EXPECT_EQ(e[1].getSize1(), 0);
    // Held by set a only: the mean is that mesh.
    ASSERT_EQ(e[2].getSize1(), 2);
    ASSERT_EQ(e[2].getSize2(), 5);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(e[2][r][c], T(0));

    const std::vector<QuadMesh<int>> maps = f.computeColorMaps(e);
    ASSERT_EQ(maps.size(), 3u);
    // The empty matrix in turn becomes an empty map, and slot 2 stays at index 2.
    EXPECT_EQ(maps[1].getHeight(), 0);
    EXPECT_EQ(maps[2].getHeight(), 2);

    Fusion<T> same;
    same.addShapeSet(a.get());
    same.addShapeSet(c.get());
    for (const Matrix<T>& m : same.computeNormalizationError())
        for (int r = 0; r < m.getSize1(); ++r)
            for (int k = 0; k < m.getSize2(); ++k) EXPECT_EQ(m[r][k], T(0));
    // The registered sets are untouched.
    EXPECT_EQ(a->getSize(), 3);
    // The points of a still equal those of the untouched copy c, so the mean is not accumulated in
    // a registered mesh.
    EXPECT_EQ(pointsIn(*a.set[0]), pointsIn(*c.set[0]));
}

TYPED_TEST(FusionTest, NormalisationErrorRefusesMeshesSmallerThanTheFirst)
{
    using T = TypeParam;
    OwnedSet<T> a, b;
    a->addShape(ringMesh<T>(3, 8, 3, 2), true);
    // One curve fewer than in the first set, whose mesh fixes the size of the mean; reading a
    // third curve from this one would run past its end.
    b->addShape(ringMesh<T>(2, 8, 3, 2), true);
    Fusion<T> f;
    f.addShapeSet(a.get());
    f.addShapeSet(b.get());
    EXPECT_THROW(f.computeNormalizationError(), SizeError);
}

TYPED_TEST(FusionTest, ColourMapsScaleFromTheMinimumToThe95thPercentileBin)
{
    using T = TypeParam;
    const Colormap table = Colormap::cold2Hot(256);
    // Expected colours are looked up in the table itself, so the checks test which entry is chosen
    // and not the colour values.
    auto entry = [&](int k) { return std::vector<int>{table.getRed()[k], table.getGreen()[k], table.getBlue()[k]}; };
    auto colourAt = [](const QuadMesh<int>& m, int r, int c) {
        const Vector<int>& v = m[r].vertex(c);
        return std::vector<int>{v[0], v[1], v[2]};
    };
    auto matrixOf = [](const std::vector<std::vector<double>>& rows) {
        // The width is taken from the first row, so there must be at least one row and none may be
        // longer than the first.
        Matrix<T> m(static_cast<unsigned int>(rows.size()), static_cast<unsigned int>(rows[0].size()));
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) m[static_cast<int>(r)][static_cast<int>(c)] = static_cast<T>(rows[r][c]);
        return m;
    };

    // 0 ... 99 over 100 elements: the running count passes 95 in bin
    // rint(95 / 99 x 255) = 245, so u = 245 x 99 / 255 = 95.117...; 95 lies below u and
    // takes rint(95 / u x 255) = 255 as well, 50 takes rint(50 / u x 255) = 134.
    std::vector<std::vector<double>> ramp(4, std::vector<double>(25));
    // Value k goes to row k / 25 and column k % 25, so 95 stands at (3, 20).
    for (int k = 0; k < 100; ++k) ramp[static_cast<std::size_t>(k / 25)][static_cast<std::size_t>(k % 25)] = k;
    const long double u = 245.0L * 99 / 255;
    struct Case
    {
        std::string name;
        std::vector<std::vector<double>> values;
        std::vector<std::pair<std::pair<int, int>, int>> entries;  // (row, column) -> table entry
    };
    const std::vector<Case> cases = {
        {"ramp", ramp,
         {{{0, 0}, 0},
          {{2, 0}, static_cast<int>(std::lrint(50 / u * 255))},
          {{3, 20}, 255},
          {{3, 21}, 255},
          {{3, 24}, 255},
          {{1, 0}, static_cast<int>(std::lrint(25 / u * 255))}}},
        // 96 of 100 elements in the first bin: the upper end is the minimum.
        {"first bin", [] {
             // The running count is already 96 after the first bin, so the upper end falls on the
             // minimum 2. The scale then has no width, and even the minimum takes the last entry
             // instead of the first.
             std::vector<std::vector<double>> v(10, std::vector<double>(10, 2.0));
             for (int k = 0; k < 4; ++k) v[9][static_cast<std::size_t>(k)] = 3.0 + k;
             return v;
         }(),
         {{{0, 0}, 255}, {{5, 5}, 255}, {{9, 0}, 255}, {{9, 3}, 255}}},
        {"all equal", {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}, {{{0, 0}, 255}, {{1, 2}, 255}}},
        {"one element", {{7.0}}, {{{0, 0}, 255}}},
    };
    // No set is registered: the colours depend on the matrices passed in alone.
    Fusion<T> f;
    for (const Case& c : cases) {
        const Matrix<T> m = matrixOf(c.values);
        const std::vector<QuadMesh<int>> maps = f.computeColorMaps({m});
        ASSERT_EQ(maps.size(), 1u);
        const QuadMesh<int>& map = maps[0];
        EXPECT_FALSE(map.isOpen());
        ASSERT_EQ(map.getHeight(), m.getSize1()) << c.name;
        ASSERT_EQ(map.getWidth(), m.getSize2()) << c.name;
        for (const auto& [at, k] : c.entries) EXPECT_EQ(colourAt(map, at.first, at.second), entry(k)) << c.name << " " << at.first << "," << at.second;
    }
    // The colours of every element of the ramp rise with the value up to the upper end.
    const std::vector<QuadMesh<int>> rampMap = f.computeColorMaps({matrixOf(ramp)});
    for (int k = 0; k < 100; ++k) {
        // As u is about 95.118, the values from 96 on are held at the last entry; 95 still goes
        // through the formula and rounds to 255 too.
        const int expected = k >= u ? 255 : static_cast<int>(std::lrint(k / u * 255));
        EXPECT_EQ(colourAt(rampMap[0], k / 25, k % 25), entry(expected)) << k;
    }

    // Both a default matrix and one with three rows but no columns count as empty. Each still
    // yields a map, so the result has one entry per matrix.
    const std::vector<QuadMesh<int>> empty = f.computeColorMaps({Matrix<T>(), Matrix<T>(3, 0)});
    ASSERT_EQ(empty.size(), 2u);
    for (const QuadMesh<int>& m : empty) {
        EXPECT_EQ(m.getHeight(), 0);
        EXPECT_EQ(m.getNumVertices(), 0);
    }
}

} // namespace

}  // namespace fusion_test
