// Normalisations started from the window as a user starts them: the cut cells opened,
// every stack chosen in the dialog, "cell" ticked as reference, OK. What the summary
// says of each stack, against where its spots land on the first stack's.
#include <cmath>
#include <cstdio>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "gui/normalisation/svxfusion.h"
#include "gui/normalisation/svxfusionconfigdialog.h"
#include "gui/normalisation/svxfusionconfigdialogstructurepanel.h"
#include "gui/normalisation/svxfusionstrategypanel.h"
#include "gui/normalisation/svxfusionsummarydialog.h"
#include "gui/normalisation/svxfusionstructuretable.h"
#include "tests/gui/normalisation/configdialogtest.h"
#include "tests/gui/normalisation/cutcell.h"
#include "tests/gui/normalisation/fusionwindowfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionwindowruns_test {

using cutcell::Placement;
using fusionwindowtest::FusionWindowTest;

class FusionWindowRunsTest : public FusionWindowTest
{
public:
    // The stacks normalised from a new window; with a name, the run's summary opened from
    // the window and saved as that screenshot.
    static cutcell::Normalised runInWindow(const std::vector<Placement>& placements, const QString& shot = {})
    {
        cutcell::Normalised run;
        std::vector<SVXStack*> opened;
        for (const Placement& p : placements) opened.push_back(open(cutcell::cut(p)));
        {
            SVXFusionWindow& w = newWindow();
            startRun(w, [](SVXFusionConfigDialog& dialog) {
                std::vector<int> rows;
                for (int r = 0; r < dialog.stackListWidget().list().count(); ++r) rows.push_back(r);
                choose(dialog, rows);
                configdialogtest::toggleCheck(dialog.structurePanel().table(), 0);
                // The user's default run: aligned, registered globally, warped by polynomials.
                SVXFusionStrategyPanel& strategy = dialog.strategyPanel();
                strategy.initializationGroup().setChecked(true);
                strategy.registrationGroup().setChecked(true);
                strategy.warpingGroup().setChecked(true);
                ok(dialog);
            });
            waitDisplaying(w);
            if (!shot.isEmpty()) {
                w.mediator().summaryAction().trigger();
                const QList<SVXFusionSummaryDialog*> summaries = w.findChildren<SVXFusionSummaryDialog*>();
                EXPECT_EQ(summaries.size(), 1);
                for (SVXFusionSummaryDialog* d : summaries) {
                    d->resize(640, 760);
                    windowtest::screenshot(*d, shot);
                    d->close();
                }
            }
            const SVXFusion* fusion = w.mediator().getFusion();
            if (fusion) {
                run.log = fusion->getLog();
                for (const ShapeSet<float>* set : fusion->getShapeSets()) {
                    std::vector<cutcell::Point> points;
                    if (set->getSize() == 2 && (*set)[1])
                        for (ConstVertexIterator<float> it(*(*set)[1]); it.current(); it++) {
                            const Vector<float>& p = *it.current();
                            points.push_back({p[0], p[1], p[2]});
                        }
                    run.spots.push_back(points);
                }
            }
            delete &w;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        SVXStackServer& server = SVXStackServer::stackServer;
        for (SVXStack* s : opened) server.removeStack(*s);
        return run;
    }
};

namespace {

// The lines the summary has about the copy, by the letters the table prints.
struct Lines {
    bool guess = false, mayMirror = false, nearlyRound = false, mirror = false, sections = false;
    bool named() const { return guess || mayMirror || mirror || sections; }
    std::string letters() const
    {
        std::string out;
        if (guess) out += " G";
        if (mayMirror) out += nearlyRound ? " R" : " M";
        if (mirror) out += " X";
        if (sections) out += " S";
        return out;
    }
};

Lines linesOf(const QString& log, const std::string& copy)
{
    const QString name = "<i>" + QString::fromStdString(copy).toHtmlEscaped() + "</i>";
    Lines lines;
    lines.guess = log.contains("Alignment of " + name + " is a guess");
    lines.mayMirror = log.contains(name + " may be a mirror image of <i>first</i>");
    lines.nearlyRound = log.contains(QStringLiteral("cannot tell: its reference structures have two nearly equal axes"));
    lines.mirror = log.contains(name + " looks like a mirror image of <i>first</i>");
    lines.sections = log.contains("Sections of <i>cell</i> in " + name + " end elsewhere");
    return lines;
}

struct Landing {
    Lines lines;
    double mean = 0, largest = 0;
};

// Mean and largest distance, in um, of the copy's spots from the first stack's same
// spots, and what the summary says of it; the rule every run holds to: a copy that
// lands off is named, and one that lands right is named only where its references
// cannot tell (an ellipsoid, a nearly round cell). The spots are rounded to pixels of
// side p in both stacks, which alone puts p / sqrt(3) root mean square between them.
Landing landed(const Placement& first, const Placement& copy, bool cannotTell, const QString& shot = {})
{
    const cutcell::Normalised run = FusionWindowRunsTest::runInWindow({first, copy}, shot);
    Landing out;
    EXPECT_EQ(run.spots.size(), 2u) << run.log.toStdString();
    if (run.spots.size() != 2) return out;
    std::tie(out.mean, out.largest) = cutcell::spotDistances(cutcell::inCellOrder(run.spots[0], first),
                                                             cutcell::inCellOrder(run.spots[1], copy));
    out.lines = linesOf(run.log, copy.name);
    // Whatever the copy is named, no line names another stack.
    EXPECT_EQ(run.log.count(QStringLiteral("Alignment of <i>")), out.lines.guess ? 1 : 0) << run.log.toStdString();
    const double rounding = copy.pixel / std::sqrt(3.0);
    if (out.mean > 1.5 + rounding) {
        EXPECT_TRUE(out.lines.named()) << run.log.toStdString();
    }
    if (out.mean < 1.0 + rounding && !cannotTell) {
        EXPECT_FALSE(out.lines.named()) << run.log.toStdString();
    }
    // The first stack sets the frame.
    EXPECT_FALSE(run.log.contains(QStringLiteral("<i>first</i> may"))) << run.log.toStdString();
    std::printf("%-44s %6.2f / %6.2f %s\n", copy.name.c_str(), out.mean, out.largest, out.lines.letters().c_str());
    return out;
}

std::string described(const char* what, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %g", what, value);
    return text;
}

} // namespace

// Cells of the first's shape scaled in 3-D by 0.8 and 1.25, cut every 2 um or at the
// same relative depths (every 1.6 and 2.5 um), turned 0 and 150 degrees. The sample's
// ellipsoid tells no half turn and no mirror image; the asymmetric cell is told, and
// only its copy scaled by 1.25 and cut every 2 um, whose outer sections lie nearer its
// poles (15 of 16.25 um against 11 of 13), is named for its sections.
TEST_F(FusionWindowRunsTest, CellsOfOtherSizesLandRightOrAreNamed)
{
    for (const bool bumped : {false, true})
        for (const double scale : {0.8, 1.25})
            for (const bool alike : {false, true})
                for (const double turn : {0.0, 150.0}) {
                    const Placement first{"first", bumped};
                    Placement copy{"", bumped, turn, 0, scale, scale, alike ? 2.0 * scale : 2.0};
                    copy.name = std::string(bumped ? "asymmetric" : "sample's") + described(" x", scale) +
                                described(" every", copy.spacing) + described(" um, turned", turn);
                    SCOPED_TRACE(copy.name);
                    const Landing at = landed(first, copy, !bumped);
                    EXPECT_EQ(at.lines.sections, !alike && scale > 1);
                    EXPECT_FALSE(at.lines.mirror);
                    if (!bumped) {
                        EXPECT_TRUE(at.lines.guess);
                        EXPECT_TRUE(at.lines.mayMirror && !at.lines.nearlyRound);
                    } else {
                        EXPECT_FALSE(at.lines.guess || at.lines.mayMirror);
                        EXPECT_LT(at.mean, at.lines.sections ? 3.0 : 1.0);
                    }
                }
    // Between and beyond, cut every 2 um: sections that end near a pole (x 0.85: 11 of
    // 11.05 um) leave outlines of a few pixels at the ends, and such copies land far off;
    // each copy that lands off is named.
    for (const double scale : {0.7, 0.75, 0.85, 0.9, 0.95, 1.05, 1.1, 1.15, 1.2, 1.3, 1.4})
        for (const double turn : {0.0, 150.0}) {
            const Placement first{"first", true};
            Placement copy{"", true, turn, 0, scale, scale, 2.0};
            copy.name = described("asymmetric x", scale) + described(" every 2 um, turned", turn);
            SCOPED_TRACE(copy.name);
            landed(first, copy, false);
        }
}

// Cells of semi-axes 15 / 15 / 15 and 15.2 / 15 / 14.8 um with one bump, mirrored,
// slices reversed or only turned, every 40 degrees. On the sphere the bump is its own
// mirror image across a plane, so no fit tells a mirror image from a turn: each copy may
// be a mirror image, none looks like one, and the turned copies land right. On the
// other cell that plane is none of the ellipsoid's, so its mirror image differs from it
// by a little: a mirrored or reversed copy is named (it may be or looks like a mirror
// image), a turned one is not taken for a mirror image and lands right.
TEST_F(FusionWindowRunsTest, NearlyRoundCellsNameEveryMirrorImageAndNoTurnedCopyAsOne)
{
    for (const bool round : {true, false})
        for (const int kind : {0, 1, 2})
            for (int turn = 0; turn < 360; turn += 40) {
                Placement first{"first", true};
                first.semiAxes[0] = round ? 15.0 : 15.2;
                first.semiAxes[2] = round ? 15.0 : 14.8;
                Placement copy = first;
                copy.name = std::string(round ? "15/15/15" : "15.2/15/14.8") +
                            (kind == 0 ? " mirrored" : kind == 1 ? " reversed" : " turned") +
                            described(",", turn) + " degrees";
                copy.degrees = turn;
                copy.mirrored = kind == 0;
                copy.reversed = kind == 1;
                SCOPED_TRACE(copy.name);
                const bool look = !round && kind == 0 && turn == 40;
                const Landing at = landed(first, copy, true, look ? QStringLiteral("fusion-summary-nearly-round") : QString());
                if (round || kind == 2) {
                    EXPECT_FALSE(at.lines.mirror);
                }
                if (round) {
                    EXPECT_TRUE(at.lines.mayMirror && at.lines.nearlyRound);
                } else if (kind != 2) {
                    EXPECT_TRUE(at.lines.mayMirror || at.lines.mirror);
                }
                if (kind == 2) {
                    EXPECT_FALSE(at.lines.guess);
                    EXPECT_LT(at.mean, 2.0);
                }
            }
}

// A cell of half the sample's size, a cigar (semi-axes 30 / 12 / 12 um) and a disc
// (20 / 19.5 / 8 um), each with the bump, turned every 40 degrees: the bump makes their
// axes differ by 3 % or more, and each is told.
TEST_F(FusionWindowRunsTest, SmallCellsCigarsAndDiscsAreTold)
{
    struct Shape {
        const char* name;
        double a, b, c, scale;
    };
    for (const Shape& shape : {Shape{"half size", 22.5, 15, 13, 0.5}, Shape{"cigar", 30, 12, 12, 1},
                               Shape{"disc", 20, 19.5, 8, 1}})
        for (int turn = 0; turn < 360; turn += 40) {
            Placement first{"first", true};
            first.scaleXY = first.scaleZ = shape.scale;
            first.semiAxes[0] = shape.a;
            first.semiAxes[1] = shape.b;
            first.semiAxes[2] = shape.c;
            Placement copy = first;
            copy.name = std::string(shape.name) + described(", turned", turn);
            copy.degrees = turn;
            SCOPED_TRACE(copy.name);
            const Landing at = landed(first, copy, false);
            EXPECT_FALSE(at.lines.named());
            EXPECT_LT(at.mean, 1.5);
        }
}

// The asymmetric cell drawn on pixels of 0.25 to 2 um, both stacks alike, the copy turned
// every 40 degrees: told at every pixel size, and placed but for the spots' rounding.
TEST_F(FusionWindowRunsTest, CoarsePixelsTellAnAsymmetricCellAsFinePixelsDo)
{
    for (const double pixel : {0.25, 1.0, 1.5, 2.0})
        for (int turn = 0; turn < 360; turn += 40) {
            Placement first{"first", true};
            first.pixel = pixel;
            Placement copy = first;
            copy.name = described("pixels", pixel) + described(" um, turned", turn);
            copy.degrees = turn;
            SCOPED_TRACE(copy.name);
            const Landing at = landed(first, copy, false);
            EXPECT_FALSE(at.lines.named());
            EXPECT_LT(at.mean, 1.5 + pixel / std::sqrt(3.0));
        }
}

} // namespace svxfusionwindowruns_test
