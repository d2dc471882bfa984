#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QHelpEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include "foundation/lengthunit.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svximageproxy.h"
#include "gui/framework/svximageserver.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxpreferencesevent.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/shell/svxpanorama.h"
#include "gui/shell/svxpanoramacanvas.h"
#include "gui/shell/svxpanoramaitem.h"
#include "gui/shell/svxpanoramalabel.h"
#include "gui/views/svxslicewidget.h"
#include "gui/views/svxslicewidgetcanvas.h"
#include "imaging/pixelcalibration.h"
#include "stack/stackslice.h"
#include "tests/gui/framework/progressrecorder.h"
#include "tests/gui/views/viewfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxpanorama_test {

namespace {

// Counts the presses of other keys than modifiers that reach it.
class KeyCounter : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control) ++presses;
        return false;
    }
};

// The slices a panorama signal carried, in order.
struct SliceSignals {
    template <class Signal>
    SliceSignals(SVXPanorama* panorama, Signal signal)
    {
        QObject::connect(panorama, signal, panorama, [this](StackSlice& slice) { slices.push_back(&slice); });
    }
    int count() const { return static_cast<int>(slices.size()); }
    StackSlice* last() const { return slices.back(); }
    std::vector<StackSlice*> slices;
};

// A panorama inside a window, and stacks of grey slices on files.
class PanoramaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SVXPreferences::setPanoramaLabelEnabled(true);
        window.resize(1400, 900);
        panorama = new SVXPanorama(&window);
        panorama->setGeometry(0, 0, 900, 600);
        window.installEventFilter(&keys);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        panorama->clear();
        delete panorama;
        stacks.clear();
        SVXPreferences::setPanoramaLabelEnabled(true);
    }
    SVXStack& newStack(int slices, int width = 64, int height = 48)
    {
        stacks.push_back(std::make_unique<SVXStack>());
        for (int i = 0; i < slices; ++i) viewfixture::addGreySlice(*stacks.back(), dir, files, width, height);
        return *stacks.back();
    }
    SVXPanoramaItem& item(int i) { return *panorama->getItems().at(static_cast<std::size_t>(i)); }
    // The item's edge of a row or column: item size plus the spacing.
    int stepX() { return item(0).width() + 10; }
    int stepY() { return item(0).height() + 10; }
    void showPanorama()
    {
        panorama->show();
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    int files = 0;
    std::vector<std::unique_ptr<SVXStack>> stacks;
    QWidget window;
    KeyCounter keys;
    SVXPanorama* panorama = nullptr;
};

// Seven slices where three thumbnails fit a row: rows of 3, 3 and 1.
TEST_F(PanoramaTest, SevenSlicesInThreeColumns)
{
    EXPECT_FALSE(panorama->isVisible());
    SVXStack& stack = newStack(7);
    showPanorama();
    panorama->setStack(stack);
    ASSERT_EQ(panorama->getItems().size(), 7u);
    EXPECT_EQ(item(0).getCanvas().size(), QSize(258, 258));
    const int f = stepX();
    panorama->resize(3 * f + 50, 600);
    QApplication::processEvents();
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(item(i).pos(), QPoint(10 + (i % 3) * f, 10 + (i / 3) * stepY())) << i;
        EXPECT_TRUE(item(i).isVisible()) << i;
        EXPECT_EQ(item(i).getSlice(), stack.getSlice(i));
    }
    EXPECT_EQ(panorama->getMainWidget().size(), QSize(10 + 3 * f, 10 + 3 * stepY()));

    // Narrower than two thumbnails: one column.
    panorama->resize(f + 100, 600);
    QApplication::processEvents();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(item(i).pos(), QPoint(10, 10 + i * stepY())) << i;
    EXPECT_EQ(panorama->getMainWidget().size(), QSize(10 + f, 10 + 7 * stepY()));
}

