// The sample stack and copies of it moved, turned and scaled in the image plane,
// normalised as a user would: the spots end where the same spots of the other stacks do.
#ifdef SERIVO_HAVE_EXAMPLES

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>

#include "examples/samplestack.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shapeset.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "gui/framework/svxstack.h"
#include "gui/normalisation/svxfusion.h"
#include "linalg/vorlavector.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stackreader.h"
#include "stack/stackslice.h"
#include "tests/common/tempdir.h"
#include "tests/gui/normalisation/fusionfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionsamplestacks_test {

namespace {

struct Placement {
    std::string name;
    double dx = 0;  // pixels
    double dy = 0;
    double degrees = 0;
    double scale = 1;
    bool mirrored = false;  // left to right, before the turn
    bool reversed = false;  // slices in reverse order
};

int sliceIndex(const Stack& stack, const StackSlice* slice)
{
    for (int k = 0; k < stack.getNumSlices(); ++k)
        if (stack.getSlice(k) == slice) return k;
    return -1;
}

// The cell of the sample made asymmetric: on every slice an outline of the same
// ellipse with a bump that bulges by up to Bump of the radius, centred off the axes
// (at BumpAngle from the long axis) and on the upper slices.
constexpr double Bump = 0.45;
constexpr double BumpAngle = 1.0;  // radians
constexpr double BumpDepth = 2.5;  // slices above the middle

void bumpCell(SVXStack& stack)
{
    Model& cell = *stack.getModel(stack.findModel(SampleStack::CellModel));
    const double ct = std::cos(SampleStack::Tilt), st = std::sin(SampleStack::Tilt);
    for (int i = 0; i < cell.getNumItems(); ++i) {
        ModelItem& item = *cell.getItem(i);
        const double depth = SampleStack::depthOf(sliceIndex(stack, item.getSlice()));
        const double z = depth / SampleStack::SemiAxisZ;
        const double shrink = std::sqrt(std::max(0.0, 1 - z * z));
        const double height = std::exp(-std::pow((depth - BumpDepth) / 2.0, 2));
        Vertices<int> outline(2, 0, 64, 64);
        Vector<int> p(2);
        for (int k = 0; k < 64; ++k) {
            const double t = 2 * std::numbers::pi * k / 64;
            const double off = std::remainder(t - BumpAngle, 2 * std::numbers::pi);
            const double r = shrink * (1 + Bump * height * std::exp(-off * off / 0.18));
            const double u = r * SampleStack::SemiAxisX * std::cos(t), v = r * SampleStack::SemiAxisY * std::sin(t);
            p[0] = static_cast<int>(std::lround(SampleStack::CentreX + u * ct - v * st));
            p[1] = static_cast<int>(std::lround(SampleStack::CentreY + u * st + v * ct));
            outline.append(p);
        }
        item.setVertices(outline);
    }
}

// The sample stack read from its file (with its cell made asymmetric if asked), every
// item vertex p moved to c + scale * turn(m(p) - c) + (dx, dy), c the middle of the
// slices and m the mirror about it if asked, rounded to pixels; the items of slice k
// moved to slice n - 1 - k if the slices are reversed.
std::unique_ptr<SVXStack> placed(const std::string& file, const Placement& at, bool bumped = false)
{
    auto stack = std::make_unique<SVXStack>();
    StackReader reader;
    EXPECT_TRUE(reader.read(*stack, file));
    stack->setName(at.name);
    if (bumped) bumpCell(*stack);
    const double a = at.degrees * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    const int n = stack->getNumSlices();
    for (int m = 0; m < stack->getNumModels(); ++m) {
        Model& model = *stack->getModel(m);
        for (int i = 0; i < model.getNumItems(); ++i) {
            ModelItem& item = *model.getItem(i);
            Vertices<int> vertices(item.getVertices());
            vertices.detach();
            for (int k = 0; k < vertices.getNumVertices(); ++k) {
                double x = vertices[k][0] - SampleStack::CentreX;
                const double y = vertices[k][1] - SampleStack::CentreY;
                if (at.mirrored) x = -x;
                vertices[k][0] =
                    static_cast<int>(std::lround(SampleStack::CentreX + at.scale * (c * x - s * y) + at.dx));
                vertices[k][1] =
                    static_cast<int>(std::lround(SampleStack::CentreY + at.scale * (s * x + c * y) + at.dy));
            }
            item.setVertices(vertices);
        }
    }
    if (at.reversed) {
        std::vector<std::pair<ModelItem*, int>> moves;
        for (int m = 0; m < stack->getNumModels(); ++m)
            for (int i = 0; i < stack->getModel(m)->getNumItems(); ++i) {
                ModelItem* item = stack->getModel(m)->getItem(i);
                moves.emplace_back(item, n - 1 - sliceIndex(*stack, item->getSlice()));
            }
        for (auto& [item, k] : moves) {
            item->detachFromSlice();
            item->setSlice(stack->getSlice(k));
        }
        for (int k = 0; k < n; ++k)
            for (auto& [item, slice] : moves)
                if (slice == k) item->attachToSlice();
    }
    return stack;
}

std::vector<std::vector<double>> pointsOf(const Shape<float>& shape)
{
    std::vector<std::vector<double>> points;
    for (ConstVertexIterator<float> it(shape); it.current(); it++) {
        const Vector<float>& p = *it.current();
        points.push_back({p[0], p[1], p[2]});
    }
    return points;
}

struct Normalised {
    QString log;
    // Per stack, the spots' coordinates in the slot order of the names.
    std::vector<std::vector<std::vector<double>>> spots;
};

// Normalised as by the user's default run: aligned by the cells' principal axes,
// registered globally and warped by polynomials of degree 2; the cell resampled 64
// points wide and the given number of curves high.
Normalised normalise(const std::vector<std::unique_ptr<SVXStack>>& stacks, int resamplingHeight = 24)
{
    const SVXFusionConfig<float> config =
        fusionfixture::defaultRun(stacks, SampleStack::CellModel, resamplingHeight, 64);
    SVXFusion fusion;
    fusion.setConfig(config);
    QSignalSpy completed(&fusion, &SVXFusion::completed);
    fusion.run();
    Normalised run;
    run.log = fusion.getLog();
    EXPECT_EQ(completed.count(), 1) << run.log.toStdString();
    // Slots in byte order of the names: "cell", then "spots".
    const std::vector<ShapeSet<float>*>& sets = fusion.getShapeSets();
    EXPECT_EQ(sets.size(), stacks.size());
    for (const ShapeSet<float>* set : sets) {
        EXPECT_EQ(set->getSize(), 2);
        if (set->getSize() != 2 || !(*set)[1]) return run;
        EXPECT_EQ((*set)[1]->getName(), SampleStack::SpotsModel);
        run.spots.push_back(pointsOf(*(*set)[1]));
        EXPECT_EQ(run.spots.back().size(), static_cast<std::size_t>(SampleStack::NumSpots));
    }
    return run;
}

using fusionfixture::spotDistances;

QString mirrorLine(const std::string& name)
{
    return QString::fromStdString("<i>" + name +
                                  "</i> looks like a mirror image of <i>sample</i>: slices in reverse order or "
                                  "images flipped?<br >");
}

QString guessStart(const std::string& name)
{
    return QString::fromStdString("Alignment of <i>" + name + "</i> is a guess: ");
}

} // namespace

