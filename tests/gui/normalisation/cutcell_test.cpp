// The cut cells of the normalisation tests: bumps towards given directions, the depths
// a cell reaches, the slices that meet it and the spots inside it.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/gui/normalisation/cutcell.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace cutcell_test {

using cutcell::Placement;

namespace {

// The outlines of the stack's "cell" as (depth, points in um) from the slices' centre.
struct Outline {
    double z;
    std::vector<std::pair<double, double>> points;
};

std::vector<Outline> outlinesOf(const SVXStack& stack, double pixel)
{
    std::vector<Outline> out;
    const Model& model = *stack.getModel(stack.findModel("cell"));
    for (int i = 0; i < model.getNumItems(); ++i) {
        const ModelItem& item = *model.getItem(i);
        Outline o{item.getSlice()->getAbsolutePosition() - 100.0, {}};
        const Vertices<int>& v = item.getVertices();
        for (int k = 0; k < v.getNumVertices(); ++k)
            o.points.emplace_back((v[k][0] - cutcell::ImageSize / 2) * pixel, (v[k][1] - cutcell::ImageSize / 2) * pixel);
        out.push_back(o);
    }
    return out;
}

double area(const Outline& o)
{
    double twice = 0;
    for (std::size_t k = 0; k < o.points.size(); ++k) {
        const auto& [x0, y0] = o.points[k];
        const auto& [x1, y1] = o.points[(k + 1) % o.points.size()];
        twice += x0 * y1 - x1 * y0;
    }
    return 0.5 * std::abs(twice);
}

// Every kind, as is and tilted 20 degrees out of the slice plane after a turn of 50.
std::vector<Placement> everyKind()
{
    std::vector<Placement> out;
    for (Placement at : cutcell::kinds()) {
        out.push_back(at);
        at.name += " tilted";
        at.degrees += 50;
        at.tilt = 20;
        out.push_back(at);
    }
    return out;
}

} // namespace

// The normalised radius grows by the bump's height towards its direction and by
// height * exp(-1 / width) at right angles to it.
TEST(CutCellTest, BumpGrowsTheRadiusByItsHeightTowardsItsDirection)
{
    Placement at{"sphere"};
    at.semiAxes[0] = at.semiAxes[1] = at.semiAxes[2] = 10;
    at.bumps = {{{0, 3, 4}, 0.45, 0.08}};
    const double towards = 10 * 1.45, across = 10 * (1 + 0.45 * std::exp(-1 / 0.08));
    EXPECT_TRUE(cutcell::inside(at, 0, 0.6 * towards * (1 - 1e-9), 0.8 * towards * (1 - 1e-9)));
    EXPECT_FALSE(cutcell::inside(at, 0, 0.6 * towards * (1 + 1e-9), 0.8 * towards * (1 + 1e-9)));
    EXPECT_TRUE(cutcell::inside(at, across * (1 - 1e-9), 0, 0));
    EXPECT_FALSE(cutcell::inside(at, across * (1 + 1e-9), 0, 0));
    // Opposite the bump the sphere is as it was.
    EXPECT_TRUE(cutcell::inside(at, 0, -6 * (1 - 1e-9), -8 * (1 - 1e-9)));
    EXPECT_FALSE(cutcell::inside(at, 0, -6 * (1 + 1e-6), -8 * (1 + 1e-6)));
    // On an ellipsoid the direction and the angle are those of the frame normalised by its
    // semi-axes: towards (1, 1, 0) there, the tip lies at 1.45 / sqrt(2) (20, 10, 0).
    at.semiAxes[0] = 20;
    at.bumps = {{{1, 1, 0}, 0.45, 0.08}};
    const double tip = 1.45 / std::sqrt(2.0);
    EXPECT_TRUE(cutcell::inside(at, 20 * tip * (1 - 1e-9), 10 * tip * (1 - 1e-9), 0));
    EXPECT_FALSE(cutcell::inside(at, 20 * tip * (1 + 1e-9), 10 * tip * (1 + 1e-9), 0));
}

