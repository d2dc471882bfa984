/*
 * Tests a widget that lists the slices of a stack, last slice first, between a count label and a
 * slider over the stack indexes. List and slider follow each other, and a selection made by the
 * user is signalled, while one made by the program is not. Changes to slices and stack reach the
 * rows through events sent on a static event server; the rows are up to date when notifyEvent
 * returns, so the tests change the data, notify and compare at once. A row's text carries the
 * registration mark, and its square tells whether the slice departs from the stack's defaults.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSlider>

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxslicelistwidget.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "imaging/imagesourcefile.h"
#include "stack/stackslice.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxslicelistwidget_test {

namespace {

// With an image source, which the stack's reconstruction asks for on some events.
StackSlice* newSlice(const std::string& name)
{
    auto* slice = new StackSlice;
    slice->setName(name);
    slice->setImageSource(std::make_unique<ImageSourceFile>());
    return slice;
}

// Grey fills the square of a slice whose spacing or pixel calibration departs from the stack's
// defaults, white that of a slice in line with both; black is the frame.
const QColor grey(128, 128, 128);
const QColor white(255, 255, 255);
const QColor black(0, 0, 0);

// A shown slice list and a stack of slices s0, s1, ... at the default spacing 1.5.
struct SliceList : testing::Test {
    // Declared before the widget and so destroyed after it: the rows hold pointers to slices of
    // this stack.
    SVXStack stack;
    SVXSliceListWidget widget{nullptr};

    void build(int n)
    {
        stack.setDefaultRelativePosition(1.5f);
        for (int i = 0; i < n; ++i) stack.addSlice(newSlice("s" + std::to_string(i)));
    }
    void show()
    {
        widget.resize(220, 320);
        widget.show();
        // Clicks and row rectangles need a window that is laid out and on screen. A failed ASSERT
        // leaves only this function; the test calling it goes on, marked as failed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }
    StackSlice& slice(int i) { return *stack.getSlice(i); }
    QListWidget& list() { return widget.list(); }
    QStringList texts()
    {
        QStringList out;
        for (int r = 0; r < list().count(); ++r) out << list().item(r)->text();
        return out;
    }
    StackSlice* sliceOfRow(int r) { return list().item(r)->data(Qt::UserRole).value<StackSlice*>(); }
    QImage icon(int r)
    {
        const QIcon icon = list().item(r)->icon();
        // Asked for in the icon's own first size, so the pixels compared are not scaled.
        return icon.pixmap(icon.availableSizes().value(0)).toImage();
    }
    // The fill of the row's square, seen at its centre.
    QColor fill(int r)
    {
        const QImage image = icon(r);
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    void clickRow(int r)
    {
        // The click goes to the viewport because visualItemRect is given in its coordinates. The
        // row has to be scrolled into view.
        QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier,
                          list().visualItemRect(list().item(r)).center());
    }
    std::vector<StackSlice*> selected() { return widget.selectedSlices(); }
};

} // namespace

TEST_F(SliceList, RowsShowTheLastSliceFirstUnderTheCountAndAboveTheSlider)
{
    // Before a stack is set the slider is disabled; an empty stack, in the last case, enables it.
    EXPECT_EQ(widget.label().text(), "Slices [0]");
    EXPECT_FALSE(widget.slider().isEnabled());
    build(3);
    widget.setStack(stack);
    EXPECT_EQ(widget.label().text(), "Slices [3]");
    EXPECT_EQ(texts(), QStringList({"- s2", "- s1", "- s0"}));
    // Row r shows slice n - 1 - r: with three slices, row 0 holds slice 2 and row 2 holds slice 0.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(sliceOfRow(r), &slice(2 - r)) << r;
    EXPECT_EQ(QMetaType::fromName("StackSlice*"), QMetaType::fromType<StackSlice*>());
    EXPECT_TRUE(widget.slider().isEnabled());
    EXPECT_EQ(widget.slider().orientation(), Qt::Horizontal);
    EXPECT_EQ(widget.slider().minimum(), 0);
    EXPECT_EQ(widget.slider().maximum(), 2);
    EXPECT_EQ(list().selectionMode(), QAbstractItemView::SingleSelection);
    show();
    EXPECT_EQ(widget.layout()->spacing(), 0);
    EXPECT_EQ(widget.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_LT(widget.label().y(), list().y());
    EXPECT_LT(list().y(), widget.slider().y());

    // The slider at 0 selects the bottom row, as the user moves it.
    // From the middle, wherever showing the list put its current row.
    widget.setSelectedSlice(slice(1));
    // Created after the selection above, so it counts only what the keys and the click cause.
    // Starting from slice 1, both Home (1 to 0) and End (0 to 2) change the value, which makes two
    // signals.
    QSignalSpy spy(&widget, &SVXSliceListWidget::selectionChanged);
    widget.slider().setFocus();
    QTest::keyClick(&widget.slider(), Qt::Key_Home);
    EXPECT_EQ(widget.slider().value(), 0);
    EXPECT_EQ(selected(), std::vector<StackSlice*>({&slice(0)}));
    EXPECT_EQ(list().currentRow(), 2);
    QTest::keyClick(&widget.slider(), Qt::Key_End);
    EXPECT_EQ(selected(), std::vector<StackSlice*>({&slice(2)}));
    EXPECT_EQ(list().currentRow(), 0);
    EXPECT_EQ(spy.count(), 2);

    // A click on a row moves the slider to its slice.
    clickRow(1);
    EXPECT_EQ(widget.slider().value(), 1);
    EXPECT_EQ(selected(), std::vector<StackSlice*>({&slice(1)}));
    // One more signal, not two, although the click changes both the list and the slider.
    EXPECT_EQ(spy.count(), 3);
    windowtest::screenshot(widget, QStringLiteral("slice-list-widget"));
}

TEST_F(SliceList, SquaresAreSharedIconsOfTheFontsLineSpacingFramedInBlack)
{
    build(3);
    // 4.0 against the default 1.5 makes the middle row the grey one.
    slice(1).setRelativePosition(4.0f);
    widget.setStack(stack);
    const int spacing = QFontMetrics(QApplication::font()).lineSpacing();
    // Eight less than the line spacing, unless nothing would be left: a spacing of 17 gives 9,
    // while 8 stays 8.
    const int side = spacing >= 9 ? spacing - 8 : spacing;
    for (int r = 0; r < 3; ++r) {
        const QImage image = icon(r);
        ASSERT_EQ(image.size(), QSize(side, side)) << r;
        // Two pixels wide along each side; the bevelled corners may stay open.
        for (const QPoint& p : {QPoint(0, side / 2), QPoint(1, side / 2), QPoint(side / 2, 0), QPoint(side / 2, 1),
                                QPoint(side - 1, side / 2), QPoint(side - 2, side / 2), QPoint(side / 2, side - 1)})
            EXPECT_TRUE(windowtest::near(image, p.x(), p.y(), black, 0)) << r << " at " << p.x() << "," << p.y();
    }
    EXPECT_EQ(fill(1), grey);
    EXPECT_EQ(fill(0), white);
    EXPECT_EQ(fill(2), white);
    // Equal cache keys mean that both white rows use one icon, not two that look alike.
    EXPECT_EQ(list().item(0)->icon().cacheKey(), list().item(2)->icon().cacheKey());

    // On screen: the grey square in the middle row only.
    show();
    const QImage shot = windowtest::screenshot(widget, QStringLiteral("slice-list-widget-squares"));
    const auto showsGrey = [&](int r) {
        // The row's rectangle is in viewport coordinates and the screenshot in those of the
        // widget, hence the translation.
        const QRect rect = list().visualItemRect(list().item(r)).translated(list().viewport()->mapTo(&widget, QPoint()));
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (windowtest::near(shot, x, y, grey, 0)) return true;
        return false;
    };
    EXPECT_FALSE(showsGrey(0));
    EXPECT_TRUE(showsGrey(1));
    EXPECT_FALSE(showsGrey(2));
}

TEST_F(SliceList, RegistrationMarksFollowTheBus)
{
    build(3);
    // A registration other than the default one turns the leading "-" into "R".
    slice(1).setRegistration(Registration(2, 0, 0));
    widget.setStack(stack);
    EXPECT_EQ(texts(), QStringList({"- s2", "R s1", "- s0"}));

    slice(1).setName("renamed");
    SVXSliceNameEvent name(slice(1));
    // The row is rebuilt from its slice, so the new name appears and the mark stays.
    SVXEventServer::notifyEvent(name);
    EXPECT_EQ(texts(), QStringList({"- s2", "R renamed", "- s0"}));

    // Both changes go unannounced: the rows keep their old marks until an event about this very
    // stack arrives, which then refreshes both at once.
    slice(2).setRegistration(Registration(0, 0, 5.0f));
    slice(1).setRegistration(Registration());
    // About another stack: nothing changes.
    SVXStack other;
    SVXStackRegistrationEvent elsewhere(other);
    SVXEventServer::notifyEvent(elsewhere);
    EXPECT_EQ(texts(), QStringList({"- s2", "R renamed", "- s0"}));
    SVXStackRegistrationEvent registration(stack);
    SVXEventServer::notifyEvent(registration);
    EXPECT_EQ(texts(), QStringList({"R s2", "- renamed", "- s0"}));
}

TEST_F(SliceList, SquaresFollowTheDefaultsOfTheStack)
{
    build(4);
    // Slice 1 departs from the default 1.5, while slice 2 is given the same value explicitly and
    // stays white.
    slice(1).setRelativePosition(2.0f);
    slice(2).setRelativePosition(1.5f);
    widget.setStack(stack);
    // Rows 3, 2, 1, 0 show slices 0, 1, 2, 3.
    EXPECT_EQ(fill(3), white);
    EXPECT_EQ(fill(2), grey);
    EXPECT_EQ(fill(1), white);
    EXPECT_EQ(fill(0), white);

    // The default moves to 2.0 and the two trade places: slice 1 now agrees, and slice 2 with its
    // own 1.5 does not. Slices 0 and 3, given no position, stay white.
    stack.setDefaultRelativePosition(2.0f);
    SVXStackSliceSpacingEvent spacing(stack);
    SVXEventServer::notifyEvent(spacing);
    EXPECT_EQ(fill(3), white);
    EXPECT_EQ(fill(2), white);
    EXPECT_EQ(fill(1), grey);
    EXPECT_EQ(fill(0), white);

    PixelCalibration calibration;
    calibration.setPixelWidth(0.5f);
    calibration.setPixelHeight(0.5f);
    calibration.setAspectRatio(1.0f);
    // Only the stack gets this calibration. The slices have not been given it, so all four turn
    // grey, whatever their spacing.
    stack.setDefaultPixelCalibration(calibration);
    SVXStackImageCalibrationEvent stackCalibration(stack);
    SVXEventServer::notifyEvent(stackCalibration);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(fill(r), grey) << r;

    // A slice's own change; the stack passes it on as its own.
    slice(0).setPixelCalibration(calibration);
    slice(3).setPixelCalibration(calibration);
    // The event names slice 0 only, yet the row of slice 3 turns white as well, because the
    // stack's own event refreshes all rows.
    SVXSliceImageCalibrationEvent sliceCalibration(slice(0));
    SVXEventServer::notifyEvent(sliceCalibration);
    EXPECT_EQ(fill(3), white);
    EXPECT_EQ(fill(2), grey);
    EXPECT_EQ(fill(1), grey);
    EXPECT_EQ(fill(0), white);
    // A slice event rebuilds the row of its slice only.
    slice(1).setPixelCalibration(calibration);
    slice(2).setPixelCalibration(calibration);
    SVXSliceNameEvent name(slice(1));
    SVXEventServer::notifyEvent(name);
    // Slice 1 now agrees in calibration and in its spacing of 2.0. Slice 2 has the calibration
    // too, but its 1.5 against 2.0 keeps it grey.
    EXPECT_EQ(fill(2), white);
    EXPECT_EQ(fill(1), grey);
}

TEST_F(SliceList, SetSelectedSliceIsSilent)
{
    build(4);
    widget.setStack(stack);
    show();
    QSignalSpy spy(&widget, &SVXSliceListWidget::selectionChanged);
    // The list's row and the slider both move, to row 4 - 1 - 1 = 2 and value 1, and still
    // selectionChanged is not emitted.
    widget.setSelectedSlice(slice(1));
    EXPECT_EQ(selected(), std::vector<StackSlice*>({&slice(1)}));
    EXPECT_EQ(list().currentRow(), 2);
    EXPECT_EQ(widget.slider().value(), 1);
    widget.setSelectedSlice(slice(3));
    EXPECT_EQ(selected(), std::vector<StackSlice*>({&slice(3)}));
    EXPECT_EQ(widget.slider().value(), 3);
    EXPECT_EQ(spy.count(), 0);

    // Far down a long list, the row is scrolled into view.
    SVXStack tall;
    // 200 rows cannot fit a widget 320 pixels high, so slice 0, in row 199, is out of sight unless
    // the list scrolls.
    for (int i = 0; i < 200; ++i) tall.addSlice(newSlice("t"));
    widget.setStack(tall);
    // Drops whatever setting the new stack may have signalled; only the selection below is under
    // test.
    spy.clear();
    widget.setSelectedSlice(*tall.getSlice(0));
    const QRect rect = list().visualItemRect(list().item(199));
    EXPECT_TRUE(list().viewport()->rect().contains(rect.center()));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(SliceList, WithoutTheFirstRowTheSliderStillCountsStackIndexes)
{
    build(4);
    widget.setStack(stack);
    // Takes away the row, not the slice: the stack still has four. The label counts the three
    // rows, while the slider keeps its maximum of 3, the last stack index.
    widget.removeSlice(slice(0));
    show();
    EXPECT_EQ(widget.label().text(), "Slices [3]");
    EXPECT_EQ(texts(), QStringList({"- s3", "- s2", "- s1"}));
    EXPECT_EQ(widget.slider().maximum(), 3);

    QSignalSpy spy(&widget, &SVXSliceListWidget::selectionChanged);
    widget.slider().setValue(1);
    EXPECT_EQ(selected(), std::vector<StackSlice*>({&slice(1)}));
    widget.slider().setValue(3);
    EXPECT_EQ(selected(), std::vector<StackSlice*>({&slice(3)}));
    // Row 1 holds slice 2 here, since the rows above the missing one keep their order.
    clickRow(1);
    EXPECT_EQ(widget.slider().value(), 2);
    EXPECT_EQ(selected(), std::vector<StackSlice*>({&slice(2)}));
    // The first slice has no row: nothing is selected.
    widget.slider().setValue(0);
    EXPECT_TRUE(selected().empty());
    // Two slider moves, the click and the move to the slice without a row: emptying the selection
    // is signalled too.
    EXPECT_EQ(spy.count(), 4);

    widget.setSelectedSlice(slice(2));
    EXPECT_EQ(widget.slider().value(), 2);
    spy.clear();
    widget.setSelectedSlice(slice(0));
    EXPECT_TRUE(selected().empty());
    // With no row to select, the selection is emptied but the slider stays where it was.
    EXPECT_EQ(widget.slider().value(), 2);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(SliceList, AddAndRemoveKeepTheSliderAndClearResetsIt)
{
    build(2);
    widget.setStack(stack);
    StackSlice* extra = newSlice("x");
    // The slice goes into the stack at index 0 first; the widget then finds its place there, which
    // is the bottom row. The stack is now x, s0, s1.
    stack.addSlice(extra, 0);
    widget.addSlice(*extra);
    EXPECT_EQ(texts(), QStringList({"- s1", "- s0", "- x"}));
    EXPECT_EQ(widget.label().text(), "Slices [3]");
    // Still the maximum for two slices: adding a row does not extend the slider.
    EXPECT_EQ(widget.slider().maximum(), 1);
    // Index 2 is s1 since x was put in front.
    widget.removeSlice(slice(2));
    EXPECT_EQ(texts(), QStringList({"- s0", "- x"}));
    EXPECT_EQ(widget.label().text(), "Slices [2]");
    // Events about a slice without a row change nothing.
    SVXSliceNameEvent event(slice(2));
    SVXEventServer::notifyEvent(event);
    EXPECT_EQ(texts(), QStringList({"- s0", "- x"}));

    // Moved off 0, so that clear() has a value to reset; the spy then shows that the reset emits
    // no valueChanged.
    widget.slider().setValue(1);
    QSignalSpy slider(&widget.slider(), &QSlider::valueChanged);
    widget.clear();
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(widget.label().text(), "Slices [0]");
    EXPECT_FALSE(widget.slider().isEnabled());
    EXPECT_EQ(widget.slider().value(), 0);
    EXPECT_EQ(slider.count(), 0);
    // After clear() an event about the former stack must not bring its rows back.
    SVXStackSliceSpacingEvent spacing(stack);
    SVXEventServer::notifyEvent(spacing);
    EXPECT_EQ(list().count(), 0);
}

TEST_F(SliceList, AnEmptyStackGivesASliderAtZero)
{
    widget.setStack(stack);
    EXPECT_EQ(widget.label().text(), "Slices [0]");
    EXPECT_TRUE(widget.slider().isEnabled());
    // The maximum is 0, not the -1 that a count of zero less one would give.
    EXPECT_EQ(widget.slider().maximum(), 0);
    widget.slider().setValue(0);
    EXPECT_TRUE(selected().empty());
}

}  // namespace svxslicelistwidget_test
