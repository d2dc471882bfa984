// The normalisation worker: a synchronous run (shape sets built from the models, then
// principal-axes alignment, global registration and averaging) over 4 stacks of 3
// contour structures; and the averaging's point-wise mean of 8 shape sets of 4 closed
// quad meshes of 100 curves of 200 points, beside the same mean in Eigen (one 3 x n
// matrix per mesh, summed and divided) when the peer is installed.
// The configuration dialog: the width search for a wished resampling error over 3
// instances of 40 contours of 300 vertices (widths evaluated reported), and 1000 rows
// appended to the structure table beside a plain QTableWidget given the same texts and
// check boxes.
// The normalisation window: the painters and rows of a completed run of 1000 shapes
// (3 stacks of 250 contour models and their 250 mean meshes, quad meshes of 4 levels
// of 8 points with their caps) shown at once, beside a plain QTableWidget filled with
// the same texts and swatch icons, then sorted and fitted.

#include <cmath>
#include <cstdlib>
#include <string>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtCore/QHash>
#include <QtCore/QSignalBlocker>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>

#include "bench/meshsets.h"
#include "geometry/curvestack.h"
#include "gui/normalisation/svxfusion.h"
#include "gui/normalisation/svxfusionstructuretable.h"
#include "gui/normalisation/svxfusionwidthsearch.h"
#include "gui/normalisation/svxfusionshapeviewerpaintergl.h"
#include "gui/normalisation/svxfusionwindow.h"
#include "gui/normalisation/svxfusionwindowmediator.h"
#include "gui/normalisation/svxfusionwindowshapetable.h"
#include "geometry/shapeset.h"
#include "render/shapepaintergl.h"
#include "tests/gui/normalisation/cutcell.h"
#include "tests/gui/normalisation/fusionfixture.h"
#include "bench/guibenchmain.h"

#ifdef SERIVO_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace {

using namespace meshsets;

// Times a complete run from a configuration to the mean shape set. The stacks and the
// configuration are made once, before the loop, and each pass gives them to a new worker.
void synchronousRun(benchmark::State& state)
{
    std::vector<std::unique_ptr<SVXStack>> stacks;
    const std::vector<fusionfixture::ModelDrawing> models = {{"A", Polygon, true}, {"B", Polygon, true}, {"C", Polygon, true}};
    // The last three arguments change with the stack, from 1.0, 0, 0 for the first to 1.15, 9, -6
    // for the fourth, so the stacks differ and the alignment and registration have something to
    // bring together.
    for (int s = 0; s < 4; ++s)
        stacks.push_back(fusionfixture::makeStack("s" + std::to_string(s), models, 1.0 + 0.05 * s, 3 * s, -2 * s));
    SVXFusionConfig<float> config;
    config.setName(QStringLiteral("normalization1"));
    // The configuration works through pointers to the stacks, which the vector above goes on
    // owning. The vector is declared first and so is destroyed last.
    config.setStacks(fusionfixture::pointers(stacks));
    // The structure names must be the model names drawn above, "A", "B" and "C".
    config.setStructures({fusionfixture::structure("A", true, 20, 40), fusionfixture::structure("B", true, 20, 40),
                          fusionfixture::structure("C", true, 20, 40)});
    SVXFusionStrategy strategy;
    strategy.setAlignment(true);
    strategy.setRegistration(true);
    config.setStrategy(strategy);
    for (auto _ : state) {
        // A worker made inside the loop starts without results of an earlier pass. Its
        // construction and destruction count in the time. Here run() is called straight after
        // setConfig(), without the initLog() and buildShapeSets() calls that turnedCellsRun makes
        // first.
        SVXFusion fusion;
        fusion.setConfig(config);
        fusion.run();
        benchmark::DoNotOptimize(fusion.getMeanShapeSet());
    }
}
BENCHMARK(synchronousRun)->Unit(benchmark::kMillisecond);

