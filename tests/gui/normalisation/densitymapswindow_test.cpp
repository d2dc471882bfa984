#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include "foundation/lengthunit.h"
#include "geometry/boundingbox.h"
#include "geometry/grid.h"
#include "gui/framework/svxprogressproxy.h"
#include "gui/framework/svxstack.h"
#include "gui/normalisation/svxdensitymap.h"
#include "gui/normalisation/svxdensitymappingdialog.h"
#include "gui/normalisation/svxdensitymappingwidget.h"
#include "gui/normalisation/svxfusionwindow.h"
#include "gui/normalisation/svxfusionwindowmediator.h"
#include "gui/normalisation/svxfusionwindowshapetable.h"
#include "imaging/voxelcalibration.h"
#include "imaging/voxelmatrix.h"
#include "render/viewercanvasgl.h"
#include "tests/common/tempdir.h"
#include "tests/gui/normalisation/densitytab.h"
#include "tests/gui/normalisation/fusionwindowfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace densitymapswindow_test {

using fusionwindowtest::FusionWindowTest;

namespace {

bool shows(const ViewerCanvasGL& canvas, const PainterGL<float>* painter)
{
    const auto& list = canvas.getPainters();
    return std::find(list.begin(), list.end(), painter) != list.end();
}

} // namespace

TEST_F(FusionWindowTest, DensityMapsTabMapsTheShapesOfTheCurrentRun)
{
    openTwo();
    SVXFusionWindow& w = newWindow();
    SVXDensityMappingWidget& tab = w.densityMappingWidget();
    ASSERT_EQ(w.tabWidget().tabText(1), "Density maps");
    EXPECT_TRUE(w.tabWidget().widget(1)->isAncestorOf(&tab));
    EXPECT_TRUE(tab.getPainters().empty());

    startRun(w, chooseAllAndAccept());
    waitDisplaying(w);
    EXPECT_EQ(tab.getPainters(), w.mediator().getPainters());

    // The points "P" of the second stack, by the kernel: its progress reaches the
    // window's relay; the grid's box is drawn in the window's canvas meanwhile.
    QSignalSpy started(&w.mediator().progressRelay(), &SVXProgressProxy::started);
    bool boxShown = false;
    densityfixture::MapRequest request;
    request.points = {"P"};
    request.method = 1;
    request.bandwidth = "5";
    request.resolution = "4";
    request.name = "points";
    request.inspect = [&](SVXDensityMappingDialog& dialog) {
        EXPECT_EQ(dialog.pointsTable().rowCount(), 1);
        // Every closed mesh of the run: the contours' surfaces of both stacks and the means.
        EXPECT_EQ(dialog.maskTable().rowCount(), w.shapeTable().rowCount() - 1);
        boxShown = tab.getGridBoxPainter() && shows(w.canvas(), tab.getGridBoxPainter());
    };
    densityfixture::newMap(tab, request);
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(tab.getGridBoxPainter(), nullptr);
    ASSERT_EQ(tab.mapList().topLevelItemCount(), 1);
    EXPECT_GE(started.count(), 2);
    const SVXDensityMap& map = *SVXDensityMappingWidget::mapOf(*tab.mapList().topLevelItem(0));
    EXPECT_GT(map.getVoxelMatrix().range()[1], 0.0f);

    densityfixture::newView(tab, 0, {2, "half", "0", "50"});
    ASSERT_EQ(map.getViews().size(), 1u);
    EXPECT_TRUE(shows(w.canvas(), map.getViews()[0]));
    w.tabWidget().setCurrentIndex(1);
    windowtest::screenshot(w, "density-maps-window", 20);

    // A cancelled new run keeps the maps; an accepted one clears them with the shapes they point to.
    startRun(w, [](SVXFusionConfigDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(tab.mapList().topLevelItemCount(), 1);
    EXPECT_FALSE(tab.getPainters().empty());
    EXPECT_TRUE(shows(w.canvas(), map.getViews()[0]));
    startRun(w, chooseAllAndAccept());
    EXPECT_EQ(tab.mapList().topLevelItemCount(), 0);
    EXPECT_TRUE(tab.getPainters().empty());
    EXPECT_TRUE(w.canvas().getPainters().empty());
    waitDisplaying(w);
}

// A map of points in micrometres at a resolution of 2 um, saved from the tab: the
// file's header (48 bytes: three zero marks, version, type code, three sizes, the
// unit's power of ten, three float voxel sizes) states micrometres and 2 um voxels,
// so that the file read back spans the map's box.
TEST_F(FusionWindowTest, ASavedMapStatesItsVoxelsInTheStacksUnit)
{
    LengthUnit micrometre;
    micrometre.setScale(-6);
    for (SVXStack* stack : openTwo()) stack->setLengthUnit(micrometre);
    SVXFusionWindow& w = newWindow();
    SVXDensityMappingWidget& tab = w.densityMappingWidget();
    startRun(w, chooseAllAndAccept());
    waitDisplaying(w);
    densityfixture::MapRequest request;
    request.points = {"P"};
    request.resolution = "2";
    request.name = "points";
    densityfixture::newMap(tab, request);
    ASSERT_EQ(tab.mapList().topLevelItemCount(), 1);
    const SVXDensityMap& map = *SVXDensityMappingWidget::mapOf(*tab.mapList().topLevelItem(0));

    TempDir dir;
    const std::string file = dir.file("points.vm");
    densityfixture::selectEntries(tab, {tab.mapList().topLevelItem(0)});
    windowtest::answerModal<QFileDialog>([&file](QFileDialog& dialog) {
        windowtest::chooseFile(dialog, QFile::decodeName(file.c_str()));
        static_cast<QDialog&>(dialog).accept();
    });
    QTest::mouseClick(&tab.saveButton(), Qt::LeftButton);

    std::ifstream in(file, std::ios::binary);
    char header[48] = {};
    ASSERT_TRUE(in.read(header, sizeof header));
    const auto word = [&header](int offset) {
        std::int32_t v;
        std::memcpy(&v, header + offset, 4);
        return v;
    };
    const auto real = [&header](int offset) {
        float v;
        std::memcpy(&v, header + offset, 4);
        return v;
    };
    EXPECT_EQ(word(0), 0);
    EXPECT_EQ(word(4), 0);
    EXPECT_EQ(word(8), 0);
    EXPECT_EQ(word(12), 1);
    EXPECT_EQ(word(16), 5);
    const Grid<float>& grid = map.getConfig().getGrid();
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(word(20 + 4 * a), grid.getSize()[a]);
        EXPECT_NEAR(real(36 + 4 * a), 2.0f, 1e-5f) << "axis " << a;
    }
    EXPECT_EQ(word(32), -6);

    const VoxelMatrix<float> read(file);
    EXPECT_EQ(read.getVoxelCalibration().getLengthUnit(), micrometre);
    const BoundingBox<float>& box = grid.getBoundingBox();
    const int sizes[] = {read.getSize1(), read.getSize2(), read.getSize3()};
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(sizes[a] * read.getVoxelCalibration().getVoxelSize()[a], box.width(a), 1e-3)
            << "axis " << a;
}

}  // namespace densitymapswindow_test
