/*
 * Tests the statistical spatial analysis plug-in from its settings up to the command in the main
 * window, with real widgets and simulated clicks. The helpers at the top build point patterns,
 * drive the plug-in's dialog, record its progress and read back the files a run leaves behind. A
 * typical test fills a stack with polygon and point items, sets the editor's fields, clicks "Run"
 * and compares the result table, which is ready when the click returns. The runs draw random
 * samples, so the expected indices are ranges, multiples or extreme values rather than fixed
 * figures. The last tests go through the root window's mediator, where the dialog is modal and has
 * to be operated from a callback installed beforehand.
 */
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "foundation/progressmonitor.h"
#include "geometry/curve.h"
#include "geometry/vertices.h"
#include "gui/analysis/svxspatialanalysisplugin.h"
#include "gui/analysis/svxspatialanalysispluginconfig.h"
#include "gui/analysis/svxspatialanalysispluginconfigdialog.h"
#include "gui/analysis/svxspatialanalysispluginconfigeditor.h"
#include "gui/framework/svxdatasetwidget.h"
#include "tests/gui/analysis/analysisfixture.h"
#include "tests/gui/shell/rootwindowfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxspatialanalysis_test {

using namespace analysistest;

namespace {

using SpatialAnalysis = AnalysisTest;

// The 3 x 3 grid of points one pixel apart from (x, y).
Points cluster(int x, int y)
{
    // The nearest neighbour of each point is one pixel away, far closer than nine points scattered
    // over a 60 pixel square would normally lie.
    Points p;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) p.emplace_back(x + i, y + j);
    return p;
}

// Points spread over the square of the side at (x, y), on a lattice bent a little.
Points spread(int x, int y, int side, int n)
{
    Points p;
    // Rounded up so that perRow squared is at least n and no more than perRow rows are needed: 12
    // points give 4 a row in 3 rows.
    const int perRow = static_cast<int>(std::ceil(std::sqrt(double(n))));
    // Dividing by perRow + 1 leaves a margin on both sides. For side 60 and 12 points the step is
    // 12, so the columns start at offsets 12 to 48 and the shifts of at most 2 in x and 3 in y
    // keep the points inside the square. The division is whole, so a side smaller than perRow + 1
    // would give step 0 and pile the points up.
    const int step = side / (perRow + 1);
    for (int k = 0; k < n; ++k)
        p.emplace_back(x + step * (1 + k % perRow) + (k * 7) % 3, y + step * (1 + k / perRow) + (k * 5) % 4);
    return p;
}

// Records what a run tells its monitors, and whether "Run" was enabled at each count.
class RunRecorder : public ProgressMonitor
{
public:
    // Keeps a reference to the button, so the dialog that owns it has to outlive the recorder.
    explicit RunRecorder(const QPushButton& run) : run_(run) {}
    void subjectStarted(const std::string&) override { ++started; }
    void subjectFinished(const std::string&) override { ++finished; }
    void subjectProgressed(const std::string& message) override { messages.push_back(message); }
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        // Both vectors grow together, so entry i of runEnabled belongs to entry i of steps.
        steps.emplace_back(done, total);
        runEnabled.push_back(run_.isEnabled());
    }
    int started = 0;
    int finished = 0;
    std::vector<std::string> messages;
    std::vector<std::pair<unsigned int, unsigned int>> steps;
    std::vector<bool> runEnabled;

private:
    // Read at each count and not at the end, because the button is enabled again once the run has
    // finished.
    const QPushButton& run_;
};

// A plug-in on the stack whose dialog is shown without its own event loop.
struct Plugin {
    // Has to stay the first member: the two references below are bound from it in order of
    // declaration.
    SVXSpatialAnalysisPlugin plugin;
    SVXSpatialAnalysisPluginConfigDialog& dialog = plugin.dialog();
    SVXSpatialAnalysisPluginConfigEditor& editor = dialog.editor();

