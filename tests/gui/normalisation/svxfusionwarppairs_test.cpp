// Where the warp's vertex pairs sit: cells cut finely, cells of other sizes cut at other
// depths, and the large cell cut coarsely, normalised as the window's mediator does,
// against where their spots land on the first stack's.
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/gui/normalisation/cutcell.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionwarppairs_test {

using cutcell::Placement;

namespace {

struct Row {
    std::string name;
    Placement first, copy;
};

// The spots' mean distance after alignment, after registration and after warping.
struct Steps {
    double aligned = 0, registered = 0, warped = 0;
    QString log;
};

Steps landed(const Row& row)
{
    std::vector<std::unique_ptr<SVXStack>> stacks;
    stacks.push_back(cutcell::cut(row.first));
    stacks.push_back(cutcell::cut(row.copy));
    Steps steps;
    double* at[3] = {&steps.aligned, &steps.registered, &steps.warped};
    for (int k = 0; k < 3; ++k) {
        const cutcell::Normalised run = cutcell::normalise(stacks, k >= 1, k >= 2);
        EXPECT_EQ(run.spots.size(), 2u) << run.log.toStdString();
        if (run.spots.size() != 2) return steps;
        *at[k] = cutcell::spotDistances(cutcell::inCellOrder(run.spots[0], row.first),
                                        cutcell::inCellOrder(run.spots[1], row.copy))
                     .first;
        if (k == 2) steps.log = run.log;
    }
    return steps;
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

Row varied(const std::string& name, const Placement& kind, const std::function<void(Placement&)>& vary)
{
    Row row{name, kind, kind};
    row.first.name = "first";
    row.copy.name = "copy";
    vary(row.copy);
    return row;
}

} // namespace

// The asymmetric cell of the tests with both stacks cut every 0.25 to 1.5 um and the copy
// turned 80 to 280 degrees; the same cell 4 times its size cut every 8 um; the trial cell
// (the sample's ellipsoid with a bump 44 degrees out of the slice plane) x 0.8 cut every
// 2 um and x 0.75 turned 70 and 230 degrees; the tests' cell turned 230 degrees x 1.15
// and x 1.3. The copies' vertices pair with the first's at the same shares of depth
// between the cell's ends and around each outline by direction, so no pair slides along
// the surfaces: the warp brings every copy's spots to within 1 um + p / sqrt(3) of the
// first's (p the pixel side, 0.25 um), no further than the alignment left them or the
// registration placed them, and the summary says nothing of sliding pairs.
TEST(SVXFusionWarpPairsTest, CopiesLandWhereTheirSurfacesMatch)
{
    std::vector<Row> rows;
    const Placement bumped{"bumped", true};
    for (const double spacing : {0.5, 1.0, 1.5, 0.25})
        for (const double turn : {80.0, 160.0, 280.0}) {
            Placement first = bumped;
            first.spacing = spacing;
            rows.push_back(varied("cut every " + number(spacing) + " um, turned " + number(turn), first,
                                  [turn](Placement& at) { at.degrees = turn; }));
        }
    Placement large = bumped;
    large.scaleXY = large.scaleZ = 4;
    large.spacing = 8;
    for (const double turn : {0.0, 150.0})
        rows.push_back(varied("x 4 cut every 8 um, turned " + number(turn), large,
                              [turn](Placement& at) { at.degrees = turn; }));
    const Placement trial = cutcell::trialCell("trial");
    rows.push_back(varied("trial cell x 0.8", trial, [](Placement& at) { at.scaleXY = at.scaleZ = 0.8; }));
    for (const double turn : {70.0, 230.0})
        rows.push_back(varied("trial cell x 0.75, turned " + number(turn), trial, [turn](Placement& at) {
            at.scaleXY = at.scaleZ = 0.75;
            at.degrees += turn;
        }));
    for (const double scale : {1.15, 1.3})
        rows.push_back(varied("turned 230 x " + number(scale), bumped, [scale](Placement& at) {
            at.scaleXY = at.scaleZ = scale;
            at.degrees = 230;
        }));

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Steps steps = landed(row);
        std::printf("%-44s aligned %5.2f  registered %5.2f  warped %5.2f\n", row.name.c_str(), steps.aligned,
                    steps.registered, steps.warped);
        const double right = 1.0 + row.copy.pixel / std::sqrt(3.0);
        EXPECT_LT(steps.warped, right) << steps.log.toStdString();
        EXPECT_LT(steps.warped, std::max(steps.aligned, steps.registered) + 0.25) << steps.log.toStdString();
        EXPECT_FALSE(steps.log.contains(QStringLiteral("Paired vertices of"))) << steps.log.toStdString();
    }
}

} // namespace svxfusionwarppairs_test
