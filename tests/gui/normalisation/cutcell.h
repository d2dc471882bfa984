#ifndef TESTS_GUI_NORMALISATION_CUTCELL_H
#define TESTS_GUI_NORMALISATION_CUTCELL_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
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
// or with bumps of its radius towards given directions, placed in 3-D (scaled along its axes, turned in the slice plane, tilted out of it)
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

// A bump of the cell's normalised radius towards a direction of its own frame: the radius
// grows by height * exp(-(1 - cos theta) / width), theta the angle from the direction, both
// taken in the frame normalised by the semi-axes (where the ellipsoid is the unit sphere).
struct DirectedBump {
    double direction[3];
    double height = 0.45;
    double width = 0.08;
};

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
    std::vector<DirectedBump> bumps = {};  // in place of the bumped cell's bump: not both
};

// The trial cell's bump: 44 degrees out of the slice plane.
inline DirectedBump trialBump()
{
    return {{0.55, -0.45, 0.70}};
}

// The sample's ellipsoid with its first axis 30 degrees from the images' x axis and the
// trial bump.
inline Placement trialCell(const std::string& name)
{
    Placement at{name};
    at.degrees = 30;
    at.bumps = {trialBump()};
    return at;
}

// Each kind of cell, as a first stack: the sample's ellipsoid; the tests' own bumped cell;
// one bump in the slice plane, 44 degrees out of it (the trial cell) and at a pole;
// near-spheres and a disc with the trial bump; cigars in and across the slice plane with
// it; a near-sphere with three bumps of different heights on independent directions,
// which no turn or mirror maps onto itself; the bumped cell x 4 cut every 8 um.
inline std::vector<Placement> kinds()
{
    const auto shaped = [](const std::string& name, double a, double b, double c, std::vector<DirectedBump> bumps) {
        Placement at{name};
        at.semiAxes[0] = a;
        at.semiAxes[1] = b;
        at.semiAxes[2] = c;
        at.bumps = std::move(bumps);
        return at;
    };
    std::vector<Placement> out;
    out.push_back(Placement{"sample"});
    out.push_back(Placement{"bumped", true});
    out.push_back(shaped("bump in plane", SemiAxisX, SemiAxisY, SemiAxisZ, {{{0.55, -0.45, 0}}}));
    out.push_back(trialCell("trial"));
    out.push_back(shaped("bump at pole", SemiAxisX, SemiAxisY, SemiAxisZ, {{{0, 0, 1}}}));
    out.push_back(shaped("sphere 15/15/15", 15, 15, 15, {trialBump()}));
    out.push_back(shaped("sphere 15.2/15/14.8", 15.2, 15, 14.8, {trialBump()}));
    out.push_back(shaped("sphere 16/15/14", 16, 15, 14, {trialBump()}));
    out.push_back(shaped("disc 20/20/9", 20, 20, 9, {trialBump()}));
    out.push_back(shaped("cigar in plane", 30, 12, 12, {trialBump()}));
    out.push_back(shaped("cigar across", 12, 12, 30, {trialBump()}));
    out.push_back(shaped("three bumps", 15, 15, 15,
                         {{{0.8, 0.6, 0}, 0.45}, {{-0.6, 0.3, 0.74}, 0.3}, {{0.1, -0.7, -0.7}, 0.2}}));
    Placement large{"bumped x 4", true};
    large.scaleXY = large.scaleZ = 4;
    large.spacing = 8;
    out.push_back(large);
    return out;
}

// How much the bumps grow the normalised radius towards a point of the cell's own frame.
inline double growth(const Placement& at, double u, double v, double w)
{
    const double* semi = at.semiAxes;
    u /= semi[0];
    v /= semi[1];
    w /= semi[2];
    const double r = std::hypot(u, v, w);
    double grow = 1;
    if (r == 0) return grow;
    for (const DirectedBump& b : at.bumps) {
        const double* d = b.direction;
        const double c = (u * d[0] + v * d[1] + w * d[2]) / (r * std::hypot(d[0], d[1], d[2]));
        grow += b.height * std::exp(-(1 - c) / b.width);
    }
    return grow;
}

using Point = std::vector<double>;

// Whether a point of the cell's own frame (um from its centre) lies inside it.
inline bool inside(const Placement& at, double u, double v, double w)
{
    const double* semi = at.semiAxes;
    if (!at.bumps.empty()) return std::hypot(u / semi[0], v / semi[1], w / semi[2]) <= growth(at, u, v, w);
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

// Beyond this distance from its centre no cell reaches, in the stack's frame (um).
inline double reach(const Placement& at)
{
    double grow = 1 + (at.bumped ? Bump : 0.0);
    for (const DirectedBump& b : at.bumps) grow += std::abs(b.height);
    const double* semi = at.semiAxes;
    return grow * std::max({semi[0], semi[1], semi[2]}) * std::max(std::abs(at.scaleXY), std::abs(at.scaleZ));
}

// The lowest and highest depths of a cell with bumps in the stack's frame, and the points
// where it reaches them: the extremes of its surface's depth over the directions of its own
// frame, found on a grid of five degrees and refined about the best.
struct Extent {
    double low, high;
    Point lowest, highest;
};

inline Extent extentOf(const Placement& at)
{
    const std::vector<Point> m = matrixOf(at);
    const double* semi = at.semiAxes;
    const auto surface = [&](double polar, double azimuth) {
        const Point e = {std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar)};
        const double rho = growth(at, e[0], e[1], e[2]) / std::hypot(e[0] / semi[0], e[1] / semi[1], e[2] / semi[2]);
        return times(m, {rho * e[0], rho * e[1], rho * e[2]});
    };
    Extent out{0, 0, {}, {}};
    for (const double sign : {1.0, -1.0}) {
        double best = -1e300, polar = 0, azimuth = 0;
        const double degrees = 5 * std::numbers::pi / 180;
        for (int i = 0; i <= 36; ++i)
            for (int j = 0; j < 72; ++j) {
                const double z = sign * surface(i * degrees, j * degrees)[2];
                if (z > best) std::tie(best, polar, azimuth) = std::tuple(z, i * degrees, j * degrees);
            }
        for (double step = degrees; step > 1e-10; step *= 0.5) {
            const double p0 = polar, a0 = azimuth;
            for (int i = -2; i <= 2; ++i)
                for (int j = -2; j <= 2; ++j) {
                    const double z = sign * surface(p0 + i * step, a0 + j * step)[2];
                    if (z > best) std::tie(best, polar, azimuth) = std::tuple(z, p0 + i * step, a0 + j * step);
                }
        }
        (sign > 0 ? out.high : out.low) = sign * best;
        (sign > 0 ? out.highest : out.lowest) = surface(polar, azimuth);
    }
    return out;
}