// An ellipsoid reaches the depths +-sqrt(sum_j (M_3j a_j)^2), M the placement's map and a
// its semi-axes; a bump at the pole of a sphere of radius r reaches r (1 + height).
TEST(CutCellTest, ExtentIsTheDepthsTheSurfaceReaches)
{
    struct Row {
        const char* name;
        double degrees, tilt, scaleXY, scaleZ;
        bool reversed;
    };
    for (const Row& row : {Row{"as is", 0, 0, 1, 1, false}, Row{"tilted", 30, 20, 1, 1, false},
                           Row{"tilted and scaled", 70, 35, 1.2, 0.8, true}}) {
        SCOPED_TRACE(row.name);
        Placement at{row.name, false, row.degrees, row.tilt, row.scaleXY, row.scaleZ};
        at.reversed = row.reversed;
        at.bumps = {{{0, 0, 1}, 0.0}};
        const std::vector<cutcell::Point> m = cutcell::matrixOf(at);
        double square = 0;
        for (int j = 0; j < 3; ++j) square += std::pow(m[2][j] * at.semiAxes[j], 2);
        const cutcell::Extent extent = cutcell::extentOf(at);
        EXPECT_NEAR(extent.high, std::sqrt(square), 1e-9);
        EXPECT_NEAR(extent.low, -std::sqrt(square), 1e-9);
        EXPECT_NEAR(extent.highest[2], extent.high, 1e-12);
    }
    Placement pole{"pole"};
    pole.semiAxes[0] = pole.semiAxes[1] = pole.semiAxes[2] = 15;
    pole.bumps = {{{0, 0, 1}, 0.45, 0.08}};
    const cutcell::Extent extent = cutcell::extentOf(pole);
    EXPECT_NEAR(extent.high, 15 * 1.45, 1e-9);
    EXPECT_NEAR(extent.low, -15, 1e-9);
    EXPECT_NEAR(std::hypot(extent.highest[0], extent.highest[1]), 0, 1e-6);
}

// The sphere with a bump at its pole cut every 1.5 um from 0.5 spacings: the slice at
// 21.75 um would pass through the bump's tip and is left out; the one below it is cut.
TEST(CutCellTest, NoSlicePassesThroughAnExtremePoint)
{
    Placement pole{"pole"};
    pole.semiAxes[0] = pole.semiAxes[1] = pole.semiAxes[2] = 15;
    pole.bumps = {{{0, 0, 1}, 0.45, 0.08}};
    pole.spacing = 1.5;
    const std::vector<Outline> outlines = outlinesOf(*cutcell::cut(pole), pole.pixel);
    ASSERT_FALSE(outlines.empty());
    EXPECT_DOUBLE_EQ(outlines.back().z, 20.25);
    EXPECT_DOUBLE_EQ(outlines.front().z, -14.25);
    for (const Placement& at : everyKind()) {
        SCOPED_TRACE(at.name);
        for (const Outline& o : outlinesOf(*cutcell::cut(at), at.pixel)) EXPECT_GE(o.points.size(), 3u) << o.z;
    }
}

// Every kind's spots lie inside it with room to spare: each spot moved 1.3 times as far
// from the centre is still inside.
TEST(CutCellTest, SpotsLieWellInsideEveryKindOfCell)
{
    for (const Placement& at : cutcell::kinds()) {
        SCOPED_TRACE(at.name);
        for (const cutcell::Point& p : cutcell::spotsInCell(at))
            EXPECT_TRUE(cutcell::inside(at, 1.3 * p[0], 1.3 * p[1], 1.3 * p[2]));
    }
}

// Each outline encloses its slice's section of the cell: the area inside the cell on a
// grid of 0.3 um, within the pixels' rounding along the outline.
TEST(CutCellTest, OutlinesEncloseTheirSections)
{
    for (const Placement& at : everyKind()) {
        SCOPED_TRACE(at.name);
        const std::vector<cutcell::Point> back = cutcell::inverse(cutcell::matrixOf(at));
        for (const Outline& o : outlinesOf(*cutcell::cut(at), at.pixel)) {
            double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9, perimeter = 0;
            for (std::size_t k = 0; k < o.points.size(); ++k) {
                const auto& [x, y] = o.points[k];
                const auto& [nx, ny] = o.points[(k + 1) % o.points.size()];
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                perimeter += std::hypot(nx - x, ny - y);
            }
            const double step = 0.3;
            int count = 0;
            for (double x = x0 - 3; x <= x1 + 3; x += step)
                for (double y = y0 - 3; y <= y1 + 3; y += step) {
                    double p[3];
                    for (int r = 0; r < 3; ++r) p[r] = back[r][0] * x + back[r][1] * y + back[r][2] * o.z;
                    count += cutcell::inside(at, p[0], p[1], p[2]) ? 1 : 0;
                }
            const double section = count * step * step;
            // 64 chords of a smooth outline and pixels of side p: about a pixel of the perimeter.
            EXPECT_NEAR(area(o), section, 0.03 * section + perimeter * at.pixel + 0.5) << o.z;
        }
    }
}

} // namespace cutcell_test
