/*
 * Checks the dialog that picks point sets and masks for a density map, from the shapes it lists to
 * the settings it returns. Painters of a run fill two tables; the selected point sets determine
 * the minimum box, the embedded config editor computes the grid from it, and the "OK" button
 * follows from both. The tests select rows and type into fields, then read labels, signals and
 * config(). The run is created before the dialog in these tests, because the dialog works on the
 * run's shapes and has to be destroyed first.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "geometry/boundingbox.h"
#include "gui/normalisation/svxdensitymappingconfig.h"
#include "gui/normalisation/svxdensitymappingconfigeditor.h"
#include "gui/normalisation/svxdensitymappingconfigeditorkdtree.h"
#include "gui/normalisation/svxdensitymappingdialog.h"
#include "gui/normalisation/svxdensitymappinggrideditor.h"
#include "tests/gui/normalisation/densityfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxdensitymappingdialog_test {

using namespace densityfixture;

namespace {

// Two point sets spanning x 0 to 10, y 0 to 4 and z 0 to 2.5 together, a point set far
// away, one flat in z, and a closed surface.
struct SampleRun {
    // The order of adding is the index used by shape(): "left" 0, "right" 1, "far" 2, "flat" 3 and
    // "hull" 4. The settings test relies on it, so a new sample belongs at the end.
    SampleRun()
    {
        run.add(pointSet("left", {{0, 0, 0}, {10, 4, 1}}));
        run.add(pointStack("right", {{{2, 1, 0.5}, {3, 2, 0.5}}, {{2, 1, 2.5}, {3, 3, 2.5}}}), "stack2");
        run.add(pointSet("far", {{100, 100, 100}, {101, 101, 101}}));
        run.add(pointSet("flat", {{0, 0, 1}, {6, 3, 1}}));
        run.add(surface("hull", 5, 2, 8, -1, 4));
    }
    ShapeRun run;
};

// Without a signal the result is a default box, so the tests check isValid() before they read its
// limits.
BoundingBox<float> lastBox(const QSignalSpy& spy)
{
    return spy.isEmpty() ? BoundingBox<float>() : spy.last().at(0).value<BoundingBox<float>>();
}

// Reads the label rather than the settings, so the tests see what a user sees; an empty text means
// that no grid is shown.
QString gridSize(const SVXDensityMappingDialog& d) { return d.configEditor().gridEditor().gridSizeLabel().text(); }
QString widths(const SVXDensityMappingDialog& d) { return d.configEditor().gridEditor().boundingBoxLabel().text(); }
QString corrected(const SVXDensityMappingDialog& d) { return d.configEditor().gridEditor().correctedLabel().text(); }

} // namespace

TEST(SVXDensityMappingDialog, ListsPointSetsAndClosedSurfacesByShapeType)
{
    struct Case {
        const char* name;
        bool points;
        bool masks;
    };
    // One shape of each type from 0 to 8, the number noted beside it. The two vertex types belong
    // in the points table, the closed mesh in the mask table and the other six in neither.
    ShapeRun run;
    run.add(pointSet("vertices", {{0, 0, 0}}));                       // 6
    run.add(pointStack("vertex stack", {{{0, 0, 0}}, {{1, 1, 1}}}));  // 7
    run.add(surface("closed mesh", 0, 0, 1, 0, 1));                  // 4
    run.add(surface("open mesh", 0, 0, 1, 0, 1, true));              // 5
    run.add(curve("closed curve", false));                           // 0
    run.add(curve("open curve", true));                              // 1
    run.add(curveStack("closed curve stack", false));                // 2
    run.add(curveStack("open curve stack", true));                   // 3
    run.add(triangles("triangles"));                                 // 8
    const Case cases[] = {{"vertices", true, false},        {"vertex stack", true, false},
                          {"closed mesh", false, true},     {"open mesh", false, false},
                          {"closed curve", false, false},   {"open curve", false, false},
                          {"closed curve stack", false, false}, {"open curve stack", false, false},
                          {"triangles", false, false}};
    SVXDensityMappingDialog dialog;
    dialog.setPainters(run.painters());
    for (const Case& c : cases) {
        // Looked up by name, as sorting is enabled and the row need not match the order of adding.
        // A negative row means that the shape is not listed.
        EXPECT_EQ(rowOf(dialog.pointsTable(), c.name) >= 0, c.points) << c.name;
        EXPECT_EQ(rowOf(dialog.maskTable(), c.name) >= 0, c.masks) << c.name;
    }
    // The counts also rule out a shape listed twice or an entry that is not among the cases.
    EXPECT_EQ(dialog.pointsTable().rowCount(), 2);
    EXPECT_EQ(dialog.maskTable().rowCount(), 1);
    EXPECT_TRUE(dialog.pointsTable().isSortingEnabled());
    EXPECT_TRUE(dialog.maskTable().isSortingEnabled());
}

TEST(SVXDensityMappingDialog, LayoutAndStartingValues)
{
    SampleRun sample;
    SVXDensityMappingDialog dialog;
    dialog.setPainters(sample.run.painters());
    EXPECT_EQ(dialog.windowTitle(), "Density mapping");
    EXPECT_EQ(dialog.nameField().text(), "densityMap");
    EXPECT_EQ(dialog.okButton().text(), "OK");
    EXPECT_EQ(dialog.cancelButton().text(), "Cancel");
    // Painters are set, but no point set is selected yet.
    EXPECT_FALSE(dialog.okButton().isEnabled());
    QStringList labels;
    // findChildren() also returns labels in hidden widgets, so the texts of the kernel and
    // neighbour rank editors are found while "Histogram" is the method.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    for (const char* text : {"Points to map", "Limit map to", "Name", "Configure as", "Method", "Resolution",
                             "Grid size", "Bounding box", "Corrected", "Kernel", "Bandwidth", "Neighbour rank (k)"})
        EXPECT_TRUE(labels.contains(text)) << text;
    EXPECT_EQ(dialog.configEditor().methodBox().currentText(), "Histogram");
    EXPECT_FLOAT_EQ(dialog.configEditor().gridEditor().getResolution(), 1.0f);
    // The "OK" button is right of "Cancel".
    dialog.show();
    // Button positions are meaningful once the layout has been applied to the shown dialog.
    QApplication::processEvents();
    EXPECT_LT(dialog.cancelButton().x(), dialog.okButton().x());
    // Fills the dialog for the picture; nothing is checked after this.
    selectShapes(dialog.pointsTable(), {"left", "right"});
    selectShapes(dialog.maskTable(), {"hull"});
    windowtest::screenshot(dialog, "density-mapping-dialog");
}

TEST(SVXDensityMappingDialog, GridCoversTheSelectedPointSets)
{
    SampleRun sample;
    SVXDensityMappingDialog dialog;
    // Connected before the painters are set, so a signal sent by that step would be recorded too.
    QSignalSpy boxes(&dialog, &SVXDensityMappingDialog::boundingBoxChanged);
    dialog.setPainters(sample.run.painters());
    dialog.show();
    EXPECT_TRUE(gridSize(dialog).isEmpty());
    EXPECT_TRUE(widths(dialog).isEmpty());

    // The box joins both sets: x and y come from "left", z runs from its 0 to the 2.5 of "right".
    // Neither set alone gives these widths.
    selectShapes(dialog.pointsTable(), {"left", "right"});
    EXPECT_EQ(widths(dialog), "10.0 x 4.0 x 2.5");
    EXPECT_EQ(gridSize(dialog), "10 x 4 x 3 (120 nodes)");
    EXPECT_EQ(corrected(dialog), "10.0 x 4.0 x 3.0");
    BoundingBox<float> shown = lastBox(boxes);
    ASSERT_TRUE(shown.isValid());
    EXPECT_FLOAT_EQ(shown.min(2), -0.25f);
    EXPECT_FLOAT_EQ(shown.max(2), 2.75f);
    EXPECT_FLOAT_EQ(shown.min(0), 0.0f);
    EXPECT_FLOAT_EQ(shown.max(1), 4.0f);
    EXPECT_TRUE(dialog.okButton().isEnabled());

    typeInto(dialog.configEditor().gridEditor().resolutionBox(), "3");
    EXPECT_EQ(gridSize(dialog), "4 x 2 x 1 (8 nodes)");
    EXPECT_EQ(corrected(dialog), "12.0 x 6.0 x 3.0");
    shown = lastBox(boxes);
    // The 4 x 2 x 1 cells of width 3 exceed the box by 2, 2 and 0.5, half of it on either side: x
    // becomes -1 to 11, y -1 to 5 and z -0.25 to 2.75.
    const float low[3] = {-1.0f, -1.0f, -0.25f}, high[3] = {11.0f, 5.0f, 2.75f};
    for (int a = 0; a < 3; ++a) {
        EXPECT_FLOAT_EQ(shown.min(a), low[a]) << a;
        EXPECT_FLOAT_EQ(shown.max(a), high[a]) << a;
    }
    const SVXDensityMappingConfig config = dialog.config();
    // The settings must carry the same grid that the labels show.
    EXPECT_EQ(config.getGrid().getSize()[0], 4);
    EXPECT_EQ(config.getGrid().getSize()[1], 2);
    EXPECT_EQ(config.getGrid().getSize()[2], 1);

    // Nothing selected: the box collapses to the origin.
    selectShapes(dialog.pointsTable(), {"left"});
    // Emptying a selection is not the same as never having made one: the labels now show zeros
    // instead of staying empty, and a valid box of width 0 is signalled.
    selectShapes(dialog.pointsTable(), {});
    EXPECT_EQ(widths(dialog), "0.0 x 0.0 x 0.0");
    EXPECT_EQ(gridSize(dialog), "0 x 0 x 0 (0 nodes)");
    EXPECT_FALSE(dialog.okButton().isEnabled());
    shown = lastBox(boxes);
    ASSERT_TRUE(shown.isValid());
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(shown.min(a), 0.0f);
        EXPECT_EQ(shown.max(a), 0.0f);
    }
}

TEST(SVXDensityMappingDialog, OKNeedsAPointSetAndACellOnEveryAxis)
{
    SampleRun sample;
    SVXDensityMappingDialog dialog;
    dialog.setPainters(sample.run.painters());
    dialog.show();
    EXPECT_FALSE(dialog.okButton().isEnabled());
    // "left" alone is 10 x 4 x 1, which gives a cell on every axis at resolution 1.
    selectShapes(dialog.pointsTable(), {"left"});
    EXPECT_TRUE(dialog.okButton().isEnabled());

    // All points in one plane: no cell across it.
    selectShapes(dialog.pointsTable(), {"flat"});
    EXPECT_EQ(gridSize(dialog), "6 x 3 x 0 (0 nodes)");
    EXPECT_FALSE(dialog.okButton().isEnabled());
    // The button has to recover once the selection yields cells again.
    selectShapes(dialog.pointsTable(), {"left"});
    EXPECT_TRUE(dialog.okButton().isEnabled());

    // "Default" leaves an empty grid until the resolution changes.
    choose(dialog.configEditor().configureAsBox(), 0);
    EXPECT_TRUE(gridSize(dialog).isEmpty());
    EXPECT_FALSE(dialog.okButton().isEnabled());
    typeInto(dialog.configEditor().gridEditor().resolutionBox(), "2");
    // Computed again from the box of "left": 10 / 2 is 5, 4 / 2 is 2, and 1 / 2 is rounded up to
    // 1.
    EXPECT_EQ(gridSize(dialog), "5 x 2 x 1 (10 nodes)");
    EXPECT_TRUE(dialog.okButton().isEnabled());
}

TEST(SVXDensityMappingDialog, SettingsNameTheSelectedPointSetsAndMasks)
{
    SampleRun sample;
    SVXDensityMappingDialog dialog;
    dialog.setPainters(sample.run.painters());
    dialog.show();
    selectShapes(dialog.pointsTable(), {"right", "far"});
    selectShapes(dialog.maskTable(), {"hull"});
    typeInto(dialog.nameField(), "core map");
    // Chosen before the rank is typed, so that the field's editor is visible by then.
    choose(dialog.configEditor().methodBox(), 2);
    typeInto(dialog.configEditor().kdTreeEditor().neighbourRankBox(), "3");
    const SVXDensityMappingConfig config = dialog.config();
    EXPECT_EQ(config.getName(), "core map");
    EXPECT_EQ(config.getMethod(), DensityMappingPoisson);
    EXPECT_EQ(config.getNeighbourRank(), 3);
    ASSERT_EQ(config.getShapes().size(), 2u);
    // The order is that of the run, "right" before "far"; by name "far" would come first. The
    // pointers are compared, so the settings refer to the run's own shapes and must not outlive
    // it.
    EXPECT_EQ(config.getShapes()[0], &sample.run.shape(1));
    EXPECT_EQ(config.getShapes()[1], &sample.run.shape(2));
    ASSERT_EQ(config.getMaskShapes().size(), 1u);
    EXPECT_EQ(config.getMaskShapes()[0], &sample.run.shape(4));
    // The two sets span 99 x 100 x 100.5, so no axis is left without cells.
    EXPECT_TRUE(SVXDensityMappingConfig::hasCells(config.getGrid()));
}

TEST(SVXDensityMappingDialog, KeepsItsPositionAndSize)
{
    {
        // The inner block destroys the dialog before the store is read, so position and size have
        // to be written by then at the latest.
        SVXDensityMappingDialog dialog;
        dialog.show();
        QApplication::processEvents();
        dialog.move(140, 90);
        dialog.resize(710, 630);
        // Lets the window system deliver the move and the new size before the dialog goes away.
        QApplication::processEvents();
    }
    const QSettings store;
    EXPECT_EQ(store.value("densityMappingDialog/pos").toPoint(), QPoint(140, 90));
    EXPECT_EQ(store.value("densityMappingDialog/size").toSize(), QSize(710, 630));
    // Never shown, so the stored position and size must already be applied on construction.
    SVXDensityMappingDialog again;
    EXPECT_EQ(again.pos(), QPoint(140, 90));
    EXPECT_EQ(again.size(), QSize(710, 630));
}

}  // namespace svxdensitymappingdialog_test
