/*
 * Checks what a rigid registration does with a rotation R and translation t once they are set:
 * points, shapes and sets are mapped by p -> R p + t. A small derived class supplies known values
 * in place of a computed fit, so expected coordinates can be worked out by hand. Until its fit is
 * called, the base holds an empty R and t, and some tests rely on that state.
 */
#include "registration/rigidshaperegistration.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/progressmonitor.h"
#include "geometry/shapeset.h"
#include "geometry/vertices.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"
#include "tests/common/rigidtransforms.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace rigidshaperegistration_test {

namespace {

// A rigid registration whose fit installs a given rotation and translation.
template <class T>
class GivenRigidRegistration : public RigidShapeRegistration<T>
{
public:
    // Keeps the values aside without touching the base, so that the unfitted state can be tested
    // first. The rotation must be square and the translation at least as long as it has rows.
    GivenRigidRegistration(const Rows& rotation, const Point& translation)
    {
        const int d = static_cast<int>(rotation.size());
        R_.setSize(d);
        t_.setSize(d);
        for (int i = 0; i < d; ++i) {
            t_[i] = static_cast<T>(translation[static_cast<std::size_t>(i)]);
            for (int j = 0; j < d; ++j)
                R_[i][j] = static_cast<T>(rotation[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
        }
    }
    void fit(const Shape<T>&, const Shape<T>&) override
    {
        this->R = R_;
        this->t = t_;
    }
    // The shapes are ignored by fit, so two empty lists are enough to install the stored values.
    void fitNow() { fit(Vertices<T>(), Vertices<T>()); }

private:
    SquareMatrix<T> R_;
    Vector<T> t_;
};

// Turns each notification into one line of text, so a test can compare the whole sequence, order
// included. The quotes make an empty message visible as ''.
class ProgressLog : public ProgressMonitor
{
public:
    void subjectStarted(const std::string& m) override { log.push_back("started '" + m + "'"); }
    void subjectFinished(const std::string& m) override { log.push_back("finished '" + m + "'"); }
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        log.push_back(std::to_string(done) + "/" + std::to_string(total));
    }
    std::vector<std::string> log;
};

// A quarter turn about z and a shift.
const Rows kQuarterZ = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
const Point kShift = {1, 2, 3};

template <class T>
class RigidShapeRegistrationTest : public testing::Test
{
};

TYPED_TEST_SUITE(RigidShapeRegistrationTest, RealTypes);

TYPED_TEST(RigidShapeRegistrationTest, MapsAPointToRPPlusT)
{
    using T = TypeParam;
    GivenRigidRegistration<T> r(kQuarterZ, kShift);
    EXPECT_EQ(r.getRotationMatrix().getSize1(), 0);
    EXPECT_EQ(r.getTranslationVector().getSize(), 0);
    r.fitNow();
    Vector<T> p = vectorOf<T>({1, 0, 5});
    r.apply(p);
    // The quarter turn sends (x, y, z) to (-y, x, z), so (1, 0, 5) becomes (0, 1, 5), and the
    // shift gives (1, 3, 8).
    EXPECT_EQ(pointOf(p), (Point{1, 3, 8}));

    GivenRigidRegistration<T> identity(identityRows(3), {0, 0, 0});
    identity.fitNow();
    Vector<T> q = vectorOf<T>({0.25L, -7, 1e3L});
    identity.apply(q);
    EXPECT_EQ(pointOf(q), (Point{0.25L, -7, 1e3L}));
}

TYPED_TEST(RigidShapeRegistrationTest, AVectorOfAnotherSizeRaisesAndStaysUnchanged)
{
    using T = TypeParam;
    const char* where = "Vector<T> Matrix<T>::operator*(const Vector<T>&)";
    const char* what = "Incompatible vector and matrix dimensions";
    GivenRigidRegistration<T> r(kQuarterZ, kShift);
    Vector<T> empty;
    // An unfitted R has no columns, which matches a vector of size 0, so this call passes where
    // the three-entry vector below raises.
    r.apply(empty);
    EXPECT_EQ(empty.getSize(), 0);
    Vector<T> p = vectorOf<T>({1, 2, 3});
    expectError<SizeError>([&] { r.apply(p); }, where, what);
    EXPECT_EQ(pointOf(p), (Point{1, 2, 3}));

    r.fitNow();
    Vector<T> q = vectorOf<T>({1, 2});
    expectError<SizeError>([&] { r.apply(q); }, where, what);
    EXPECT_EQ(pointOf(q), (Point{1, 2}));
}

TYPED_TEST(RigidShapeRegistrationTest, ShapesSharingStorageMoveTogether)
{
    using T = TypeParam;
    GivenRigidRegistration<T> r(kQuarterZ, kShift);
    r.fitNow();
    Vertices<T> a = pointsOf<T>(3, {{1, 0, 0}, {0, 1, 0}});
    // The copy shares its vertices with a, so applying the map to a alone moves b too: (0, 1, 0)
    // turns to (-1, 0, 0) and shifts to (0, 2, 3).
    Vertices<T> b(a);
    r.apply(a);
    EXPECT_EQ(coords(b[1]), (Point{0, 2, 3}));
    EXPECT_EQ(coords(a[0]), (Point{1, 3, 3}));
    EXPECT_TRUE(r.isValidAt(vectorOf<T>({1e6L, 0, 0})));
    EXPECT_EQ(r.jacobianErrors(a), 0);
}

TYPED_TEST(RigidShapeRegistrationTest, ASetReportsOneStepPerSlotEmptyOnesIncluded)
{
    using T = TypeParam;
    GivenRigidRegistration<T> r(kQuarterZ, kShift);
    r.fitNow();
    Vertices<T> a = pointsOf<T>(3, {{1, 0, 0}});
    Vertices<T> b = pointsOf<T>(3, {{0, 0, 1}, {2, 0, 0}});
    ShapeSet<T> set;
    set.addShape(&a, true);
    set.addShape(nullptr, false);
    set.addShape(&b, false);
    ProgressLog log;
    r.addMonitor(log);
    r.apply(set);
    // The total counts slots, not shapes, so the null slot still produces the step 2/3.
    EXPECT_EQ(log.log, (std::vector<std::string>{"started ''", "1/3", "2/3", "3/3", "finished ''"}));
    EXPECT_EQ(coords(a[0]), (Point{1, 3, 3}));
    EXPECT_EQ(coords(b[1]), (Point{1, 4, 3}));
    EXPECT_EQ(r.jacobianErrors(set), 0);
}

} // namespace

}  // namespace rigidshaperegistration_test
