#include "examples/samplestack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <system_error>
#include <vector>

#include "foundation/exception.h"
#include "geometry/vertices.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "imaging/pixelcalibration.h"
#include "linalg/vorlavector.h"
#include "numerics/randomgenerator.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"
#include "stack/stack.h"
#include "stack/stackslice.h"
#include "stack/stackwriter.h"

namespace {

const char* const writeWhere = "std::string SampleStack::write(const std::string&)";

constexpr long Seed = 20261216;

// Grey levels: the medium around the cell, the cell body, its membrane, the peak
// of a spot and the spread of the noise. The cell's contrast and the noise stay
// low: where the outline moves between slices the grey level steps from one slice
// to the next, and the spherical top-hat of "Find spots" keeps what rises more than
// its element falls over a voxel, so a brighter cell, or more noise, would score like
// the spots' edges and draw the threshold offered (the histogram's first rise) down.
constexpr double Background = 24.0;
constexpr double Body = 20.0;
constexpr double Membrane = 20.0;
constexpr double SpotPeak = 160.0;
constexpr double Noise = 2.0;
// Widths in pixels: the membrane and the blur of the body's edge.
constexpr double MembraneSigma = 2.0;
constexpr double EdgeBlur = 1.0;
// A spot is a bright ellipsoid with a sharp edge, about three voxels in radius,
// as "Find spots" with its default filters looks for: its radius in the image plane
// in pixels, across the slices in micrometres (one and a quarter slice spacings, so
// that it shows on three slices, small on the outer two), and the width of its edge
// in pixels.
constexpr double SpotRadius = 3.5;
constexpr double SpotDepthRadius = 2.5;
constexpr double SpotEdge = 0.05;
// Spot centres lie within this fraction of the cell's section on their slice, and
// at least this far from each other (micrometres).
constexpr double SpotReach = 0.8;
constexpr double SpotSpacing = 4.0;
constexpr int MaxSpotDraws = 100000;
// About one contour vertex every this many pixels of the outline.
constexpr double VertexStep = 4.0;

struct Spot {
    int x;
    int y;
    int slice;
};

// The cell's section on a slice: half-axes in pixels (0 off the cell).
struct Section {
    double a;
    double b;
};

Section sectionOf(int slice)
{
    const double t = SampleStack::depthOf(slice) / SampleStack::SemiAxisZ;
    const double s = std::sqrt(std::max(0.0, 1.0 - t * t));
    return {s * SampleStack::SemiAxisX, s * SampleStack::SemiAxisY};
}

// Pixel offsets from the centre in the frame of the cell's axes.
void toCellFrame(double dx, double dy, double& u, double& v)
{
    const double c = std::cos(SampleStack::Tilt);
    const double s = std::sin(SampleStack::Tilt);
    u = dx * c + dy * s;
    v = -dx * s + dy * c;
}

int nearest(double x)
{
    return static_cast<int>(std::floor(x + 0.5));
}

// The image point at offsets (u, v) along the cell's axes, rounded to a pixel.
Vector<int> fromCellFrame(double u, double v)
{
    const double c = std::cos(SampleStack::Tilt);
    const double s = std::sin(SampleStack::Tilt);
    Vector<int> p(2);
    p[0] = nearest(SampleStack::CentreX + u * c - v * s);
    p[1] = nearest(SampleStack::CentreY + u * s + v * c);
    return p;
}

std::vector<Spot> drawSpots(RandomGenerator& random)
{
    std::vector<Spot> spots;
    const double micronsPerSlice = SampleStack::SliceSpacing;
    const double micronsPerPixel = SampleStack::PixelSize;
    for (int draw = 0; draw < MaxSpotDraws && static_cast<int>(spots.size()) < SampleStack::NumSpots; ++draw) {
        const double u = random.uniformLF(-1.0, 1.0);
        const double v = random.uniformLF(-1.0, 1.0);
        const double w = random.uniformLF(-1.0, 1.0);
        if (u * u + v * v + w * w > SpotReach * SpotReach) continue;
        const int slice = nearest(w * SampleStack::SemiAxisZ + 0.5 * (SampleStack::NumSlices - 1));
        const Section section = sectionOf(slice);
        if (section.a <= 0.0) continue;
        const Vector<int> p = fromCellFrame(u * SampleStack::SemiAxisX, v * SampleStack::SemiAxisY);
        const Spot spot{p[0], p[1], slice};
        double su = 0.0;
        double sv = 0.0;
        toCellFrame(spot.x - SampleStack::CentreX, spot.y - SampleStack::CentreY, su, sv);
        if (std::hypot(su / section.a, sv / section.b) > SpotReach) continue;
        const bool crowded = std::any_of(spots.begin(), spots.end(), [&](const Spot& o) {
            return std::hypot((spot.x - o.x) * micronsPerPixel, (spot.y - o.y) * micronsPerPixel,
                              (spot.slice - o.slice) * micronsPerSlice) < SpotSpacing;
        });
        if (!crowded) spots.push_back(spot);
    }
    if (static_cast<int>(spots.size()) < SampleStack::NumSpots)
        raise<MathError>("std::vector<Spot> drawSpots(RandomGenerator&)", "The spots do not fit in the cell");
    return spots;
}

// Signed distance in pixels to the section's outline (negative inside), to first
// order in the ellipse's level.
double outlineDistance(const Section& section, double u, double v)
{
    const double r = std::hypot(u / section.a, v / section.b);
    const double a2 = section.a * section.a;
    const double b2 = section.b * section.b;
    const double gradient = std::hypot(u / a2, v / b2);
    if (gradient == 0.0) return -std::min(section.a, section.b);
    return (r - 1.0) * r / gradient;
}

Image sliceImage(int slice, const std::vector<Spot>& spots, RandomGenerator& random)
{
    Image image(SampleStack::Width, SampleStack::Height, 8);
    const Section section = sectionOf(slice);
    std::vector<double> level(static_cast<std::size_t>(SampleStack::Width) * SampleStack::Height, Background);
    if (section.a > 0.0) {
        for (int y = 0; y < SampleStack::Height; ++y) {
            for (int x = 0; x < SampleStack::Width; ++x) {
                double u = 0.0;
                double v = 0.0;
                toCellFrame(x - SampleStack::CentreX, y - SampleStack::CentreY, u, v);
                const double d = outlineDistance(section, u, v);
                level[static_cast<std::size_t>(y) * SampleStack::Width + x] +=
                    Body / (1.0 + std::exp(d / EdgeBlur)) +
                    Membrane * std::exp(-d * d / (2.0 * MembraneSigma * MembraneSigma));
            }
        }
    }
    const int reach = static_cast<int>(std::ceil(SpotRadius + 20.0 * SpotEdge));
    for (const Spot& spot : spots) {
        const double dz = (spot.slice - slice) * static_cast<double>(SampleStack::SliceSpacing);
        if (std::abs(dz) > 2.0 * SpotDepthRadius) continue;
        for (int y = std::max(0, spot.y - reach); y <= std::min(SampleStack::Height - 1, spot.y + reach); ++y) {
            for (int x = std::max(0, spot.x - reach); x <= std::min(SampleStack::Width - 1, spot.x + reach); ++x) {
                const double r2 = double(x - spot.x) * (x - spot.x) + double(y - spot.y) * (y - spot.y);
                // 1 on the ellipsoid's surface, less inside.
                const double shell =
                    std::sqrt(r2 / (SpotRadius * SpotRadius) + dz * dz / (SpotDepthRadius * SpotDepthRadius));
                level[static_cast<std::size_t>(y) * SampleStack::Width + x] +=
                    SpotPeak / (1.0 + std::exp((shell - 1.0) * SpotRadius / SpotEdge));
            }
        }
    }
    unsigned char** rows = image.getPixels();
    for (int y = 0; y < SampleStack::Height; ++y) {
        for (int x = 0; x < SampleStack::Width; ++x) {
            const double g = level[static_cast<std::size_t>(y) * SampleStack::Width + x] + random.gaussian(Noise);
            rows[y][x] = static_cast<unsigned char>(std::clamp(nearest(g), 0, 255));
        }
    }
    return image;
}

// The section's outline as a closed polygon of integer vertices, counter-clockwise
// in the item's sense, vertices at equal steps of the ellipse's parameter.
Vertices<int> outline(int slice)
{
    const Section section = sectionOf(slice);
    const double a = section.a;
    const double b = section.b;
    // Ramanujan's approximation of the perimeter.
    const double perimeter = std::numbers::pi * (3.0 * (a + b) - std::sqrt((3.0 * a + b) * (a + 3.0 * b)));
    const int n = std::max(16, nearest(perimeter / VertexStep));
    Vertices<int> list(2, 0, n, 0);
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * std::numbers::pi * i / n;
        const Vector<int> p = fromCellFrame(a * std::cos(t), b * std::sin(t));
        const int last = list.getNumVertices() - 1;
        if (last >= 0 && list.vertex(last)[0] == p[0] && list.vertex(last)[1] == p[1]) continue;
        list.append(p);
    }
    return list;
}

