// The summary's lines on orientations the alignment could not tell, and the names of
// the turns in them.
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/quadmesh.h"
#include "geometry/shapeset.h"
#include "gui/normalisation/svxfusionorientationnotes.h"
#include "linalg/vorlasquarematrix.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionorientationnotes_test {

namespace {

using Orientation = PrincipalAxesOrientation<float>;

struct Axis {
    double x, y, z;
};

// The turn by the given degrees about the axis, right-handed (Rodrigues' formula).
SquareMatrix<float> turn(const Axis& axis, double degrees)
{
    const double norm = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const double u[3] = {axis.x / norm, axis.y / norm, axis.z / norm};
    const double r = degrees * std::numbers::pi / 180, c = std::cos(r), s = std::sin(r);
    const double cross[3][3] = {{0, -u[2], u[1]}, {u[2], 0, -u[0]}, {-u[1], u[0], 0}};
    SquareMatrix<float> q(3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            q[i][j] = static_cast<float>((i == j ? c : 0.0) + s * cross[i][j] + (1 - c) * u[i] * u[j]);
    return q;
}

SquareMatrix<float> identity()
{
    SquareMatrix<float> q;
    q.setIdentity(3);
    return q;
}

std::string nameOf(const SVXFusionOrientationNotes::Turn& t)
{
    return std::to_string(t.degrees) + " degrees about " + t.axis.toStdString();
}

struct NamedRow {
    Axis axis;
    double degrees;
    std::string name;
};

std::string between(int l, int m, int s)
{
    return "an axis at " + std::to_string(l) + ", " + std::to_string(m) + " and " + std::to_string(s) +
           " degrees from the long, middle and short axes";
}

// The frames from which the turn is measured: the name is that of the turn between
// them, whatever the frames, rounded as they may be.
std::vector<SquareMatrix<float>> frames()
{
    return {identity(), turn({1, 2, 3}, 37), turn({-2, 1, 0.5}, 200), turn({0.3, -1, 0.2}, -71)};
}

// Angles of an axis from the principal axes: acos of its direction cosines, rounded;
// 54.7356 degrees for the diagonals of the three.
const double c20 = std::cos(20 * std::numbers::pi / 180), s20 = std::sin(20 * std::numbers::pi / 180);
const double c30 = std::cos(30 * std::numbers::pi / 180), s30 = std::sin(30 * std::numbers::pi / 180);
const double c8 = std::cos(8 * std::numbers::pi / 180), s8 = std::sin(8 * std::numbers::pi / 180);

} // namespace

// Turns about the principal axes and about axes between them, among them those exactly
// between two or three axes (where the nearest axis is a tie): each is named by its
// signed angle and its axis, the same from every pair of frames, and no two share a name.
TEST(SVXFusionOrientationNotesTest, EveryTurnHasANameOfItsOwnWhateverTheFrames)
{
    const double r2 = std::sqrt(0.5), r3 = std::sqrt(1.0 / 3);
    const std::vector<NamedRow> rows = {
        {{1, 0, 0}, 180, "180 degrees about the long axis"},
        {{0, 1, 0}, 180, "180 degrees about the middle axis"},
        {{0, 0, 1}, 180, "180 degrees about the short axis"},
        {{0, 0, 1}, 90, "90 degrees about the short axis"},
        {{0, 0, 1}, -90, "-90 degrees about the short axis"},
        {{0, 0, 1}, 120, "120 degrees about the short axis"},
        {{1, 0, 0}, 60, "60 degrees about the long axis"},
        // Within a few degrees of an axis, as fits end: named after it.
        {{c8, s8, 0}, 178, "178 degrees about the long axis"},
        // Equally far from one axis, on different sides of it.
        {{c20, s20, 0}, 180, "180 degrees about " + between(20, 70, 90)},
        {{c20, -s20, 0}, 180, "180 degrees about " + between(20, 110, 90)},
        {{c20, 0, s20}, 180, "180 degrees about " + between(20, 90, 70)},
        {{c20, 0, -s20}, 180, "180 degrees about " + between(20, 90, 110)},
        {{0, c30, s30}, 180, "180 degrees about " + between(90, 30, 60)},
        {{0, c30, -s30}, 180, "180 degrees about " + between(90, 30, 120)},
        // Exactly between two axes.
        {{r2, r2, 0}, 180, "180 degrees about " + between(45, 45, 90)},
        {{r2, -r2, 0}, 180, "180 degrees about " + between(45, 135, 90)},
        {{0, r2, r2}, 90, "90 degrees about " + between(90, 45, 45)},
        {{0, r2, -r2}, 90, "90 degrees about " + between(90, 45, 135)},
        {{r2, 0, r2}, -90, "-90 degrees about " + between(45, 90, 45)},
        // Exactly between three.
        {{r3, r3, r3}, 120, "120 degrees about " + between(55, 55, 55)},
        {{r3, r3, r3}, -120, "-120 degrees about " + between(55, 55, 55)},
        {{r3, -r3, r3}, 120, "120 degrees about " + between(55, 125, 55)},
        {{r3, r3, -r3}, 120, "120 degrees about " + between(55, 55, 125)},
        // The axis' other direction: the turn's sign changes with it.
        {{-r3, r3, r3}, 120, "-120 degrees about " + between(55, 125, 125)},
    };
    std::set<std::string> names;
    for (const NamedRow& row : rows) {
        SCOPED_TRACE(row.name);
        const SquareMatrix<float> q = turn(row.axis, row.degrees);
        for (const SquareMatrix<float>& b : frames()) {
            const std::string name = nameOf(SVXFusionOrientationNotes::namedTurn(SquareMatrix<float>(q * b), b));
            EXPECT_EQ(name, row.name);
            names.insert(name);
        }
    }
    // Each row's turn one name, whatever the frames, and no two rows' alike.
    EXPECT_EQ(names.size(), rows.size());
}

// One turn given about either direction of its axis has one name.
TEST(SVXFusionOrientationNotesTest, ATurnAboutEitherDirectionOfItsAxisHasOneName)
{
    const double r2 = std::sqrt(0.5), r3 = std::sqrt(1.0 / 3);
    const std::vector<NamedRow> rows = {
        {{0, 0, -1}, 90, "-90 degrees about the short axis"},
        {{-1, 0, 0}, 180, "180 degrees about the long axis"},
        {{-r2, -r2, 0}, 180, "180 degrees about " + between(45, 45, 90)},
        {{-r2, r2, 0}, 180, "180 degrees about " + between(45, 135, 90)},
        {{0, -r2, r2}, -90, "90 degrees about " + between(90, 45, 135)},
        {{-r3, -r3, -r3}, -120, "120 degrees about " + between(55, 55, 55)},
    };
    for (const NamedRow& row : rows) {
        SCOPED_TRACE(row.name);
        const SquareMatrix<float> q = turn(row.axis, row.degrees);
        for (const SquareMatrix<float>& b : frames())
            EXPECT_EQ(nameOf(SVXFusionOrientationNotes::namedTurn(SquareMatrix<float>(q * b), b)), row.name);
    }
}

namespace {

// A stack's reference structure placed by the alignment: six vertices on its axes, at
// +-4, +-2 and +-1, centred.
struct Placed {
    Placed()
    {
        auto* mesh = new QuadMesh<float>(3, 3, 2, 0, 0, false);
        const float ends[3] = {4, 2, 1};
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < 2; ++k) {
                Vector<float>& p = (*mesh)[a].vertex(k);
                for (int c = 0; c < 3; ++c) p[c] = c == a ? (k == 0 ? ends[a] : -ends[a]) : 0.0f;
            }
        set.setName("copy");
        set.addShape(mesh, true);
    }
    ~Placed() { set.clear(); }
    ShapeSet<float> set;
};

Orientation::Choice alternative(const Axis& axis, double degrees)
{
    Orientation::Choice c;
    c.fitted = turn(axis, degrees);
    c.turn = std::abs(degrees);
    return c;
}

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// How far a turn by the given degrees moves the placed vertices, root mean square: a
// vertex at distance r from the axis moves by 2 r sin(degrees / 2); the squared
// distances from the long, middle and short axes sum to 2 (4 + 1) = 10, 2 (16 + 1) = 34
// and 2 (16 + 4) = 40 over the six vertices.
double moved(double squaredFromAxis, double degrees)
{
    return 2 * std::sin(degrees * std::numbers::pi / 360) * std::sqrt(squaredFromAxis / 6);
}

} // namespace

