/*
 * Checks the item, slice and model sheets without the analysis window around them. Each test
 * builds a small stack with chosen pixel sizes and depths, hands it to a table or widget, and
 * compares titles and cell texts with values that can be worked out by hand. Where the model list
 * matters, real mouse clicks make the selection, so that the path from list to table is covered
 * too. The columns follow the geometry of the models and the rows follow the stack, which the
 * tests with empty or missing data take to its limits.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>

#include "gui/analysis/svxmodelanalysistable.h"
#include "gui/analysis/svxmodelanalysiswidget.h"
#include "gui/analysis/svxmodelitemanalysistable.h"
#include "gui/analysis/svxmodelitemanalysiswidget.h"
#include "gui/analysis/svxsliceanalysistable.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxsplitter.h"
#include "tests/gui/analysis/analysisfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxmeasurementsheets_test {

using namespace analysistest;

namespace {

using Sheets = AnalysisTest;

// Selects the rows of the list with these names, one click each (Control held after
// the first), as a user does.
void select(SVXModelListWidget& list, const QStringList& names)
{
    // Starts from nothing, so an earlier selection cannot stay on beside the names asked for.
    list.clearSelection();
    for (const QString& name : names) {
        const QList<QListWidgetItem*> found = list.findItems(name, Qt::MatchExactly);
        // A failed ASSERT leaves this helper only. The calling test goes on and reports its own
        // failures after it.
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        const QRect at = list.visualItemRect(found.front());
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the list. The plain click is chosen by comparing names, so repeating the first name
        // later in the list would start the selection afresh.
        QTest::mouseClick(list.viewport(), Qt::LeftButton,
                          name == names.front() ? Qt::NoModifier : Qt::ControlModifier, at.center());
    }
}

struct Shown {
    SVXModelItemAnalysisWidget widget;
    explicit Shown(const SVXStack& stack)
    {
        widget.resize(900, 400);
        widget.setStack(stack);
        widget.show();
        // Clicks on the list need a window that is shown and laid out. EXPECT is used because a
        // gtest ASSERT returns from its function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }
    SVXModelItemAnalysisTable& table() { return widget.table(); }
};

} // namespace

// ---------------------------------------------------------------- item sheet

TEST_F(Sheets, ItemColumnsFollowTheGeometryAndTheLengthUnit)
{
    struct Case {
        int scale;
        const char* unit;
    };
    // The second argument of the builder sets the length unit: -6 must be labelled as micrometres
    // and -3 as millimetres.
    for (const Case& c : {Case{-6, "\u00b5m"}, Case{-3, "mm"}}) {
        StackBuilder b("units", c.scale);
        b.slice(0);
        Model* closed = b.model("closed", Polygon);
        Model* open = b.model("open", Polyline);
        Model* points = b.model("points", Polypoint);
        b.item(closed, 0, square(0, 0, 4));
        b.item(open, 0, {{0, 0}, {3, 4}});
        b.item(points, 0, {{1, 1}});
        // Lengths carry the plain unit and areas the unit with "^2". The unit is decoded as UTF-8,
        // since the micro sign is not ASCII.
        const QString L = QStringLiteral("[") + QString::fromUtf8(c.unit) + QStringLiteral("]");
        const QString A = QStringLiteral("[") + QString::fromUtf8(c.unit) + QStringLiteral("^2]");
        SVXModelItemAnalysisTable table;
        table.setStack(*b.stack);
        // A stack alone gives no columns, because they depend on the geometry of the model that is
        // set next.
        EXPECT_EQ(table.columnCount(), 0);
        table.setModel(*closed);
        EXPECT_EQ(headers(table), (QStringList{"Slice", "Vertices", "Length\n" + L, "Area\n" + A, "AverageX\n" + L,
                                               "AverageY\n" + L, "Z\n" + L}));
        // The same table is reused, so the area column of the closed model must disappear again.
        // Points then drop the vertex, length and average columns for plain coordinates.
        table.setModel(*open);
        EXPECT_EQ(headers(table),
                  (QStringList{"Slice", "Vertices", "Length\n" + L, "AverageX\n" + L, "AverageY\n" + L, "Z\n" + L}));
        table.setModel(*points);
        EXPECT_EQ(headers(table), (QStringList{"Slice", "X\n" + L, "Y\n" + L, "Z\n" + L}));
    }
}

TEST_F(Sheets, PointRowsFollowTheSliceOrderInCalibratedUnits)
{
    StackBuilder b;
    // The arguments are the depth, the pixel width and the pixel height. Unequal width and height
    // on this slice would expose a mix-up of X and Y.
    b.slice(0.0f, 0.5f, 0.25f);
    b.slice(2.5f, 2.0f, 2.0f);
    Model* points = b.model("spots", Polypoint);
    // Drawn on the second slice first: the table still starts with the first slice.
    b.item(points, 1, {{1, 2}, {3, 4}, {5, 6}});
    b.item(points, 0, {{10, 20}, {30, 40}, {50, 60}, {70, 80}});
    Shown shown(*b.stack);
    select(shown.widget.modelList(), {"spots"});
    SVXModelItemAnalysisTable& t = shown.table();
    // Four points of the first slice, then three of the second, one row each.
    ASSERT_EQ(t.rowCount(), 7);
    // The point (10, 20) becomes 10 * 0.5 = 5 and 20 * 0.25 = 5. On the second slice, (1, 2)
    // becomes 2 and 4 with pixels of 2 by 2, at depth 2.5.
    EXPECT_EQ(row(t, 0), (QStringList{"s1", "5", "5", "0"}));
    EXPECT_EQ(row(t, 3), (QStringList{"s1", "35", "20", "0"}));
    EXPECT_EQ(row(t, 4), (QStringList{"s2", "2", "4", "2.5"}));
    EXPECT_EQ(row(t, 6), (QStringList{"s2", "10", "12", "2.5"}));
    EXPECT_TRUE(shadedEveryOtherRow(t));
    windowtest::screenshot(shown.widget, QStringLiteral("analysis-item-sheet-points"));
}

TEST_F(Sheets, ContourRowsGiveVerticesLengthAreaAndCentroid)
{
    StackBuilder b;
    b.slice(0.0f, 0.5f, 0.5f);
    b.slice(1.5f, 1.0f, 2.0f);
    Model* cells = b.model("cells", Polygon);
    Model* fibres = b.model("fibres", Polyline);
    // Added first although it lies on the second slice; its row must still come last.
    b.item(cells, 1, square(10, 20, 10));
    b.item(cells, 0, square(0, 0, 10));
    b.item(cells, 0, square(20, 20, 4));
    // A 3-4-5 right angle, open.
    b.item(fibres, 0, {{0, 0}, {6, 0}, {6, 8}});
    Shown shown(*b.stack);
    SVXModelItemAnalysisTable& t = shown.table();

    select(shown.widget.modelList(), {"cells"});
    ASSERT_EQ(t.rowCount(), 3);
    // Square of side 5 in the slice's units; the centre of the vertices.
    EXPECT_EQ(row(t, 0), (QStringList{"s1", "4", "20", "25", "2.5", "2.5", "0"}));
    // Side 4 in pixels of 0.5 is 2: length 8, area 4, and a centre at 22 * 0.5 = 11. Contours of
    // one slice keep the order in which they were added.
    EXPECT_EQ(row(t, 1), (QStringList{"s1", "4", "8", "4", "11", "11", "0"}));
    // 10 wide, 20 high on the second slice.
    EXPECT_EQ(row(t, 2), (QStringList{"s2", "4", "60", "200", "15", "50", "1.5"}));
    windowtest::screenshot(shown.widget, QStringLiteral("analysis-item-sheet-contours"));

    select(shown.widget.modelList(), {"fibres"});
    ASSERT_EQ(t.rowCount(), 1);
    // In units the points are (0, 0), (3, 0) and (3, 4). The length is 3 + 4 = 7, without the
    // closing side of 5 that a closed contour would add. The averages are 6 / 3 = 2 and 4 / 3 =
    // 1.33333, and an open contour has no area column.
    EXPECT_EQ(row(t, 0), (QStringList{"s1", "3", "7", "2", "1.33333", "0"}));
}

TEST_F(Sheets, TheSelectionShowsTheFirstSelectedModelAndAClearedOneKeepsTheTable)
{
    StackBuilder b;
    b.slice(0);
    // Two models share a name but differ in their number of points, so the row count also tells
    // which of them is shown.
    Model* first = b.model("twin", Polypoint);
    Model* second = b.model("twin", Polypoint);
    Model* other = b.model("alpha", Polygon);
    b.item(first, 0, {{1, 1}});
    b.item(second, 0, {{2, 2}, {3, 3}});
    b.item(other, 0, square(0, 0, 2));
    Shown shown(*b.stack);
    SVXModelListWidget& list = shown.widget.modelList();
    // Every model in model order, the list sorted by name.
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), "alpha");
    EXPECT_EQ(list.item(1)->text(), "twin");
    EXPECT_EQ(list.item(2)->text(), "twin (2)");

    // Each entry of a doubled name shows its own model.
    struct Entry {
        int row;
        const Model* model;
        int points;
    };
    // The second entry is labelled "twin (2)" though its model is named "twin", so looking the
    // model up by the label would not find it.
    for (const Entry e : {Entry{1, first, 1}, Entry{2, second, 2}}) {
        list.clearSelection();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualItemRect(list.item(e.row)).center());
        EXPECT_EQ(shown.table().getModel(), e.model);
        EXPECT_EQ(shown.table().rowCount(), e.points);
    }
    select(list, {"alpha", "twin"});
    EXPECT_EQ(list.selectedItems().size(), 2);
    // "alpha" is the last model of the stack but the first selected entry, so the choice does not
    // follow the model order.
    EXPECT_EQ(shown.table().getModel(), other);
    list.clearSelection();
    EXPECT_EQ(shown.table().getModel(), other);
    EXPECT_EQ(shown.table().rowCount(), 1);

    // A row stands for its model, not for the name it shows.
    b.stack->getModel(2)->setName("renamed");
    // The model has been renamed, yet its entry is still found under the old label, and clicking
    // it must lead to the same model.
    select(list, {"alpha"});
    EXPECT_EQ(shown.table().getModel(), other);
    EXPECT_EQ(shown.table().columnCount(), 7);
}

TEST_F(Sheets, TheSplitterStartsAt250And850AndComesBackToItsLastState)
{
    StackBuilder b;
    {
        SVXModelItemAnalysisWidget widget;
        widget.resize(1106, 400);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        SVXSplitter& splitter = widget.splitter();
        EXPECT_FALSE(splitter.childrenCollapsible());
        const QList<int> sizes = splitter.sizes();
        ASSERT_EQ(sizes.size(), 2);
        // The share of the first pane, about 0.227, is compared and not its pixels, which leaves
        // room for the handle and for rounding.
        EXPECT_NEAR(double(sizes[0]) / (sizes[0] + sizes[1]), 250.0 / 1100.0, 0.01);
        // Qt does not emit splitterMoved for sizes set by code, so the signal is sent by hand
        // below. Without it, nothing would be stored for the second widget to restore.
        splitter.setSizes({400, 700});
        // A move of the handle stores the state.
        emit splitter.splitterMoved(400, 1);
    }
    EXPECT_TRUE(QSettings().contains(QStringLiteral("itemAnalysisWidgetSplitter")));
    // The first widget was destroyed at the end of its block, so the 400 pixels expected here come
    // from the settings.
    SVXModelItemAnalysisWidget again;
    again.resize(1106, 400);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_NEAR(again.splitter().sizes()[0], 400, 3);
}

// ---------------------------------------------------------------- slice sheet

TEST_F(Sheets, SliceCountsAreItemsOrPointsPerModel)
{
    StackBuilder b;
    for (int i = 0; i < 3; ++i) b.slice(float(i));
    Model* a = b.model("A", Polygon);
    Model* p = b.model("B", Polypoint);
    b.item(a, 1, square(0, 0, 5));
    b.item(a, 1, square(10, 10, 5));
    // A single item of five points counts as 5, whereas the two contours of A on this slice count
    // as 2: point models are counted by point, contour models by item.
    b.item(p, 1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    b.item(a, 2, square(0, 0, 5));
    b.item(p, 0, {{1, 1}, {2, 2}});
    SVXSliceAnalysisTable table;
    table.resize(500, 300);
    table.setStack(*b.stack);
    EXPECT_EQ(headers(table), (QStringList{"Slice", "A", "B"}));
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(row(table, 0), (QStringList{"s1", "0", "2"}));
    // Holds both kinds of count side by side. The items were added out of slice order, but the
    // rows still run from s1 to s3.
    EXPECT_EQ(row(table, 1), (QStringList{"s2", "2", "5"}));
    EXPECT_EQ(row(table, 2), (QStringList{"s3", "1", "0"}));
    EXPECT_TRUE(shadedEveryOtherRow(table));
    windowtest::screenshot(table, QStringLiteral("analysis-slice-sheet"));
}

// ---------------------------------------------------------------- model sheet

TEST_F(Sheets, ModelTablesPerGeometryWithNAForUndefinedMeasures)
{
    StackBuilder b("models", -3);
    for (int i = 0; i < 3; ++i) b.slice(float(i));
    Model* tube = b.model("tube", Polygon);
    Model* split = b.model("split", Polygon);
    Model* sheet = b.model("sheet", Polyline);
    for (int i = 0; i < 3; ++i) b.item(tube, i, square(10, 10, 10));
    // Two contours on one slice: no surface, no volume.
    b.item(split, 0, square(0, 0, 4));
    b.item(split, 0, square(20, 0, 4));
    b.item(split, 1, square(0, 0, 4));
    for (int i = 0; i < 2; ++i) b.item(sheet, i, {{0, 0}, {10, 0}});
    SVXModelAnalysisWidget widget;
    widget.resize(900, 300);
    widget.setStack(*b.stack);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_EQ(widget.tabs().tabText(0), "Closed surfaces");
    EXPECT_EQ(widget.tabs().tabText(1), "Open surfaces");
    EXPECT_EQ(widget.tabs().tabText(2), "Point clouds");

    const SVXModelAnalysisTable& closed = widget.table(0);
    EXPECT_EQ(headers(closed), (QStringList{"Model", "Vertices", "AverageX\n[mm]", "AverageY\n[mm]", "AverageZ\n[mm]",
                                            "Contours", "Area\n[mm^2]", "Volume\n[mm^3]"}));
    ASSERT_EQ(closed.rowCount(), 2);
    // The reconstruction's frame: centred on the 64 x 64 slices, rows upwards.
    const QStringList tubeRow = row(closed, 0);
    // The square spans 10 to 20, so its centre is 15: 15 - 32 = -17 across and 32 - 15 = 17
    // upwards. The depths 0, 1 and 2 average to 1, and three contours of four corners make 12
    // vertices.
    EXPECT_EQ(tubeRow.mid(0, 6), (QStringList{"tube", "12", "-17", "17", "1", "3"}));
    // The side of a prism of 10 by 10 over a height of 2, without caps.
    EXPECT_EQ(tubeRow[6], "80");
    // Slabs of 100 between the slices, and the last one's own spacing of 1.
    EXPECT_EQ(tubeRow[7], "300");
    EXPECT_EQ(row(closed, 1).mid(0, 2), (QStringList{"split", "12"}));
    // The contour count stays valid at 3; only the two measures that need a surface turn into
    // "NA".
    EXPECT_EQ(row(closed, 1).mid(5), (QStringList{"3", "NA", "NA"}));
    EXPECT_TRUE(shadedEveryOtherRow(closed));

    const SVXModelAnalysisTable& open = widget.table(1);
    EXPECT_EQ(headers(open), (QStringList{"Model", "Vertices", "AverageX\n[mm]", "AverageY\n[mm]", "AverageZ\n[mm]",
                                          "Contours", "Area\n[mm^2]"}));
    ASSERT_EQ(open.rowCount(), 1);
    // Two lines of length 10 at depths 0 and 1 span an area of 10. The averages are 5 - 32 = -27,
    // 32 - 0 = 32 and 0.5, and there is no volume column for an open surface.
    EXPECT_EQ(row(open, 0), (QStringList{"sheet", "4", "-27", "32", "0.5", "2", "10"}));

    // No point model: the titles alone.
    const SVXModelAnalysisTable& clouds = widget.table(2);
    EXPECT_EQ(headers(clouds),
              (QStringList{"Model", "Vertices", "AverageX\n[mm]", "AverageY\n[mm]", "AverageZ\n[mm]"}));
    EXPECT_EQ(clouds.rowCount(), 0);
    windowtest::screenshot(widget, QStringLiteral("analysis-model-sheet"));
}

TEST_F(Sheets, AModelTableWithoutGeometryShowsNothing)
{
    StackBuilder b;
    b.slice(0);
    b.item(b.model("c", Polygon), 0, square(0, 0, 3));
    SVXModelAnalysisTable table;
    EXPECT_EQ(table.getModelGeometry(), SVXModelAnalysisTable::noGeometry);
    table.setStack(*b.stack);
    EXPECT_EQ(table.columnCount(), 0);
    EXPECT_EQ(table.rowCount(), 0);
    // The stack was set before the geometry, and the table fills without being given it again.
    table.setModelGeometry(Polygon);
    EXPECT_EQ(table.columnCount(), 8);
    EXPECT_EQ(table.rowCount(), 1);
    // Going back to no geometry must clear the columns, although the stack is still set.
    table.setModelGeometry(SVXModelAnalysisTable::noGeometry);
    EXPECT_EQ(table.columnCount(), 0);
}

TEST_F(Sheets, AStackWithoutModels)
{
    StackBuilder b;
    b.slice(0);
    b.slice(1);
    Shown items(*b.stack);
    EXPECT_EQ(items.widget.modelList().count(), 0);
    EXPECT_EQ(items.table().columnCount(), 0);
    SVXSliceAnalysisTable slices;
    slices.setStack(*b.stack);
    EXPECT_EQ(headers(slices), QStringList{"Slice"});
    EXPECT_EQ(column(slices, 0), (QStringList{"s1", "s2"}));
    SVXModelAnalysisWidget models;
    models.setStack(*b.stack);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(models.table(i).rowCount(), 0);

    // Nor any slice.
    StackBuilder empty("empty");
    // The tables are reused after a stack with two slices, so its rows must be gone and not merely
    // never added.
    slices.setStack(*empty.stack);
    EXPECT_EQ(headers(slices), QStringList{"Slice"});
    EXPECT_EQ(slices.rowCount(), 0);
    models.setStack(*empty.stack);
    // The eight titles of closed surfaces depend on the geometry alone and stay even when there is
    // nothing to list.
    EXPECT_EQ(models.table(0).columnCount(), 8);
    EXPECT_EQ(models.table(0).rowCount(), 0);
}

}  // namespace svxmeasurementsheets_test
