/*
 * Checks which splitter sizes outlive the window that showed them. A test builds a window around
 * two labelled panes, reads the pane sizes, and looks at the QSettings entry under the shared key;
 * a handle dragged with the mouse must be stored and come back in a second window, while untouched
 * or program-set sizes must leave no entry. The fixture removes the entry before and after a test,
 * because a leftover state would decide the sizes of the next window.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxsplitter.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxsplitter_test {

namespace {

const QString key = QStringLiteral("testWindowSplitter");

// A window holding a splitter over two panes of initial sizes 250 and 750.
struct SplitWindow {
    QWidget window;
    SVXSplitter* splitter;

    SplitWindow()
    {
        // The window is 20 wider than the 1000 the panes ask for, so the tests compare proportions
        // instead of exact widths.
        window.resize(1000 + 20, 300);
        splitter = new SVXSplitter(&window, key);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(splitter);
        for (const auto& [text, size] : {std::pair{"browser", 250}, std::pair{"central", 750}}) {
            auto* pane = new QLabel(QString::fromLatin1(text));
            pane->setFrameStyle(QFrame::Box);
            pane->setAlignment(Qt::AlignCenter);
            pane->setMinimumWidth(50);
            splitter->addWidget(pane, size);
        }
        splitter->setChildrenCollapsible(false);
        // Comes after both panes are added, since stored or initial sizes can only be applied to
        // panes that exist.
        splitter->restore();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

struct Splitter : testing::Test {
    void SetUp() override { QSettings().remove(key); }
    void TearDown() override { QSettings().remove(key); }
};

} // namespace

TEST_F(Splitter, NeverMovedItAppliesTheInitialSizesAndStoresNothing)
{
    SplitWindow built;
    const QList<int> sizes = built.splitter->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // 250 : 750, up to the rounding of the shares.
    EXPECT_NEAR(3.0 * sizes[0], sizes[1], 3.0);
    EXPECT_FALSE(QSettings().contains(key));
    windowtest::screenshot(built.window, QStringLiteral("splitter"));
}

TEST_F(Splitter, AMovedHandleComesBackWhenTheWindowIsBuiltAgain)
{
    QList<int> moved;
    {
        SplitWindow built;
        QSignalSpy moves(built.splitter, &QSplitter::splitterMoved);
        // QSplitter keeps a handle per pane and hides handle 0, so handle 1 is the one between the
        // two panes.
        QWidget* handle = built.splitter->handle(1);
        const int before = built.splitter->sizes()[0];
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(300, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(300, 0));
        ASSERT_GE(moves.count(), 1);
        moved = built.splitter->sizes();
        EXPECT_NEAR(moved[0], before + 300, 2);
        EXPECT_EQ(QSettings().value(key).toByteArray(), built.splitter->saveState());
        windowtest::screenshot(built.window, QStringLiteral("splitter-moved"));
    }
    SplitWindow again;
    EXPECT_EQ(again.splitter->sizes(), moved);
}

TEST_F(Splitter, SizesSetByTheProgramAreNotStored)
{
    {
        SplitWindow built;
        built.splitter->setSizes({600, 400});
        EXPECT_FALSE(QSettings().contains(key));
    }
    SplitWindow again;
    const QList<int> sizes = again.splitter->sizes();
    // One pixel of rounding in the first pane moves the product by 3, hence the tolerance. The 600
    // : 400 set above would give 1800 against 400 and fail.
    EXPECT_NEAR(3.0 * sizes[0], sizes[1], 3.0);
}

}  // namespace svxsplitter_test