// The guess line names the turns that fit as well (three at most, the others counted),
// how far each would move the stack's points, and what the user can do about it;
// whatever the kept turn's distance from the first stack's.
TEST(SVXFusionOrientationNotesTest, TheGuessLineSaysWhatTheTurnsWouldMoveAndWhatToDo)
{
    struct Row {
        const char* what;
        std::vector<Orientation::Choice> alternatives;
        double keptTurn;
        QString turns;
    };
    const QString half = number(moved(40, 180));
    const std::vector<Row> rows = {
        {"a half turn", {alternative({0, 0, 1}, 180)}, 0,
         "by 180 degrees about the short axis, which would move its points by about " + half},
        {"a half turn, the kept orientation far from the first stack's", {alternative({0, 0, 1}, 180)}, 100,
         "by 180 degrees about the short axis, which would move its points by about " + half},
        {"two axes",
         {alternative({1, 0, 0}, 90), alternative({0, 0, 1}, 180)},
         0,
         "by 90 degrees about the long axis or by 180 degrees about the short axis, which would move its points by "
         "about " +
             number(moved(10, 90)) + " to " + half},
        {"five turns",
         {alternative({0, 0, 1}, 90), alternative({0, 0, 1}, -90), alternative({0, 0, 1}, 180),
          alternative({1, 0, 0}, 180), alternative({0, 1, 0}, 180)},
         0,
         "by 90, -90 or 180 degrees about the short axis or in 2 other ways, which would move its points by about " +
             number(moved(10, 180)) + " to " + half},
        {"four turns",
         {alternative({0, 0, 1}, 90), alternative({1, 0, 0}, 180), alternative({0, 1, 0}, 180),
          alternative({0, 0, 1}, 180)},
         0,
         "by 90 degrees about the short axis, by 180 degrees about the long axis, by 180 degrees about the middle "
         "axis or in 1 other way, which would move its points by about " +
             number(moved(10, 180)) + " to " + half},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Placed placed;
        Orientation::Decision decision;
        decision.kept.fitted = identity();
        decision.kept.turn = row.keptTurn;
        decision.alternatives = row.alternatives;
        EXPECT_EQ(SVXFusionOrientationNotes::lines("copy <2>", "first & co", decision, placed.set).toStdString(),
                  ("Alignment of <i>copy &lt;2&gt;</i> is a guess: its reference structures fit as well turned " +
                   row.turns + "; add a reference structure that breaks the symmetry, or check the result<br >")
                      .toStdString());
    }
}