    explicit Plugin(SVXStack& stack)
    {
        // The stack goes in before the settings are handed to the dialog, since the editor fills
        // its model boxes from the stack those settings name.
        plugin.setStack(stack);
        dialog.setConfig(plugin.getConfig());
        dialog.show();
        // An ASSERT macro returns from its function and can't be used in a constructor, so a
        // window that never appears is only recorded as a failure here.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    void functions(bool f, bool g, bool h, int samples)
    {
        // A click toggles the box, so it is sent only where the state differs. This lets a test
        // call functions() again between runs and name the full state it wants. The B box is left
        // as it is.
        if (editor.fBox().isChecked() != f) QTest::mouseClick(&editor.fBox(), Qt::LeftButton);
        if (editor.gBox().isChecked() != g) QTest::mouseClick(&editor.gBox(), Qt::LeftButton);
        if (editor.hBox().isChecked() != h) QTest::mouseClick(&editor.hBox(), Qt::LeftButton);
        // The field clamps what it is given to 9 to 9999, so a smaller number of samples would
        // silently become 9.
        editor.samplesField().setValue(samples);
    }
    void run() { QTest::mouseClick(&dialog.runButton(), Qt::LeftButton); }
    const SVXDataSetWidget& results() const { return dialog.results(); }
};

std::string workingFile(const char* name)
{
    // The Qt path is turned into the file system's own encoding, as the shape loader takes a plain
    // byte string.
    return QFile::encodeName(SVXSpatialAnalysisPlugin::workingDirectory() + QLatin1Char('/') + QLatin1String(name))
        .toStdString();
}

std::unique_ptr<Shape<float>> load(const char* name)
{
    // Takes ownership of the raw pointer that loadFile returns.
    return std::unique_ptr<Shape<float>>(Shape<float>::loadFile(workingFile(name)));
}

std::vector<std::pair<float, float>> coordinates(const Shape<float>& shape)
{
    std::vector<std::pair<float, float>> xy;
    // The cast to a reference throws std::bad_cast for a shape that has no vertices. Contours pass
    // as well as point sets, which lets one helper read both working files. Only x and y are kept.
    const auto& points = dynamic_cast<const Vertices<float>&>(shape);
    for (int k = 0; k < points.getNumVertices(); ++k) xy.emplace_back(points[k][0], points[k][1]);
    return xy;
}

// Whether value (N + 1) is a whole number from 1 to N + 1.
bool multipleOfStep(const QString& text, int N)
{
    bool ok = false;
    // With N = 19 the text "0.35" gives 0.35 * 20 = 7, which passes, while "0.33" gives 6.6 and
    // fails. Text that is no number leaves ok false.
    const double k = text.toDouble(&ok) * (N + 1);
    // The tolerance absorbs the digits lost when the index was written as text. The lower bound of
    // 1 rejects an index of 0.
    return ok && std::fabs(k - std::round(k)) < 1e-3 && std::round(k) >= 1 && std::round(k) <= N + 1;
}

} // namespace

// ---------------------------------------------------------------- settings and editor

TEST_F(SpatialAnalysis, SettingsDefaults)
{
    const SVXSpatialAnalysisPluginConfig config;
    EXPECT_EQ(config.getStack(), nullptr);
    EXPECT_EQ(config.getBoundaryModel(), nullptr);
    EXPECT_EQ(config.getObjectModel(), nullptr);
    EXPECT_EQ(config.getNumMonteCarloSamples(), 99);
    EXPECT_FALSE(config.isBFunctionEnabled());
    EXPECT_FALSE(config.isFFunctionEnabled());
    EXPECT_FALSE(config.isGFunctionEnabled());
    EXPECT_FALSE(config.isHFunctionEnabled());
    EXPECT_EQ(config.getFFunctionEvaluationDensity(), 1.0f);
    EXPECT_EQ(config.getHardcoreDistance(), 0.0f);
    SVXSpatialAnalysisPlugin plugin;
    EXPECT_EQ(plugin.getPluginName(), "Statistical spatial analysis");
    // The cast gives a pointer only if the class declares the interface to Qt's meta-object
    // system, so inheriting from it would not be enough.
    EXPECT_NE(qobject_cast<SVXStackPluginInterface*>(&plugin), nullptr);
}

