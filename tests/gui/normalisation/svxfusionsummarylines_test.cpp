// What the summary of a run says about its stacks: steps that make the reference
// structures agree less, and models left out.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <QtTest/QSignalSpy>

#include "geometry/constvertexiterator.h"
#include "gui/normalisation/svxfusion.h"
#include "gui/normalisation/svxfusionsummarydialog.h"
#include "tests/gui/normalisation/cutcell.h"
#include "tests/gui/normalisation/fusionfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionsummarylines_test {

using cutcell::Placement;

namespace {

using Stacks = std::vector<std::unique_ptr<SVXStack>>;

Stacks cutAll(const std::vector<Placement>& placements)
{
    Stacks stacks;
    for (const Placement& p : placements) stacks.push_back(cutcell::cut(p));
    return stacks;
}

// The mean distance of the copy's spots from the first stack's same spots, run as two
// stacks.
double meanSpotDistance(const cutcell::Normalised& run, const Placement& first, const Placement& copy)
{
    EXPECT_EQ(run.spots.size(), 2u);
    if (run.spots.size() != 2) return -1.0;
    return cutcell::spotDistances(cutcell::inCellOrder(run.spots[0], first), cutcell::inCellOrder(run.spots[1], copy))
        .first;
}

// The number that the log writes after the given start.
double numberAfter(const QString& log, const QString& start)
{
    const QRegularExpression pattern(QRegularExpression::escape(start) + QStringLiteral("([-0-9.e+]+)"));
    const QRegularExpressionMatch match = pattern.match(log);
    return match.hasMatch() ? match.captured(1).toDouble() : -1.0;
}

QString stackLine(const std::string& step, const std::string& name)
{
    return QString::fromStdString(step + " made <i>" + name + "</i> agree less with every other stack: error ");
}

} // namespace

// A copy of the cell cut at 20 degrees from the slice plane has its sections paired with
// other places of the cell: the alignment leaves the structures further apart than
// before it, and the summary says so, naming the stack that agrees less with every
// other. Copies that are only turned, moved or scaled in the slice plane get no such
// line, and their spots meet.
TEST(SVXFusionSummaryLinesTest, AStepThatMakesTheStructuresAgreeLessIsSaid)
{
    const QString overall = QStringLiteral("Alignment made the reference structures agree less: error ");
    for (const bool bumped : {false, true}) {
        SCOPED_TRACE(bumped ? "asymmetric cell" : "sample's cell");
        const Placement sample{"sample", bumped};
        const Placement copy{"copy", bumped};
        const Placement tilted{"tilted", bumped, 0, 20};
        const Placement turned{"turned", bumped, -25};
        const Placement scaled{"scaled", bumped, 15, 0, 1.1, 1};
        {
            SCOPED_TRACE("tilted beside the sample");
            const cutcell::Normalised run = cutcell::normalise(cutAll({sample, tilted}));
            const QString& log = run.log;
            ASSERT_EQ(log.count(overall), 1) << log.toStdString();
            const double before = numberAfter(log, QStringLiteral("Error before alignment: "));
            const double after = numberAfter(log, QStringLiteral("Error after alignment: "));
            EXPECT_GT(after, before);
            EXPECT_DOUBLE_EQ(numberAfter(log, overall), after);
            EXPECT_DOUBLE_EQ(numberAfter(log, overall + QString::number(after, 'g', 6) + " after it, "), before);
            // Two stacks: the one pair does not tell which of them agrees less.
            EXPECT_FALSE(log.contains(QStringLiteral("with every other stack"))) << log.toStdString();
        }
        {
            SCOPED_TRACE("tilted beside the sample and a copy");
            const cutcell::Normalised run = cutcell::normalise(cutAll({sample, copy, tilted}));
            const QString& log = run.log;
            EXPECT_EQ(log.count(stackLine("Alignment", "tilted")), 1) << log.toStdString();
            EXPECT_FALSE(log.contains(stackLine("Alignment", "sample"))) << log.toStdString();
            EXPECT_FALSE(log.contains(stackLine("Alignment", "copy"))) << log.toStdString();
        }
        {
            SCOPED_TRACE("turned and scaled copies");
            const std::vector<Placement> placements = {sample, turned, scaled};
            const cutcell::Normalised run = cutcell::normalise(cutAll(placements));
            EXPECT_FALSE(run.log.contains(QStringLiteral("agree less"))) << run.log.toStdString();
            ASSERT_EQ(run.spots.size(), placements.size());
            const std::vector<cutcell::Point> first = cutcell::inCellOrder(run.spots[0], sample);
            for (std::size_t i = 1; i < placements.size(); ++i)
                EXPECT_LT(cutcell::spotDistances(first, cutcell::inCellOrder(run.spots[i], placements[i])).second,
                          1.0)
                    << placements[i].name;
        }
    }
}

