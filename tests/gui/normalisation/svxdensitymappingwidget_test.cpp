/*
 * Drives the density mapping tab through its own buttons and modal dialogs, then checks the tree
 * of maps, the painters on the canvas and the files on disk. CubeTab joins a fixed set of shapes
 * (CubeRun) with a shown window (Tab); tests add maps with newMap and views with newView, then
 * look at the results through mapData and meshOf. A dialog's answer is armed before the click that
 * opens it, and the checks straight after the click expect that dialog to be closed. Expected
 * numbers follow from the seven points of "cube".
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTreeWidget>

#include "geometry/grid.h"
#include "geometry/trimesh.h"
#include "gui/normalisation/svxdensitymap.h"
#include "gui/normalisation/svxdensitymappingconfigeditor.h"
#include "gui/normalisation/svxdensitymappingconfigeditorkdtree.h"
#include "gui/normalisation/svxdensitymappingconfigeditorkernel.h"
#include "gui/normalisation/svxdensitymappingdialog.h"
#include "gui/normalisation/svxdensitymappinggrideditor.h"
#include "gui/normalisation/svxdensitymappingwidget.h"
#include "gui/normalisation/svxdensitymapviewattributeseditor.h"
#include "gui/normalisation/svxdensitymapviewconfigeditor.h"
#include "gui/normalisation/svxdensitymapviewdialog.h"
#include "imaging/marchingcubes.h"
#include "imaging/voxelmatrix.h"
#include "render/boundingboxpaintergl.h"
#include "render/trimeshpaintergl.h"
#include "render/viewercanvasgl.h"
#include "render/voxelmatrixpaintergl.h"
#include "tests/common/tempdir.h"
#include "tests/gui/normalisation/densityfixture.h"
#include "tests/gui/normalisation/densitytab.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/questionkeys.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxdensitymappingwidget_test {

using namespace densityfixture;

namespace {

// The tab beside a canvas, as the normalisation window lays them out.
struct Tab {
    // The canvas and the widget are created as children of host, so Qt deletes them with it and
    // the two raw pointers own nothing.
    Tab()
    {
        canvas = new ViewerCanvasGL(&host);
        widget = new SVXDensityMappingWidget(&host);
        auto* layout = new QHBoxLayout(&host);
        // Stretch 1 gives spare width to the canvas; the tab keeps the width it asks for.
        layout->addWidget(canvas, 1);
        layout->addWidget(widget);
        widget->setCanvas(*canvas);
        host.resize(1100, 650);
        host.show();
        // Handles the pending show and layout events, so that positions such as x() and y(), which
        // the first test compares, are those of the laid-out window.
        QApplication::processEvents();
    }
    QWidget host;
    ViewerCanvasGL* canvas;
    SVXDensityMappingWidget* widget;

    QTreeWidget& list() const { return widget->mapList(); }
    // Needs i below topLevelItemCount(), since the tree returns null for a row it lacks and the
    // result is followed at once. Tests that depend on a map assert the count first.
    QTreeWidgetItem& map(int i) const { return *list().topLevelItem(i); }
    // Looks the map up by its present row: once the first map is deleted, mapData(0) is the one
    // that was second.
    SVXDensityMap& mapData(int i) const { return *SVXDensityMappingWidget::mapOf(map(i)); }
    // Lets a Tab be passed where the widget itself is wanted, so tests need not name the member.
    operator SVXDensityMappingWidget&() const { return *widget; }
    // Compares addresses and never follows p, so it can also be asked about a view that was just
    // removed.
    bool shows(const PainterGL<float>* p) const
    {
        const auto& list = canvas->getPainters();
        return std::find(list.begin(), list.end(), p) != list.end();
    }
};

// The mesh a surface view draws.
const TriMesh<float>& meshOf(PainterGL<float>* view)
{
    // The cast gives null for a view that shows counts, so callers pass only isosurface or
    // percentile views.
    auto* painter = dynamic_cast<TriMeshPainterGL<float>*>(view);
    // The ASSERT macros need a function returning void, so this one can only record the failure.
    EXPECT_NE(painter, nullptr);
    // The cast down relies on a TriMeshPainterGL having a TriMesh as its shape. The mesh is the
    // one on display, so it must not be used after its view is gone.
    return static_cast<const TriMesh<float>&>(*painter->getShape());
}

// A run whose "cube" spans [0, 10] on every axis, with three points at the centre of
// cell (2, 2, 2) and two at that of cell (3, 2, 2); "few" has two points; "hull" is
// a closed surface far from both.
struct CubeRun {
    CubeRun()
    {
        // The two corner points stretch the bounding box to [0, 10]. The repeated points give a
        // cell a count above one: three at 2.5 fall between 2 and 3, in cell 2 of each axis, and
        // two have x = 3.5, in cell 3.
        run.add(pointSet("cube", {{0, 0, 0},
                                  {10, 10, 10},
                                  {2.5, 2.5, 2.5},
                                  {2.5, 2.5, 2.5},
                                  {2.5, 2.5, 2.5},
                                  {3.5, 2.5, 2.5},
                                  {3.5, 2.5, 2.5}}));
        // All four stack points lie within [0, 10], so choosing this set together with "cube"
        // leaves the bounding box as it is.
        run.add(pointStack("stack points", {{{1, 1, 1}, {9, 9, 9}}, {{5, 5, 5}, {6, 4, 3}}}), "stack2");
        // Kept to two points so that a neighbour rank of 5 asks for more than the set has.
        run.add(pointSet("few", {{1, 2, 3}, {4, 5, 6}}));
        run.add(surface("hull", 200, 200, 5, 200, 210));
        run.add(surface("mean hull", 5, 5, 20, -10, 20), "mean");
    }
    ShapeRun run;
};

// The tab given the cube run.
struct CubeTab : CubeRun, Tab {
    // CubeRun is the first base, so the shapes exist before the tab is built and are destroyed
    // after it; the painters handed over here belong to that run.
    CubeTab() { widget->setPainters(run.painters()); }
    // A histogram of "cube" at resolution 1: 10 x 10 x 10 cells over [0, 10]^3.
    void cubeMap()
    {
        // Method, resolution and name keep the request's defaults. Each call adds one more map,
        // which is how tests get two of them.
        MapRequest request;
        request.points = {"cube"};
        newMap(*this, request);
    }
};

// Exact comparison, vertex by vertex in order, with no tolerance. It suits meshes made by the same
// computation from the same matrix and level, not meshes that merely have the same shape. Of the
// triangles only the number is compared.
bool sameVertices(const TriMesh<float>& a, const TriMesh<float>& b)
{
    // Must come first: equal vertex counts keep the loop below within b.
    if (a.getNumVertices() != b.getNumVertices() || a.getNumTriangles() != b.getNumTriangles()) return false;
    for (int v = 0; v < a.getNumVertices(); ++v)
        for (int c = 0; c < 3; ++c)
            if (a.vertex(v)[c] != b.vertex(v)[c]) return false;
    return true;
}

// While it lives, closes every "Write error" box once shown and keeps its text,
// leaving other boxes to their own answers.
class WriteErrors : public QObject
{
public:
    // The error box is modal and runs its own event loop inside the click under test, so the test
    // cannot answer it in sequence. A timer still fires in that loop, which lets this object look
    // for the box from within.
    WriteErrors()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box that is not visible yet is left for a later tick, so the screenshot shows it
            // painted and accept() closes a box that is really open.
            if (!box || !box->isVisible() || box->windowTitle() != "Write error") return;
            // Plain text shows a file name as it is, even if it contains characters that would
            // otherwise be read as markup.
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            shown.push_back(box->text());
            windowtest::screenshot(*box, "density-map-save-error");
            box->accept();
        });
        // Repeats every 5 milliseconds until the object is destroyed, so several boxes in a row
        // are closed one after another.
        timer_.start(5);
    }
    // One text per closed box, in the order shown; empty means no write error appeared.
    std::vector<QString> shown;

private:
    QTimer timer_;
};

// Answers the next save dialog with the name base; question, called first, arms the
// answer to the dialog's question about replacing base.
void chooseSaveName(const std::string& base, std::function<void()> question)
{
    // The lambda runs later, when the dialog is open, so it holds copies of base and question and
    // does not depend on the caller's objects.
    windowtest::answerModal<QFileDialog>([base, question](QFileDialog& dialog) {
        // Has to precede accept(): accepting an existing name opens the replace question, and
        // accept() does not return until that is answered.
        question();
        windowtest::chooseFile(dialog, QFile::decodeName(base.c_str()));
        // QFileDialog makes accept() protected while QDialog has it public. The call is virtual,
        // so the file dialog's own version, with its check for an existing file, still runs.
        static_cast<QDialog&>(dialog).accept();
    });
}

// Returns the bytes unchanged. A file that cannot be opened gives an empty string, so comparing
// with known content also shows that the file is there.
std::string slurp(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(SVXDensityMappingWidget, StartsWithOnlyNewEnabledAndOffersNoShapeBeforeARun)
{
    Tab tab;
    EXPECT_EQ(tab.list().headerItem()->text(0), "Density maps");
    EXPECT_EQ(tab.list().selectionMode(), QAbstractItemView::ExtendedSelection);
    // Listed in the order expected from left to right, which the loop below checks by comparing
    // each x() with the one before.
    const std::vector<QPushButton*> buttons = {&tab.widget->newButton(), &tab.widget->deleteButton(),
                                               &tab.widget->infoButton(), &tab.widget->viewButton(),
                                               &tab.widget->saveButton()};
    const char* texts[] = {"New", "Delete", "Info", "View", "Save"};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->text(), texts[i]);
        // Only index 0, New, may be enabled: the other four act on entries, and the list is still
        // empty.
        EXPECT_EQ(buttons[i]->isEnabled(), i == 0) << texts[i];
        if (i > 0) {
            EXPECT_LT(buttons[i - 1]->x(), buttons[i]->x());
        }
    }
    EXPECT_TRUE(tab.widget->attributesEditor().isImmediate());
    EXPECT_FALSE(tab.widget->attributesEditor().isEnabled());
    EXPECT_LT(tab.list().y(), tab.widget->attributesEditor().y());
    EXPECT_LT(tab.widget->attributesEditor().y(), tab.widget->newButton().y());

    MapRequest request;
    request.accept = false;
    // The expectations about the dialog sit in a callback. Without this flag the test would pass
    // unnoticed if the dialog never opened.
    bool seen = false;
    request.inspect = [&seen](SVXDensityMappingDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.pointsTable().rowCount(), 0);
        EXPECT_EQ(dialog.maskTable().rowCount(), 0);
        // With no point set to choose, there is nothing to compute from, so OK stays off.
        EXPECT_FALSE(dialog.okButton().isEnabled());
    };
    newMap(tab, request);
    EXPECT_TRUE(seen);
    EXPECT_EQ(tab.list().topLevelItemCount(), 0);
    EXPECT_EQ(tab.widget->getGridBoxPainter(), nullptr);
}

TEST(SVXDensityMappingWidget, ANewMapIsListedAndTheGridBoxShowsWhileTheDialogIsOpen)
{
    CubeTab tab;
    // Cancels first and accepts second under the same name. The count of one after the loop
    // therefore also proves that the cancelled round added nothing.
    for (bool accept : {false, true}) {
        MapRequest request;
        request.points = {"cube"};
        request.name = "core";
        request.accept = accept;
        request.inspect = [&tab](SVXDensityMappingDialog& dialog) {
            const BoundingBoxPainterGL<float>* box = tab.widget->getGridBoxPainter();
            // Inside the lambda a failed ASSERT leaves only the lambda; the test itself goes on.
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(tab.shows(box));
            // Red and green full with no blue: the box is yellow.
            EXPECT_EQ(box->getColor()[0], 255);
            EXPECT_EQ(box->getColor()[1], 255);
            EXPECT_EQ(box->getColor()[2], 0);
            // Read from the open dialog's grid editor, so the box on the canvas is compared with
            // the grid as it is being edited and not with a stored one.
            const BoundingBox<float>& grid = dialog.configEditor().gridEditor().getGrid().getBoundingBox();
            for (int a = 0; a < 3; ++a) {
                EXPECT_EQ(box->getBoundingBox().min(a), grid.min(a));
                EXPECT_EQ(box->getBoundingBox().max(a), grid.max(a));
            }
            // The canvas is fitted to the box.
            EXPECT_GT(tab.canvas->getViewRadius(), 0.0f);
        };
        newMap(tab, request);
        // The box goes when the dialog closes, whichever way it closes, and leaves the canvas
        // empty, since a new map has no views of its own.
        EXPECT_EQ(tab.widget->getGridBoxPainter(), nullptr);
        EXPECT_TRUE(tab.canvas->getPainters().empty());
    }
    ASSERT_EQ(tab.list().topLevelItemCount(), 1);
    EXPECT_EQ(tab.map(0).text(0), "core");
    const SVXDensityMap& map = tab.mapData(0);
    EXPECT_EQ(map.getConfig().getName(), "core");
    const VoxelMatrix<float>& m = map.getVoxelMatrix();
    ASSERT_EQ(m.getSize1(), 10);
    ASSERT_EQ(m.getSize2(), 10);
    ASSERT_EQ(m.getSize3(), 10);
    // Counts: the corners' points fall in the first and the last cell.
    EXPECT_EQ(m(0, 0, 0), 1.0f);
    // The point at 10 lies on the upper edge, where 10 / 1 would give index 10, one past the end;
    // it is counted in the last cell, 9.
    EXPECT_EQ(m(9, 9, 9), 1.0f);
    EXPECT_EQ(m(2, 2, 2), 3.0f);
    EXPECT_EQ(m(3, 2, 2), 2.0f);
    EXPECT_EQ(m(5, 5, 5), 0.0f);

    // The next dialog offers the map's settings.
    MapRequest again;
    again.accept = false;
    again.inspect = [](SVXDensityMappingDialog& dialog) {
        // One entry is there even without maps, and "core" adds the second.
        ASSERT_EQ(dialog.configEditor().configureAsBox().count(), 2);
        EXPECT_EQ(dialog.configEditor().configureAsBox().itemText(1), "core");
    };
    newMap(tab, again);
}

TEST(SVXDensityMappingWidget, KernelAndPoissonMapsReportTheirProgressThroughTheTab)
{
    struct Case {
        // 0 is the histogram, 1 the kernel estimate and 2 the Poisson estimate.
        int method;
        std::vector<std::string> expected;
    };
    // The mask step is expected in both estimates though no mask is chosen here, and is absent for
    // the histogram.
    const std::string masks = "started Applying masks onto density map";
    const std::vector<Case> cases = {
        {0, {}},
        {1, {"started ", "progressed 1/2", "progressed 2/2", "finished ", masks}},
        {2, {"started Poisson density estimation", "progressed 0/10", "finished ", masks}}};
    CubeTab tab;
    for (const Case& c : cases) {
        // A fresh log for each case, so lines from an earlier method cannot satisfy a later one.
        ProgressLog log;
        tab.widget->addMonitor(log);
        MapRequest request;
        request.points = {"cube", "stack points"};
        request.method = c.method;
        newMap(tab, request);
        // The log dies at the end of this round, so it has to be taken off the widget first.
        tab.widget->removeMonitor(log);
        // Each line is searched for on its own: further progress lines are allowed and the order
        // is not checked.
        for (const std::string& line : c.expected)
            EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), line), log.lines.end()) << c.method << " " << line;
        if (c.expected.empty()) {
            EXPECT_TRUE(log.lines.empty());
        }
    }
    EXPECT_EQ(tab.list().topLevelItemCount(), 3);
}

TEST(SVXDensityMappingWidget, MasksLimitKernelMapsButNeverHistograms)
{
    CubeTab tab;
    // The two loops fix the rows used below: 0 histogram, 1 histogram with mask, 2 kernel, 3
    // kernel with mask.
    for (int method : {0, 1}) {
        for (bool masked : {false, true}) {
            MapRequest request;
            request.points = {"cube"};
            request.method = method;
            request.bandwidth = "2";
            if (masked) request.masks = {"hull"};
            newMap(tab, request);
        }
    }
    ASSERT_EQ(tab.list().topLevelItemCount(), 4);
    // The histogram's settings still record the chosen mask, although its matrix is the same as
    // without one.
    EXPECT_EQ(tab.mapData(1).getConfig().getMaskShapes().size(), 1u);
    EXPECT_TRUE(tab.mapData(0).getVoxelMatrix() == tab.mapData(1).getVoxelMatrix());
    // Rules out that the two histograms are equal merely because both are empty.
    EXPECT_GT(tab.mapData(0).getVoxelMatrix().range()[1], 0.0f);
    // Every cell centre lies outside the hull, far away.
    EXPECT_GT(tab.mapData(2).getVoxelMatrix().range()[1], 0.0f);
    // A maximum of zero means the mask cleared the whole matrix, as no cell centre lies inside the
    // hull.
    EXPECT_EQ(tab.mapData(3).getVoxelMatrix().range()[1], 0.0f);
}

TEST(SVXDensityMappingWidget, AFailedComputationShowsAnErrorAndListsNothing)
{
    CubeTab tab;
    QString shown;
    // Armed ahead of newMap, because the error box opens while the computation started by the
    // dialog's OK is being handled.
    windowtest::answerModal<QMessageBox>([&shown](QMessageBox& box) {
        shown = box.windowTitle() + ": " + box.text();
        box.accept();
    });
    MapRequest request;
    request.points = {"few"};
    request.method = 2;
    request.inspect = [](SVXDensityMappingDialog& dialog) {
        // More neighbours than the set has points.
        typeInto(dialog.configEditor().kdTreeEditor().neighbourRankBox(), "5");
    };
    newMap(tab, request);
    EXPECT_TRUE(shown.startsWith("Error: ")) << shown.toStdString();
    EXPECT_EQ(tab.list().topLevelItemCount(), 0);
    // The failed path has to clean up as the successful one does: no grid box left on the canvas
    // and no dialog left open.
    EXPECT_EQ(tab.widget->getGridBoxPainter(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(SVXDensityMappingWidget, ViewsPlaceTheVoxelsOfATenCubedMap)
{
    CubeTab tab;
    tab.cubeMap();
    ASSERT_EQ(tab.list().topLevelItemCount(), 1);
    // The fields after the view type (0 counts, 1 isosurface, 2 percentile) are the name, the
    // threshold and the percentile. A field the type does not use is passed only to reach the next
    // one.
    newView(tab, 0, {0, "counts"});
    newView(tab, 0, {1, "at one", "1"});
    newView(tab, 0, {1, "at three", "3"});
    newView(tab, 0, {2, "lowest", "0", "0"});
    newView(tab, 0, {2, "highest", "0", "100"});
    const SVXDensityMap& map = tab.mapData(0);
    ASSERT_EQ(map.getViews().size(), 5u);
    ASSERT_EQ(tab.map(0).childCount(), 5);
    const char* names[] = {"counts", "at one", "at three", "lowest", "highest"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tab.map(0).child(i)->text(0), names[i]);
        // Tree entries and the map's views must stay in the same order, since rows are used
        // elsewhere to reach views.
        EXPECT_EQ(SVXDensityMappingWidget::viewOf(*tab.map(0).child(i)), map.getViews()[i]);
        EXPECT_TRUE(tab.shows(map.getViews()[i]));
    }

    // Counts: the map's own matrix over the grid's box, whose cell centres are
    // 0.5, 1.5, ..., 9.5.
    auto* counts = dynamic_cast<VoxelMatrixPainterGL<float>*>(map.getViews()[0]);
    ASSERT_NE(counts, nullptr);
    // Compares addresses: the painter draws the map's own matrix and not a copy.
    EXPECT_EQ(counts->getVoxelMatrix(), &map.getVoxelMatrix());
    Grid<float> cells;
    cells.setBoundingBox(counts->boundingBox());
    cells.setSize(map.getVoxelMatrix().getSize());
    for (int a = 0; a < 3; ++a) {
        const Vector<float> centres = cells.centers(a);
        ASSERT_EQ(centres.getSize(), 10);
        // Ten cells over [0, 10] are 1 wide, so centre i is at i + 0.5.
        for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(centres[i], 0.5f + static_cast<float>(i)) << a;
    }

    // Surfaces: voxel i at 10 i / 9. At level 1 the surface passes through the
    // voxels of the corner cells themselves: from 0 to 10 on every axis.
    const TriMesh<float>& one = meshOf(map.getViews()[1]);
    ASSERT_GT(one.getNumVertices(), 0);
    const BoundingBox<float> extent = one.boundingBox();
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(extent.min(a), 0.0f, 1e-5f) << a;
        EXPECT_NEAR(extent.max(a), 10.0f, 1e-5f) << a;
    }
    // This mesh is in voxel indices, 0 to 9. The view stretches them over the box by 10 / 9, which
    // puts voxel 0 at 0 and voxel 9 at 10. Unlike the counts view, surfaces place the outer voxels
    // on the box's faces and not half a cell inside.
    TriMesh<float> indexed = MarchingCubes<float>().buildMesh(map.getVoxelMatrix(), 1.0f, true);
    ASSERT_EQ(indexed.getNumVertices(), one.getNumVertices());
    for (int v = 0; v < one.getNumVertices(); ++v)
        for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(one.vertex(v)[a], indexed.vertex(v)[a] * (10.0f / 9.0f));

    // Percentiles 0 and 100 of the densities at the points: counts 1 and 3.
    const TriMesh<float>& three = meshOf(map.getViews()[2]);
    // Shows that levels 1 and 3 give different meshes, without which the next two comparisons
    // would prove little.
    EXPECT_FALSE(sameVertices(one, three));
    // The densities at the seven points are 1, 1, 2, 2, 3, 3, 3. Percentile 0 is their minimum, 1,
    // and not the 0 of the empty cells, which have no point; percentile 100 is 3.
    EXPECT_TRUE(sameVertices(meshOf(map.getViews()[3]), one));
    EXPECT_TRUE(sameVertices(meshOf(map.getViews()[4]), three));

    // Each view has a colour of its own, each component from 0 to 254.
    std::set<std::vector<int>> colours;
    for (PainterGL<float>* view : map.getViews()) {
        // The two painter types are asked separately for their attributes, as the views are held
        // as plain PainterGL pointers. Exactly one of the casts is expected to succeed.
        ShapePainterAttributesGL attributes;
        if (auto* c = dynamic_cast<VoxelMatrixPainterGL<float>*>(view)) attributes = c->getAttributes();
        if (auto* s = dynamic_cast<TriMeshPainterGL<float>*>(view)) {
            attributes = s->getAttributes();
            EXPECT_EQ(attributes.getDisplayMode(), DisplaySurface);
        }
        ASSERT_TRUE(attributes.useColor());
        const Vector<int>& c = attributes.getColor();
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(c[k], 0);
            EXPECT_LE(c[k], 254);
        }
        colours.insert({c[0], c[1], c[2]});
    }
    // Asks only for two different colours among the five views, so two views that share a colour
    // do not fail the test.
    EXPECT_GT(colours.size(), 1u);
    windowtest::screenshot(tab.host, "density-map-views", 20);
}

TEST(SVXDensityMappingWidget, SurfacesOfAThresholdBelowTheMinimumCloseAroundTheVolume)
{
    CubeTab tab;
    MapRequest request;
    request.points = {"cube", "stack points"};
    // Cells 2 wide give 5 voxels per axis. Stretched over [0, 10] they are 10 / (5 - 1) = 2.5
    // apart, the margin used below.
    request.resolution = "2";
    newMap(tab, request);
    // Counts are never negative, so at threshold 0 no voxel falls below the level.
    newView(tab, 0, {1, "all", "0"});
    const SVXDensityMap& map = tab.mapData(0);
    // Every voxel is inside: the surface passes between the outermost voxels and the
    // outside, less than one voxel spacing (10 / 4) beyond the box.
    const BoundingBox<float>& box = map.getConfig().getGrid().getBoundingBox();
    const TriMesh<float>& all = meshOf(map.getViews()[0]);
    ASSERT_GT(all.getNumTriangles(), 0u);
    const BoundingBox<float> extent = all.boundingBox();
    // Checks both sides of each face: the surface must reach the box, within rounding, yet stay
    // less than one voxel spacing away from it.
    for (int a = 0; a < 3; ++a) {
        EXPECT_LE(extent.min(a), box.min(a) + 1e-4f) << a;
        EXPECT_GT(extent.min(a), box.min(a) - 2.5f) << a;
        EXPECT_GE(extent.max(a), box.max(a) - 1e-4f) << a;
        EXPECT_LT(extent.max(a), box.max(a) + 2.5f) << a;
    }
    // The sign of a mesh's volume depends on which way its triangles turn, hence the absolute
    // value. At least 900 of the box's 1000 must be enclosed, which an open or partly missing
    // surface is unlikely to give.
    EXPECT_GT(std::fabs(all.volume()), 0.9f * 10 * 10 * 10);
    // A level above the maximum: listed, nothing drawn.
    newView(tab, 0, {1, "none", "99"});
    ASSERT_EQ(map.getViews().size(), 2u);
    // The view exists and holds a mesh without vertices; it is not refused.
    EXPECT_EQ(meshOf(map.getViews()[1]).getNumVertices(), 0);
}

TEST(SVXDensityMappingWidget, TheViewDialogStartsFromTheLastAcceptedSettings)
{
    CubeTab tab;
    tab.cubeMap();
    ViewRequest first{1, "core", "3.5"};
    // Runs before the request's values are entered, so it sees the defaults of a first dialog.
    // Counts needs neither number, so both boxes are disabled.
    first.inspect = [](SVXDensityMapViewDialog& dialog) {
        const SVXDensityMapViewConfigEditor& editor = dialog.editor();
        EXPECT_EQ(editor.nameField().text(), "Density map view");
        EXPECT_EQ(editor.displayBox().currentText(), "Counts");
        EXPECT_EQ(editor.thresholdBox().value(), 0.0);
        EXPECT_EQ(editor.percentileBox().value(), 50.0);
        EXPECT_FALSE(editor.thresholdBox().isEnabled());
        EXPECT_FALSE(editor.percentileBox().isEnabled());
        // 0 comes from the empty cells and 3 from the cell with three points.
        EXPECT_EQ(editor.rangeLabel().text(), "(Density range: 0-3)");
        EXPECT_EQ(dialog.parent(), nullptr);
    };
    newView(tab, 0, first);
    EXPECT_EQ(tab.widget->getViewConfig().getName(), "core");
    ViewRequest second;
    // Cancelling the second dialog shows that it only reads the remembered settings and that a
    // rejected dialog does not change them.
    second.accept = false;
    second.inspect = [](SVXDensityMapViewDialog& dialog) {
        const SVXDensityMapViewConfigEditor& editor = dialog.editor();
        EXPECT_EQ(editor.nameField().text(), "core");
        EXPECT_EQ(editor.displayBox().currentText(), "Isosurfaces");
        EXPECT_EQ(editor.thresholdBox().value(), 3.5);
        // Enabled now, because the remembered type is the one that uses the threshold.
        EXPECT_TRUE(editor.thresholdBox().isEnabled());
    };
    newView(tab, 0, second);
    // Cancelled: no view, the settings stay.
    EXPECT_EQ(tab.map(0).childCount(), 1);
    EXPECT_EQ(tab.widget->getViewConfig().getName(), "core");
    EXPECT_EQ(tab.widget->getViewConfig().getViewType(), "Isosurfaces");
}

TEST(SVXDensityMappingWidget, ButtonsAndEditorFollowTheSelection)
{
    CubeTab tab;
    tab.cubeMap();
    tab.cubeMap();
    newView(tab, 0, {0, "counts"});
    newView(tab, 0, {1, "surface", "1"});
    // These pointers stay valid as the test only changes the selection and adds or removes no
    // entries after this.
    QTreeWidgetItem* map = &tab.map(0);
    QTreeWidgetItem* other = &tab.map(1);
    QTreeWidgetItem* counts = map->child(0);
    QTreeWidgetItem* surface = map->child(1);
    struct Case {
        const char* what;
        std::vector<QTreeWidgetItem*> entries;
        // The expected states of Delete, View and Save and of the attributes editor, in that
        // order.
        bool remove, view, save, editor;
    };
    // The pattern behind the rows: Delete needs a selection, View and Save need exactly one map
    // and nothing else, and the editor needs at least one surface view, whatever is selected with
    // it.
    const Case cases[] = {{"map", {map}, true, true, true, false},
                          {"counts view", {counts}, true, false, false, false},
                          {"surface view", {surface}, true, false, false, true},
                          {"map and counts view", {map, counts}, true, false, false, false},
                          {"map and surface view", {map, surface}, true, false, false, true},
                          {"two maps", {map, other}, true, false, false, false},
                          {"nothing", {}, false, false, false, false}};
    for (const Case& c : cases) {
        selectEntries(tab, c.entries);
        // Makes sure the selection really took effect; otherwise a row could pass on the state
        // left by the row before.
        ASSERT_EQ(tab.list().selectedItems().size(), static_cast<int>(c.entries.size())) << c.what;
        EXPECT_EQ(tab.widget->deleteButton().isEnabled(), c.remove) << c.what;
        EXPECT_EQ(tab.widget->viewButton().isEnabled(), c.view) << c.what;
        EXPECT_EQ(tab.widget->saveButton().isEnabled(), c.save) << c.what;
        EXPECT_EQ(tab.widget->attributesEditor().isEnabled(), c.editor) << c.what;
        // Info stays off for all seven selections.
        EXPECT_FALSE(tab.widget->infoButton().isEnabled()) << c.what;
    }
}

TEST(SVXDensityMappingWidget, EditedAttributesReachEverySelectedSurface)
{
    CubeTab tab;
    tab.cubeMap();
    newView(tab, 0, {1, "first", "1"});
    newView(tab, 0, {1, "second", "1"});
    auto* first = dynamic_cast<TriMeshPainterGL<float>*>(tab.mapData(0).getViews()[0]);
    auto* second = dynamic_cast<TriMeshPainterGL<float>*>(tab.mapData(0).getViews()[1]);
    ASSERT_TRUE(first && second);
    // Attributes are read, changed and set back as a whole, so the line width and display mode
    // that the view had are kept.
    auto recolour = [](TriMeshPainterGL<float>& p, int r, int g, int b) {
        ShapePainterAttributesGL a = p.getAttributes();
        a.setColor(rgbOf(r, g, b));
        p.setAttributes(a);
    };
    recolour(*first, 10, 20, 30);
    recolour(*second, 200, 100, 50);

    selectEntries(tab, {tab.map(0).child(0), tab.map(0).child(1)});
    const ShapePainterAttributesGL shown = tab.widget->attributesEditor().getAttributes();
    ASSERT_TRUE(shown.useColor());
    // With two views selected the editor shows the attributes of the second one: red is 200, not
    // the first view's 10.
    EXPECT_EQ(shown.getColor()[0], 200);

    // Only the line width is edited, but the editor hands over its full set of attributes. The
    // first view therefore also loses its colour 10, 20, 30 and takes 200, 100, 50 from the
    // second.
    typeInto(tab.widget->attributesEditor().lineWidthBox(), "4");
    for (TriMeshPainterGL<float>* p : {first, second}) {
        EXPECT_EQ(p->getAttributes().getLineWidth(), 4.0f);
        EXPECT_EQ(p->getAttributes().getColor()[0], 200);
        EXPECT_EQ(p->getAttributes().getColor()[1], 100);
        EXPECT_EQ(p->getAttributes().getDisplayMode(), DisplaySurface);
    }
}

TEST(SVXDensityMappingWidget, DeletesViewsAndMapsOnceEach)
{
    CubeTab tab;
    tab.cubeMap();
    tab.cubeMap();
    // One view of each type on the first map; with the one on the second map the canvas holds 3 +
    // 1 = 4 painters.
    for (int type : {0, 1, 2}) newView(tab, 0, {type, "v", "1", "50"});
    newView(tab, 1, {1, "kept", "1"});
    ASSERT_EQ(tab.canvas->getPainters().size(), 4u);

    // One view alone.
    PainterGL<float>* middle = tab.mapData(0).getViews()[1];
    selectEntries(tab, {tab.map(0).child(1)});
    QTest::mouseClick(&tab.widget->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(tab.map(0).childCount(), 2);
    EXPECT_EQ(tab.mapData(0).getViews().size(), 2u);
    EXPECT_FALSE(tab.shows(middle));
    // Deleting leaves nothing selected, so the button turns itself off again.
    EXPECT_FALSE(tab.widget->deleteButton().isEnabled());

    // A map with one of its views: the view first, then the map with the other.
    selectEntries(tab, {&tab.map(0), tab.map(0).child(1)});
    QTest::mouseClick(&tab.widget->deleteButton(), Qt::LeftButton);
    ASSERT_EQ(tab.list().topLevelItemCount(), 1);
    // The second map has moved up to row 0, and its view is the only painter left.
    EXPECT_EQ(tab.map(0).child(0)->text(0), "kept");
    ASSERT_EQ(tab.canvas->getPainters().size(), 1u);
    EXPECT_EQ(tab.canvas->getPainters()[0], tab.mapData(0).getViews()[0]);
    EXPECT_FALSE(tab.widget->viewButton().isEnabled());
    EXPECT_FALSE(tab.widget->attributesEditor().isEnabled());
}

TEST(SVXDensityMappingWidget, SavesTheMatrixAndOneMeshFilePerSurfaceView)
{
    TempDir dir;
    CubeTab tab;
    tab.cubeMap();
    newView(tab, 0, {0, "counts"});
    newView(tab, 0, {1, "surface", "1"});
    newView(tab, 0, {2, "percentile", "0", "100"});
    const SVXDensityMap& map = tab.mapData(0);
    // The name has a letter outside ASCII, written as its two UTF-8 bytes, so that the conversion
    // between Qt's strings and file names is tested too. A hex escape runs on over hex digits; it
    // ends here because p is not one.
    const std::string base = dir.file("m\xc3\xa4p.vm");
    auto answerSave = [&base] {
        windowtest::answerModal<QFileDialog>([base](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Save density map");
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_TRUE(dialog.nameFilters().contains("Voxel matrices (*.vm)"));
            // Looked up when the dialog opens, not when the answer is armed. The question comes
            // only if the file exists, so without it no box would use up the answer.
            if (std::filesystem::exists(base))
                windowtest::answerModal<QMessageBox>([](QMessageBox& question) {
                    question.button(QMessageBox::Yes)->click();
                });
            windowtest::chooseFile(dialog, QFile::decodeName(base.c_str()));
            static_cast<QDialog&>(dialog).accept();
        });
    };

    // A cancelled dialog writes nothing.
    selectEntries(tab, {&tab.map(0)});
    windowtest::answerModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    QTest::mouseClick(&tab.widget->saveButton(), Qt::LeftButton);
    // An empty directory rules out that a file is created before the user has chosen a name.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    answerSave();
    QTest::mouseClick(&tab.widget->saveButton(), Qt::LeftButton);
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files.insert(entry.path().filename());
    // The number in a mesh file's name is the view's place in the map's list. View 0 shows counts
    // and has no mesh, so there is no "-00" and the surfaces get 01 and 02.
    EXPECT_EQ(files, (std::set<std::string>{"m\xc3\xa4p.vm", "m\xc3\xa4p.vm-01.tm", "m\xc3\xa4p.vm-02.tm"}));
    EXPECT_TRUE(VoxelMatrix<float>(base) == map.getVoxelMatrix());
    for (int i : {1, 2}) {
        const TriMesh<float> read(base + "-0" + std::to_string(i) + ".tm");
        const TriMesh<float>& shown = meshOf(map.getViews()[static_cast<std::size_t>(i)]);
        EXPECT_EQ(read.getNumVertices(), shown.getNumVertices());
        EXPECT_EQ(read.getNumTriangles(), shown.getNumTriangles());
    }

    // Again over the earlier files: the one answer covers the map and its surfaces, and
    // all of them are replaced.
    { std::ofstream(base, std::ios::trunc) << "old"; }
    { std::ofstream(base + "-01.tm", std::ios::trunc) << "old"; }
    answerSave();
    {
        // Would catch and record an error box, which otherwise would keep the click from
        // returning.
        WriteErrors errors;
        QTest::mouseClick(&tab.widget->saveButton(), Qt::LeftButton);
        EXPECT_EQ(errors.shown, std::vector<QString>{});
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(VoxelMatrix<float>(base) == map.getVoxelMatrix());
    // Each surface file is the mesh's own shape file.
    TempDir reference;
    for (int i : {1, 2}) {
        const std::string own = reference.file("mesh" + std::to_string(i) + ".tm");
        meshOf(map.getViews()[static_cast<std::size_t>(i)]).save(own, false);
        // Compared byte for byte with a file the mesh writes by itself, so the save may add
        // nothing and leave nothing of the old content.
        EXPECT_EQ(slurp(base + "-0" + std::to_string(i) + ".tm"), slurp(own)) << i;
    }
    std::set<std::string> again;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) again.insert(entry.path().filename());
    // The same names as after the first save, so replacing leaves no temporary files behind.
    EXPECT_EQ(again, files);
}

// A surface file that cannot be replaced (a directory in its place) stops the save
// before any file changes: the earlier map and surfaces stay whole, whichever of the
// surfaces fails, and the error names it.
TEST(SVXDensityMappingWidget, AFailedSurfaceLeavesTheEarlierFilesWhole)
{
    CubeTab tab;
    tab.cubeMap();
    newView(tab, 0, {1, "surface", "1"});
    newView(tab, 0, {1, "surface", "2"});
    selectEntries(tab, {&tab.map(0)});
    // Each of the two surfaces is blocked in turn. With the second one blocked, the first could
    // already have been replaced by the time the failure shows, which the content checks would
    // reveal.
    for (const char* blocked : {"-00.tm", "-01.tm"}) {
        SCOPED_TRACE(blocked);
        TempDir dir;
        const std::string base = dir.file("m.vm");
        std::set<std::string> before;
        for (const char* suffix : {"", "-00.tm", "-01.tm"}) {
            const std::string file = base + suffix;
            // A directory of that name cannot be replaced by a file, so this makes the failure
            // without changing permissions.
            if (std::string(suffix) == blocked) std::filesystem::create_directory(file);
            else std::ofstream(file) << "old" << suffix;
            before.insert(std::filesystem::path(file).filename());
        }
        chooseSaveName(base, [] {
            windowtest::answerModal<QMessageBox>([](QMessageBox& question) { question.button(QMessageBox::Yes)->click(); });
        });
        // Has to be alive during the click, since the error box opens within it. The replace
        // question has another title and is left to its own answer.
        WriteErrors errors;
        QTest::mouseClick(&tab.widget->saveButton(), Qt::LeftButton);
        // One box for the whole save, not one for each file.
        ASSERT_EQ(errors.shown.size(), 1u);
        const QString& shown = errors.shown.front();
        EXPECT_TRUE(shown.contains(QFile::decodeName((base + blocked).c_str()))) << shown.toStdString();
        for (const char* suffix : {"", "-00.tm", "-01.tm"}) {
            if (std::string(suffix) == blocked) EXPECT_TRUE(std::filesystem::is_directory(base + suffix));
            else EXPECT_EQ(slurp(base + suffix), std::string("old") + suffix);
        }
        std::set<std::string> after;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) after.insert(entry.path().filename());
        // The same entries as before, so files written on the way to the failure have been removed
        // again.
        EXPECT_EQ(after, before);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// With no earlier map no question is asked, so a surface file of that name already
// there is not replaced: the save stops and writes nothing.
TEST(SVXDensityMappingWidget, ASurfaceFileOfANewMapIsNotReplacedUnasked)
{
    CubeTab tab;
    tab.cubeMap();
    newView(tab, 0, {1, "surface", "1"});
    selectEntries(tab, {&tab.map(0)});
    TempDir dir;
    const std::string base = dir.file("m.vm");
    std::ofstream(base + "-00.tm") << "old-00";
    // Nothing to arm: the map's own file does not exist, so the dialog asks no question.
    chooseSaveName(base, [] {});
    WriteErrors errors;
    QTest::mouseClick(&tab.widget->saveButton(), Qt::LeftButton);
    ASSERT_EQ(errors.shown.size(), 1u);
    const QString& shown = errors.shown.front();
    EXPECT_TRUE(shown.contains(QStringLiteral("File already exists"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QFile::decodeName((base + "-00.tm").c_str()))) << shown.toStdString();
    // The map itself must be missing as well; a matrix without its surfaces would be half a save.
    EXPECT_FALSE(std::filesystem::exists(base));
    EXPECT_EQ(slurp(base + "-00.tm"), "old-00");
    // The braces make a default directory iterator, which marks the end, so the distance is the
    // number of entries: just the old surface file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Return and Escape on the question about replacing the map answer No: the map and
// its surfaces stay, and the dialog that comes back is cancelled.
TEST(SVXDensityMappingWidget, ReturnOrEscapeOnTheReplaceQuestionKeepsTheMapAndItsSurfaces)
{
    TempDir dir;
    CubeTab tab;
    tab.cubeMap();
    newView(tab, 0, {1, "surface", "1"});
    selectEntries(tab, {&tab.map(0)});
    const std::string base = dir.file("m.vm");
    std::ofstream(base) << "old";
    std::ofstream(base + "-00.tm") << "old-00";
    // Both keys can use the same files because neither round may change them.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Escape");
        // Shared, since it is filled in by a callback during the click and read by the test
        // afterwards.
        auto pressed = std::make_shared<questionkeys::Pressed>();
        pressed->screenshot = QStringLiteral("density-map-replace-question");
        chooseSaveName(base, [key, pressed] {
            questionkeys::pressOnNextBox(key, QMessageBox::No, pressed, [] {
                // After No the save dialog stays in use and needs a second answer. It is rejected
                // here, for otherwise the click would never return.
                windowtest::answerModal<QFileDialog>([](QFileDialog& again) { again.reject(); });
            });
        });
        QTest::mouseClick(&tab.widget->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(pressed->asked);
        EXPECT_EQ(pressed->text, "m.vm already exists.\nDo you want to replace it?");
        EXPECT_EQ(pressed->button, QMessageBox::No);
        EXPECT_EQ(slurp(base), "old");
        EXPECT_EQ(slurp(base + "-00.tm"), "old-00");
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// A name typed without a suffix is saved with ".vm", the meshes named after it; a
// name with a suffix keeps it.
TEST(SVXDensityMappingWidget, ANameWithoutSuffixGetsVm)
{
    TempDir dir;
    CubeTab tab;
    tab.cubeMap();
    newView(tab, 0, {1, "surface", "1"});
    const SVXDensityMap& map = tab.mapData(0);
    selectEntries(tab, {&tab.map(0)});
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {{"map", "map.vm"}, {"other.matrix", "other.matrix"}};
    for (const auto& k : cases) {
        const QString typed = QFile::decodeName(dir.file(k.typed).c_str());
        windowtest::answerModal<QFileDialog>([typed](QFileDialog& dialog) {
            windowtest::chooseFile(dialog, typed);
            static_cast<QDialog&>(dialog).accept();
        });
        QTest::mouseClick(&tab.widget->saveButton(), Qt::LeftButton);
        const std::string saved = dir.file(k.saved);
        // Stops the test here if the name came out differently, before the file is read as a
        // matrix.
        ASSERT_TRUE(std::filesystem::exists(saved)) << k.saved;
        EXPECT_TRUE(VoxelMatrix<float>(saved) == map.getVoxelMatrix());
        // The number is appended to the full saved name, suffix included, giving "map.vm-00.tm".
        EXPECT_TRUE(std::filesystem::exists(saved + "-00.tm")) << k.saved;
    }
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files.insert(entry.path().filename());
    EXPECT_EQ(files, (std::set<std::string>{"map.vm", "map.vm-00.tm", "other.matrix", "other.matrix-00.tm"}));
}

TEST(SVXDensityMappingWidget, ANewRunDropsTheMapsWithTheirViews)
{
    CubeTab tab;
    tab.cubeMap();
    newView(tab, 0, {0, "counts"});
    newView(tab, 0, {2, "percentile", "0", "50"});
    ASSERT_EQ(tab.canvas->getPainters().size(), 2u);

    // An empty run is enough to drop the maps: their views leave the canvas and the buttons fall
    // back to their state without a selection.
    tab.widget->setPainters({});
    EXPECT_EQ(tab.list().topLevelItemCount(), 0);
    EXPECT_TRUE(tab.canvas->getPainters().empty());
    EXPECT_FALSE(tab.widget->deleteButton().isEnabled());
    EXPECT_FALSE(tab.widget->viewButton().isEnabled());

    // The next run's shapes are offered.
    CubeRun next;
    tab.widget->setPainters(next.run.painters());
    MapRequest fresh;
    fresh.accept = false;
    fresh.inspect = [](SVXDensityMappingDialog& dialog) {
        // Shapes added under a group, "stack points" and "mean hull", are offered next to the
        // ungrouped ones. The two surfaces appear only as masks and the point sets only as points.
        EXPECT_EQ(names(dialog.pointsTable()), (QStringList{"cube", "few", "stack points"}));
        EXPECT_EQ(names(dialog.maskTable()), (QStringList{"hull", "mean hull"}));
        // Back to the single entry that needs no map: the dropped map's settings are no longer
        // offered.
        EXPECT_EQ(dialog.configEditor().configureAsBox().count(), 1);
    };
    newMap(tab, fresh);
}

namespace {

// Presses Cancel of the progress dialog at the first progress it sees, after a
// screenshot of it.
class ProgressCanceler : public ProgressMonitor
{
public:
    // Called from within the computation, while the progress dialog is the active modal widget.
    // That is the moment a user could press Cancel.
    void subjectProgressed(unsigned int, unsigned int) override
    {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        // Progress reported before the dialog is up is skipped and a later report tried; once
        // pressed, nothing more is done.
        if (!dialog || pressed) return;
        title = dialog->windowTitle();
        windowtest::screenshot(*dialog, QStringLiteral("density-map-progress"));
        // QProgressDialog has no getter for its Cancel button, so it is found among the dialog's
        // children.
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) button->click();
        pressed = true;
    }
    bool pressed = false;
    QString title;
};

} // namespace

// New maps are proposed unique names; a map computed through the progress dialog is
// not added when its Cancel is pressed.
TEST(SVXDensityMappingWidget, MapsGetUniqueNamesAndACancelledMapIsNotAdded)
{
    CubeTab tab;
    QStringList proposed;
    for (int i = 0; i < 3; ++i) {
        // Answers the dialog directly instead of through newMap, so that the proposed name is read
        // and then accepted untouched.
        windowtest::answerModal<SVXDensityMappingDialog>([&proposed](SVXDensityMappingDialog& dialog) {
            proposed << dialog.nameField().text();
            selectShapes(dialog.pointsTable(), {"cube"});
            QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(&tab.widget->newButton(), Qt::LeftButton);
        QApplication::processEvents();
    }
    // The first name has no number and the next ones count from 2. Each accepted map has to be in
    // the list before the next name is proposed.
    EXPECT_EQ(proposed, (QStringList{"densityMap", "densityMap 2", "densityMap 3"}));
    ASSERT_EQ(tab.list().topLevelItemCount(), 3);
    EXPECT_EQ(tab.list().topLevelItem(1)->text(0), QStringLiteral("densityMap 2"));

    // Only these two methods can be tried: the histogram reports no progress, so the canceler
    // would never be called.
    for (const int method : {1, 2}) {
        SCOPED_TRACE(method);
        ProgressCanceler canceler;
        tab.widget->addMonitor(canceler);
        MapRequest request;
        request.points = {"cube", "stack points"};
        request.method = method;
        request.name = "canceled";
        newMap(tab, request);
        // The canceler ends with this round and must not stay registered on the widget.
        tab.widget->removeMonitor(canceler);
        // Without this check a computation that never showed its dialog would look like a
        // cancelled one only if it also failed to add its map, and the reason would stay hidden.
        EXPECT_TRUE(canceler.pressed);
        EXPECT_EQ(canceler.title, QStringLiteral("Density map"));
        EXPECT_EQ(tab.list().topLevelItemCount(), 3);
    }
    // Not cancelled, the same request adds its map.
    MapRequest request;
    // The counterpart to the cancelled rounds: the same points and kernel method now bring the
    // list from 3 to 4, so it was Cancel that kept the earlier maps out.
    request.points = {"cube", "stack points"};
    request.method = 1;
    newMap(tab, request);
    EXPECT_EQ(tab.list().topLevelItemCount(), 4);
}

}  // namespace svxdensitymappingwidget_test