// Twelve stacks of the asymmetric cell, shaped by `place`, turned every 30 degrees and
// cut every 2 um, run as the window runs them: the sets built, then aligned, registered
// globally and warped by polynomials of degree 2, resampled 12 x 64.
void turnedCellsRun(benchmark::State& state, void (*place)(cutcell::Placement&))
{
    std::vector<std::unique_ptr<SVXStack>> stacks;
    for (int s = 0; s < 12; ++s) {
        // Stack s is turned by 30 * s degrees, from 0 to 330, so the twelve stacks go once round
        // the circle.
        cutcell::Placement at{"s" + std::to_string(s), true, 30.0 * s};
        // Must come before cut(), which takes the finished placement: a change to the axes made
        // afterwards would not reach the stack.
        place(at);
        stacks.push_back(cutcell::cut(at));
    }
    // One configuration serves all passes, and the stacks made above have to live as long as it
    // does.
    const SVXFusionConfig<float> config = fusionfixture::defaultRun(stacks, "cell", 12, 64);
    for (auto _ : state) {
        SVXFusion fusion;
        fusion.setConfig(config);
        fusion.initLog();
        // The order matters: the worker needs its configuration before it can build the sets, and
        // the sets must exist before run() aligns and averages them. All of these steps are timed.
        fusion.buildShapeSets();
        fusion.run();
        benchmark::DoNotOptimize(fusion.getMeanShapeSet());
    }
}

// The cell of the sample's size.
void sampleSizeRun(benchmark::State& state)
{
    // An empty callback leaves the placement at its default axes. The lambda captures nothing,
    // which is what allows it to convert to the plain function pointer that turnedCellsRun takes.
    turnedCellsRun(state, [](cutcell::Placement&) {});
}
BENCHMARK(sampleSizeRun)->Unit(benchmark::kMillisecond);

// Near-spheres (15 / 15 / 15 um with the bump): three nearly equal axes, so that the
// fits start from turns that cover every rotation.
void nearSpheresRun(benchmark::State& state)
{
    turnedCellsRun(state, [](cutcell::Placement& at) { at.semiAxes[0] = at.semiAxes[1] = at.semiAxes[2] = 15.0; });
}
BENCHMARK(nearSpheresRun)->Unit(benchmark::kMillisecond);

using Sets = meshsets::Sets<float>;

