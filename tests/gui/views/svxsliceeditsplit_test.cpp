#include <QtGui/QGuiApplication>

#include "gui/views/svxsliceeditwidgetmediatorsplitdelegate.h"
#include "stack/model.h"
#include "tests/gui/views/sliceeditfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxsliceeditsplit_test {

namespace {

using namespace sliceedit;

class SplitTest : public ContourTest
{
protected:
    // "Split contour", then a left drag from a to b.
    void cut(QPoint a, QPoint b, bool shot = false)
    {
        mediator().splitAction()->trigger();
        EXPECT_TRUE(mediator().getSplitDelegate()->isActive());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        press(at(a.x(), a.y()));
        move(at((a.x() + b.x()) / 2, (a.y() + b.y()) / 2));
        move(at(b.x(), b.y()));
        if (shot) windowtest::screenshot(canvas(), QStringLiteral("sliceedit-split-line"));
        release(at(b.x(), b.y()));
        EXPECT_FALSE(mediator().getSplitDelegate()->isActive());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    std::vector<Points> contours()
    {
        std::vector<Points> all;
        for (int i = 0; i < slice->getNumItems(); ++i) all.push_back(pointsOf(*slice->getItem(i)));
        return all;
    }
};

const Points square = {{40, 40}, {100, 40}, {160, 40}, {160, 160}, {100, 160}, {40, 160}};

TEST_F(SplitTest, LineAcrossGivesTwoContoursInOneStep)
{
    ModelItem* item = selectContour(square);
    item->getProperties().setLineWidth(5);
    cut(QPoint(70, 20), QPoint(130, 180), true);
    ASSERT_EQ(slice->getNumItems(), 2);
    int total = 0;
    for (const Points& piece : contours()) {
        EXPECT_GE(piece.size(), 3u);
        total += static_cast<int>(piece.size());
        for (const auto& v : piece) EXPECT_NE(std::find(square.begin(), square.end(), v), square.end());
    }
    // No vertex added at the crossings; both pieces hold the chord from vertex 0 to 4.
    EXPECT_EQ(contours(), (std::vector<Points>{{{40, 40}, {100, 160}, {40, 160}},
                                               {{40, 40}, {100, 40}, {160, 40}, {160, 160}, {100, 160}}}));
    EXPECT_EQ(total, 8);
    for (int i = 0; i < slice->getNumItems(); ++i)
        EXPECT_FALSE(slice->getItem(i)->getProperties() == item->getProperties());
    windowtest::screenshot(canvas(), QStringLiteral("sliceedit-split-result"));
    history().undo();
    EXPECT_EQ(contours(), (std::vector<Points>{square}));
    EXPECT_FALSE(history().isUndoable());
}

TEST_F(SplitTest, ConcaveContourCutFourTimesGivesThree)
{
    // A U: the horizontal line crosses both arms, four edges.
    const Points u = {{20, 20}, {60, 20}, {60, 120}, {140, 120}, {140, 20}, {180, 20},
                      {180, 180}, {20, 180}};
    selectContour(u);
    cut(QPoint(5, 60), QPoint(195, 60));
    EXPECT_EQ(slice->getNumItems(), 3);
    history().undo();
    EXPECT_EQ(contours(), (std::vector<Points>{u}));
}

TEST_F(SplitTest, OneCrossingOrATinyCornerChangesNothing)
{
    selectContour(square);
    MessageAnswerer answers;
    // Ends inside: one crossing, no message.
    cut(QPoint(70, 10), QPoint(70, 100));
    EXPECT_EQ(answers.last.count, 0);
    EXPECT_EQ(contours(), (std::vector<Points>{square}));
    // Cuts off the corner (40, 40): the rest keeps that vertex alone.
    slice->getItem(0)->selection.set(true);
    cut(QPoint(30, 60), QPoint(60, 30));
    EXPECT_EQ(answers.last.count, 1);
    EXPECT_EQ(answers.last.title, QStringLiteral("Split contour"));
    EXPECT_EQ(answers.last.text, QStringLiteral("Contour could not be split."));
    EXPECT_EQ(contours(), (std::vector<Points>{square}));
    EXPECT_FALSE(history().isUndoable());
}

} // namespace

}  // namespace svxsliceeditsplit_test
