// Keys typed after a click on a thumbnail: Return and Escape are the thumbnail's,
// every other key reaches the panorama (L and Shift+L change the thumbnail size).
// The main window's status bar once the panorama is built.
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxstack.h"
#include "gui/shell/svxpanorama.h"
#include "gui/shell/svxpanoramacanvas.h"
#include "gui/shell/svxpanoramaitem.h"
#include "gui/shell/svxpanoramalabel.h"
#include "gui/shell/svxrootstatusbar.h"
#include "gui/views/svxslicewidget.h"
#include "gui/views/svxslicewidgetcanvas.h"
#include "stack/stackslice.h"
#include "tests/gui/views/viewfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxpanoramakeys_test {

namespace {

TEST(PanoramaKeys, KeysAfterAClickOnAThumbnail)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SVXPreferences::setPanoramaLabelEnabled(true);
    SVXStack stack;
    int files = 0;
    for (int i = 0; i < 6; ++i) viewfixture::addGreySlice(stack, dir, files, 64, 48);
    QWidget window;
    window.resize(1000, 700);
    auto* panorama = new SVXPanorama(&window);
    panorama->setGeometry(0, 0, 900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    panorama->show();
    panorama->setStack(stack);
    QApplication::processEvents();
    // The thumbnails' views made, the window is made active for the keys; other programs
    // on the same display may take the activation, so it is asked for again.
    bool active = false;
    for (int attempt = 0; attempt < 30 && !active; ++attempt) {
        window.raise();
        window.activateWindow();
        active = QTest::qWaitForWindowActive(&window, 1000);
    }
    ASSERT_TRUE(active);
    std::vector<StackSlice*> activated;
    std::vector<StackSlice*> deactivated;
    QObject::connect(panorama, &SVXPanorama::sliceActivated, [&](StackSlice& s) { activated.push_back(&s); });
    QObject::connect(panorama, &SVXPanorama::sliceDeactivated, [&](StackSlice& s) { deactivated.push_back(&s); });
    SVXPanoramaItem& item = *panorama->getItems().at(1);
    SVXSliceWidget* view = item.getCanvas().getSliceWidget();
    ASSERT_NE(view, nullptr);

    // A click on the thumbnail's frame, on its label and on its image view, each
    // followed by the keys typed where the focus then is.
    QWidget* const targets[] = {&item.getCanvas(), &item.getLabel(), &view->getCanvas()};
    for (QWidget* target : targets) {
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QApplication::processEvents();
        EXPECT_TRUE(item.isSelected());
        // The widget of the window that has the focus.
        QWidget* focus = window.focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(focus == &item || item.isAncestorOf(focus)) << focus->metaObject()->className();
        ASSERT_EQ(panorama->getThumbnailSize(), 256);
        QTest::keyClick(focus, Qt::Key_L);
        EXPECT_EQ(panorama->getThumbnailSize(), 192) << target->metaObject()->className();
        QTest::keyClick(focus, Qt::Key_L, Qt::ShiftModifier);
        EXPECT_EQ(panorama->getThumbnailSize(), 256) << target->metaObject()->className();
        // Return and Escape stay with the thumbnail.
        const std::size_t a = activated.size();
        const std::size_t d = deactivated.size();
        QTest::keyClick(focus, Qt::Key_Return);
        ASSERT_EQ(activated.size(), a + 1);
        EXPECT_EQ(activated.back(), stack.getSlice(1));
        QTest::keyClick(focus, Qt::Key_Escape);
        ASSERT_EQ(deactivated.size(), d + 1);
        EXPECT_EQ(deactivated.back(), stack.getSlice(1));
        EXPECT_EQ(panorama->getThumbnailSize(), 256);
    }
    panorama->clear();
    delete panorama;
}

// The status bar of a main window shows "Building panorama items..." while the items
// are made, and not once they are; a message of its own stays.
TEST(PanoramaKeys, StatusBarClearedOnceThePanoramaIsBuilt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SVXStack stacks[2];
    int files = 0;
    for (int i = 0; i < 5; ++i) viewfixture::addGreySlice(stacks[0], dir, files, 64, 48);
    for (int i = 0; i < 3; ++i) viewfixture::addGreySlice(stacks[1], dir, files, 64, 48);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panorama = new SVXPanorama(&window);
    auto* status = new SVXRootStatusBar(&window);
    layout->addWidget(panorama, 1);
    layout->addWidget(status);
    window.resize(1000, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    panorama->addMonitor(*status);
    panorama->show();
    QString during;
    QObject::connect(&status->messageArea(), &QStatusBar::messageChanged,
                     [&](const QString& text) { if (!text.isEmpty()) during = text; });
    // Items made, then items reused.
    for (SVXStack& stack : stacks) {
        during.clear();
        panorama->setStack(stack);
        QApplication::processEvents();
        EXPECT_EQ(during, QStringLiteral("Building panorama items..."));
        EXPECT_EQ(status->messageArea().currentMessage(), QString());
    }
    status->setMessage(QStringLiteral("Stack saved"));
    panorama->clear();
    EXPECT_EQ(status->messageArea().currentMessage(), QStringLiteral("Stack saved"));
    panorama->removeMonitor(*status);
    delete panorama;
}

}  // namespace

}  // namespace svxpanoramakeys_test
