#ifndef TESTS_GUI_NORMALISATION_CUTCELL_H
#define TESTS_GUI_NORMALISATION_CUTCELL_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <QtTest/QSignalSpy>

#include "geometry/constvertexiterator.h"
#include "geometry/shapeset.h"
#include "gui/framework/svxstack.h"
#include "gui/normalisation/svxfusion.h"
#include "tests/gui/normalisation/fusionfixture.h"
#include "tests/stack/stackfixture.h"

// A cell of the sample's size and shape (an ellipsoid of semi-axes 22.5, 15 and 13 um)
// or of other semi-axes, or the same cell with a bump off its axes that no turn or mirror maps onto itself,
// placed in 3-D (scaled along its axes, turned in the slice plane, tilted out of it)
// and cut by slices: its outline on every slice that meets it, and 24 spots inside it,
// each on a slice of its own at its exact depth, so that the spots of two stacks
// correspond one to one whatever the cut.
namespace cutcell {

constexpr double SemiAxisX = 22.5;  // um
constexpr double SemiAxisY = 15.0;
constexpr double SemiAxisZ = 13.0;
constexpr double PixelSize = 0.25;  // um
constexpr int ImageSize = 512;
constexpr int OutlinePoints = 64;
constexpr int NumSpots = 24;
// The bump of the asymmetric cell: up to Bump of the radius, BumpAngle (radians) off the
// long axis, centred BumpDepth um above the middle.
constexpr double Bump = 0.45;
constexpr double BumpAngle = 1.0;
constexpr double BumpDepth = 5.0;

struct Placement {
    std::string name;
    bool bumped = false;
    double degrees = 0;     // turn in the slice plane, after the tilt
    double tilt = 0;        // degrees about the slice plane's x axis
    double scaleXY = 1;     // along the cell's first two axes
    double scaleZ = 1;      // along its third
    double spacing = 2.0;   // of the outline slices, um
    bool mirrored = false;  // x to -x in the slice plane, after the turn
    double sliceOffset = 0.5;  // of the outline slices from the centre, in spacings
    bool reversed = false;     // slices in reverse order: z to -z, after the turn
    double pixel = PixelSize;  // um
    double semiAxes[3] = {SemiAxisX, SemiAxisY, SemiAxisZ};  // of the cell's own frame
};

using Point = std::vector<double>;

// Whether a point of the cell's own frame (um from its centre) lies inside it.
inline bool inside(const Placement& at, double u, double v, double w)
{
    const double* semi = at.semiAxes;
    // A slice through a pole, give or take rounding, meets no more than a point.
    if (std::abs(w) >= semi[2] * (1 - 1e-9)) return false;
    const double z = w / semi[2];
    const double shrink = std::sqrt(1 - z * z);
    const double t = std::atan2(v / semi[1], u / semi[0]);
    const double off = std::remainder(t - BumpAngle, 2 * std::numbers::pi);
    const double height = at.bumped ? std::exp(-std::pow((w - BumpDepth) / 4.0, 2)) : 0.0;
    return std::hypot(u / semi[0], v / semi[1]) <= shrink * (1 + Bump * height * std::exp(-off * off / 0.18));
}

// The placement's linear map, row by row: stack frame = M * cell frame.
inline std::vector<Point> matrixOf(const Placement& at)
{
    const double a = at.degrees * std::numbers::pi / 180, b = at.tilt * std::numbers::pi / 180;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // Turn(a) * Tilt(b) * Scale.
    std::vector<Point> m = {{ca, -sa * cb, sa * sb}, {sa, ca * cb, -ca * sb}, {0, sb, cb}};
    for (Point& row : m) {
        row[0] *= at.scaleXY;
        row[1] *= at.scaleXY;
        row[2] *= at.scaleZ;
    }
    if (at.mirrored)
        for (double& e : m[0]) e = -e;
    if (at.reversed)
        for (double& e : m[2]) e = -e;
    return m;
}

inline Point times(const std::vector<Point>& m, const Point& p)
{
    Point q(3, 0.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) q[r] += m[r][c] * p[c];
    return q;
}

// The inverse of a 3 x 3 matrix by cofactors.
inline std::vector<Point> inverse(const std::vector<Point>& m)
{
    std::vector<Point> r(3, Point(3, 0.0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            r[j][i] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
        }
    const double det = m[0][0] * r[0][0] + m[0][1] * r[1][0] + m[0][2] * r[2][0];
    for (Point& row : r)
        for (double& e : row) e /= det;
    return r;
}

// The spots in the cell's own frame: well inside it, at least 4 um apart, the same at
// every call.
inline std::vector<Point> spotsInCell(const Placement& at)
{
    const double* semi = at.semiAxes;
    std::vector<Point> spots;
    std::uint32_t state = 20261217u;
    const auto uniform = [&state] {
        state = state * 1664525u + 1013904223u;
        return 2.0 * static_cast<double>(state >> 8) / static_cast<double>(1u << 24) - 1.0;
    };
    while (static_cast<int>(spots.size()) < NumSpots) {
        const Point p = {0.7 * semi[0] * uniform(), 0.7 * semi[1] * uniform(), 0.7 * semi[2] * uniform()};
        if (std::hypot(p[0] / semi[0], p[1] / semi[1], p[2] / semi[2]) > 0.7) continue;
        if (std::any_of(spots.begin(), spots.end(),
                        [&](const Point& o) { return std::hypot(p[0] - o[0], p[1] - o[1], p[2] - o[2]) < 4.0; }))
            continue;
        spots.push_back(p);
    }
    return spots;
}

inline int pixel(double micrometres, double side)
{
    return static_cast<int>(std::lround(ImageSize / 2 + micrometres / side));
}

// The placed cell cut by slices every `spacing` um (none through its centre), its
// outline on each slice as the model "cell", and its spots as the model "spots".
inline std::unique_ptr<SVXStack> cut(const Placement& at)
{
    const std::vector<Point> m = matrixOf(at), back = inverse(m);
    const auto insideAt = [&](double x, double y, double z) {
        const Point p = back.empty() ? Point{} : times(back, {x, y, z});
        return inside(at, p[0], p[1], p[2]);
    };
    // Slice depths: the outlines', then the spots', in order.
    struct Level {
        double z;
        int spot;  // -1 for an outline
    };
    std::vector<Level> levels;
    const Point axis = times(m, {0, 0, 1});
    for (int k = -40; k < 40; ++k) {
        const double z = at.spacing * (k + at.sliceOffset);
        const double w = z / axis[2];
        if (insideAt(axis[0] * w, axis[1] * w, z)) levels.push_back({z, -1});
    }
    const std::vector<Point> spots = spotsInCell(at);
    std::vector<Point> placedSpots;
    for (std::size_t s = 0; s < spots.size(); ++s) {
        placedSpots.push_back(times(m, spots[s]));
        levels.push_back({placedSpots.back()[2], static_cast<int>(s)});
    }
    std::stable_sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.z < b.z; });