// The sample; a copy moved by +20/-10 pixels, turned by 15 degrees and scaled by 1.1;
// one turned by -25 degrees; one scaled by 1.25. Aligned by their cells' principal
// axes, registered globally and warped by polynomials, every spot lies within 1 um of
// the same spot of every other stack. The cell, an ellipsoid, fits as well turned by a
// half turn: each copy's alignment is said to be a guess.
TEST(SVXFusionSampleStacksTest, SpotsOfMovedTurnedAndScaledCopiesMeet)
{
    TempDir dir;
    const std::string file = SampleStack::write(dir.file("sample"));
    const std::vector<Placement> placements = {{"sample"},
                                               {"moved", 20, -10, 15, 1.1},
                                               {"turned", 0, 0, -25, 1},
                                               {"scaled", 0, 0, 0, 1.25}};
    std::vector<std::unique_ptr<SVXStack>> stacks;
    for (const Placement& p : placements) stacks.push_back(placed(file, p));

    const Normalised run = normalise(stacks);
    EXPECT_FALSE(run.log.contains(guessStart("sample"))) << run.log.toStdString();
    for (std::size_t i = 1; i < placements.size(); ++i)
        EXPECT_TRUE(run.log.contains(guessStart(placements[i].name))) << run.log.toStdString();
    ASSERT_EQ(run.spots.size(), placements.size());
    for (std::size_t a = 0; a < run.spots.size(); ++a)
        for (std::size_t b = a + 1; b < run.spots.size(); ++b)
            EXPECT_LT(spotDistances(run.spots[a], run.spots[b]).second, 1.0)
                << placements[a].name << " and " << placements[b].name;
}