// Copies of the cell scaled in 3-D and cut at the sample's spacing, or cut through its
// middle, have their outer sections elsewhere on the cell than the sample's (15 of
// 16.25 um from the middle for the copy scaled by 1.25, against 11 of 13 um); their
// vertices pair with the sample's at the same shares of the depth between the cell's
// ends. No pair slides, no line names them, and their spots land within 1 um.
TEST(SVXFusionSummaryLinesTest, CellsCutElsewhereLandRightWithoutALine)
{
    for (const bool bumped : {false, true}) {
        SCOPED_TRACE(bumped ? "asymmetric cell" : "sample's cell");
        const std::vector<Placement> copies = {
            {"scaled 1.25", bumped, 0, 0, 1.25, 1.25},
            {"scaled 0.8 through the middle", bumped, 0, 0, 0.8, 0.8, 2.0, false, 0.0},
            {"cut through the middle", bumped, 0, 0, 1, 1, 2.0, false, 0.0},
            {"scaled 1.25, spacing 2.5", bumped, 0, 0, 1.25, 1.25, 2.5},
            {"scaled 0.8, spacing 1.6", bumped, 0, 0, 0.8, 0.8, 1.6},
            {"scaled 0.8", bumped, 0, 0, 0.8, 0.8},
            {"scaled 1.25 in the slice plane", bumped, 0, 0, 1.25, 1}};
        for (const Placement& copy : copies) {
            SCOPED_TRACE(copy.name);
            const Placement sample{"sample", bumped};
            const cutcell::Normalised run = cutcell::normalise(cutAll({sample, copy}));
            EXPECT_FALSE(run.log.contains(QStringLiteral("Paired vertices of"))) << run.log.toStdString();
            EXPECT_LT(meanSpotDistance(run, sample, copy), 1.0);
        }
    }
}

// A copy of the asymmetric cell cut 20 degrees out of the slice plane has the levels of
// its sections across the cell's where the sample's lie along it: its points are placed
// where the sample's levels cross its surface, so its pairs do not slide, and it lands
// right but for the spots' rounding (1 + 0.25 / sqrt(3) um) with no sliding line; a
// turned copy and one scaled in the slice plane get none either.
TEST(SVXFusionSummaryLinesTest, CopiesCutAtASlantPairWhereTheirSurfacesMatch)
{
    const Placement sample{"sample", true};
    for (const Placement& copy : {Placement{"tilted", true, 0, 20}, Placement{"tilted and turned", true, 130, 20},
                                  Placement{"turned", true, 130}, Placement{"flat", true, 40, 0, 0.8, 1}}) {
        SCOPED_TRACE(copy.name);
        const cutcell::Normalised run = cutcell::normalise(cutAll({sample, copy}));
        EXPECT_FALSE(run.log.contains(QStringLiteral("Paired vertices of"))) << run.log.toStdString();
        EXPECT_LT(meanSpotDistance(run, sample, copy), 1 + 0.25 / std::sqrt(3.0));
    }
}

// A cigar (30 / 12 / 12 um) lying in the slice plane, its copy cut 20 degrees out of it,
// resampled as the dialog proposes (the most sections by the largest outline): so few
// levels across a slender cell leave its pairs apart farther than its surfaces, beyond
// half a section and the pixels' rounding (1 + 0.25 / sqrt(3) um), by M = sqrt(P^2 -
// S^2) once scaled onto them along the axes. The summary names the copy with P, S and M
// in the warping's section, and it lands off; without warping nothing is said of it.
TEST(SVXFusionSummaryLinesTest, PairsThatSlideAlongTheSurfacesAreNamedWithHowFarTheWarpMayMove)
{
    Placement cigar{"sample"};
    cigar.semiAxes[0] = 30;
    cigar.semiAxes[1] = 12;
    cigar.semiAxes[2] = 12;
    cigar.bumps = {cutcell::trialBump()};
    Placement tilted = cigar;
    tilted.name = "tilted";
    tilted.tilt = 20;
    const Stacks stacks = cutAll({cigar, tilted});
    const auto [height, width] = cutcell::proposedResampling(stacks);
    const cutcell::Normalised run = cutcell::normalise(stacks, true, true, height, width);
    const QString start = QStringLiteral("Paired vertices of <i>cell</i> in <i>tilted</i> lie ");
    ASSERT_EQ(run.log.count(QStringLiteral("Paired vertices of")), 1) << run.log.toStdString();
    const QString line = run.log.mid(run.log.indexOf(start));
    const QRegularExpression form(QRegularExpression::escape(start) + QStringLiteral("([-0-9.e+]+)") +
                                  QRegularExpression::escape(" apart where the surfaces lie ") +
                                  QStringLiteral("([-0-9.e+]+)") +
                                  QRegularExpression::escape(" apart: the pairs slide along the surfaces, so warping "
                                                             "may move the points of <i>tilted</i> by about ") +
                                  QStringLiteral("([-0-9.e+]+)<br >"));
    const QRegularExpressionMatch match = form.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    EXPECT_EQ(match.capturedStart(), 0);
    const double pairs = match.captured(1).toDouble(), surfaces = match.captured(2).toDouble(),
                 moved = match.captured(3).toDouble();
    EXPECT_GT(pairs, surfaces);
    EXPECT_NEAR(moved, std::sqrt(pairs * pairs - surfaces * surfaces), 1e-4 * pairs);
    EXPECT_GT(moved, 1 + 0.25 / std::sqrt(3.0));
    // The line belongs to the warping.
    EXPECT_GT(run.log.indexOf(start), run.log.indexOf(QStringLiteral("<b>Warping</b>")));
    EXPECT_GT(meanSpotDistance(run, cigar, tilted), 1.5 + 0.25 / std::sqrt(3.0));

    const cutcell::Normalised unwarped = cutcell::normalise(stacks, true, false, height, width);
    EXPECT_FALSE(unwarped.log.contains(QStringLiteral("Paired vertices of"))) << unwarped.log.toStdString();
}