TEST_F(SpatialAnalysis, EditorListsPolygonAndPointModelsAndShowsTheSettings)
{
    StackBuilder b;
    b.slice(0);
    Model* inner = b.model("inner", Polygon);
    b.model("fibre", Polyline);
    Model* spots = b.model("spots", Polypoint);
    Model* outer = b.model("outer", Polygon);
    SVXSpatialAnalysisPluginConfigEditor editor;
    editor.show();
    // isVisible() is false for any child of a window that isn't shown, so the checks of the
    // density row mean something only after this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    // Built on the defaults: nothing checked, the density row hidden.
    EXPECT_EQ(editor.samplesField().value(), 99);
    EXPECT_EQ(editor.diameterField().text(), "0.00");
    EXPECT_EQ(editor.densityField().text(), "1.00");
    for (QCheckBox* box : {&editor.bBox(), &editor.fBox(), &editor.gBox(), &editor.hBox()}) {
        EXPECT_EQ(box->text(), "Compute");
        EXPECT_FALSE(box->isChecked());
    }
    EXPECT_FALSE(editor.densityField().isVisible());
    EXPECT_FALSE(editor.densityLabel().isVisible());
    EXPECT_EQ(editor.densityLabel().text(), "Evaluation density");
    // The toolkit's default double range and precision; samples from 9 to 9999.
    for (QDoubleSpinBox* field : {&editor.diameterField(), &editor.densityField()}) {
        EXPECT_EQ(field->minimum(), 0.0);
        EXPECT_EQ(field->maximum(), 99.99);
        EXPECT_EQ(field->decimals(), 2);
        EXPECT_EQ(field->singleStep(), 1.0);
    }
    QSpinBox& samples = editor.samplesField();
    EXPECT_EQ(samples.minimum(), 9);
    EXPECT_EQ(samples.maximum(), 9999);
    // setValue() clamps instead of refusing, so 3 ends at the lower limit and 12000 at the upper
    // one.
    samples.setValue(3);
    EXPECT_EQ(samples.value(), 9);
    samples.setValue(12000);
    EXPECT_EQ(samples.value(), 9999);

    // The labels of the nine rows, in order.
    auto* grid = qobject_cast<QGridLayout*>(editor.layout());
    ASSERT_NE(grid, nullptr);
    const QStringList labels{"Boundary",         "Objects",          "Object diameter",
                             "Monte Carlo samples", "B-function index", "F-function index",
                             "Evaluation density", "G-function index", "H-function index"};
    // Rows count from zero, so row 6 is "Evaluation density". A hidden widget keeps its place in
    // the layout and is found here all the same.
    EXPECT_TRUE(grid->itemAtPosition(6, 0)->alignment() & Qt::AlignRight);
    for (int r = 0; r < 9; ++r) {
        auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(r, 0)->widget());
        ASSERT_NE(label, nullptr) << r;
        EXPECT_EQ(label->text(), labels[r]);
    }

    SVXSpatialAnalysisPluginConfig config;
    config.setStack(*b.stack);
    // Names the second polygon model on purpose: index 0 further down then shows that the box
    // doesn't follow the settings.
    config.setBoundaryModel(*outer);
    config.setNumMonteCarloSamples(19);
    config.setGFunctionEnabled(true);
    config.setFFunctionEvaluationDensity(0.25f);
    config.setHardcoreDistance(1.5f);
    editor.setConfig(config);
    // Polygon models in stack order, the first shown whatever the settings name.
    ASSERT_EQ(editor.boundaryBox().count(), 2);
    EXPECT_EQ(editor.boundaryBox().itemText(0), "inner");
    EXPECT_EQ(editor.boundaryBox().itemText(1), "outer");
    EXPECT_EQ(editor.boundaryBox().currentIndex(), 0);
    ASSERT_EQ(editor.objectsBox().count(), 1);
    EXPECT_EQ(editor.objectsBox().itemText(0), "spots");
    const QVariant data = editor.boundaryBox().itemData(1);
    // The const belongs to the stored type, and the pointer is read back as exactly that type.
    EXPECT_STREQ(data.metaType().name(), "const Model*");
    EXPECT_EQ(data.value<const Model*>(), outer);
    EXPECT_EQ(editor.samplesField().value(), 19);
    EXPECT_TRUE(editor.gBox().isChecked());
    EXPECT_EQ(editor.diameterField().text(), "1.50");
    EXPECT_EQ(editor.densityField().text(), "0.25");
    EXPECT_FALSE(editor.densityField().isVisible());

    // Checking F reveals the density row, unchecking hides it.
    QTest::mouseClick(&editor.fBox(), Qt::LeftButton);
    EXPECT_TRUE(editor.densityField().isVisible());
    EXPECT_TRUE(editor.densityLabel().isVisible());
    // Taken while F is checked, so that the density row is in the picture.
    windowtest::screenshot(editor, QStringLiteral("spatial-analysis-editor"));
    QTest::mouseClick(&editor.fBox(), Qt::LeftButton);
    EXPECT_FALSE(editor.densityField().isVisible());
    // Leaves F checked for the settings read back below.
    QTest::mouseClick(&editor.fBox(), Qt::LeftButton);

    // Moves off the entry shown by default, so that getConfig() is seen to read the box and not
    // the first model.
    editor.boundaryBox().setCurrentIndex(1);
    QTest::mouseClick(&editor.bBox(), Qt::LeftButton);
    const SVXSpatialAnalysisPluginConfig edited = editor.getConfig();
    EXPECT_EQ(edited.getStack(), b.stack);
    EXPECT_EQ(edited.getBoundaryModel(), outer);
    EXPECT_EQ(edited.getObjectModel(), spots);
    EXPECT_EQ(edited.getNumMonteCarloSamples(), 19);
    EXPECT_TRUE(edited.isBFunctionEnabled());
    EXPECT_TRUE(edited.isFFunctionEnabled());
    EXPECT_TRUE(edited.isGFunctionEnabled());
    EXPECT_FALSE(edited.isHFunctionEnabled());
    // 0.25 and 1.5 fit both the two decimals of the fields and a float exactly, so they survive
    // the way through the editor and can be compared for equality.
    EXPECT_EQ(edited.getFFunctionEvaluationDensity(), 0.25f);
    EXPECT_EQ(edited.getHardcoreDistance(), 1.5f);
    (void)inner;

    // A stack without point models: no object model.
    StackBuilder bare("bare");
    SVXSpatialAnalysisPluginConfig none;
    none.setStack(*bare.stack);
    editor.setConfig(none);
    // With no entry there is no current model, and getConfig() has to answer with null pointers.
    EXPECT_EQ(editor.boundaryBox().count(), 0);
    EXPECT_EQ(editor.getConfig().getBoundaryModel(), nullptr);
    EXPECT_EQ(editor.getConfig().getObjectModel(), nullptr);
}