// Copies turned by 40, 70 and 100 degrees, one mirrored left to right and one with its
// slices in reverse order. With a cell that no turn or mirror maps onto itself (a bump
// off its axes), the turned copies' spots meet the sample's whatever the turn, and the
// mirror images are named as such (and left unmirrored). With the sample's own cell,
// symmetric under half turns and mirrors, nothing tells a turn of 100 degrees from one
// of -80, nor one of 40 from one of -140: the nearer is kept and said to be a guess.
TEST(SVXFusionSampleStacksTest, TurnsBeyondAQuarterAreFoundByTheFitAndMirrorsNamed)
{
    TempDir dir;
    const std::string file = SampleStack::write(dir.file("sample"));
    const std::vector<Placement> placements = {{"sample"},
                                               {"turn40", 0, 0, 40},
                                               {"turn70", 0, 0, 70},
                                               {"turn100", 0, 0, 100},
                                               {"mirrored", 0, 0, 0, 1, true},
                                               {"reversed", 0, 0, 0, 1, false, true}};
    for (const bool bumped : {true, false}) {
        SCOPED_TRACE(bumped ? "asymmetric cell" : "sample's cell");
        std::vector<std::unique_ptr<SVXStack>> stacks;
        for (const Placement& p : placements) stacks.push_back(placed(file, p, bumped));
        const Normalised run = normalise(stacks);
        ASSERT_EQ(run.spots.size(), placements.size());
        const QString log = run.log;
        for (std::size_t i = 1; i < placements.size(); ++i) {
            const Placement& p = placements[i];
            SCOPED_TRACE(p.name);
            const bool mirror = p.mirrored || p.reversed;
            if (!mirror) {
                const auto [mean, largest] = spotDistances(run.spots[0], run.spots[i]);
                // Within the sample's own turns; the nearer of a turn and its half turn
                // is kept for the symmetric cell.
                if (bumped || p.degrees < 90) {
                    EXPECT_LT(largest, 1.0) << "mean " << mean;
                }
                EXPECT_EQ(log.contains(guessStart(p.name)), !bumped) << log.toStdString();
            }
            EXPECT_EQ(log.count(mirrorLine(p.name)), bumped && mirror ? 1 : 0) << log.toStdString();
        }
    }
}

// The lines the alignment adds to the summary after its errors on what it could not tell
// (those on structures that agree less left out).
QStringList orientationLines(const QString& log)
{
    const QString after = QStringLiteral("Error after alignment: ");
    const QString end = QStringLiteral("<br ><b>Rigid registration</b>");
    const qsizetype from = log.indexOf(after);
    const qsizetype to = log.indexOf(end);
    if (from < 0 || to < from) return {QStringLiteral("(no alignment section)")};
    QStringList lines = log.mid(from, to - from).split(QStringLiteral("<br >"), Qt::SkipEmptyParts);
    lines.removeFirst();
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("Alignment made ")); });
    return lines;
}

