/*
 * Runs the spot extraction on small volumes whose results can be worked out by hand or by brute
 * force. The tests fill the volume held by SVXSpotExtractionProcess, then call one stage of it
 * (threshold, labelComponents, createModels, dynamicExpansion) or apply() with chosen filters.
 * Modal dialogs are answered by ModalAnswers, which must be armed before the call that opens them.
 * Canvas repaints, progress texts and creation events are recorded and compared as lists, so their
 * order counts too. The settings are a static member shared by the process objects, so a test sets
 * the ones it depends on before running a stage.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtWidgets/QInputDialog>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QProgressDialog>

#include "gui/analysis/svxspotextractionprocess.h"
#include "gui/framework/svxprogressdialog.h"
#include "imaging/componentlabelling.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"
#include "tests/gui/analysis/spotfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace spotextractionprocess_test {

using namespace spottest;

namespace {

// The volume's values in scan order (slices, rows, columns).
std::vector<double> valuesOf(const VoxelMatrix<double>& v)
{
    // Slices are the outermost loop although they are the third index, so the values of one plane
    // stay together, as in volumeOf().
    std::vector<double> out;
    for (int k = 0; k < v.getSize3(); ++k)
        for (int i = 0; i < v.getSize1(); ++i)
            for (int j = 0; j < v.getSize2(); ++j) out.push_back(v(i, j, k));
    return out;
}

// A volume of rows x columns x slices filled in scan order from the values.
VoxelMatrix<double> volumeOf(int rows, int columns, int slices, const std::vector<double>& values)
{
    VoxelMatrix<double> v(rows, columns, slices);
    std::size_t n = 0;
    // The value at v(i, j, k) is number (k * rows + i) * columns + j of the list: with 3 x 4 x 2,
    // values[12] is the first voxel of the second plane. A list that is too short is filled up
    // with zeros.
    for (int k = 0; k < slices; ++k)
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) v(i, j, k) = n < values.size() ? values[n++] : 0.0;
    return v;
}

VoxelMatrix<double> randomVolume(int rows, int columns, int slices, unsigned seed)
{
    // The fixed seed repeats the sequence from run to run. The values are whole numbers from 0 to
    // 99, so sums over a window are exact in a double.
    std::mt19937 g(seed);
    std::uniform_int_distribution<int> d(0, 99);
    VoxelMatrix<double> v(rows, columns, slices);
    for (int k = 0; k < slices; ++k)
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) v(i, j, k) = d(g);
    return v;
}

// The extreme of op over the cube of half size h around every voxel, clipped to the volume,
// of (value at the offset, element value at the offset) combined by term.
template <class Term, class Better>
VoxelMatrix<double> bruteForce(const VoxelMatrix<double>& v, int h, Term term, Better better)
{
    // Copied for its size; results go to out while v is read, so a voxel already done can't
    // influence its neighbours.
    VoxelMatrix<double> out(v);
    for (int k = 0; k < v.getSize3(); ++k)
        for (int i = 0; i < v.getSize1(); ++i)
            for (int j = 0; j < v.getSize2(); ++j) {
                // The first voxel inside the volume sets the extreme, so no starting value is
                // needed that would suit both a minimum and a maximum. Offset (0, 0, 0) is always
                // inside, so m is set for every voxel.
                bool first = true;
                double m = 0.0;
                for (int c = -h; c <= h; ++c)
                    for (int a = -h; a <= h; ++a)
                        for (int b = -h; b <= h; ++b) {
                            const int ii = i + a, jj = j + b, kk = k + c;
                            // Offsets outside are skipped rather than padded: at a corner with h =
                            // 3, 4 x 4 x 4 voxels take part instead of 7 x 7 x 7.
                            if (ii < 0 || jj < 0 || kk < 0 || ii >= v.getSize1() || jj >= v.getSize2() ||
                                kk >= v.getSize3())
                                continue;
                            const double x = term(v(ii, jj, kk), a, b, c);
                            if (first || better(x, m)) m = x;
                            first = false;
                        }
                out(i, j, k) = m;
            }
    return out;
}

// Runs the filtering steps of apply on the volume and returns the volume the threshold
// dialog sees (the dialog is then cancelled).
VoxelMatrix<double> filtered(SVXSpotExtractionProcess& process, Stack& stack, const VoxelMatrix<double>& volume)
{
    // The process starts from this volume; the stack passed to apply() must have matching
    // dimensions.
    process.getVolume() = volume;
    VoxelMatrix<double> seen;
    ModalAnswers answers;
    // The volume is copied while the dialog is open, after the filters and before a threshold
    // could replace the values. Rejecting then ends the run without creating models.
    answers.then<QInputDialog>([&](QInputDialog& d) {
        seen = process.getVolume();
        d.reject();
    });
    process.apply(stack);
    // If the dialog didn't appear, seen is still empty; callers compare its size first where an
    // index into it could go wrong.
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(answers.unexpected, 0);
    return seen;
}

// Switches the three steps in the shared settings; filter types and radii are left as they are, so
// a test sets those itself.
void onlyStep(bool smoothing, bool tophat, bool isotropy)
{
    SVXSpotExtractionConfig& c = SVXSpotExtractionProcess::config;
    c.setSmoothingFilterEnabled(smoothing);
    c.setTophatFilterEnabled(tophat);
    c.setIsotropyFilterEnabled(isotropy);
}

// The colour of the model's items.
std::vector<int> colourOf(const Model& model)
{
    const Vector<int> c = model.getItemProperties().getColor();
    return {c[0], c[1], c[2]};
}

std::vector<std::pair<int, int>> pointsOf(const ModelItem& item)
{
    std::vector<std::pair<int, int>> out;
    // A vertex is (x, y), so voxel (row 2, column 3) appears here as (3, 2).
    for (int p = 0; p < item.getSize(); ++p) out.emplace_back(item.getVertices()[p][0], item.getVertices()[p][1]);
    return out;
}

} // namespace

using SpotProcessTest = SpotTest;

// The element is a cube of side 2r + 1 holding the height of a ball over its centre. A voxel at
// squared distance d2 has height 200 * sqrt(1 - d2 / (r + 1)^2) as long as d2 <= r^2, and 0
// beyond.
TEST_F(SpotProcessTest, SphericalElement)
{
    SVXSpotExtractionProcess process;
    SVXSpotExtractionProcess::config.setTophatFilterRadius(3);
    const VoxelMatrix<double> e = process.initializeStrel();
    ASSERT_EQ(e.getSize1(), 7);
    ASSERT_EQ(e.getSize2(), 7);
    ASSERT_EQ(e.getSize3(), 7);
    for (int c = 0; c < 7; ++c)
        for (int a = 0; a < 7; ++a)
            for (int b = 0; b < 7; ++b) {
                // For radius 3 the centre is index 3 on each axis. Voxel (3, 4, 3) has d2 = 1,
                // hence 200 * sqrt(15 / 16) = 193.6492.
                const int d2 = (a - 3) * (a - 3) + (b - 3) * (b - 3) + (c - 3) * (c - 3);
                const double expected = d2 <= 9 ? 200.0 * std::sqrt(1.0 - d2 / 16.0) : 0.0;
                EXPECT_NEAR(e(a, b, c), expected, 1e-5) << a << " " << b << " " << c;
            }
    EXPECT_DOUBLE_EQ(e(3, 3, 3), 200.0);
    EXPECT_NEAR(e(3, 4, 3), 193.6492, 5e-5);
    // d2 = 9 is the last distance inside, with 200 * sqrt(7 / 16). One column further, at (3, 4,
    // 0), d2 = 10 and the height drops straight to 0.
    EXPECT_NEAR(e(3, 3, 0), 132.2876, 5e-5);
    EXPECT_EQ(e(3, 4, 0), 0.0);
    EXPECT_EQ(e(0, 0, 0), 0.0);

    SVXSpotExtractionProcess::config.setTophatFilterRadius(1);
    const VoxelMatrix<double> small = process.initializeStrel();
    ASSERT_EQ(small.getSize1(), 3);
    // With radius 1 the divisor is 4: a face neighbour has 200 * sqrt(3 / 4), and an edge
    // neighbour with d2 = 2 is already outside.
    EXPECT_NEAR(small(1, 0, 1), 200.0 * std::sqrt(0.75), 1e-5);
    EXPECT_EQ(small(0, 0, 1), 0.0);
}

TEST_F(SpotProcessTest, PreviewModelAttributes)
{
    SVXSpotExtractionProcess process;
    const Model& m = process.getPreviewModel();
    EXPECT_EQ(m.getProperties().getGeometry(), Polypoint);
    EXPECT_EQ(m.getProperties().getSurfaceOpacity(), 192.0f);
    EXPECT_EQ(m.getItemProperties().getPointSize(), 1.0f);
    EXPECT_EQ(m.getItemProperties().getVertexSymbol(), DotSymbol);
    EXPECT_TRUE(m.getItemProperties().getVertexSymbolFilling());
    EXPECT_EQ(colourOf(m), (std::vector<int>{255, 255, 0}));
    // The model exists from construction on, while its item is made for the time a threshold is
    // being chosen.
    EXPECT_EQ(process.getPreviewItem(), nullptr);
}

// The first rise of the histogram of unit bins from 0, shown within the range; the
// first preview uses the default even where the dialog shows the minimum.
TEST_F(SpotProcessTest, DefaultThreshold)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, int>> values; // value, how many voxels
        // lo and hi are the rounded limits the dialog shows, initial is the default taken from the
        // histogram, and shown is that default brought into the limits.
        int lo, hi, initial, shown;
    };
    // In the first case the counts 900, 40, 10, 25 first grow at bin 3. Counts that never grow
    // give 0. In the third, 2.7 falls into bin 2, the first that isn't empty, while the minimum
    // rounds to 3, so the dialog raises 2 to 3.
    const std::vector<Case> cases = {
        {"first rise at 3", {{0, 900}, {1, 40}, {2, 10}, {3, 25}, {4, 30}}, 0, 4, 3, 3},
        {"never rises", {{0, 5}, {1, 3}, {2, 3}, {3, 1}}, 0, 3, 0, 0},
        {"below the minimum", {{2.7, 1}, {5.0, 10}, {10.0, 1}}, 3, 10, 2, 3},
        {"all zero", {{0.0, 12}}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> values;
        for (auto [v, n] : c.values) values.insert(values.end(), static_cast<std::size_t>(n), v);
        Stack stack;
        // One row with as many columns as values: every voxel is in the plane the canvas shows, so
        // the preview can be counted from the list.
        addBareSlices(stack, 1, 1, static_cast<int>(values.size()));
        RecordingCanvas canvas;
        canvas.setSlice(*stack.getSlice(0));
        SVXSpotExtractionProcess process;
        process.setCanvas(canvas);
        process.getVolume() = volumeOf(1, static_cast<int>(values.size()), 1, values);

        QString label, title;
        int shown = -1, minimum = -1, maximum = -1;
        std::vector<int> atShow;
        ModalAnswers answers;
        answers.then<QInputDialog>([&](QInputDialog& d) {
            title = d.windowTitle();
            label = d.labelText();
            shown = d.intValue();
            minimum = d.intMinimum();
            maximum = d.intMaximum();
            // Copied while the dialog is open, so a repaint caused by closing it doesn't count.
            atShow = canvas.repaints;
            d.reject();
        });
        EXPECT_FALSE(process.threshold());
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(title, QStringLiteral("Spot extraction"));
        EXPECT_EQ(label, QStringLiteral("Minimum: %1\nMaximum: %2\n\nThreshold:").arg(c.lo).arg(c.hi));
        EXPECT_EQ(minimum, c.lo);
        EXPECT_EQ(maximum, c.hi);
        EXPECT_EQ(shown, c.shown);
        // The canvas records the number of preview points at each repaint. "below the minimum"
        // tells the two thresholds apart: from 2 on all 12 voxels pass, from 3 on the one at 2.7
        // would be missing.
        const int passing = static_cast<int>(
            std::count_if(values.begin(), values.end(), [&](double v) { return v >= c.initial; }));
        EXPECT_EQ(atShow, (std::vector<int>{passing}));
        // Cancelled: the volume stays and the preview is gone.
        EXPECT_EQ(valuesOf(process.getVolume()), values);
        EXPECT_EQ(canvas.getExtraItem(), nullptr);
        EXPECT_EQ(process.getPreviewItem(), nullptr);
    }
}

TEST_F(SpotProcessTest, PreviewFollowsTheValueAndAcceptanceThresholds)
{
    // Plane 1 of 3 x 4 pixels: values 0 ... 11 in row-major order, plane 0 all 11:
    // the histogram first rises at 11.
    std::vector<double> values(12, 11.0);
    // Plane 1 holds one voxel each for 0 to 11, so with plane 0 bin 11 has 13 voxels and bins 0 to
    // 10 have one.
    for (int n = 0; n < 12; ++n) values.push_back(n);
    Stack stack;
    addBareSlices(stack, 2, 3, 4);
    RecordingCanvas canvas;
    // The preview is taken from the plane of the canvas's slice, here plane 1, while the default
    // threshold comes from the whole volume.
    canvas.setSlice(*stack.getSlice(1));
    SVXSpotExtractionProcess process;
    process.setCanvas(canvas);
    ProgressRecorder recorder;
    process.addMonitor(recorder);
    process.getVolume() = volumeOf(3, 4, 2, values);

    std::vector<std::vector<std::pair<int, int>>> previews;
    ModalAnswers answers;
    answers.then<QInputDialog>([&](QInputDialog& d) {
        // The dialog reacts to each setIntValue() at once, so the preview can be inspected
        // straight after the call.
        for (int t : {9, 11, 12, 4}) {
            d.setIntValue(t);
            ASSERT_NE(process.getPreviewItem(), nullptr);
            EXPECT_EQ(canvas.getExtraItem(), process.getPreviewItem());
            // The preview item has the process's model but is attached to no slice, which keeps it
            // out of the stack's own items.
            EXPECT_EQ(process.getPreviewItem()->getModel(), &process.getPreviewModel());
            EXPECT_EQ(process.getPreviewItem()->getSlice(), nullptr);
            // Stored as plain pairs, because the preview changes with the next value.
            previews.push_back(pointsOf(*process.getPreviewItem()));
        }
        d.accept();
    });
    EXPECT_TRUE(process.threshold());
    // One repaint per value: the default, then each change; 12 is beyond the maximum
    // and leaves 11 shown, which changes nothing.
    EXPECT_EQ(canvas.repaints, (std::vector<int>{1, 3, 1, 8}));
    // Rows ascending, then columns: (column, row) of the pixels at or above the value.
    using P = std::vector<std::pair<int, int>>;
    ASSERT_EQ(previews.size(), 4u);
    // Value 9 is in row 2, column 1, as 9 = 2 * 4 + 1, and so is the point (1, 2).
    EXPECT_EQ(previews[0], (P{{1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(previews[1], (P{{3, 2}}));
    EXPECT_EQ(previews[2], (P{{3, 2}}));
    EXPECT_EQ(previews[3].front(), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(previews[3].back(), (std::pair<int, int>{3, 2}));

    // Accepted at 4: 255 from 4 on, 0 below, on every plane.
    std::vector<double> expected(12, 255.0);
    for (int n = 0; n < 12; ++n) expected.push_back(n >= 4 ? 255.0 : 0.0);
    EXPECT_EQ(valuesOf(process.getVolume()), expected);
    EXPECT_EQ(recorder.texts, (std::vector<std::string>{"Thresholding..."}));
    EXPECT_EQ(canvas.getExtraItem(), nullptr);
    EXPECT_EQ(process.getPreviewItem(), nullptr);
    // The recorder was declared after the process and is destroyed before it, so it has to be
    // detached first.
    process.removeMonitor(recorder);
}

TEST_F(SpotProcessTest, NoPreviewWithoutASliceOfAStack)
{
    Stack stack;
    // The stack has two slices and the volume below one plane, so getSlice(1) belongs to the stack
    // but has no plane to preview.
    addBareSlices(stack, 2, 2, 2);
    StackSlice loose;
    struct Case {
        const char* name;
        StackSlice* slice;
    };
    // No slice; a slice of no stack; a slice beyond the volume's planes.
    for (const Case& c : {Case{"none", nullptr}, Case{"loose", &loose}, Case{"beyond", stack.getSlice(1)}}) {
        SCOPED_TRACE(c.name);
        RecordingCanvas canvas;
        if (c.slice) canvas.setSlice(*c.slice);
        SVXSpotExtractionProcess process;
        process.setCanvas(canvas);
        process.getVolume() = volumeOf(2, 2, 1, {0, 5, 5, 5});
        ModalAnswers answers;
        answers.then<QInputDialog>([&](QInputDialog& d) {
            // The default for the values 0, 5, 5, 5 is 5, so 3 is a change and asks for a second
            // repaint.
            d.setIntValue(3);
            d.accept();
        });
        EXPECT_TRUE(process.threshold());
        // -1 is recorded for a repaint without a preview item. The canvas is repainted all the
        // same, and the threshold still applies to the whole volume.
        EXPECT_EQ(canvas.repaints, (std::vector<int>{-1, -1}));
        EXPECT_EQ(valuesOf(process.getVolume()), (std::vector<double>{0, 255, 255, 255}));
    }
}

// Components share faces; edges and corners do not join them.
TEST_F(SpotProcessTest, FaceConnectedComponents)
{
    struct Voxel {
        int i, j, k;
    };
    struct Case {
        const char* name;
        std::vector<Voxel> voxels;
        int spots;
    };
    const std::vector<Case> cases = {
        {"face in a row", {{0, 0, 0}, {0, 1, 0}}, 1},
        {"face across rows", {{0, 0, 0}, {1, 0, 0}}, 1},
        {"face across slices", {{1, 1, 0}, {1, 1, 1}}, 1},
        {"edge in a slice", {{0, 0, 0}, {1, 1, 0}}, 2},
        {"edge across slices", {{0, 0, 0}, {0, 1, 1}}, 2},
        {"corner", {{0, 0, 0}, {1, 1, 1}}, 2},
        {"chain of faces", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVXSpotExtractionProcess process;
        // Three rows, three columns and two slices, cleared first so that just the listed voxels
        // are set.
        VoxelMatrix<double> v(3, 3, 2);
        v.fill(0.0);
        for (const Voxel& x : c.voxels) v(x.i, x.j, x.k) = 255.0;
        process.getVolume() = v;
        ComponentLabelling<double> labelling;
        process.labelComponents(labelling);
        EXPECT_EQ(labelling.getNumLabels(), c.spots);
        // Labelling writes the labels into the process's volume: the 255 put in becomes 1, as the
        // first voxel listed in each case is also the first met in scan order.
        EXPECT_EQ(process.getVolume()(c.voxels[0].i, c.voxels[0].j, c.voxels[0].k), 1.0);
    }
}

TEST_F(SpotProcessTest, OneModelPerSpotNamedAndColoured)
{
    Stack stack;
    // Fifteen spots are one more than the fourteen colours of the table below, so the last spot
    // shows the table starting again.
    addBareSlices(stack, 1, 1, 15);
    SVXSpotExtractionProcess process;
    std::vector<double> labels;
    // Column n - 1 carries label n, so spot i has the single point (i, 0).
    for (int n = 1; n <= 15; ++n) labels.push_back(n);
    process.getVolume() = volumeOf(1, 15, 1, labels);
    SVXSpotExtractionProcess::config.setBasename("spot");
    process.createModels(15, stack);

    ASSERT_EQ(stack.getNumModels(), 15);
    const std::vector<std::vector<int>> flag = {{255, 0, 0},     {85, 0, 255},    {0, 170, 0},   {255, 170, 0},
                                                {170, 255, 127}, {170, 170, 0},   {0, 170, 255}, {255, 170, 255},
                                                {170, 0, 255},   {170, 170, 255}, {255, 255, 0}, {170, 85, 0},
                                                {0, 255, 255},   {255, 0, 255}};
    for (int i = 0; i < 15; ++i) {
        const Model& m = *stack.getModel(i);
        char name[16];
        // Numbers are padded to three digits and start at 0, so label 1 becomes "spot000".
        std::snprintf(name, sizeof(name), "spot%03d", i);
        EXPECT_EQ(m.getName(), name);
        EXPECT_EQ(colourOf(m), flag[static_cast<std::size_t>(i % 14)]) << i;
        EXPECT_EQ(m.getProperties().getGeometry(), Polypoint);
        EXPECT_EQ(m.getItemProperties().getVertexSymbol(), CubeSymbol);
        EXPECT_EQ(m.getItemProperties().getPointSize(), 1.0f);
        ASSERT_EQ(m.getNumItems(), 1);
        EXPECT_EQ(pointsOf(*m.getItem(0)), (std::vector<std::pair<int, int>>{{i, 0}}));
        // Colour, symbol and size are set on the model, and the item defines none of its own, so
        // it follows the model.
        EXPECT_FALSE(m.getItem(0)->getProperties().definesAny());
    }
    EXPECT_EQ(colourOf(*stack.getModel(14)), colourOf(*stack.getModel(0)));
}

TEST_F(SpotProcessTest, SingleModelAndEmptyResults)
{
    struct Case {
        const char* name;
        // separate selects one model per spot; otherwise a single model takes all the items. That
        // single model is created even when there are no spots, whereas separate models without
        // spots leave the stack empty.
        bool separate;
        std::string basename;
        int spots;
        std::vector<std::string> models;
    };
    const std::vector<Case> cases = {
        {"one model", false, "spot", 2, {"spot"}},
        {"one model without spots", false, "spot", 0, {"spot"}},
        {"per spot without spots", true, "spot", 0, {}},
        {"empty basename", true, "", 2, {"000", "001"}},
        {"empty single name", false, "", 1, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stack stack;
        addBareSlices(stack, 2, 2, 2);
        SVXSpotExtractionProcess process;
        // Label 1 is the first voxel of slice 0 and label 2 the last voxel of slice 1.
        std::vector<double> labels = {1, 0, 0, 0, 0, 0, 0, 2};
        // Labels above the number of spots are cleared, since createModels() is told that number
        // and the volume has to agree with it.
        for (double& l : labels)
            if (l > c.spots) l = 0;
        process.getVolume() = volumeOf(2, 2, 2, labels);
        SVXSpotExtractionProcess::config.setBasename(c.basename);
        SVXSpotExtractionProcess::config.setSeparateModelsEnabled(c.separate);
        // Created before createModels(), so that it sees the creations as they happen.
        CreationRecorder events;
        process.createModels(c.spots, stack);
        std::vector<std::string> names;
        int items = 0;
        for (int i = 0; i < stack.getNumModels(); ++i) {
            names.push_back(stack.getModel(i)->getName());
            items += stack.getModel(i)->getNumItems();
        }
        EXPECT_EQ(names, c.models);
        // Each spot covers one slice, so there are as many items as spots, whether they share a
        // model or not.
        EXPECT_EQ(items, c.spots);
        if (!c.separate) {
            EXPECT_EQ(colourOf(*stack.getModel(0)), (std::vector<int>{255, 0, 0}));
        }
        EXPECT_EQ(static_cast<int>(events.events.size()), stack.getNumModels() + items);
    }
}

TEST_F(SpotProcessTest, EquivalentSpheres)
{
    // In this mode a spot becomes one point at its centre, with a size taken from its volume,
    // instead of a point per voxel.
    SVXSpotExtractionProcess::config.setEquivalentSpheresEnabled(true);
    SVXSpotExtractionProcess::config.setBasename("spot");
    {
        // One voxel at row 10, column 20, slice 3, voxels of 1: r = (3 / 4 pi)^(1/3) = 0.6204.
        Stack stack;
        addBareSlices(stack, 5, 16, 24);
        SVXSpotExtractionProcess process;
        VoxelMatrix<double> v(16, 24, 5);
        v.fill(0.0);
        v(10, 20, 3) = 1.0;
        process.getVolume() = v;
        process.createModels(1, stack);
        ASSERT_EQ(stack.getNumModels(), 1);
        const Model& m = *stack.getModel(0);
        EXPECT_EQ(m.getItemProperties().getVertexSymbol(), SphereSymbol);
        ASSERT_EQ(m.getNumItems(), 1);
        const ModelItem& item = *m.getItem(0);
        EXPECT_EQ(item.getSlice(), stack.getSlice(3));
        EXPECT_EQ(pointsOf(item), (std::vector<std::pair<int, int>>{{20, 10}}));
        // Only the point size is the item's own.
        EXPECT_TRUE(item.getProperties().definesPointSize());
        EXPECT_FALSE(item.getProperties().definesColor());
        EXPECT_FALSE(item.getProperties().definesVertexSymbol());
        // The point size is the radius in voxel widths, rounded: 0.6204 / 1 gives 1.
        EXPECT_EQ(item.getProperties().getPointSize(), 1.0f);
    }
    {
        // 100 voxels of 0.5 x 0.5 x 2 (volume 50): r = (150 / 4 pi)^(1/3) = 2.2854, that is
        // 4.57 voxel widths, point size 5; a second spot of 8 voxels over slices 1 and 2
        // (r = 0.985, size 2) sits on slice fround(1.5) = 2 at its rounded centre.
        Stack stack;
        // The arguments are slices, rows and columns, then the voxel's width, height and depth.
        addBareSlices(stack, 4, 12, 12, 0.5f, 0.5f, 2.0f);
        SVXSpotExtractionProcess process;
        VoxelMatrix<double> v(12, 12, 4);
        v.fill(0.0);
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) v(i, j, 0) = 1.0;
        for (int k = 1; k <= 2; ++k)
            for (int i = 10; i <= 11; ++i)
                for (int j = 6; j <= 7; ++j) v(i, j, k) = 2.0;
        process.getVolume() = v;
        CreationRecorder events;
        process.createModels(2, stack);
        ASSERT_EQ(stack.getNumModels(), 2);
        const ModelItem& big = *stack.getModel(0)->getItem(0);
        EXPECT_EQ(big.getSlice(), stack.getSlice(0));
        // Rows and columns 0 to 9 have their centre at 4.5, which rounds up to 5.
        EXPECT_EQ(pointsOf(big), (std::vector<std::pair<int, int>>{{5, 5}}));
        EXPECT_EQ(big.getProperties().getPointSize(), 5.0f);
        const ModelItem& small = *stack.getModel(1)->getItem(0);
        EXPECT_EQ(small.getSlice(), stack.getSlice(2));
        // Columns 6 and 7 give 6.5, rounded to 7; rows 10 and 11 give 10.5, rounded to 11.
        EXPECT_EQ(pointsOf(small), (std::vector<std::pair<int, int>>{{7, 11}}));
        // The volume is 8 x 0.5 = 4, so r = (12 / 4 pi)^(1/3) = 0.985, and 0.985 / 0.5 = 1.97
        // rounds to 2.
        EXPECT_EQ(small.getProperties().getPointSize(), 2.0f);
        // An event names the model, then for an item its slice and number of points. Both models
        // come before the first item.
        EXPECT_EQ(events.events, (std::vector<std::string>{"model spot000", "model spot001", "item spot000 0 1",
                                                           "item spot001 2 1"}));
    }
}

// Every slice of a spot is one item with the spot's voxels of that slice in row-major
// order; items of a slice in increasing spot order, each announced as it is attached.
TEST_F(SpotProcessTest, PointsSliceBySlice)
{
    Stack stack;
    addBareSlices(stack, 8, 4, 5);
    SVXSpotExtractionProcess process;
    ProgressRecorder progress;
    process.addMonitor(progress);
    // Indexes are (row, column, slice), while the points checked below are (column, row).
    VoxelMatrix<double> v(4, 5, 8);
    v.fill(0.0);
    // Spot 1 over slices 4 to 6; spot 2 on slice 5, before spot 1 in the scan.
    v(2, 3, 4) = 1;
    v(1, 4, 4) = 1;
    v(3, 0, 4) = 1;
    v(0, 2, 5) = 1;
    v(0, 0, 5) = 2;
    v(3, 4, 5) = 1;
    v(1, 1, 6) = 1;
    process.getVolume() = v;
    SVXSpotExtractionProcess::config.setBasename("spot");
    CreationRecorder events;
    process.createModels(2, stack);

    // Slice order comes before spot order: both items of slice 5 precede spot 1's item on slice 6.
    // On slice 5 spot 1 is first by its label, although the voxel of spot 2 is met earlier in the
    // scan.
    EXPECT_EQ(events.events, (std::vector<std::string>{"model spot000", "model spot001", "item spot000 4 3",
                                                       "item spot000 5 2", "item spot001 5 1", "item spot000 6 1"}));
    using P = std::vector<std::pair<int, int>>;
    const Model& first = *stack.getModel(0);
    ASSERT_EQ(first.getNumItems(), 3);
    EXPECT_EQ(first.getItem(0)->getSlice(), stack.getSlice(4));
    // The voxels were set in a different order, but the points come out row by row: rows 1, 2, 3.
    EXPECT_EQ(pointsOf(*first.getItem(0)), (P{{4, 1}, {3, 2}, {0, 3}}));
    EXPECT_EQ(pointsOf(*first.getItem(1)), (P{{2, 0}, {4, 3}}));
    EXPECT_EQ(pointsOf(*first.getItem(2)), (P{{1, 1}}));
    EXPECT_EQ(first.getItem(2)->getSlice(), stack.getSlice(6));
    EXPECT_EQ(stack.getSlice(5)->getNumItems(), 2);
    EXPECT_EQ(pointsOf(*stack.getModel(1)->getItem(0)), (P{{0, 0}}));
    // Started with the count, one step per slice.
    EXPECT_EQ(progress.started, (std::vector<std::string>{"Adding 2 spots"}));
    // Percentages of 8 slices, cut to whole numbers: 1 / 8 is 12.5 and gives 12, 3 / 8 is 37.5 and
    // gives 37.
    EXPECT_EQ(progress.steps, (std::vector<unsigned int>{12, 25, 37, 50, 62, 75, 87, 100}));
    process.removeMonitor(progress);
}

TEST_F(SpotProcessTest, ZeroVolumeAcceptedAtZeroIsOneSpot)
{
    Stack stack;
    addBareSlices(stack, 2, 3, 3);
    SVXSpotExtractionProcess process;
    process.getVolume() = VoxelMatrix<double>(3, 3, 2);
    process.getVolume().fill(0.0);
    ModalAnswers answers;
    // Accepts the default, which is 0 for a volume of zeros; since 0 >= 0, all voxels become 255.
    answers.then<QInputDialog>([](QInputDialog& d) { d.accept(); });
    ASSERT_TRUE(process.threshold());
    ComponentLabelling<double> labelling;
    process.labelComponents(labelling);
    ASSERT_EQ(labelling.getNumLabels(), 1);
    SVXSpotExtractionProcess::config.setBasename("spot");
    process.createModels(labelling.getNumLabels(), stack);
    ASSERT_EQ(stack.getNumModels(), 1);
    // The 18 voxels form one component over two slices, which makes two items of 9 points each.
    ASSERT_EQ(stack.getModel(0)->getNumItems(), 2);
    EXPECT_EQ(stack.getModel(0)->getItem(0)->getSize(), 9);
}

// The white top-hat: the smoothed volume minus its opening, the slice axis shorter
// than the window using the clipped windows.
TEST_F(SpotProcessTest, TopHatAgainstBruteForce)
{
    // Two slices against a window of 7, so the window is clipped along the slice axis for every
    // voxel.
    const VoxelMatrix<double> volume = randomVolume(9, 11, 2, 3);
    for (SVXSpotExtractionTopHat type : {SpotFlatTopHat, SpotSphericalTopHat}) {
        SCOPED_TRACE(type);
        Stack stack;
        addBareSlices(stack, 2, 9, 11);
        SVXSpotExtractionProcess process;
        onlyStep(false, true, false);
        SVXSpotExtractionProcess::config.setTophatFilterType(type);
        SVXSpotExtractionProcess::config.setTophatFilterRadius(3);
        // Built after the radius is set, because the element's size follows from it.
        const VoxelMatrix<double> e = process.initializeStrel();
        // Offsets run from -3 to 3 and the element's indexes from 0 to 6. The flat element is 0
        // over the whole cube, and the ball's zero corners take part in the extremes as well.
        auto element = [&](int a, int b, int c) { return type == SpotFlatTopHat ? 0.0 : e(a + 3, b + 3, c + 3); };
        // Erosion takes the smallest of value minus element over the window.
        const VoxelMatrix<double> eroded = bruteForce(
            volume, 3, [&](double x, int a, int b, int c) { return x - element(a, b, c); },
            [](double x, double m) { return x < m; });
        // Dilation takes the largest of eroded value plus element, which turns the erosion into an
        // opening.
        const VoxelMatrix<double> opened = bruteForce(
            eroded, 3, [&](double x, int a, int b, int c) { return x + element(a, b, c); },
            [](double x, double m) { return x > m; });
        ProgressRecorder recorder;
        process.addMonitor(recorder);
        const VoxelMatrix<double> seen = filtered(process, stack, volume);
        process.removeMonitor(recorder);
        ASSERT_TRUE(seen.sameSizeAs(volume));
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 9; ++i)
                for (int j = 0; j < 11; ++j)
                    ASSERT_EQ(seen(i, j, k), volume(i, j, k) - opened(i, j, k)) << i << " " << j << " " << k;
        EXPECT_EQ(recorder.texts, (std::vector<std::string>{"Running: erosion...", "Running: dilatation..."}));
    }
}

// The top-hats against what they must do: a peak of one voxel, smaller than either
// element, stays (less, for the ball, the element's fall from its centre to its
// nearest voxels); a background sloping less than the ball's sides goes.
TEST_F(SpotProcessTest, TopHatKeepsAPeakAndRemovesABroadBackground)
{
    const int n = 15;
    const int c = n / 2;
    const double peak = 90.0;
    // The ball falls by 200 - 193.65 = 6.35 from its centre to a face neighbour. Over the peak,
    // erosion finds 40 - 193.65 = -153.65 beside it, dilation adds 200 and gives 46.35, and 130 -
    // 46.35 = 83.65 is left, which is 90 - 6.35.
    const double ballFall = 200.0 - 200.0 * std::sqrt(1.0 - 1.0 / 16.0);
    struct Case {
        SVXSpotExtractionTopHat type;
        bool ramp;
        double atPeak;
        // The flat element shifts a ramp down and up again by the same amount, which fails where a
        // window is clipped. Erosion and dilation reach 3 voxels each, hence 6. The ball needs no
        // margin.
        int margin;  // the top-hat is checked on voxels this far from the borders
    };
    for (const Case& t : {Case{SpotFlatTopHat, false, peak, 0}, Case{SpotSphericalTopHat, false, peak - ballFall, 0},
                          Case{SpotFlatTopHat, true, 0.0, 6}, Case{SpotSphericalTopHat, true, 0.0, 0}}) {
        SCOPED_TRACE(::testing::Message() << "type " << t.type << (t.ramp ? " ramp" : " peak"));
        VoxelMatrix<double> volume(n, n, n);
        // The ramp rises by at most 3 per voxel, less than the ball's fall of 6.35 to its nearest
        // voxels. The centre therefore wins in both passes, even in clipped windows, and adding
        // 200 undoes subtracting 200.
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) volume(i, j, k) = t.ramp ? 20.0 + 2 * i + j + 3 * k : 40.0;
        if (!t.ramp) volume(c, c, c) += peak;
        Stack stack;
        addBareSlices(stack, n, n, n);
        onlyStep(false, true, false);
        SVXSpotExtractionProcess::config.setTophatFilterType(t.type);
        SVXSpotExtractionProcess::config.setTophatFilterRadius(3);
        SVXSpotExtractionProcess process;
        const VoxelMatrix<double> seen = filtered(process, stack, volume);
        ASSERT_TRUE(seen.sameSizeAs(volume));
        if (!t.ramp) {
            EXPECT_NEAR(seen(c, c, c), t.atPeak, 1e-9);
        }
        // The largest remainder apart from the peak itself, which was checked above; on a ramp the
        // centre voxel counts too.
        double largest = 0.0;
        for (int k = t.margin; k < n - t.margin; ++k)
            for (int i = t.margin; i < n - t.margin; ++i)
                for (int j = t.margin; j < n - t.margin; ++j)
                    if (t.ramp || i != c || j != c || k != c) largest = std::max(largest, std::abs(seen(i, j, k)));
        EXPECT_LT(largest, 1e-9);
    }
}

// The isotropy weighting: the centre of a ball keeps its value (its neighbourhood
// spreads alike along every axis), a plane or a line of voxels goes.
TEST_F(SpotProcessTest, IsotropyKeepsABallAndRemovesPlanesAndLines)
{
    const int n = 15;
    const int c = n / 2;
    enum Shape { Ball, Plane, Line };
    for (Shape shape : {Ball, Plane, Line}) {
        SCOPED_TRACE(shape);
        VoxelMatrix<double> volume(n, n, n);
        volume.setZeros();
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const int d2 = (i - c) * (i - c) + (j - c) * (j - c) + (k - c) * (k - c);
                    // The ball has radius 2 around the centre voxel, the plane is the middle
                    // slice, and the line runs along the rows through the centre.
                    const bool in = shape == Ball ? d2 <= 4 : shape == Plane ? k == c : (k == c && j == c);
                    if (in) volume(i, j, k) = 100.0;
                }
        Stack stack;
        addBareSlices(stack, n, n, n);
        onlyStep(false, false, true);
        SVXSpotExtractionProcess process;
        const VoxelMatrix<double> seen = filtered(process, stack, volume);
        ASSERT_TRUE(seen.sameSizeAs(volume));
        if (shape == Ball) {
            EXPECT_NEAR(seen(c, c, c), 100.0, 1e-9);
        } else {
            // The maximum of the whole volume is 0, so nothing of the plane or line is left, not
            // even at its ends near the borders.
            EXPECT_EQ(seen.range()[1], 0.0);
        }
    }
}

TEST_F(SpotProcessTest, SmoothingSteps)
{
    const VoxelMatrix<double> volume = randomVolume(5, 6, 3, 4);
    Stack stack;
    addBareSlices(stack, 3, 5, 6);
    onlyStep(true, false, false);
    {
        // The average of radius 1 divides the cubic sums by 27.
        SVXSpotExtractionProcess::config.setSmoothingFilterType(SpotAverageSmoothing);
        SVXSpotExtractionProcess process;
        ProgressRecorder recorder;
        process.addMonitor(recorder);
        const VoxelMatrix<double> seen = filtered(process, stack, volume);
        process.removeMonitor(recorder);
        // The first text is the one checked, as the filter announces itself before it does its
        // work.
        EXPECT_EQ(recorder.texts.front(), "Running: average filter...");
        // Rows 1 to 3 and columns 1 to 4 of the middle slice have a complete window, so the
        // divisor 27 matches the number of voxels summed.
        for (int i = 1; i < 4; ++i)
            for (int j = 1; j < 5; ++j) {
                double sum = 0.0;
                for (int c = 0; c < 3; ++c)
                    for (int a = -1; a <= 1; ++a)
                        for (int b = -1; b <= 1; ++b) sum += volume(i + a, j + b, c);
                EXPECT_DOUBLE_EQ(seen(i, j, 1), sum / 27.0) << i << " " << j;
            }
    }
    {
        // The median of radius 1: the interior voxel is the median of its 27 neighbours.
        SVXSpotExtractionProcess::config.setSmoothingFilterType(SpotMedianSmoothing);
        SVXSpotExtractionProcess process;
        const VoxelMatrix<double> seen = filtered(process, stack, volume);
        std::vector<double> window;
        // The window around voxel (2, 2, 1), which reaches through all three slices.
        for (int c = 0; c < 3; ++c)
            for (int a = 1; a <= 3; ++a)
                for (int b = 1; b <= 3; ++b) window.push_back(volume(a, b, c));
        // Of 27 sorted values, index 13 has 13 on either side. nth_element puts that one in place
        // without sorting the rest.
        std::nth_element(window.begin(), window.begin() + 13, window.end());
        EXPECT_EQ(seen(2, 2, 1), window[13]);
        // The corner has no complete window, and the median filter leaves its value as it was.
        EXPECT_EQ(seen(0, 0, 0), volume(0, 0, 0));
    }
    {
        // The Gaussian of radius 2 has sigma 1: a constant interior stays nearly constant.
        SVXSpotExtractionProcess::config.setSmoothingFilterType(SpotGaussianSmoothing);
        SVXSpotExtractionProcess::config.setSmoothingFilterRadius(2);
        SVXSpotExtractionProcess process;
        ProgressRecorder recorder;
        process.addMonitor(recorder);
        // The centre is 4 voxels, or four sigma, from the borders, whereas the corner loses the
        // weight of the neighbours that lie outside and drops below 10.
        VoxelMatrix<double> constant(9, 9, 9);
        constant.fill(10.0);
        Stack nine;
        addBareSlices(nine, 9, 9, 9);
        const VoxelMatrix<double> seen = filtered(process, nine, constant);
        process.removeMonitor(recorder);
        EXPECT_EQ(recorder.texts.front(), "Running: Gaussian filter...");
        EXPECT_NEAR(seen(4, 4, 4), 10.0, 1e-9);
        EXPECT_LT(seen(0, 0, 0), 10.0);
    }
}

// Only the isotropy step, no resampling: four subjects in the chain, the isotropy
// filter the last, so the bar runs over the last quarter.
TEST_F(SpotProcessTest, OnlyIsotropyRunsOverTheLastQuarter)
{
    Stack stack;
    addBareSlices(stack, 3, 6, 7);
    onlyStep(false, false, true);
    SVXSpotExtractionProcess::config.setIsotropyFilterRadius(1);
    SVXSpotExtractionProcess process;
    ProgressRecorder recorder;
    std::vector<int> bar;
    QString title;
    // The progress dialog exists while the filter runs, so it is looked up when the filter's text
    // arrives. From then on each value of its bar is stored.
    recorder.onText = [&](const std::string& text) {
        if (text != "Running: isotropy filter...") return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<SVXProgressDialog*>(w)) {
                title = dialog->windowTitle();
                QObject::connect(dialog->findChild<QProgressBar*>(), &QProgressBar::valueChanged,
                                 [&](int value) { bar.push_back(value); });
            }
    };
    process.addMonitor(recorder);
    VoxelMatrix<double> volume = randomVolume(6, 7, 3, 5);
    const VoxelMatrix<double> seen = filtered(process, stack, volume);
    process.removeMonitor(recorder);
    EXPECT_EQ(recorder.texts, (std::vector<std::string>{"Running: isotropy filter..."}));
    EXPECT_EQ(title, QStringLiteral("Find spots"));
    ASSERT_FALSE(bar.empty());
    // Each of the four subjects has a quarter of the bar, so the last starts at 3 x 25 = 75 and
    // ends at 100, and the bar must not move back in between.
    EXPECT_GE(bar.front(), 75);
    EXPECT_EQ(bar.back(), 100);
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    // Weighted by an index between 0 and 1.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 7; ++j) {
                EXPECT_GE(seen(i, j, k), 0.0);
                // The small factor allows for rounding where the index is 1 and the voxel keeps
                // its value.
                EXPECT_LE(seen(i, j, k), volume(i, j, k) * (1.0 + 1e-12));
            }
}

TEST_F(SpotProcessTest, DynamicExpansion)
{
    SVXSpotExtractionProcess process;
    process.getVolume() = volumeOf(1, 3, 1, {2, 4, 6});
    // Stretches the range of the values linearly to 0 to 255: (4 - 2) / (6 - 2) x 255 = 127.5,
    // which is kept as a fraction.
    process.dynamicExpansion();
    EXPECT_EQ(valuesOf(process.getVolume()), (std::vector<double>{0.0, 127.5, 255.0}));
}

}  // namespace spotextractionprocess_test