// A model of the given geometry and item colour, added to the stack.
Model* addModel(Stack& stack, const char* name, MPrimitive geometry, int red, int green, int blue)
{
    auto* model = new Model;
    model->setName(name);
    model->getProperties().setGeometry(geometry);
    Vector<int> colour(3);
    colour[0] = red;
    colour[1] = green;
    colour[2] = blue;
    model->getItemProperties().setColor(colour);
    stack.addModel(model);
    return model;
}

ModelItem* addItem(Model& model, StackSlice& slice, const Vertices<int>& vertices)
{
    auto* item = new ModelItem;
    item->setModel(&model);
    item->setSlice(&slice);
    item->setVertices(vertices);
    item->attach();
    return item;
}

} // namespace

std::string SampleStack::sliceName(int slice)
{
    char name[32];
    std::snprintf(name, sizeof(name), "slice%02d", slice + 1);
    return name;
}

std::string SampleStack::write(const std::string& directory)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = fs::absolute(fs::path(directory), error);
    if (error) raiseFile<FileWriteError>(writeWhere, "Cannot make the directory", directory);
    const fs::path images = root / ImagesDirectory;
    fs::create_directories(images, error);
    if (error) raiseFile<FileWriteError>(writeWhere, "Cannot make the directory", images.string());

    RandomGenerator random;
    random.init(Seed);
    const std::vector<Spot> spots = drawSpots(random);

    Stack stack;
    stack.setName("Sample cell");
    stack.setAnnotation("An ellipsoidal cell with spots, made up by the sample program");
    // In the stack's own length unit, micrometres.
    PixelCalibration calibration = stack.getDefaultPixelCalibration();
    calibration.setPixelWidth(PixelSize);
    calibration.setPixelHeight(PixelSize);
    calibration.compute();
    stack.setDefaultPixelCalibration(calibration);
    stack.setDefaultSliceSpacing(SliceSpacing);

    ImageWriter writer;
    for (int k = 0; k < NumSlices; ++k) {
        const std::string file = (images / (sliceName(k) + ".tif")).string();
        writer.write(sliceImage(k, spots, random), file, true);
        auto* slice = new StackSlice;
        ImageSourceFile source;
        source.setFilename(file);
        slice->setImageSource(source);
        slice->setName(sliceName(k));
        slice->setPixelCalibration(calibration);
        slice->setStack(&stack);
        stack.addSlice(slice);
    }

    Model* cell = addModel(stack, CellModel, Polygon, 255, 255, 0);
    for (int k = 0; k < NumSlices; ++k) {
        if (sectionOf(k).a <= 0.0) continue;
        addItem(*cell, *stack.getSlice(k), outline(k))->setClockwise(false);
    }

    Model* dots = addModel(stack, SpotsModel, Polypoint, 0, 255, 255);
    for (int k = 0; k < NumSlices; ++k) {
        Vertices<int> centres(2, 0, 0, 0);
        Vector<int> p(2);
        for (const Spot& spot : spots) {
            if (spot.slice != k) continue;
            p[0] = spot.x;
            p[1] = spot.y;
            centres.append(p);
        }
        if (centres.getNumVertices() > 0) addItem(*dots, *stack.getSlice(k), centres);
    }

    const std::string file = (root / StackFile).string();
    if (!StackWriter().write(stack, file))
        raiseFile<FileWriteError>(writeWhere, "Cannot write the stack file", file);
    return file;
}
