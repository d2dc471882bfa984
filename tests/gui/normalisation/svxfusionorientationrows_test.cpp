// Copies of a cell normalised as the window runs them, where only the orientation of
// their principal axes decides where they land.
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/gui/normalisation/cutcell.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionorientationrows_test {

namespace {

struct Row {
    cutcell::Placement copy;
    // Lands within max(1, s / 2) + p / sqrt(3) um (else it may land anywhere, but named).
    bool lands;
    // Told: no line names it.
    bool silent = false;
};

// Mean spot distance of the copy, and whether a line after the stacks names it, and
// whether one says it looks like a mirror image; resampled 24 x 64 unless another height
// is given.
std::tuple<double, bool, bool> normalised(const cutcell::Placement& first, const cutcell::Placement& copy,
                                          int height = 0)
{
    std::vector<std::unique_ptr<SVXStack>> stacks;
    stacks.push_back(cutcell::cut(first));
    stacks.push_back(cutcell::cut(copy));
    const cutcell::Normalised run = cutcell::normalise(stacks, true, true, height > 0 ? height : 24);
    EXPECT_EQ(run.spots.size(), 2u) << run.log.toStdString();
    if (run.spots.size() != 2) return {0, false, false};
    const auto [mean, largest] = cutcell::spotDistances(cutcell::inCellOrder(run.spots[0], first),
                                                        cutcell::inCellOrder(run.spots[1], copy));
    const QString name = "<i>" + QString::fromStdString(copy.name).toHtmlEscaped() + "</i>";
    const QString after = run.log.mid(run.log.indexOf(QStringLiteral("Total 2 stacks")));
    const bool named = after.contains(name);
    const bool mirror = after.contains(name + " looks like a mirror image");
    std::printf("%-40s %2d %6.2f / %6.2f%s%s\n", copy.name.c_str(), height, mean, largest, named ? " named" : "",
                mirror ? " mirror" : "");
    return {mean, named, mirror};
}

} // namespace

// The sample's ellipsoid, unturned or turned 40 degrees, and its copy x 0.8 cut at the
// same relative depths: its half turns fit as well as its own turn, which is kept. The
// bumped 15 / 15 / 15 um cell cut every 1, 1.5 or 2.5 um, or its copy in 1.5 um pixels:
// three nearly equal axes however it is cut; only turned, it is not called a mirror
// image, and cut every 2.5 um it lands right; mirrored, it is named. Every copy that
// lands off is named. The bumped 16 / 15 / 14 um
// cell has no nearly equal axes: it lands right and is told. The same near-sphere cut
// every 2 um and resampled 16 or 28 curves high, and a disc of 20 / 20 / 9 um with the
// bump, the same: turned, they are not called mirror images (the disc lands right);
// mirrored or reversed, they are named.
TEST(SVXFusionOrientationRowsTest, CopiesLandRightOrAreNamedWhereverTheirSectionsFall)
{
    using cutcell::Placement;
    const auto sphere = [](const char* name, double spacing, double degrees, bool mirrored, double pixel = 0.25) {
        Placement at{name, true, degrees};
        at.semiAxes[0] = at.semiAxes[1] = at.semiAxes[2] = 15.0;
        at.spacing = spacing;
        at.mirrored = mirrored;
        at.pixel = pixel;
        return at;
    };
    Placement smaller{"sample's x 0.8 every 1.6 um", false, 0};
    smaller.scaleXY = smaller.scaleZ = 0.8;
    smaller.spacing = 1.6;
    Placement uneven{"16/15/14 turned 100", true, 100};
    uneven.semiAxes[0] = 16;
    uneven.semiAxes[1] = 15;
    uneven.semiAxes[2] = 14;
    Placement unevenFirst{"first", true, 0};
    unevenFirst.semiAxes[0] = 16;
    unevenFirst.semiAxes[1] = 15;
    unevenFirst.semiAxes[2] = 14;
    struct Case {
        Placement first;
        Row row;
        int height = 0;
    };
    Placement disc{"first", true, 0};
    disc.semiAxes[0] = disc.semiAxes[1] = 20;
    disc.semiAxes[2] = 9;
    const auto discCopy = [&disc](const char* name, double degrees, bool mirrored, bool reversed) {
        Placement at = disc;
        at.name = name;
        at.degrees = degrees;
        at.mirrored = mirrored;
        at.reversed = reversed;
        return at;
    };
    const std::vector<Case> cases = {
        {Placement{"first", false, 0}, {Placement{"sample's unturned", false, 0}, true}},
        {Placement{"first", false, 0}, {Placement{"sample's turned 40", false, 40}, true}},
        {Placement{"first", false, 0}, {smaller, true}},
        {sphere("first", 1.0, 0, false), {sphere("15/15/15 every 1 turned 200", 1.0, 200, false), false}},
        {sphere("first", 1.5, 0, false), {sphere("15/15/15 every 1.5 turned 200", 1.5, 200, false), false}},
        {sphere("first", 2.5, 0, false), {sphere("15/15/15 every 2.5 turned 120", 2.5, 120, false), true}},
        {sphere("first", 2.5, 0, false), {sphere("15/15/15 every 2.5 mirrored 80", 2.5, 80, true), false}},
        {sphere("first", 1.0, 0, false), {sphere("15/15/15 every 1 mirrored 160", 1.0, 160, true), false}},
        {sphere("first", 2.0, 0, false), {sphere("15/15/15 in 1.5 um pixels turned 240", 2.0, 240, false, 1.5), false}},
        {unevenFirst, {uneven, true, true}},
        {sphere("first", 2.0, 0, false), {sphere("15/15/15 resampled 16 turned 200", 2.0, 200, false), false}, 16},
        {sphere("first", 2.0, 0, false), {sphere("15/15/15 resampled 28 turned 200", 2.0, 200, false), false}, 28},
        {sphere("first", 2.0, 0, false), {sphere("15/15/15 resampled 16 mirrored 80", 2.0, 80, true), false}, 16},
        {sphere("first", 2.0, 0, false), {sphere("15/15/15 resampled 28 mirrored 80", 2.0, 80, true), false}, 28},
        {disc, {discCopy("disc turned 120", 120, false, false), true}},
        {disc, {discCopy("disc mirrored 40", 40, true, false), false}},
        {disc, {discCopy("disc reversed 200", 200, false, true), false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.copy.name);
        const auto [mean, named, mirror] = normalised(c.first, c.row.copy, c.height);
        const double rounding = c.row.copy.pixel / std::sqrt(3.0);
        if (c.row.lands) {
            EXPECT_LT(mean, std::max(1.0, 0.5 * c.row.copy.spacing) + rounding);
        }
        if (c.row.silent) {
            EXPECT_FALSE(named);
        }
        if (!c.row.copy.mirrored && !c.row.copy.reversed) {
            EXPECT_FALSE(mirror);
        }
        if (mean > std::max(1.5, 0.75 * c.row.copy.spacing) + rounding) {
            EXPECT_TRUE(named);
        }
    }
}

} // namespace svxfusionorientationrows_test
