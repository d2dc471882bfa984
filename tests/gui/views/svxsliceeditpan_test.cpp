#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "tests/gui/qtprinters.h"
#include "tests/gui/views/sliceeditfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxsliceeditpan_test {

// A pan with the space bar held takes the whole drag: no selection box is left on
// the image, whenever the space bar went down.

namespace {

using namespace sliceedit;
using stackfixture::addItem;
using stackfixture::addModel;

// Pixels of the frame in the selection colour (the outline of a selection box).
int selectionPixels(const QImage& frame)
{
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (windowtest::near(frame, x, y, SVXPreferences::getSelectionColor(), 2)) ++n;
    return n;
}

class SliceEditPan : public SliceEditTest
{
protected:
    void spaceDown() { QTest::keyPress(&canvas(), Qt::Key_Space); }
    void spaceUp() { QTest::keyRelease(&canvas(), Qt::Key_Space); }
};

TEST_F(SliceEditPan, LeavesNoSelectionBoxOnTheImage)
{
    StackSlice* slice = addSlice(400, 400);
    Model* contours = addModel(*stack, "contours", Polygon);
    ModelItem* item = addItem(contours, slice, {{60, 60}, {80, 60}, {80, 80}, {60, 80}});
    open(QSize(200, 200));
    show(*slice);
    zoom(1.0f);
    ASSERT_EQ(selectionPixels(host->frame()), 0);

    // A plain drag draws its box: the colour is seen.
    press(QPoint(10, 10));
    move(QPoint(50, 40));
    EXPECT_GT(selectionPixels(host->frame()), 0);
    release(QPoint(50, 40));
    EXPECT_EQ(selectionPixels(host->frame()), 0);

    const struct {
        const char* name;
        bool spaceFirst;
    } cases[] = {{"space bar down during the drag", false}, {"space bar down before the press", true}};
    for (const auto& c : cases) {
        canvas().setViewOrigin(QPoint(100, 100));
        const QPoint origin = canvas().getViewOrigin();
        if (c.spaceFirst) spaceDown();
        press(QPoint(150, 150));
        move(QPoint(130, 140));
        if (!c.spaceFirst) spaceDown();
        move(QPoint(100, 120));
        move(QPoint(90, 110));
        EXPECT_EQ(selectionPixels(host->frame()), 0) << c.name;
        release(QPoint(90, 110));
        spaceUp();
        EXPECT_NE(canvas().getViewOrigin(), origin) << c.name;
        EXPECT_EQ(selectionPixels(host->frame()), 0) << c.name;
        // Moves after the pan start no box either, and nothing got selected.
        move(QPoint(60, 60), Qt::NoButton);
        EXPECT_EQ(selectionPixels(host->frame()), 0) << c.name;
        EXPECT_FALSE(item->selection.isSelected(0)) << c.name;
    }
    windowtest::screenshot(host->window, QStringLiteral("views-slice-edit-after-pan"));
}

} // namespace

}  // namespace svxsliceeditpan_test