void averagingMean(benchmark::State& state)
{
    // The input sets are made once, outside the timed loop; computeMean gets them as pointers.
    Sets sets;
    for (auto _ : state) {
        ShapeSet<float> mean = ShapeSet<float>::computeMean(sets.pointers);
        benchmark::DoNotOptimize(mean[0]);
        // Emptied inside the timed part, so the cost of taking the result down belongs to each
        // pass. It has to follow the use of mean[0] above.
        mean.clear();
    }
    // Counts the input points: 8 sets * 4 meshes * 100 curves * 200 points = 640000 per pass.
    // eigenMean counts the same product, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kSets * kMeshes * kCurves * kPoints);
}
BENCHMARK(averagingMean)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_EIGEN
// Computes the same mean on bare matrices. The coordinates are copied into one matrix per mesh
// before the loop, so only the summing, the division and the storing of results are timed.
void eigenMean(benchmark::State& state)
{
    const auto& xyz = coordinates<float>();
    std::vector<std::vector<Eigen::Matrix3Xf>> meshes(kSets);
    // Each map reads a flat array as 3 rows by kCurves * kPoints columns. Eigen stores by columns,
    // so consecutive values x, y, z form one column, that is one point. The push_back copies the
    // mapped data into a matrix of its own.
    for (int s = 0; s < kSets; ++s)
        for (int m = 0; m < kMeshes; ++m)
            meshes[static_cast<std::size_t>(s)].push_back(Eigen::Map<const Eigen::Matrix3Xf>(
                xyz[static_cast<std::size_t>(s)][static_cast<std::size_t>(m)].data(), 3, kCurves * kPoints));
    for (auto _ : state) {
        std::vector<Eigen::Matrix3Xf> mean;
        for (int m = 0; m < kMeshes; ++m) {
            // The sum starts as a copy of set 0, which is why the loop begins at 1; starting at 0
            // would count that set twice.
            Eigen::Matrix3Xf sum = meshes[0][static_cast<std::size_t>(m)];
            for (int s = 1; s < kSets; ++s) sum += meshes[static_cast<std::size_t>(s)][static_cast<std::size_t>(m)];
            sum /= static_cast<float>(kSets);
            // Moved, not copied: the sum is not needed after the division, and a copy would add
            // the cost of a whole mesh to the timing.
            mean.push_back(std::move(sum));
        }
        benchmark::DoNotOptimize(mean[0](0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kSets * kMeshes * kCurves * kPoints);
}
BENCHMARK(eigenMean)->Unit(benchmark::kMillisecond);
#endif

// Three tubes of 40 elliptic contours of 300 vertices, 0.5 apart in depth, noisy.
std::vector<std::unique_ptr<CurveStack<float>>> instances()
{
    // One fixed-seed engine runs on through all three tubes, so they carry different noise but are
    // the same on every call.
    std::mt19937 engine(7);
    std::normal_distribution<double> noise(0.0, 0.2);
    std::vector<std::unique_ptr<CurveStack<float>>> out;
    for (int s = 0; s < 3; ++s) {
        auto stack = std::make_unique<CurveStack<float>>(3, 0, 0, 40 * 300, 0, false);
        for (int i = 0; i < 40; ++i) {
            Curve<float> curve(3, 0, 300, 0, false);
            Vector<float> v(3);
            // Half axes of the ellipse. The first contour of tube 0 has a = 20 and b = 12, that of
            // tube 2 has a = 26. Along the tube a swings by 4 either way and b grows to 15.9 at i
            // = 39.
            const double a = 20.0 + 3.0 * s + 4.0 * std::sin(0.15 * i), b = 12.0 + 0.1 * i;
            for (int j = 0; j < 300; ++j) {
                const double t = 2 * M_PI * j / 300;
                v[0] = static_cast<float>(a * std::cos(t) + noise(engine));
                v[1] = static_cast<float>(b * std::sin(t) + noise(engine));
                // The depth gets no noise, so each contour stays in its own plane, from 0 to 39 *
                // 0.5 = 19.5.
                v[2] = static_cast<float>(0.5 * i);
                curve.append(v);
            }
            stack->append(curve);
        }
        out.push_back(std::move(stack));
    }
    return out;
}

void widthSearch(benchmark::State& state)
{
    // Keeps the tubes alive while the search works on the borrowed pointers below.
    const auto owned = instances();
    std::vector<const CurveStack<float>*> pointers;
    for (const auto& i : owned) pointers.push_back(i.get());
    int evaluations = 0, width = 0;
    for (auto _ : state) {
        // The search object is new in each pass, so the evaluation count read below belongs to one
        // search only. The count and the width are kept outside the loop and reported from the
        // last pass.
        SVXFusionWidthSearch search(pointers);
        const SVXFusionWidthSearch::Result r = search.find(0.35f);
        evaluations = search.getNumEvaluations();
        width = r.width;
        benchmark::DoNotOptimize(r.error);
    }
    state.counters["evaluations"] = evaluations;
    state.counters["width"] = width;
}
BENCHMARK(widthSearch)->Unit(benchmark::kMillisecond);

constexpr int kRows = 1000;

// Builds the rows that both table benchmarks display. The values depend only on the row number, so
// both tables get the same content.
std::vector<SVXFusionSurfaceStructure<float>> structures()
{
    std::vector<SVXFusionSurfaceStructure<float>> out(kRows);
    for (int i = 0; i < kRows; ++i) {
        out[static_cast<std::size_t>(i)].setName("structure" + std::to_string(i));
        out[static_cast<std::size_t>(i)].setReference(i % 3 == 0);
        // Heights run from 2 to 51 and widths from 3 to 202, so the texts vary in length from one
        // to three digits.
        out[static_cast<std::size_t>(i)].setResamplingHeight(2 + i % 50);
        out[static_cast<std::size_t>(i)].setResamplingWidth(3 + i % 200);
        // Odd rows carry an error, for example 0.005 for row 5. Even rows get -1, which
        // plainTableRows turns into an empty cell.
        out[static_cast<std::size_t>(i)].setResamplingError(i % 2 ? 0.001f * static_cast<float>(i) : -1.0f);
    }
    return out;
}

void structureTableRows(benchmark::State& state)
{
    std::vector<SVXFusionSurfaceStructure<float>> rows = structures();
    for (auto _ : state) {
        // The table is built and destroyed within the timed pass, as it is in plainTableRows, so
        // both sides bear that cost.
        SVXFusionStructureTable table(nullptr);
        for (auto& s : rows) table.appendStructure(s);
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(structureTableRows)->Unit(benchmark::kMillisecond);

// The same four columns, texts and check boxes in a plain table, signals blocked.
void plainTableRows(benchmark::State& state)
{
    const std::vector<SVXFusionSurfaceStructure<float>> rows = structures();
    for (auto _ : state) {
        QTableWidget table(0, 4, nullptr);
        table.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Height"), QStringLiteral("Width"),
                                         QStringLiteral("Error")});
        table.horizontalHeader()->setStretchLastSection(true);
        table.verticalHeader()->hide();
        // Declared after the table and therefore destroyed before it: signals are unblocked while
        // the table still exists.
        const QSignalBlocker blocker(&table);
        for (const auto& s : rows) {
            const int row = table.rowCount();
            table.insertRow(row);
            auto* name = new QTableWidgetItem(QString::fromStdString(s.getName()));
            // Editing is left out of the flags, so the name can be selected and checked but not
            // typed over. The number cells below keep the default flags.
            name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            name->setCheckState(s.isReference() ? Qt::Checked : Qt::Unchecked);
            table.setItem(row, 0, name);
            table.setItem(row, 1, new QTableWidgetItem(QString::number(s.getResamplingHeight())));
            table.setItem(row, 2, new QTableWidgetItem(QString::number(s.getResamplingWidth())));
            const float e = s.getResamplingError();
            // A negative error means that there is none to show and gives an empty text.
            table.setItem(row, 3, new QTableWidgetItem(e < 0 ? QString() : QString::number(static_cast<double>(e), 'g', 6)));
        }
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(plainTableRows)->Unit(benchmark::kMillisecond);

// A completed run of 1000 shapes, built once.
struct CompletedRun {
    CompletedRun()
    {
        std::vector<fusionfixture::ModelDrawing> models;
        // Counting from 1000 keeps every name at four digits, m1000 to m1249, so that sorting by
        // text gives the numeric order. From 0, "m10" would sort before "m2".
        for (int m = 0; m < 250; ++m) models.push_back({"m" + std::to_string(1000 + m), Polygon, false});
        for (int s = 0; s < 3; ++s) {
            stacks.push_back(fusionfixture::makeStack("stack" + std::to_string(s), models, 1.0 + 0.05 * s, s, -s));
            for (int m = 0; m < stacks.back()->getNumModels(); ++m) {
                // The mesh size belongs to the model's properties and has to be set on every model
                // of the stack before the shape sets are built below.
                stacks.back()->getModel(m)->getProperties().setQuadMeshHeight(4);
                stacks.back()->getModel(m)->getProperties().setQuadMeshWidth(8);
            }
        }
        SVXFusionConfig<float> config;
        config.setName(QStringLiteral("normalization1"));
        config.setStacks(fusionfixture::pointers(stacks));
        worker.setConfig(config);
        worker.initLog();
        worker.buildShapeSets();
        worker.run();
        // Taken after run(), when the worker holds the mean shapes as well as those of the stacks.
        // showShapes later receives the worker and these properties together.
        properties = SVXFusionWindowMediator::itemPropertiesOf(worker);
    }
    // Declared before the worker, which was configured with pointers to these stacks. Members are
    // destroyed in reverse order, so the worker goes first.
    std::vector<std::unique_ptr<SVXStack>> stacks;
    SVXFusion worker;
    std::vector<std::vector<ModelItemProperties>> properties;
};

// The first caller pays for the run; later calls return the same object. Both benchmarks call this
// before their loops, so the run never enters a measurement, whichever of them is selected.
CompletedRun& completedRun()
{
    static CompletedRun run;
    return run;
}

void fusionWindowShapes(benchmark::State& state)
{
    CompletedRun& run = completedRun();
    std::size_t shown = 0;
    for (auto _ : state) {
        // Making and destroying the window is kept off the clock, so only showShapes and the two
        // reads after it are timed.
        state.PauseTiming();
        auto window = std::make_unique<SVXFusionWindow>();
        state.ResumeTiming();
        window->mediator().showShapes(run.worker, run.properties, run.stacks.front()->getLengthUnit());
        shown = window->mediator().getPainters().size();
        benchmark::DoNotOptimize(window->shapeTable().rowCount());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["shapes"] = static_cast<double>(shown);
    // Uses the painter count of the last pass, so the rate follows what the window really showed
    // and not a fixed 1000.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(shown));
}
BENCHMARK(fusionWindowShapes)->Unit(benchmark::kMillisecond);

// The rows the window shows, as texts and swatch icons made beforehand.
struct PlainRow {
    QString shape, stack;
    QIcon icon;
};

// Kept out of line so that the compiler cannot merge the filling into the benchmark loop.
[[gnu::noinline]] void fillPlainTable(QTableWidget& table, const std::vector<PlainRow>& rows)
{
    for (const PlainRow& r : rows) {
        const int row = table.rowCount();
        table.insertRow(row);
        auto* shape = new QTableWidgetItem(r.icon, r.shape);
        shape->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table.setItem(row, 0, shape);
        auto* stack = new QTableWidgetItem(r.stack);
        stack->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table.setItem(row, 1, stack);
    }
    // Sorting comes on only once the rows are complete. If it were on during the filling, setting
    // the shape cell could move the row at once, and the stack cell would then land in another
    // row. Switching it on sorts immediately; the columns are fitted last, when all texts are
    // present.
    table.setSortingEnabled(true);
    table.resizeColumnsToContents();
}

void plainShapeTableRows(benchmark::State& state)
{
    CompletedRun& run = completedRun();
    std::vector<PlainRow> rows;
    {
        // This window only supplies the content. The painters are reached through it, so texts and
        // icons are copied into rows before the block ends and the window is destroyed, all before
        // the timing starts.
        SVXFusionWindow window;
        window.mediator().showShapes(run.worker, run.properties, run.stacks.front()->getLengthUnit());
        const int size = window.shapeTable().swatchSize();
        // One icon per colour: the packed RGB value is the key, a pixmap is drawn only for a
        // colour not met before, and further shapes of that colour share the icon.
        QHash<QRgb, QIcon> icons;
        for (const SVXFusionShapeViewerPainterGL* p : window.mediator().getPainters()) {
            const Vector<int>& c = p->getProxy()->getAttributes().getColor();
            const QRgb key = qRgb(c[0], c[1], c[2]);
            if (!icons.contains(key)) icons.insert(key, QIcon(SVXFusionWindowShapeTable::buildTableItemPixmap(size, c)));
            rows.push_back({QString::fromStdString(p->getProxy()->getShape()->getName()),
                            QString::fromStdString(p->getStackName()), icons.value(key)});
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The empty table with its headers is set up off the clock, as the window is in
        // fusionWindowShapes. What remains timed is the filling, sorting and fitting.
        auto table = std::make_unique<QTableWidget>(0, 2);
        table->setHorizontalHeaderLabels({QStringLiteral("Shapes"), QStringLiteral("Stacks")});
        table->verticalHeader()->hide();
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        state.ResumeTiming();
        fillPlainTable(*table, rows);
        benchmark::DoNotOptimize(table->rowCount());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(plainShapeTableRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runGuiBenchmarks(argc, argv); }
