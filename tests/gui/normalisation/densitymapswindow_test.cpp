#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include "gui/framework/svxprogressproxy.h"
#include "gui/normalisation/svxdensitymap.h"
#include "gui/normalisation/svxdensitymappingdialog.h"
#include "gui/normalisation/svxdensitymappingwidget.h"
#include "gui/normalisation/svxfusionwindow.h"
#include "gui/normalisation/svxfusionwindowmediator.h"
#include "gui/normalisation/svxfusionwindowshapetable.h"
#include "render/viewercanvasgl.h"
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

}  // namespace densitymapswindow_test
