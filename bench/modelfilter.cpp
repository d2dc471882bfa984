// Removing the points of a model that lie outside a reference model's contours (the
// filter dialog's second mode, one undoable step) on a slice of 10^5 points against
// 10 contours of 10^3 vertices, beside OpenCV's point-in-polygon test of the same
// points against the same contours, with and without the same bounding-box test first.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxstack.h"
#include "gui/shell/svxmodelfilterdialog.h"
#include "gui/shell/svxmodelfilterdialogmediator.h"
#include "imaging/imagesourcefile.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"
#include "bench/guibenchmain.h"

#ifdef SERIVO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Times the removal of points outside a set of contours, through the dialog and through OpenCV.
// contours() and points() build the shared data once; filterDialog() turns them into models on a
// slice and clicks the apply button, and openCV() tests the same coordinates in a plain loop. Both
// report how many points remain, which lets the results be checked against each other.
constexpr int NumPoints = 100000;
constexpr int NumContours = 10;
constexpr int ContourSize = 1000;
constexpr int Side = 2000;

using Points = std::vector<std::pair<int, int>>;

// Ten circles of radius 180 on a 5 x 2 grid over the slice.
const std::vector<Points>& contours()
{
    static const std::vector<Points> all = [] {
        std::vector<Points> out;
        // Circle 7, for example, has its centre at (1000, 1500). Centres are at least 400 apart
        // and the diameter is 360, so no circles overlap, and together they cover about a quarter
        // of the slice.
        for (int c = 0; c < NumContours; ++c) {
            const double cx = 200.0 + 400.0 * (c % 5);
            const double cy = 500.0 + 1000.0 * (c / 5);
            Points p;
            for (int k = 0; k < ContourSize; ++k) {
                const double a = 2.0 * M_PI * k / ContourSize;
                p.emplace_back(static_cast<int>(std::lround(cx + 180.0 * std::cos(a))),
                               static_cast<int>(std::lround(cy + 180.0 * std::sin(a))));
            }
            out.push_back(p);
        }
        return out;
    }();
    return all;
}

// Points spread evenly at random over the slice (a fixed linear congruential walk).
const Points& points()
{
    static const Points all = [] {
        Points out;
        std::uint32_t state = 12345u;
        const auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            // The lowest bits of such a generator repeat after short periods, so 8 of them are
            // dropped before the remainder brings the value into 0 to 1999.
            return static_cast<int>((state >> 8) % Side);
        };
        for (int k = 0; k < NumPoints; ++k) {
            // x is drawn in a statement of its own, because the order in which two calls in one
            // argument list run is not fixed.
            const int x = next();
            out.emplace_back(x, next());
        }
        return out;
    }();
    return all;
}

ModelItem* addItem(Model* model, StackSlice* slice, const Points& points)
{
    auto* item = new ModelItem;
    item->setModel(model);
    item->setSlice(slice);
    // The list starts without vertices, and the loop appends them one at a time.
    Vertices<int> vertices(2, 0, static_cast<int>(points.size()), 16);
    Vector<int> v(2);
    for (const auto& [x, y] : points) {
        v[0] = x;
        v[1] = y;
        vertices.append(v);
    }
    item->setVertices(vertices);
    // Attached last, once the model, the slice and the vertices are set.
    item->attach();
    return item;
}

Model* addModel(Stack& stack, const char* name, MPrimitive geometry)
{
    auto* model = new Model;
    model->setName(name);
    model->getProperties().setGeometry(geometry);
    stack.addModel(model);
    return model;
}

void selectOnly(QListWidget& list, const QString& name)
{
    list.clearSelection();
    // The name must be in the list: front() on an empty result is undefined.
    list.findItems(name, Qt::MatchExactly).front()->setSelected(true);
}

void filterDialog(benchmark::State& state)
{
    SVXStack stack;
    auto* slice = new StackSlice;
    slice->setImageSource(std::make_unique<ImageSourceFile>());
    stack.addSlice(slice);
    Model* reference = addModel(stack, "R", Polygon);
    for (const Points& c : contours()) addItem(reference, slice, c);
    Model* spots = addModel(stack, "P", Polypoint);
    ModelItem* item = addItem(spots, slice, points());
    // The dialog gets the stack after both models and their items have been added.
    SVXModelFilterDialog dialog;
    dialog.setStack(stack);
    // Buttons count from 0, so 1 is the second mode.
    dialog.modeButton(1).setChecked(true);
    int kept = 0;
    for (auto _ : state) {
        // Only the click is timed. Selecting the models and undoing the step happen while the
        // clock is stopped.
        state.PauseTiming();
        selectOnly(dialog.referenceList(), "R");
        selectOnly(dialog.modelList(), "P");
        state.ResumeTiming();
        dialog.applyButton().click();
        state.PauseTiming();
        // Read before the undo, which brings the removed points back so that the next iteration
        // filters the full set again.
        kept = item->getSize();
        stack.history().undo();
        state.ResumeTiming();
    }
    state.counters["kept"] = kept;
}
BENCHMARK(filterDialog)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_OPENCV
std::vector<std::vector<cv::Point>> cvContours()
{
    std::vector<std::vector<cv::Point>> out;
    for (const Points& c : contours()) {
        std::vector<cv::Point> p;
        for (const auto& [x, y] : c) p.emplace_back(x, y);
        out.push_back(p);
    }
    return out;
}

template <bool Boxes>
void openCV(benchmark::State& state)
{
    const std::vector<std::vector<cv::Point>> polygons = cvContours();
    std::vector<cv::Rect> boxes;
    // The boxes are computed before the timing, so only their use is measured.
    for (const auto& p : polygons) boxes.push_back(cv::boundingRect(p));
    int kept = 0;
    for (auto _ : state) {
        kept = 0;
        for (const auto& [x, y] : points()) {
            const cv::Point2f p(static_cast<float>(x), static_cast<float>(y));
            bool inside = false;
            // The search ends at the first contour that holds the point, so points outside all
            // circles cost the most tests.
            for (std::size_t c = 0; c < polygons.size() && !inside; ++c) {
                // contains() excludes the right and bottom edges, but boundingRect adds one to the
                // extent of integer points: x from 20 to 380 gives a width of 361, so 380 still
                // passes and no contour point is lost.
                if (Boxes && !boxes[c].contains(cv::Point(x, y))) continue;
                // Without distances the test gives 1 inside, 0 on the edge and -1 outside, so
                // points on a contour count as inside.
                inside = cv::pointPolygonTest(polygons[c], p, false) >= 0;
            }
            kept += inside;
        }
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
}
BENCHMARK_TEMPLATE(openCV, true)->Name("openCVWithBoxes")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(openCV, false)->Name("openCVAllContours")->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char** argv) { return runGuiBenchmarks(argc, argv); }