// Each copy normalised with the sample alone, by the user's default run. The sample's
// cell, an ellipsoid, fits itself as well turned by a half turn about any of its axes
// and mirrored: whatever the copy's turn, the summary says that the alignment is a guess,
// turned by 180 degrees about each of the three axes, and that the copy may be a mirror
// image. The asymmetric cell tells every turn (no line, every spot within 1 um of its
// own in the sample) and names its mirror images as such. Its copy squashed to 0.8 in
// the image plane has a middle and a short axis of 12 and 13 um, and across the plane of
// its long axis and its bump it is nearly its own mirror image: it may be said to be
// one, never to look like one.
TEST(SVXFusionSampleStacksTest, TheSummarySaysWhereTheOrientationIsNotTold)
{
    TempDir dir;
    const std::string file = SampleStack::write(dir.file("sample"));
    enum class Lines { None, Guess, Mirror, MayMirror };
    struct Row {
        Placement at;
        bool bumped;
        Lines lines;
    };
    const std::vector<Placement> copies = {{"c0"},
                                           {"c40", 0, 0, 40},
                                           {"c100", 0, 0, 100},
                                           {"c140", 0, 0, 140},
                                           {"c180", 0, 0, 180},
                                           {"cm160", 0, 0, -160},
                                           {"mirrored", 0, 0, 0, 1, true},
                                           {"reversed", 0, 0, 0, 1, false, true},
                                           {"c150s", 0, 0, 150, 0.8}};
    std::vector<Row> rows;
    for (const Placement& p : copies) rows.push_back({p, false, Lines::Guess});
    for (const Placement& p : copies)
        rows.push_back({p, true,
                        p.mirrored || p.reversed ? Lines::Mirror
                        : p.scale != 1           ? Lines::MayMirror
                                                 : Lines::None});
    for (const Row& row : rows) {
        const std::string name = row.at.name;
        SCOPED_TRACE((row.bumped ? "asymmetric cell, " : "sample's cell, ") + name);
        std::vector<std::unique_ptr<SVXStack>> stacks;
        stacks.push_back(placed(file, {"sample"}, row.bumped));
        stacks.push_back(placed(file, row.at, row.bumped));
        const Normalised run = normalise(stacks);
        ASSERT_EQ(run.spots.size(), 2u);
        const auto [mean, largest] = spotDistances(run.spots[0], run.spots[1]);
        QStringList expected;
        // The ellipsoid's half turns about its three axes, in any order. How far the kept
        // orientation lies from the sample's does not change the line.
        const std::string turns = "180 degrees about the long axis, by 180 degrees about the middle axis or by 180 "
                                  "degrees about the short axis";
        if (row.lines == Lines::Guess)
            expected << QString::fromStdString("Alignment of <i>" + name +
                                               "</i> is a guess: its reference structures fit as well turned by " +
                                               turns +
                                               ", which would move its points by about M; add a reference structure "
                                               "that breaks the symmetry, or check the result")
                     << QString::fromStdString("<i>" + name +
                                               "</i> may be a mirror image of <i>sample</i> (slices in reverse order "
                                               "or images flipped), which the alignment cannot tell: its reference "
                                               "structures fit as well mirrored");
        if (row.lines == Lines::Mirror) expected << mirrorLine(name).chopped(5);
        QStringList lines = orientationLines(run.log);
        if (row.lines == Lines::MayMirror) {
            for (const QString& line : lines)
                EXPECT_TRUE(line.startsWith(QString::fromStdString("<i>" + name + "</i> may be a mirror image")))
                    << line.toStdString();
            EXPECT_LT(largest, 1.0) << "mean " << mean;
            continue;
        }
        // The half turns in the order of the axes' names.
        for (QString& line : lines) {
            const QString from = QStringLiteral("fit as well turned by "),
                          to = QStringLiteral(", which would move");
            const qsizetype a = line.indexOf(from), b = line.indexOf(to);
            if (a < 0 || b < a) continue;
            const qsizetype start = a + from.size();
            QString listed = line.mid(start, b - start);
            listed.replace(QStringLiteral(" or by "), QStringLiteral(", by "));
            QStringList turns = listed.split(QStringLiteral(", by "));
            const QStringList order = {QStringLiteral("long"), QStringLiteral("middle"), QStringLiteral("short")};
            std::sort(turns.begin(), turns.end(), [&order](const QString& x, const QString& y) {
                const auto rank = [&order](const QString& t) {
                    for (qsizetype k = 0; k < order.size(); ++k)
                        if (t.contains(" " + order[k] + " axis")) return k;
                    return order.size();
                };
                return rank(x) < rank(y);
            });
            // A copy on the sample's own pixels and sections fits itself exactly turned in
            // the image plane; the half turns that reverse its slices then differ by where
            // the sections fall alone (0.03 to 0.06 um), which no noise of pixels holds.
            if (turns.size() == 1 && turns[0] == QStringLiteral("180 degrees about the short axis"))
                turns = QStringList{QStringLiteral("180 degrees about the long axis"),
                                    QStringLiteral("180 degrees about the middle axis"), turns[0]};
            const QString last = turns.takeLast();
            line = line.left(start) + (turns.isEmpty() ? last : turns.join(QStringLiteral(", by ")) + " or by " + last) +
                   line.mid(b);
        }
        // How far the turns would move the points is the fit's: a half turn moves a point
        // of the cell by at most twice the longest semi-axis, 22.5 um.
        const QRegularExpression moved(
            QStringLiteral("which would move its points by about ([0-9.e+-]+)( to ([0-9.e+-]+))?;"));
        for (QString& line : lines) {
            const QRegularExpressionMatch m = moved.match(line);
            if (!m.hasMatch()) continue;
            const double least = m.captured(1).toDouble();
            const double most = m.hasCaptured(3) ? m.captured(3).toDouble() : least;
            EXPECT_GT(least, 0.0) << line.toStdString();
            EXPECT_LE(least, most) << line.toStdString();
            EXPECT_LE(most, 45.0) << line.toStdString();
            line.replace(m.capturedStart(1), m.capturedEnd(0) - 1 - m.capturedStart(1), QStringLiteral("M"));
        }
        EXPECT_EQ(lines, expected) << run.log.toStdString();
        if (row.lines == Lines::None) {
            EXPECT_LT(largest, 1.0) << "mean " << mean;
        }
        // The ellipsoid's own turn is the nearest to the sample's where it lies within 45
        // degrees of it: kept, whatever its half turns.
        if (!row.bumped && (name == "c0" || name == "c40")) {
            EXPECT_LT(largest, 1.0) << "mean " << mean;
        }
        std::printf("%-24s %6.2f / %6.2f\n", ((row.bumped ? "asymmetric " : "sample's ") + name).c_str(), mean,
                    largest);
    }
}