TEST_F(SpatialAnalysis, DialogHoldsEditorResultsBarAndButtons)
{
    SVXSpatialAnalysisPluginConfigDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Statistical spatial analysis");
    EXPECT_EQ(dialog.runButton().text(), "Run");
    EXPECT_EQ(dialog.cancelButton().text(), "Cancel");
    EXPECT_TRUE(dialog.results().alternatingRowColors());
    QProgressBar& bar = dialog.progressBar();
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 100);
    // The total becomes the bar's maximum and the count its value, replacing the initial range of
    // 0 to 100.
    dialog.subjectProgressed(2u, 7u);
    EXPECT_EQ(bar.maximum(), 7);
    EXPECT_EQ(bar.value(), 2);
    dialog.subjectStarted("");
    EXPECT_FALSE(dialog.runButton().isEnabled());
    dialog.subjectFinished("");
    EXPECT_TRUE(dialog.runButton().isEnabled());
    // One below the minimum is the value a QProgressBar has after reset(), when it shows no
    // progress.
    EXPECT_EQ(bar.value(), bar.minimum() - 1);

    QSignalSpy runs(&dialog, &SVXSpatialAnalysisPluginConfigDialog::runClicked);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // No plug-in is connected to this dialog, so the click only emits the signal and starts no
    // analysis.
    QTest::mouseClick(&dialog.runButton(), Qt::LeftButton);
    EXPECT_EQ(runs.size(), 1);
    QTest::mouseClick(&dialog.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// ---------------------------------------------------------------- runs

TEST_F(SpatialAnalysis, RowsForTheQualifyingSlicesOnlyInStackOrder)
{
    // A slice qualifies with exactly one boundary and one objects item. Of the five, the second
    // has no objects, the third has two boundaries and the fifth has no boundary, which leaves
    // "s1" and "s4".
    StackBuilder b;
    for (int i = 0; i < 5; ++i) b.slice(float(i));
    Model* boundary = b.model("boundary", Polygon);
    Model* objects = b.model("objects", Polypoint);
    b.item(boundary, 0, square(2, 2, 60));
    b.item(objects, 0, spread(2, 2, 60, 12));
    b.item(boundary, 1, square(2, 2, 60));
    // Two boundaries on the third slice.
    b.item(boundary, 2, square(2, 2, 60));
    b.item(boundary, 2, square(5, 5, 20));
    b.item(objects, 2, spread(2, 2, 60, 12));
    // The fourth slice's items drawn objects first.
    b.item(objects, 3, spread(0, 0, 50, 8));
    b.item(boundary, 3, square(0, 0, 50));
    b.item(objects, 4, spread(0, 0, 50, 8));
    Plugin p(*b.stack);
    RunRecorder recorder(p.dialog.runButton());
    p.plugin.addMonitor(recorder);
    const int N = 19;

    p.functions(false, true, true, N);
    p.run();
    // The table has the slice column and one more for each checked function, here G and H but not
    // F.
    EXPECT_EQ(headers(p.results()), (QStringList{"Slice", "G-SDI", "H-SDI"}));
    ASSERT_EQ(p.results().rowCount(), 2);
    EXPECT_EQ(column(p.results(), 0), (QStringList{"s1", "s4"}));
    for (int r = 0; r < 2; ++r)
        for (int c = 1; c < 3; ++c) EXPECT_TRUE(multipleOfStep(p.results().item(r, c)->text(), N)) << r << " " << c;
    // The slices counted, with "Run" disabled meanwhile; one message per slice.
    EXPECT_EQ(recorder.started, 1);
    EXPECT_EQ(recorder.finished, 1);
    // Slices that don't qualify are counted too, so the total is 5 although only two rows come
    // out.
    EXPECT_EQ(recorder.steps, (std::vector<std::pair<unsigned int, unsigned int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    EXPECT_EQ(recorder.runEnabled, std::vector<bool>(5, false));
    EXPECT_EQ(recorder.messages.front(), "Processing slice: s1");
    EXPECT_EQ(recorder.messages.size(), 5u);
    EXPECT_TRUE(p.dialog.runButton().isEnabled());
    EXPECT_EQ(p.dialog.progressBar().value(), p.dialog.progressBar().minimum() - 1);
    windowtest::screenshot(p.dialog, QStringLiteral("spatial-analysis-dialog-after-run"));

    // The settings shown become the plug-in's; another run replaces the table.
    p.functions(true, false, true, 9);
    p.editor.densityField().setValue(0.5);
    p.run();
    // Read from the plug-in and not from the editor, to show that the run took over the edited
    // values.
    EXPECT_EQ(p.plugin.getConfig().getNumMonteCarloSamples(), 9);
    EXPECT_TRUE(p.plugin.getConfig().isFFunctionEnabled());
    EXPECT_EQ(headers(p.results()), (QStringList{"Slice", "F-SDI", "H-SDI"}));
    for (int r = 0; r < 2; ++r)
        for (int c = 1; c < 3; ++c) EXPECT_TRUE(multipleOfStep(p.results().item(r, c)->text(), 9)) << r << " " << c;
    // The recorder is declared after the plug-in and destroyed before it, so it has to be taken
    // off the list while it still exists.
    p.plugin.removeMonitor(recorder);
}

TEST_F(SpatialAnalysis, ATightClusterGetsTheSmallestGIndex)
{
    StackBuilder b;
    b.slice(0);
    Model* boundary = b.model("boundary", Polygon);
    Model* objects = b.model("objects", Polypoint);
    b.item(boundary, 0, square(0, 0, 60));
    b.item(objects, 0, cluster(30, 30));
    Plugin p(*b.stack);
    // The second run uses the same plug-in with more samples, so the smallest index falls from
    // 1/10 to 1/40.
    for (int N : {9, 39}) {
        p.functions(false, true, false, N);
        p.run();
        ASSERT_EQ(p.results().rowCount(), 1);
        // Compared as text, which also fixes the format: "0.1" for N = 9 and "0.025" for N = 39.
        EXPECT_EQ(p.results().item(0, 1)->text(), QString::number(1.0 / (N + 1), 'g', 6)) << N;
    }
}

TEST_F(SpatialAnalysis, EvaluationPositionsFollowTheCalibratedAreaWhicheverWayTheBoundaryRuns)
{
    struct Case {
        // The count is density times calibrated area: 0.5 * (40 * 2) * (40 * 0.25) = 400 for the
        // last case. The direction must not matter, though a signed polygon area changes its sign
        // with it.
        float pixelWidth, pixelHeight;
        bool clockwise;
        int positions;
    };
    // Density 0.5 over a square of 40 pixels on a side.
    for (const Case& c : {Case{1, 1, true, 800}, Case{1, 1, false, 800}, Case{2, 1, true, 1600},
                          Case{2, 0.25f, false, 400}}) {
        StackBuilder b;
        b.slice(0, c.pixelWidth, c.pixelHeight);
        Model* boundary = b.model("boundary", Polygon);
        Model* objects = b.model("objects", Polypoint);
        b.item(boundary, 0, square(10, 10, 40, c.clockwise));
        b.item(objects, 0, spread(10, 10, 40, 6));
        Plugin p(*b.stack);
        // No function: the positions are still drawn and written, the row holds the slice only.
        p.functions(false, false, false, 9);
        // The density row is hidden while F is unchecked, yet its value still sets the number of
        // positions.
        p.editor.densityField().setValue(0.5);
        p.run();
        EXPECT_EQ(headers(p.results()), QStringList{"Slice"});
        EXPECT_EQ(column(p.results(), 0), QStringList{"s1"});
        const std::unique_ptr<Shape<float>> positions = load("eval-pos.vx");
        ASSERT_NE(positions, nullptr);
        EXPECT_EQ(positions->getSize(), c.positions) << c.pixelWidth << " " << c.pixelHeight << " " << c.clockwise;
        for (auto [x, y] : coordinates(*positions)) {
            // The positions are in calibrated units, so the limits of 10 and 50 pixels are scaled:
            // 20 to 100 in x for a pixel width of 2.
            EXPECT_GE(x, 10 * c.pixelWidth);
            EXPECT_LE(x, 50 * c.pixelWidth);
            EXPECT_GE(y, 10 * c.pixelHeight);
            EXPECT_LE(y, 50 * c.pixelHeight);
        }
    }
}

TEST_F(SpatialAnalysis, TheWorkingFilesHoldTheLastAnalysedSliceInAPrivateFolder)
{
    StackBuilder b;
    b.slice(0);
    // Unequal pixel sizes make a missing or swapped scale show in the coordinates below.
    b.slice(1, 2.0f, 0.5f);
    b.slice(2);
    Model* boundary = b.model("boundary", Polygon);
    Model* objects = b.model("objects", Polypoint);
    b.item(boundary, 0, square(0, 0, 50));
    b.item(objects, 0, spread(0, 0, 50, 5));
    b.item(boundary, 1, square(4, 6, 30));
    b.item(objects, 1, {{10, 10}, {20, 12}, {14, 30}});
    // Not analysed: no objects.
    b.item(boundary, 2, square(0, 0, 10));
    Plugin p(*b.stack);
    p.functions(true, true, false, 9);
    p.run();
    EXPECT_EQ(column(p.results(), 0), (QStringList{"s1", "s2"}));

    const QString folder = SVXSpatialAnalysisPlugin::workingDirectory();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/spatial-analysis")));
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask drops the file type bits. What remains must give access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const std::unique_ptr<Shape<float>> contour = load("boundary.cv");
    const std::unique_ptr<Shape<float>> points = load("objects.vx");
    ASSERT_NE(contour, nullptr);
    ASSERT_NE(points, nullptr);
    // coordinates() accepts any vertices, so the contour's own type is checked separately.
    EXPECT_NE(dynamic_cast<Curve<float>*>(contour.get()), nullptr);
    // The square runs from 4 to 34 in x and 6 to 36 in y; times 2 and 0.5 that is 8 to 68 and 3 to
    // 18.
    EXPECT_EQ(coordinates(*contour), (std::vector<std::pair<float, float>>{{8, 3}, {68, 3}, {68, 18}, {8, 18}}));
    EXPECT_EQ(coordinates(*points), (std::vector<std::pair<float, float>>{{20, 5}, {40, 6}, {28, 15}}));
    // 60 by 15 at density 1.
    EXPECT_EQ(load("eval-pos.vx")->getSize(), 900);
}

TEST_F(SpatialAnalysis, AnErrorIsShownAndTheDialogIsReadyAgain)
{
    StackBuilder b;
    b.slice(0);
    b.slice(1);
    Model* boundary = b.model("boundary", Polygon);
    Model* objects = b.model("objects", Polypoint);
    for (int i = 0; i < 2; ++i) b.item(boundary, i, square(0, 0, 40));
    b.item(objects, 0, spread(0, 0, 40, 6));
    // A single point has no pair distance.
    b.item(objects, 1, {{20, 20}});
    Plugin p(*b.stack);
    p.functions(false, false, true, 9);
    QString text, title;
    // Set up before the click, because the modal message box holds up the run until it is
    // answered.
    shelltest::answerBox(QMessageBox::Ok, &text, &title);
    p.run();
    EXPECT_EQ(title, "Error");
    EXPECT_TRUE(text.contains(QStringLiteral("This vector is empty."))) << text.toStdString();
    EXPECT_TRUE(p.dialog.runButton().isEnabled());
    EXPECT_EQ(p.dialog.progressBar().value(), p.dialog.progressBar().minimum() - 1);
    // The first slice could be analysed, but its row isn't shown either: a run that fails leaves
    // the table empty.
    EXPECT_EQ(p.results().columnCount(), 0);
    EXPECT_EQ(p.results().rowCount(), 0);
}

TEST_F(SpatialAnalysis, EmptyModelBoxesWarnAndRunNothing)
{
    StackBuilder b;
    b.slice(0);
    // Only a polygon model exists, so the objects box stays empty while the boundary box has an
    // entry.
    b.item(b.model("boundary", Polygon), 0, square(0, 0, 40));
    Plugin p(*b.stack);
    RunRecorder recorder(p.dialog.runButton());
    p.plugin.addMonitor(recorder);
    ASSERT_EQ(p.editor.objectsBox().count(), 0);
    QString text;
    shelltest::answerBox(QMessageBox::Ok, &text);
    p.run();
    EXPECT_FALSE(text.isEmpty());
    // The check comes before the run proper, so the monitors aren't even told of a start.
    EXPECT_EQ(recorder.started, 0);
    EXPECT_TRUE(recorder.steps.empty());
    EXPECT_EQ(p.results().columnCount(), 0);
    p.plugin.removeMonitor(recorder);
}

// ---------------------------------------------------------------- from the main window

class SpatialAnalysisCommand : public roottest::RootWindowTest
{
protected:
    void SetUp() override
    {
        RootWindowTest::SetUp();
        // Sends the writable locations of QStandardPaths to test folders, away from the user's own
        // data.
        QStandardPaths::setTestModeEnabled(true);
    }
    void TearDown() override
    {
        // The opener is static and would otherwise stay set for the tests that follow.
        SVXRootMediator::setSpatialAnalysisOpener({});
        RootWindowTest::TearDown();
    }
};

// Three slices, each with one boundary and one object item.
void threeSlices(StackBuilder& b)
{
    Model* boundary = b.model("boundary", Polygon);
    Model* objects = b.model("objects", Polypoint);
    for (int i = 0; i < 3; ++i) {
        // The slice has to exist before items are drawn on it by its index.
        b.slice(float(i));
        b.item(boundary, i, square(0, 0, 40));
        b.item(objects, i, spread(0, 0, 40, 6));
    }
}

TEST_F(SpatialAnalysisCommand, RunsOnTheCurrentStackShowingEachSlice)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    QAction* action = m.getAction(QStringLiteral("Spatial analysis"));
    ASSERT_NE(action, nullptr);
    // The action stays disabled until an opener is installed.
    EXPECT_FALSE(action->isEnabled());
    SVXRootMediator::setSpatialAnalysisOpener(&SVXSpatialAnalysisPlugin::runCommand);
    // Enabled without a stack; without one it does nothing.
    EXPECT_TRUE(action->isEnabled());
    m.runSpatialAnalysis();

    StackBuilder b;
    threeSlices(b);
    m.setStack(*b.stack);
    ASSERT_EQ(m.getStack(), b.stack);
    std::vector<const StackSlice*> shown;
    QString columns;
    // The callback runs while trigger() is still blocked in the modal dialog, so the results are
    // copied out through references and checked afterwards.
    windowtest::answerModal<SVXSpatialAnalysisPluginConfigDialog>([&](SVXSpatialAnalysisPluginConfigDialog& dialog) {
        // Every command starts from the defaults.
        EXPECT_FALSE(dialog.editor().gBox().isChecked());
        EXPECT_EQ(dialog.editor().samplesField().value(), 99);
        dialog.editor().gBox().setChecked(true);
        dialog.editor().samplesField().setValue(9);
        // The main window's slice at each count of the bar.
        QObject::connect(&dialog.progressBar(), &QProgressBar::valueChanged, &dialog, [&](int value) {
            // Leaves out the value of -1 that a bar starting at 0 has when it is rewound.
            if (value >= 0) shown.push_back(m.getSlice());
        });
        QTest::mouseClick(&dialog.runButton(), Qt::LeftButton);
        columns = headers(dialog.results()).join(QLatin1Char(','));
        EXPECT_EQ(dialog.results().rowCount(), 3);
        windowtest::screenshot(dialog, QStringLiteral("spatial-analysis-command-dialog"));
        // Closes the dialog, without which trigger() below would not return.
        dialog.cancelButton().click();
    });
    action->trigger();
    EXPECT_EQ(columns, "Slice,G-SDI");
    // The main window was moved from slice to slice and stays on the last.
    EXPECT_EQ(shown, (std::vector<const StackSlice*>{b.stack->getSlice(0), b.stack->getSlice(1), b.stack->getSlice(2)}));
    EXPECT_EQ(m.getSlice(), b.stack->getSlice(2));
}

TEST_F(SpatialAnalysisCommand, CancelInTheFirstSlicesPassStopsTheRunWithoutResults)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    SVXRootMediator::setSpatialAnalysisOpener(&SVXSpatialAnalysisPlugin::runCommand);
    StackBuilder b;
    threeSlices(b);
    m.setStack(*b.stack);
    // Starts on the last slice, so that ending on the first one proves that the run moved the
    // window.
    m.setSlice(*b.stack->getSlice(2));
    bool hidden = false;
    // Starting from -1 tells an empty table from a callback that never ran.
    int rows = -1, columns = -1;
    windowtest::answerModal<SVXSpatialAnalysisPluginConfigDialog>([&](SVXSpatialAnalysisPluginConfigDialog& dialog) {
        dialog.editor().gBox().setChecked(true);
        dialog.editor().samplesField().setValue(9);
        // Queued before the run starts and delivered once the run lets events through, which is
        // how a click reaches it in the same thread.
        QTimer::singleShot(0, &dialog.cancelButton(), &QPushButton::click);
        QTest::mouseClick(&dialog.runButton(), Qt::LeftButton);
        hidden = !dialog.isVisible();
        rows = dialog.results().rowCount();
        columns = dialog.results().columnCount();
    });
    m.getAction(QStringLiteral("Spatial analysis"))->trigger();
    EXPECT_TRUE(hidden);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(columns, 0);
    // The first slice was shown, no later one.
    EXPECT_EQ(m.getSlice(), b.stack->getSlice(0));
}

TEST_F(SpatialAnalysisCommand, TheStackClosedDuringARunStopsIt)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    SVXRootMediator::setSpatialAnalysisOpener(&SVXSpatialAnalysisPlugin::runCommand);
    // The builder has to live until trigger() returns, since the timer reaches the stack through
    // this pointer.
    auto b = std::make_unique<StackBuilder>();
    threeSlices(*b);
    m.setStack(*b->stack);
    bool hidden = false;
    int columns = -1;
    windowtest::answerModal<SVXSpatialAnalysisPluginConfigDialog>([&](SVXSpatialAnalysisPluginConfigDialog& dialog) {
        dialog.editor().hBox().setChecked(true);
        dialog.editor().samplesField().setValue(9);
        // Closes the stack from within the run, at the first point where it processes events.
        QTimer::singleShot(0, [&b] { b->close(); });
        QTest::mouseClick(&dialog.runButton(), Qt::LeftButton);
        hidden = !dialog.isVisible();
        columns = dialog.results().columnCount();
    });
    m.getAction(QStringLiteral("Spatial analysis"))->trigger();
    EXPECT_TRUE(hidden);
    EXPECT_EQ(columns, 0);
    // The mediator has let go of the closed stack as well.
    EXPECT_EQ(m.getStack(), nullptr);
    b.reset();
}

}  // namespace svxspatialanalysis_test