TEST_F(PanoramaTest, SizeKeysStepBy64Between64And512)
{
    SVXStack& stack = newStack(3);
    showPanorama();
    panorama->setStack(stack);
    panorama->setFocus();
    const auto press = [this](Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(panorama, Qt::Key_L, modifiers);
        return panorama->getThumbnailSize();
    };
    EXPECT_EQ(panorama->getThumbnailSize(), 256);
    EXPECT_EQ(press(Qt::ShiftModifier), 320);
    EXPECT_EQ(press(Qt::ShiftModifier), 384);
    EXPECT_EQ(press(Qt::ShiftModifier), 448);
    EXPECT_EQ(press(Qt::ShiftModifier), 512);
    EXPECT_EQ(press(Qt::ShiftModifier), 512);
    EXPECT_EQ(item(2).getCanvas().size(), QSize(514, 514));
    EXPECT_EQ(item(2).getLabel().width(), 514);
    for (int expected : {448, 384, 320, 256, 192, 128, 64, 64}) EXPECT_EQ(press(Qt::NoModifier), expected);
    EXPECT_EQ(item(1).getCanvas().size(), QSize(66, 66));
    EXPECT_EQ(item(1).size(), item(1).minimumSizeHint());
    // Placed anew at each size: the second item follows the first in its row.
    EXPECT_EQ(item(1).pos(), QPoint(10 + stepX(), 10));
    // Other keys do nothing; every key goes on to the parent.
    EXPECT_EQ(press(Qt::ControlModifier), 64);
    QTest::keyClick(panorama, Qt::Key_A);
    EXPECT_EQ(keys.presses, 15);
}

// Hidden, the panorama only records the stack and the slice; shown, it builds and
// places the items, selects the slice's, and gives views and images only to the
// thumbnails on screen, then to those scrolled in.
TEST_F(PanoramaTest, HiddenPanoramaLoadsNothingUntilShown)
{
    SVXStack& stack = newStack(20);
    SliceSignals selected(panorama, &SVXPanorama::sliceSelected);
    panorama->setStack(stack);
    panorama->setSlice(*stack.getSlice(2));
    EXPECT_TRUE(panorama->getItems().empty());
    EXPECT_EQ(selected.count(), 0);

    showPanorama();
    ASSERT_EQ(panorama->getItems().size(), 20u);
    ASSERT_NE(panorama->getSelectedItem(), nullptr);
    EXPECT_EQ(panorama->getSelectedItem(), &item(2));
    EXPECT_TRUE(item(2).isSelected());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.last(), stack.getSlice(2));
    // 900 x 600: three columns; rows 0 and 1 meet the viewport.
    ASSERT_EQ(item(3).pos().x(), 10);
    ASSERT_LT(item(3).pos().y(), 600);
    ASSERT_GT(item(6).pos().y(), 600);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(item(i).getCanvas().isLoaded(), i < 6) << i;
        EXPECT_EQ(item(i).getCanvas().getSliceWidget() != nullptr, i < 6) << i;
    }
    SVXSliceWidget& view = *item(0).getCanvas().getSliceWidget();
    EXPECT_EQ(&view.getImageServer(), &stack.getPanoramaImageServer());
    EXPECT_EQ(&view.getSlice(), stack.getSlice(0));
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.getCanvas().getImageProxy().hasImage(); }, 10000));

    panorama->verticalScrollBar()->setValue(panorama->verticalScrollBar()->maximum());
    QApplication::processEvents();
    for (int i = 18; i < 20; ++i) EXPECT_TRUE(item(i).getCanvas().isLoaded()) << i;
    EXPECT_FALSE(item(8).getCanvas().isLoaded());
    // Every item has its tool tip and label, loaded or not.
    EXPECT_TRUE(item(9).toolTip().startsWith(QStringLiteral("#10 - ")));
    EXPECT_EQ(item(9).getLabel().nameLabel().text(), QStringLiteral("Slice: slice"));
}