// A stack with two models of one name: the first is normalised, and the summary names
// the other as the model lists tell it apart, with its stack.
TEST(SVXFusionSummaryLinesTest, TwinModelsLeftOutAreNamed)
{
    using fusionfixture::ModelDrawing;
    Stacks stacks;
    stacks.push_back(fusionfixture::makeStack("s1", {{"A"}, {"C"}}));
    stacks.push_back(fusionfixture::makeStack("s2 <&>", {{"C"}, {"A"}, {"C"}, {"C (2)"}}, 1.1));
    SVXFusionConfig<float> config;
    config.setName(QStringLiteral("normalization1"));
    config.setStacks(fusionfixture::pointers(stacks));
    config.setStructures({fusionfixture::structure("A", true, 5, 12)});
    SVXFusion fusion;
    fusion.setConfig(config);
    QSignalSpy completed(&fusion, &SVXFusion::completed);
    fusion.run();
    ASSERT_EQ(completed.count(), 1) << fusion.getLog().toStdString();
    const QString& log = fusion.getLog();
    // The third model of s2 is its second "C"; "C (2)" is taken by the fourth's own name.
    EXPECT_EQ(log.count(QStringLiteral("is left out")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("<i>C (3)</i> of <i>s2 &lt;&amp;&gt;</i> is left out: only the first of "
                                            "the stack's models named <i>C</i> is normalized<br >")))
        << log.toStdString();
    // Slots A, C, C (2): the C of s2 is its first model, drawn about the image's middle
    // (the third lies 120 pixels of 1 um to the right).
    const ShapeSet<float>& second = *fusion.getShapeSets().at(1);
    ASSERT_EQ(second.getSize(), 3);
    ASSERT_NE(second[1], nullptr);
    EXPECT_EQ(second[1]->getName(), "C");
    double sum = 0;
    int n = 0;
    for (ConstVertexIterator<float> it(*second[1]); it.current(); it++, ++n) sum += (*it.current())[0];
    ASSERT_GT(n, 0);
    EXPECT_NEAR(sum / n, 0.0, 1.0);
}

// The summary of a run with long notes, in a dialog of an ordinary width: every line
// wraps inside the view, which needs no horizontal scrolling.
TEST(SVXFusionSummaryLinesTest, TheSummaryWrapsItsLinesAtTheDialogsWidth)
{
    QSettings().remove(QStringLiteral("fusionSummaryDialog"));
    const cutcell::Normalised run = cutcell::normalise(
        cutAll({{"sample"}, {"copy of the sample", false, 0, 0, 1.1, 1}, {"copy tilted out of the slice plane", false, 0, 20}}));
    ASSERT_TRUE(run.log.contains(QStringLiteral("agree less"))) << run.log.toStdString();
    QWidget parent;
    SVXFusionSummaryDialog dialog(&parent);
    dialog.setWindowTitle(QStringLiteral("normalization1 - Summary"));
    dialog.setLog(run.log);
    dialog.resize(640, 480);
    dialog.show();
    QApplication::processEvents();
    QTextEdit& view = dialog.textView();
    EXPECT_EQ(view.lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(view.document()->size().width(), view.viewport()->width());
    windowtest::screenshot(dialog, QStringLiteral("fusion-summary-wrapped"));
}

} // namespace svxfusionsummarylines_test