// The mirror lines follow the guess line as they did.
TEST(SVXFusionOrientationNotesTest, TheMirrorLinesStayAsTheyWere)
{
    Placed placed;
    Orientation::Decision decision;
    decision.kept.fitted = identity();
    decision.reflectionAlike = true;
    EXPECT_EQ(SVXFusionOrientationNotes::lines("copy", "first", decision, placed.set).toStdString(),
              "<i>copy</i> may be a mirror image of <i>first</i> (slices in reverse order or images flipped), which "
              "the alignment cannot tell: its reference structures fit as well mirrored<br >");
    decision.nearlyRound = true;
    decision.alternatives = {alternative({0, 0, 1}, 180)};
    const QString lines = SVXFusionOrientationNotes::lines("copy", "first", decision, placed.set);
    EXPECT_TRUE(lines.startsWith(QStringLiteral("Alignment of <i>copy</i> is a guess: ")));
    EXPECT_TRUE(lines.endsWith(QStringLiteral("<br ><i>copy</i> may be a mirror image of <i>first</i> (slices in "
                                              "reverse order or images flipped), which the alignment cannot tell: "
                                              "its reference structures have two nearly equal axes<br >")))
        << lines.toStdString();
    decision.mirror = true;
    EXPECT_EQ(SVXFusionOrientationNotes::lines("copy", "first", decision, placed.set).toStdString(),
              "<i>copy</i> looks like a mirror image of <i>first</i>: slices in reverse order or images flipped?<br >");
}

} // namespace svxfusionorientationnotes_test