// Only the thumbnails that have been on screen have their view and label; the others
// have the size of a built one at every thumbnail size and label setting, and their
// texts on demand.
TEST_F(PanoramaTest, ThumbnailsOffScreenAreBuiltOnlyWhenNeeded)
{
    SVXStack& stack = newStack(40);
    showPanorama();
    panorama->setStack(stack);
    ASSERT_EQ(panorama->getItems().size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(panorama->getItems()[static_cast<std::size_t>(i)]->isBuilt(), i < 6) << i;
    const auto sameSizes = [this] {
        const QSize built = item(0).size();
        for (int i = 0; i < 40; ++i) {
            const SVXPanoramaItem& other = *panorama->getItems()[static_cast<std::size_t>(i)];
            EXPECT_EQ(other.size(), built) << i;
            EXPECT_EQ(other.minimumSizeHint(), built) << i;
        }
    };
    sameSizes();
    panorama->setFocus();
    QTest::keyClick(panorama, Qt::Key_L);
    sameSizes();
    QTest::keyClick(panorama, Qt::Key_L, Qt::ShiftModifier);
    QTest::keyClick(panorama, Qt::Key_L, Qt::ShiftModifier);
    sameSizes();
    SVXPreferences::setPanoramaLabelEnabled(false);
    SVXPreferencesEvent off;
    SVXEventServer::notifyEvent(off);
    sameSizes();
    SVXPreferences::setPanoramaLabelEnabled(true);
    SVXPreferencesEvent on;
    SVXEventServer::notifyEvent(on);
    sameSizes();

    // The texts of an item never built follow its slice.
    SVXPanoramaItem& far = *panorama->getItems()[30];
    ASSERT_FALSE(far.isBuilt());
    EXPECT_TRUE(far.toolTip().startsWith(QStringLiteral("#31 - slice\n64 x 48 pixels\n")));
    EXPECT_EQ(far.getSlice(), stack.getSlice(30));
    EXPECT_TRUE(far.isVisible());
    stack.getSlice(30)->setName("thirty-one");
    SVXSliceNameEvent renamed(*stack.getSlice(30));
    SVXEventServer::notifyEvent(renamed);
    EXPECT_TRUE(far.toolTip().startsWith(QStringLiteral("#31 - thirty-one\n")));
    ASSERT_FALSE(far.isBuilt());

    // Scrolled to the end: the last rows are built and loaded, selection and keys work on them.
    panorama->verticalScrollBar()->setValue(panorama->verticalScrollBar()->maximum());
    QApplication::processEvents();
    SVXPanoramaItem& last = *panorama->getItems()[39];
    ASSERT_TRUE(last.isBuilt());
    EXPECT_TRUE(last.getCanvas().isLoaded());
    EXPECT_EQ(last.getLabel().nameLabel().text(), QStringLiteral("Slice: slice"));
    EXPECT_FALSE(panorama->getItems()[20]->isBuilt());
    SliceSignals activated(panorama, &SVXPanorama::sliceActivated);
    QTest::keyClick(&last.getCanvas(), Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.last(), stack.getSlice(39));
    EXPECT_TRUE(last.getLabel().font().bold());

    // A selected item built later shows its selection.
    panorama->setSlice(*stack.getSlice(20));
    SVXPanoramaItem& middle = *panorama->getItems()[20];
    EXPECT_TRUE(middle.isSelected());
    EXPECT_EQ(middle.frameShadow(), QFrame::Sunken);
    EXPECT_TRUE(middle.getLabel().font().bold());
    EXPECT_EQ(middle.getLabel().nameLabel().text(), QStringLiteral("Slice: slice"));
}

// Items never on screen take clicks and keys; one brought into view by its selection
// is built, loaded and draws its slice.
TEST_F(PanoramaTest, ItemsNotYetShownTakeClicksAndKeysAndDrawOnceInView)
{
    SVXStack& stack = newStack(40);
    showPanorama();
    panorama->setStack(stack);
    SVXPanoramaItem& far = item(33);
    SVXPanoramaItem& next = item(34);
    ASSERT_FALSE(far.isBuilt());
    ASSERT_FALSE(next.isBuilt());
    SliceSignals selected(panorama, &SVXPanorama::sliceSelected);
    SliceSignals activated(panorama, &SVXPanorama::sliceActivated);
    SliceSignals deactivated(panorama, &SVXPanorama::sliceDeactivated);

    QTest::keyClick(&far, Qt::Key_Escape);
    ASSERT_EQ(deactivated.count(), 1);
    EXPECT_EQ(deactivated.last(), stack.getSlice(33));
    EXPECT_FALSE(far.isSelected());
    QTest::keyClick(&far, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.last(), stack.getSlice(33));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.last(), stack.getSlice(33));
    EXPECT_TRUE(far.isSelected());
    EXPECT_EQ(far.frameShadow(), QFrame::Sunken);

    QApplication::processEvents();
    ASSERT_TRUE(far.isBuilt());
    EXPECT_TRUE(far.getLabel().font().bold());
    EXPECT_EQ(far.getLabel().nameLabel().text(), QStringLiteral("Slice: slice"));
    ASSERT_TRUE(far.getCanvas().isLoaded());
    SVXSliceWidget* view = far.getCanvas().getSliceWidget();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(&view->getSlice(), stack.getSlice(33));
    // The 64 x 48 grey (100) image fitted to the 256 x 256 view covers its centre.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return windowtest::near(view->getCanvas().grabFramebuffer(), 128, 128, QColor(100, 100, 100), 2); },
        10000));

    // A click on an item still off screen selects it.
    ASSERT_FALSE(item(39).isBuilt());
    QTest::mouseClick(&item(39), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.last(), stack.getSlice(39));
    EXPECT_FALSE(far.isSelected());
    EXPECT_TRUE(item(39).isSelected());
    EXPECT_EQ(activated.count(), 1);
}