// Six stacks in one run, resampled 12, 24 or 36 curves high: on the asymmetric cell no
// stack gets a line, whatever the height, but the squashed copy that may be a mirror
// image; on the sample's cell every stack but the first
// gets the same two lines at every height.
TEST(SVXFusionSampleStacksTest, TheLinesDoNotDependOnTheResamplingHeight)
{
    TempDir dir;
    const std::string file = SampleStack::write(dir.file("sample"));
    const std::vector<Placement> placements = {{"sample"},          {"c40", 0, 0, 40},     {"c100", 0, 0, 100},
                                               {"c180", 0, 0, 180}, {"cm160", 0, 0, -160}, {"c150s", 0, 0, 150, 0.8}};
    for (const bool bumped : {true, false})
        for (const int height : {12, 24, 36}) {
            SCOPED_TRACE(std::string(bumped ? "asymmetric cell, " : "sample's cell, ") + std::to_string(height));
            std::vector<std::unique_ptr<SVXStack>> stacks;
            for (const Placement& p : placements) stacks.push_back(placed(file, p, bumped));
            const Normalised run = normalise(stacks, height);
            const QStringList lines = orientationLines(run.log);
            if (bumped) {
                // But for the squashed copy, which may be said to be a mirror image.
                for (const QString& line : lines)
                    EXPECT_TRUE(line.startsWith(QStringLiteral("<i>c150s</i> may be a mirror image")))
                        << run.log.toStdString();
                continue;
            }
            ASSERT_EQ(lines.size(), 2 * static_cast<int>(placements.size() - 1)) << run.log.toStdString();
            for (std::size_t i = 1; i < placements.size(); ++i) {
                const QString name = QString::fromStdString(placements[i].name);
                const int k = 2 * static_cast<int>(i) - 2;
                EXPECT_TRUE(lines[k].startsWith(guessStart(placements[i].name))) << lines[k].toStdString();
                EXPECT_TRUE(lines[k + 1].startsWith("<i>" + name + "</i> may be a mirror image"))
                    << lines[k + 1].toStdString();
            }
        }
}

} // namespace svxfusionsamplestacks_test

#endif
