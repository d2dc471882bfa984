// Inertia, principal axes and least-squares rigid fits of shapes.
#include <cmath>
#include <random>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "linalg/vorlasquarematrix.h"
#include "tests/common/errors.h"
#include "tests/common/rigidtransforms.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapemoments_test {

using RealTypes = testing::Types<float, double, long double>;

template <class T>
class ShapeMomentsTest : public testing::Test
{
public:
    static long double tol() { return std::is_same_v<T, float> ? 2e-4L : std::is_same_v<T, double> ? 1e-10L : 1e-13L; }
};
TYPED_TEST_SUITE(ShapeMomentsTest, RealTypes);

// Rotation by angle a about the unit axis u (Rodrigues), in long double.
inline Rows rotation(long double a, std::vector<long double> u)
{
    const long double n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (auto& x : u) x /= n;
    const long double c = std::cos(a), s = std::sin(a), k = 1 - c;
    return {{c + u[0] * u[0] * k, u[0] * u[1] * k - u[2] * s, u[0] * u[2] * k + u[1] * s},
            {u[1] * u[0] * k + u[2] * s, c + u[1] * u[1] * k, u[1] * u[2] * k - u[0] * s},
            {u[2] * u[0] * k - u[1] * s, u[2] * u[1] * k + u[0] * s, c + u[2] * u[2] * k}};
}

// A point list of n points uniform in [-scale, scale)^d, the same on every platform.
template <class T>
Vertices<T> cloud(int n, int d, unsigned seed, long double scale = 10)
{
    std::mt19937 g(seed);
    Vertices<T> v(d, n, 0, 0);
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < d; ++i) v[k][i] = static_cast<T>(scale * (static_cast<long double>(g()) / 2147483648.0L - 1));
    return v;
}

// A detached copy with every vertex p replaced by M p + t.
template <class T>
Vertices<T> moved(const Vertices<T>& s, const Rows& M, const std::vector<long double>& t)
{
    Vertices<T> r(s);
    r.detach();
    const int d = s.getSpace();
    for (int k = 0; k < r.getNumVertices(); ++k) {
        for (int i = 0; i < d; ++i) {
            long double x = t[static_cast<std::size_t>(i)];
            for (int j = 0; j < d; ++j) x += M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * static_cast<long double>(s[k][j]);
            r[k][i] = static_cast<T>(x);
        }
    }
    return r;
}

// Sum of squared distances from R p + t to the partner q, in long double.
template <class T>
long double residual(const Shape<T>& s, const Shape<T>& target, const SquareMatrix<T>& R, const Vector<T>& t)
{
    long double e = 0;
    ConstVertexIterator<T> q(target);
    for (ConstVertexIterator<T> p(s); p.current(); p++, q++) {
        const int d = s.getSpace();
        for (int i = 0; i < d; ++i) {
            long double x = static_cast<long double>(t[i]);
            for (int j = 0; j < d; ++j) x += static_cast<long double>(R[i][j]) * static_cast<long double>((*p.current())[j]);
            const long double r = x - static_cast<long double>((*q.current())[i]);
            e += r * r;
        }
    }
    return e;
}