// From 10 slices to 4: the first four items are reused, the others hidden, none made.
TEST_F(PanoramaTest, ItemsAreReusedAcrossStacks)
{
    ProgressRecorder progress;
    panorama->addMonitor(progress);
    SVXStack& ten = newStack(10);
    SVXStack& four = newStack(4);
    showPanorama();
    panorama->setStack(ten);
    const std::vector<SVXPanoramaItem*> made = panorama->getItems();
    ASSERT_EQ(made.size(), 10u);
    std::vector<std::string> expected{"started:Building panorama items..."};
    for (int i = 0; i < 10; ++i) expected.push_back("progressed:" + std::to_string(i) + "/10");
    expected.push_back("finished:");
    EXPECT_EQ(progress.texts(), expected);

    panorama->setStack(four);
    EXPECT_EQ(panorama->getItems(), made);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(item(i).isVisible(), i < 4) << i;
        EXPECT_EQ(item(i).getSlice(), i < 4 ? four.getSlice(i) : nullptr) << i;
    }
    expected.push_back("started:Building panorama items...");
    expected.push_back("finished:");
    EXPECT_EQ(progress.texts(), expected);
    // The same stack again: nothing.
    panorama->setStack(four);
    EXPECT_EQ(progress.size(), expected.size());
    panorama->removeMonitor(progress);

    // Cleared: no stack, items hidden and emptied.
    panorama->clear();
    EXPECT_EQ(panorama->getStack(), nullptr);
    EXPECT_EQ(panorama->getSelectedItem(), nullptr);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(item(i).isVisible());
        EXPECT_EQ(item(i).getSlice(), nullptr);
        EXPECT_FALSE(item(i).getCanvas().isLoaded());
    }
    EXPECT_EQ(panorama->getMainWidget().size(), panorama->maximumViewportSize());
}