// Where a slice at depth z meets a cell with bumps: a point of its section from which the
// section is seen whole (of the inside points of a scan, the nearest to their centroid),
// or nothing where the slice meets no more than a point. A scan that finds few points is
// repeated about them, or about the end's extreme point where it finds none.
inline std::optional<std::pair<double, double>> sectionCentre(const Placement& at, const Extent& extent, double z)
{
    const std::vector<Point> back = inverse(matrixOf(at));
    const Point& tip = z > 0.5 * (extent.low + extent.high) ? extent.highest : extent.lowest;
    constexpr int Steps = 40;
    double x0 = 0, y0 = 0, half = reach(at);
    for (int round = 0; round < 8; ++round) {
        const double h = 2 * half / Steps;
        std::vector<std::pair<double, double>> in;
        double sx = 0, sy = 0;
        for (int i = 0; i <= Steps; ++i)
            for (int j = 0; j <= Steps; ++j) {
                const double x = x0 - half + i * h, y = y0 - half + j * h;
                const Point p = times(back, {x, y, z});
                if (!inside(at, p[0], p[1], p[2])) continue;
                in.emplace_back(x, y);
                sx += x;
                sy += y;
            }
        if (in.empty()) {
            x0 = tip[0];
            y0 = tip[1];
            half /= 8;
            continue;
        }
        const double cx = sx / static_cast<double>(in.size()), cy = sy / static_cast<double>(in.size());
        const auto distance = [&](const std::pair<double, double>& q) { return std::hypot(q.first - cx, q.second - cy); };
        if (in.size() >= 20)
            return *std::min_element(in.begin(), in.end(), [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
        x0 = cx;
        y0 = cy;
        half = h;
        for (const auto& q : in) half = std::max(half, distance(q) + h);
    }
    return std::nullopt;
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
        std::size_t outline = 0;  // its centre's index
    };
    if (at.bumped && !at.bumps.empty()) throw std::invalid_argument("a cut cell has one kind of bump");
    std::vector<Level> levels;
    const Point axis = times(m, {0, 0, 1});
    const int bound = std::max(40, static_cast<int>(std::ceil(reach(at) / at.spacing)) + 1);
    // The outlines' centres: on the cell's third axis, or for a cell with bumps seen whole.
    std::vector<std::pair<double, double>> centres;
    const std::optional<Extent> extent = at.bumps.empty() ? std::nullopt : std::optional<Extent>(extentOf(at));
    for (int k = -bound; k < bound; ++k) {
        const double z = at.spacing * (k + at.sliceOffset);
        if (extent) {
            // A slice through an extreme point, give or take rounding and the bumps' tails
            // (a bump at right angles lifts a pole by 0.45 exp(-12.5), 2e-6 of the radius),
            // meets no more than a point.
            const double rounding = 1e-4 * (extent->high - extent->low);
            if (z <= extent->low + rounding || z >= extent->high - rounding) continue;
            if (const auto c = sectionCentre(at, *extent, z)) {
                levels.push_back({z, -1, centres.size()});
                centres.push_back(*c);
            }
            continue;
        }
        const double w = z / axis[2];
        if (insideAt(axis[0] * w, axis[1] * w, z)) {
            levels.push_back({z, -1, centres.size()});
            centres.emplace_back(axis[0] * w, axis[1] * w);
        }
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
        const auto [cx, cy] = centres[level.outline];
        const double far = extent ? 2 * reach(at) : 100.0;
        stackfixture::Points outline;
        for (int k = 0; k < OutlinePoints; ++k) {
            const double t = 2 * std::numbers::pi * k / OutlinePoints;
            const double dx = std::cos(t), dy = std::sin(t);
            double in = 0, out = far;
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

// The resampling the configuration dialog proposes for "cell": the most outlines of one
// stack by the most points of one outline.
inline std::pair<int, int> proposedResampling(const std::vector<std::unique_ptr<SVXStack>>& stacks)
{
    int height = 0, width = 0;
    for (const auto& stack : stacks) {
        const int index = stack->findModel("cell");
        if (index < 0) continue;
        const Model& model = *stack->getModel(index);
        height = std::max(height, model.getNumItems());
        for (int i = 0; i < model.getNumItems(); ++i) width = std::max(width, model.getItem(i)->getSize());
    }
    return {height, width};
}

// Normalised as by the user's default run: aligned by the cells' principal axes,
// registered globally and warped by polynomials of degree 2, "cell" resampled to
// height x width.
inline Normalised normalise(const std::vector<std::unique_ptr<SVXStack>>& stacks, bool registration = true,
                            bool warping = true, int height = 24, int width = 64)
{
    SVXFusionConfig<float> config = fusionfixture::defaultRun(stacks, "cell", height, width);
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