    auto stack = std::make_unique<SVXStack>();
    stack->setName(at.name);
    Model* cell = stackfixture::addModel(*stack, "cell", Polygon);
    Model* dots = stackfixture::addModel(*stack, "spots", Polypoint);
    for (const Level& level : levels) {
        StackSlice* slice =
            stackfixture::addSliceAt(*stack, static_cast<float>(100 + level.z), static_cast<float>(at.pixel));
        if (level.spot >= 0) {
            const Point& p = placedSpots[static_cast<std::size_t>(level.spot)];
            stackfixture::addItem(dots, slice, {{pixel(p[0], at.pixel), pixel(p[1], at.pixel)}});
            continue;
        }
        const double w = level.z / axis[2];
        const double cx = axis[0] * w, cy = axis[1] * w;
        stackfixture::Points outline;
        for (int k = 0; k < OutlinePoints; ++k) {
            const double t = 2 * std::numbers::pi * k / OutlinePoints;
            const double dx = std::cos(t), dy = std::sin(t);
            double in = 0, out = 100;
            for (int step = 0; step < 40; ++step) {
                const double mid = 0.5 * (in + out);
                (insideAt(cx + mid * dx, cy + mid * dy, level.z) ? in : out) = mid;
            }
            const std::pair<int, int> p = {pixel(cx + in * dx, at.pixel), pixel(cy + in * dy, at.pixel)};
            if (outline.empty() || outline.back() != p) outline.push_back(p);
        }
        stackfixture::addItem(cell, slice, outline);
    }
    return stack;
}

struct Normalised {
    QString log;
    // Per stack, the spots' coordinates.
    std::vector<std::vector<Point>> spots;
};

// Normalised as by the user's default run: aligned by the cells' principal axes,
// registered globally and warped by polynomials of degree 2.
inline Normalised normalise(const std::vector<std::unique_ptr<SVXStack>>& stacks, bool registration = true,
                            bool warping = true)
{
    SVXFusionConfig<float> config = fusionfixture::defaultRun(stacks, "cell", 24, 64);
    SVXFusionStrategy strategy = config.getStrategy();
    strategy.setRegistration(registration);
    strategy.setWarping(warping);
    config.setStrategy(strategy);

    // The calls of the window's mediator, in its order: the sets built on the graphical
    // thread, then the run.
    SVXFusion fusion;
    fusion.setConfig(config);
    QSignalSpy completed(&fusion, &SVXFusion::completed);
    fusion.initLog();
    fusion.buildShapeSets();
    fusion.run();
    Normalised run;
    run.log = fusion.getLog();
    if (completed.count() != 1) return run;
    for (const ShapeSet<float>* set : fusion.getShapeSets()) {
        std::vector<Point> points;
        if (set->getSize() == 2 && (*set)[1])
            for (ConstVertexIterator<float> it(*(*set)[1]); it.current(); it++) {
                const Vector<float>& p = *it.current();
                points.push_back({p[0], p[1], p[2]});
            }
        run.spots.push_back(points);
    }
    return run;
}

// The spots of a stack as normalised, in the order of the cell's own spots (a stack lists
// them in the order of their depths).
inline std::vector<Point> inCellOrder(const std::vector<Point>& spots, const Placement& at)
{
    const std::vector<Point> m = matrixOf(at), own = spotsInCell(at);
    std::vector<std::pair<double, std::size_t>> depths;
    for (std::size_t s = 0; s < own.size(); ++s) depths.emplace_back(times(m, own[s])[2], s);
    std::stable_sort(depths.begin(), depths.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Point> ordered(own.size());
    for (std::size_t k = 0; k < depths.size() && k < spots.size(); ++k) ordered[depths[k].second] = spots[k];
    return ordered;
}

using fusionfixture::spotDistances;

} // namespace cutcell

#endif