TEST_F(PanoramaTest, ClicksAndKeysSelectActivateAndDeactivate)
{
    SVXStack& stack = newStack(6);
    showPanorama();
    panorama->setStack(stack);
    SliceSignals selected(panorama, &SVXPanorama::sliceSelected);
    SliceSignals activated(panorama, &SVXPanorama::sliceActivated);
    SliceSignals deactivated(panorama, &SVXPanorama::sliceDeactivated);

    QTest::mouseClick(&item(1).getLabel().nameLabel(), Qt::LeftButton);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.slices[0], stack.getSlice(1));
    EXPECT_TRUE(item(1).isSelected());
    EXPECT_EQ(item(1).frameShadow(), QFrame::Sunken);
    EXPECT_EQ(item(0).frameShadow(), QFrame::Raised);
    EXPECT_TRUE(item(1).getLabel().font().bold());
    EXPECT_EQ(item(1).getLabel().palette().color(QPalette::Inactive, item(1).getLabel().backgroundRole()),
              QColor(128, 128, 128));
    // The selected item again: nothing.
    QTest::mouseClick(&item(1).getCanvas(), Qt::LeftButton);
    EXPECT_EQ(selected.count(), 1);
    // A click on a thumbnail's image view, and one with the right button.
    SVXSliceWidget* view = item(0).getCanvas().getSliceWidget();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(&view->getCanvas(), Qt::LeftButton);
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.slices[1], stack.getSlice(0));
    EXPECT_FALSE(item(1).isSelected());
    EXPECT_FALSE(item(1).getLabel().font().bold());
    EXPECT_NE(item(1).getLabel().palette().color(item(1).getLabel().backgroundRole()), QColor(128, 128, 128));
    QTest::mouseClick(&item(2).getCanvas(), Qt::RightButton);
    EXPECT_EQ(selected.count(), 2);
    EXPECT_EQ(activated.count(), 0);

    // A double click selects and activates.
    QTest::mouseDClick(&item(4).getCanvas(), Qt::LeftButton);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.slices[0], stack.getSlice(4));
    EXPECT_EQ(panorama->getSelectedItem(), &item(4));
    EXPECT_EQ(selected.last(), stack.getSlice(4));

    // Return activates, Escape deactivates, on the canvas, the label or the view.
    QTest::keyClick(&item(5).getCanvas(), Qt::Key_Return);
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.slices[1], stack.getSlice(5));
    QTest::keyClick(&item(3).getLabel(), Qt::Key_Escape);
    ASSERT_EQ(deactivated.count(), 1);
    EXPECT_EQ(deactivated.slices[0], stack.getSlice(3));
    QTest::keyClick(&view->getCanvas(), Qt::Key_Return);
    ASSERT_EQ(activated.count(), 3);
    EXPECT_EQ(activated.slices[2], stack.getSlice(0));
    EXPECT_EQ(deactivated.count(), 1);

    // Making a slice current from outside selects its item.
    panorama->setSlice(*stack.getSlice(3));
    EXPECT_EQ(panorama->getSelectedItem(), &item(3));
    EXPECT_EQ(selected.last(), stack.getSlice(3));
}

// The tool tip names the slice's place, size, physical size and depth; names show
// as plain text in the labels and the tool tip.
TEST_F(PanoramaTest, ToolTipAndLabelsDescribeTheSliceInPlainText)
{
    SVXStack& stack = newStack(2, 320, 240);
    LengthUnit micrometre;
    micrometre.setScale(-6);
    stack.setLengthUnit(micrometre);
    StackSlice& slice = *stack.getSlice(1);
    slice.setName("s<b>1</b>");
    PixelCalibration calibration;
    calibration.setPixelWidth(0.5f);
    calibration.setPixelHeight(0.25f);
    slice.setPixelCalibration(calibration);
    slice.setAbsolutePosition(2.5f);
    showPanorama();
    panorama->setStack(stack);

    const QString unit = QString::fromStdString(micrometre.symbol());
    EXPECT_EQ(item(1).toolTip(), QStringLiteral("#2 - s<b>1</b>\n320 x 240 pixels\n160 x 60 ") + unit +
                                     QStringLiteral("\nDepth = 2.5 ") + unit);
    EXPECT_EQ(item(1).getLabel().nameLabel().text(), QStringLiteral("Slice: s<b>1</b>"));
    EXPECT_EQ(item(1).getLabel().nameLabel().textFormat(), Qt::PlainText);
    EXPECT_EQ(item(1).getLabel().depthLabel().text(), QStringLiteral("Depth: 2.5"));
    EXPECT_EQ(item(1).getLabel().depthLabel().textFormat(), Qt::PlainText);

    // Shown, the markup of the name is escaped.
    const QPoint centre = item(1).rect().center();
    QHelpEvent help(QEvent::ToolTip, centre, item(1).mapToGlobal(centre));
    QApplication::sendEvent(&item(1), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("s&lt;b&gt;1&lt;/b&gt;")));
    QToolTip::hideText();

    // Renamed, and the stack's spacing changed: the texts follow the events.
    slice.setName("renamed");
    SVXSliceNameEvent renamed(slice);
    SVXEventServer::notifyEvent(renamed);
    EXPECT_EQ(item(1).getLabel().nameLabel().text(), QStringLiteral("Slice: renamed"));
    EXPECT_TRUE(item(1).toolTip().startsWith(QStringLiteral("#2 - renamed\n")));
    slice.setAbsolutePosition(7.25f);
    SVXStackSliceSpacingEvent spacing(stack);
    SVXEventServer::notifyEvent(spacing);
    EXPECT_EQ(item(1).getLabel().depthLabel().text(), QStringLiteral("Depth: 7.25"));
    EXPECT_TRUE(item(1).toolTip().endsWith(QStringLiteral("\nDepth = 7.25 ") + unit));
    // Events about another stack change nothing.
    SVXStack& other = newStack(1);
    slice.setAbsolutePosition(9.0f);
    SVXStackSliceSpacingEvent elsewhere(other);
    SVXEventServer::notifyEvent(elsewhere);
    EXPECT_EQ(item(1).getLabel().depthLabel().text(), QStringLiteral("Depth: 7.25"));
}