TYPED_TEST(ShapeMomentsTest, OneVertex)
{
    using T = TypeParam;
    const Vertices<T> v = pointsOf<T>(3, {{1, -2, 3}});
    Vector<T> c;
    EXPECT_EQ(rowsOf(v.inertia(c)), (Rows{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(coords(c), (std::vector<long double>{1, -2, 3}));
    Vector<T> values(7);
    EXPECT_EQ(rowsOf(v.principalAxes(values)), (Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(coords(values), (std::vector<long double>{0, 0, 0}));
    Vector<T> t;
    SquareMatrix<T> R(5);
    v.computePAT(t, R);
    EXPECT_EQ(rowsOf(R), (Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(coords(t), (std::vector<long double>{-1, 2, -3}));
}

TYPED_TEST(ShapeMomentsTest, CrossOfFourVertices)
{
    using T = TypeParam;
    Vertices<T> v = pointsOf<T>(3, {{1, 0, 0}, {-1, 0, 0}, {0, 2, 0}, {0, -2, 0}});
    EXPECT_EQ(rowsOf(v.inertia()), (Rows{{2, 0, 0}, {0, 8, 0}, {0, 0, 0}}));
    Vector<T> values;
    const SquareMatrix<T> axes = v.principalAxes(values);
    EXPECT_EQ(coords(values), (std::vector<long double>{2, 0.5, 0}));
    // Columns (0,1,0), (-1,0,0), (0,0,1).
    EXPECT_EQ(rowsOf(axes), (Rows{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}));
    EXPECT_EQ(rowsOf(v.principalAxes()), rowsOf(axes));

    Vector<T> t;
    SquareMatrix<T> R;
    v.computePAT(t, R);
    EXPECT_EQ(coords(t), (std::vector<long double>{0, 0, 0}));
    EXPECT_EQ(rowsOf(R), (Rows{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}));
    v.applyPAT();
    EXPECT_EQ(coords(v[2]), (std::vector<long double>{2, 0, 0}));
    EXPECT_EQ(coords(v[0]), (std::vector<long double>{0, -1, 0}));
}

TYPED_TEST(ShapeMomentsTest, PrincipalFrameOfACloud)
{
    using T = TypeParam;
    const long double tol = TestFixture::tol();
    // A stretched cloud on a stack of two levels: axes of distinct spread.
    Vertices<T> a = moved(cloud<T>(40, 3, 7), rotation(0.7L, {1, 2, 3}), {5, -3, 2});
    Vertices<T> b = moved(cloud<T>(30, 3, 8), rotation(0.7L, {1, 2, 3}), {5, -3, 2});
    for (Vertices<T>* level : {&a, &b})
        for (int k = 0; k < level->getNumVertices(); ++k) {
            (*level)[k][0] *= T(4);
            (*level)[k][1] *= T(2);
        }
    VertexStack<T> s;
    s.append(a);
    s.append(b);
    s.detach();

    Vector<T> c;
    const SquareMatrix<T> I = s.inertia(c);
    Vector<T> values;
    const SquareMatrix<T> axes = s.principalAxes(values);
    // trace(I) / N is the sum of the variances; the axes are orthonormal and right-handed.
    EXPECT_NEAR(static_cast<double>(I.trace() / T(70)), static_cast<double>(values.sum()), static_cast<double>(tol * 100));
    EXPECT_GE(values[0], values[1]);
    EXPECT_GE(values[1], values[2]);
    EXPECT_NEAR(static_cast<double>(axes.det()), 1.0, static_cast<double>(tol));
    expectNear(SquareMatrix<T>(axes.transpose() * axes), Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, tol);

    s.applyPAT();
    expectNear(s.cog(), {0, 0, 0}, tol * 10);
    const SquareMatrix<T> J = s.inertia();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j) {
                EXPECT_NEAR(static_cast<double>(J[i][j]), 0.0, static_cast<double>(tol * 1e4)) << i << j;
            }
    EXPECT_GT(J[0][0], J[1][1]);
    EXPECT_GT(J[1][1], J[2][2]);
    // The diagonal is N times the variances.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(static_cast<double>(J[i][i] / T(70)), static_cast<double>(values[i]), static_cast<double>(tol * 1e3));
}

// A shape symmetric about its axes (spreads 3 : 2 : 1), turned about an axis by less
// than a quarter turn and moved: its principal-axes transform turns it back by that
// angle, never by the half turn or the mirror image that the same axes also allow.
TYPED_TEST(ShapeMomentsTest, PrincipalAxesOfATurnedSymmetricShapeTurnItBack)
{
    using T = TypeParam;
    const long double tol = TestFixture::tol();
    const Vertices<T> cross =
        pointsOf<T>(3, {{3, 0, 0}, {-3, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 1}, {0, 0, -1}});
    struct Turn {
        long double degrees;
        std::vector<long double> axis;
    };
    const std::vector<Turn> turns = {{15, {0, 0, 1}},  {-15, {0, 0, 1}}, {-25, {0, 0, 1}}, {40, {0, 0, 1}},
                                     {75, {0, 0, 1}},  {-80, {0, 0, 1}}, {30, {1, 0, 0}},  {-50, {0, 1, 0}},
                                     {60, {1, 2, 3}}, {35, {-2, 1, 1}}};
    for (const Turn& c : turns) {
        const long double a = c.degrees * std::acos(-1.0L) / 180;
        const Vertices<T> turned = moved(cross, rotation(a, c.axis), {4, -2, 7});
        Vector<T> t;
        SquareMatrix<T> R;
        turned.computePAT(t, R);
        SCOPED_TRACE(testing::Message() << static_cast<double>(c.degrees) << " degrees");
        expectNear(R, rotation(-a, c.axis), tol * 10);
        EXPECT_NEAR(static_cast<double>(det3(R)), 1.0, static_cast<double>(tol));
        expectNear(t, {-4, 2, -7}, tol * 10);
        // Back in place, vertex by vertex.
        Vertices<T> back(turned);
        back.detach();
        back.applyPAT();
        for (int k = 0; k < cross.getNumVertices(); ++k) expectNear(back[k], pointOf(cross[k]), tol * 100);
    }
}

TYPED_TEST(ShapeMomentsTest, RigidFitRecoversRotationAndTranslation)
{
    using T = TypeParam;
    const long double tol = TestFixture::tol() * 10;
    const Vertices<T> s = cloud<T>(25, 3, 11);
    const Rows M = rotation(2.1L, {-1, 0.5, 2});
    const std::vector<long double> shift{3, -7, 0.5};

    Vector<T> t(1);
    SquareMatrix<T> R(1);
    s.computeLSRegistration(t, R, moved(s, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, shift));
    expectNear(R, Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, tol);
    expectNear(t, shift, tol * 10);

    s.computeLSRegistration(t, R, moved(s, M, shift));
    expectNear(R, M, tol);
    expectNear(t, shift, tol * 10);

    // A target with more vertices: the extra ones do not count.
    Vertices<T> longer = moved(s, M, shift);
    longer.append(vectorOf<T>({1000, 1000, 1000}));
    s.computeLSRegistration(t, R, longer);
    expectNear(R, M, tol);

    // In two dimensions too.
    const Vertices<T> p = cloud<T>(10, 2, 12);
    const long double a = 0.4L;
    s.computeLSRegistration(t, R, moved(s, M, shift));
    const Vertices<T> q = moved(p, {{std::cos(a), -std::sin(a)}, {std::sin(a), std::cos(a)}}, {1, 2});
    p.computeLSRegistration(t, R, q);
    expectNear(R, Rows{{std::cos(a), -std::sin(a)}, {std::sin(a), std::cos(a)}}, tol);
    expectNear(t, {1, 2}, tol * 10);
}

TYPED_TEST(ShapeMomentsTest, RigidFitThroughCorrespondences)
{
    using T = TypeParam;
    const long double tol = TestFixture::tol() * 10;
    const Vertices<T> s = cloud<T>(12, 3, 21);
    const Rows M = rotation(-0.9L, {0, 1, 1});
    const Vertices<T> m = moved(s, M, {1, 2, 3});
    // The partners sit in a stack of two levels, in reverse order.
    Vertices<T> low(3, 0, 0, 0), high(3, 0, 0, 0);
    for (int k = 11; k >= 6; --k) low.append(m[k]);
    for (int k = 5; k >= 0; --k) high.append(m[k]);
    VertexStack<T> target;
    target.append(low);
    target.append(high);
    std::vector<Vector<unsigned int>> list;
    for (int k = 0; k < 12; ++k)
        list.push_back(k < 6 ? locatorOf({1, static_cast<unsigned int>(5 - k)}) : locatorOf({0, static_cast<unsigned int>(11 - k)}));
    // The same target vertex may be named twice; entries past N are not used.
    list.push_back(locatorOf({0, 0}));
    Vector<T> t;
    SquareMatrix<T> R;
    s.computeLSRegistration(t, R, target, list);
    expectNear(R, M, tol);
    expectNear(t, {1, 2, 3}, tol * 10);

    const char* where = "void Shape<T>::computeLSRegistration(Vector<T>&, SquareMatrix<T>&, const Shape<T>&, const "
                        "std::vector<Vector<unsigned int> >&) const";
    list.resize(11);
    expectError<SizeError>([&] { s.computeLSRegistration(t, R, target, list); }, where,
                           "The correspondence list is shorter than this shape");
    list.push_back(locatorOf({1, 6}));
    expectError<RangeError>([&] { s.computeLSRegistration(t, R, target, list); }, where,
                            "The correspondence list names a vertex outside the target");
    list.back() = locatorOf({2, 0});
    expectError<RangeError>([&] { s.computeLSRegistration(t, R, target, list); }, where,
                            "The correspondence list names a vertex outside the target");
    std::vector<Vector<unsigned int>> flat(12, locatorOf({12}));
    expectError<RangeError>([&] { s.computeLSRegistration(t, R, m, flat); }, where,
                            "The correspondence list names a vertex outside the target");
    // Outputs are untouched by refused calls.
    expectNear(R, M, tol);
}

TYPED_TEST(ShapeMomentsTest, RigidFitTranslationUsesOnlyThePartners)
{
    using T = TypeParam;
    const long double tol = TestFixture::tol() * 10;
    const Vertices<T> s = cloud<T>(9, 3, 41);
    const Rows M = rotation(1.2L, {2, -1, 1});
    const std::vector<long double> shift{-2, 5, 1.5};
    const Vertices<T> m = moved(s, M, shift);
    // Far vertices past the partners, and unnamed ones between them.
    Vertices<T> longer(m);
    longer.detach();
    for (int k = 0; k < 4; ++k) longer.append(vectorOf<T>({500, -300, 200}));
    Vector<T> t;
    SquareMatrix<T> R;
    s.computeLSRegistration(t, R, longer);
    expectNear(R, M, tol);
    expectNear(t, shift, tol * 10);

    Vertices<T> spread(3, 0, 0, 0);
    std::vector<Vector<unsigned int>> list;
    for (int k = 0; k < 9; ++k) {
        spread.append(vectorOf<T>({-400, 100, 700}));
        list.push_back(locatorOf({static_cast<unsigned int>(spread.getNumVertices())}));
        spread.append(m[k]);
    }
    s.computeLSRegistration(t, R, spread, list);
    expectNear(R, M, tol);
    expectNear(t, shift, tol * 10);
}

TYPED_TEST(ShapeMomentsTest, MirroredTargetGivesAProperRotation)
{
    using T = TypeParam;
    const long double tol = TestFixture::tol() * 10;
    const Rows mirror{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    // Planar points mirrored across a line in their plane: the half turn about that
    // line maps them exactly, whichever position the zero singular value takes.
    for (unsigned seed : {31u, 32u, 33u, 34u}) {
        Vertices<T> flat = cloud<T>(15, 3, seed);
        for (int k = 0; k < 15; ++k) flat[k][2] = T(0);
        Vector<T> t;
        SquareMatrix<T> R;
        flat.computeLSRegistration(t, R, moved(flat, mirror, {0, 0, 0}));
        EXPECT_NEAR(static_cast<double>(R.det()), 1.0, static_cast<double>(tol));
        expectNear(R, Rows{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, tol);
        EXPECT_NEAR(static_cast<double>(residual(flat, moved(flat, mirror, {0, 0, 0}), R, t)), 0.0,
                    static_cast<double>(tol * 100));
    }

    // A solid cloud onto its mirror image: a rotation of determinant +1, no worse than
    // the identity or a half turn about any axis.
    // The corners and face centres of a 6 x 4 x 2 box, turned a little: the
    // covariance has distinct variances along the turned axes.
    const Rows turn = rotation(0.3L, {1, 1, 0});
    const Vertices<T> box = pointsOf<T>(3, {{3, 2, 1}, {3, 2, -1}, {3, -2, 1}, {3, -2, -1}, {-3, 2, 1}, {-3, 2, -1},
                                            {-3, -2, 1}, {-3, -2, -1}, {3, 0, 0}, {-3, 0, 0}, {0, 2, 0}, {0, -2, 0},
                                            {0, 0, 1}, {0, 0, -1}});
    const Vertices<T> s = moved(box, turn, {0, 0, 0});
    const Vertices<T> m = moved(s, mirror, {4, 0, 0});
    Vector<T> t;
    SquareMatrix<T> R;
    s.computeLSRegistration(t, R, m);
    EXPECT_NEAR(static_cast<double>(R.det()), 1.0, static_cast<double>(tol));
    expectNear(SquareMatrix<T>(R.transpose() * R), Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, tol);
    const long double best = residual(s, m, R, t);
    for (const Rows& other : {Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, Rows{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
                              Rows{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, Rows{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}) {
        SquareMatrix<T> O(3);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) O[i][j] = static_cast<T>(other[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
        // The best translation for O is ct - O cm.
        const Vector<T> to = m.cog() - O * s.cog();
        EXPECT_LE(best, residual(s, m, O, to) * (1 + 1e-6L));
    }
    // The least spread axis takes the reversal: with M the mirror, the best proper
    // rotation is R = M turn diag(1, 1, -1) turn^T.
    Rows expected(3, std::vector<long double>(3, 0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            long double x = 0;
            for (int k = 0; k < 3; ++k) x += turn[i][k] * (k == 2 ? -1 : 1) * turn[j][k];
            expected[i][j] = (i == 0 ? -1 : 1) * x;
        }
    expectNear(R, expected, tol);
}

TYPED_TEST(ShapeMomentsTest, Failures)
{
    using T = TypeParam;
    const Vertices<T> empty(3, 0, 0, 0);
    const Vertices<T> s = cloud<T>(5, 3, 51);
    Vector<T> t;
    SquareMatrix<T> R;
    const char* cog = "Vector<T> Shape<T>::cog() const";
    const char* none = "This shape contains no vertex";
    expectError<SizeError>([&] { empty.inertia(); }, cog, none);
    expectError<SizeError>([&] { empty.principalAxes(); }, cog, none);
    expectError<SizeError>([&] { empty.computePAT(t, R); }, cog, none);
    expectError<SizeError>([&] { empty.computeLSRegistration(t, R, s); }, cog, none);
    expectError<SizeError>([&] { s.computeLSRegistration(t, R, empty); }, cog, none);
    expectError<SizeError>([&] { s.computeLSRegistration(t, R, cloud<T>(5, 2, 52)); },
                           "void Matrix<T>::operator+=(const Matrix&)", "The dimensions of the two matrices differ");
    expectError<SizeError>([&] { s.computeLSRegistration(t, R, cloud<T>(4, 3, 52)); },
                           "void Shape<T>::computeLSRegistration(Vector<T>&, SquareMatrix<T>&, const Shape<T>&) const",
                           "The target has fewer vertices than this shape");
    EXPECT_EQ(t.getSize(), 0);
    EXPECT_EQ(R.getSize1(), 0);
}

TEST(ShapeMomentsIntTest, InertiaWorksTheFitsRefuse)
{
    Vertices<int> v = pointsOf<int>(2, {{0, 0}, {3, 0}, {0, 3}});
    Vector<int> c;
    // Integer centroid (1, 1), integer products.
    EXPECT_EQ(rowsOf(v.inertia(c)), (Rows{{6, -3}, {-3, 6}}));
    EXPECT_EQ(coords(c), (std::vector<long double>{1, 1}));
    const char* what = "Method not available for type 'int'";
    const char* eigen = "SquareMatrix<int> SquareMatrix<int>::eigenJacobi(...) const";
    expectError<TypeError>([&] { v.principalAxes(); }, eigen, what);
    Vector<int> t;
    SquareMatrix<int> R;
    expectError<TypeError>([&] { v.computePAT(t, R); }, eigen, what);
    // The centroid has been given out, not yet negated.
    EXPECT_EQ(coords(t), (std::vector<long double>{1, 1}));
    expectError<TypeError>([&] { v.applyPAT(); }, eigen, what);
    EXPECT_EQ(coords(v[1]), (std::vector<long double>{3, 0}));
    expectError<TypeError>([&] { v.computeLSRegistration(t, R, v); }, "Matrix<int> Matrix<int>::svd(...) const", what);
}

}  // namespace shapemoments_test