// Turning the labels off hides every label and shrinks the rows.
TEST_F(PanoramaTest, LabelsPreferenceHidesLabelsAndShrinksRows)
{
    SVXStack& stack = newStack(7);
    showPanorama();
    panorama->setStack(stack);
    const int tall = item(0).height();
    ASSERT_TRUE(item(0).getLabel().isVisible());

    SVXPreferences::setPanoramaLabelEnabled(false);
    SVXPreferencesEvent off;
    SVXEventServer::notifyEvent(off);
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(item(i).getLabel().isVisible()) << i;
    EXPECT_EQ(item(0).height(), tall - 10 - item(0).getLabel().height());
    EXPECT_EQ(item(0).size(), item(0).minimumSizeHint());
    EXPECT_EQ(item(3).pos(), QPoint(10, 10 + stepY()));
    EXPECT_EQ(panorama->getMainWidget().height(), 10 + 3 * stepY());

    SVXPreferences::setPanoramaLabelEnabled(true);
    SVXPreferencesEvent on;
    SVXEventServer::notifyEvent(on);
    EXPECT_TRUE(item(6).getLabel().isVisible());
    EXPECT_EQ(item(0).height(), tall);
    EXPECT_EQ(item(3).pos(), QPoint(10, 10 + tall + 10));
}

// The canvas mode reaches the views made and those made later.
TEST_F(PanoramaTest, CanvasModeReachesEveryThumbnail)
{
    SVXStack& stack = newStack(12);
    showPanorama();
    panorama->setStack(stack);
    panorama->setCanvasMode(BackgroundMode);
    const auto modeOf = [this](int i) {
        return static_cast<SVXSliceWidgetCanvas&>(item(i).getCanvas().getSliceWidget()->getCanvas()).getMode();
    };
    EXPECT_EQ(modeOf(0), BackgroundMode);
    ASSERT_FALSE(item(11).getCanvas().isLoaded());
    panorama->verticalScrollBar()->setValue(panorama->verticalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_TRUE(item(11).getCanvas().isLoaded());
    EXPECT_EQ(modeOf(11), BackgroundMode);
}

TEST_F(PanoramaTest, Screenshot)
{
    SVXStack& stack = newStack(8, 96, 64);
    stack.getSlice(1)->setName("second");
    showPanorama();
    panorama->setStack(stack);
    panorama->setSlice(*stack.getSlice(1));
    for (int i = 0; i < 6; ++i) {
        SVXSliceWidget* view = item(i).getCanvas().getSliceWidget();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->getCanvas().getImageProxy().hasImage(); }, 10000));
    }
    QApplication::processEvents();
    const QImage shot = windowtest::screenshot(*panorama, QStringLiteral("panorama"));
    // The image of a thumbnail shows its slice's grey.
    const QPoint inside = item(0).getCanvas().getSliceWidget()->getCanvas().mapTo(panorama, QPoint(128, 128));
    EXPECT_TRUE(windowtest::near(shot, inside.x(), inside.y(), QColor(100, 100, 100)));
}

} // namespace

}  // namespace svxpanorama_test
