/*
 * Checks how the registration mediator moves between slices and keeps a slice's stored
 * registration apart from the working one being edited. Most tests open a window on a built stack,
 * click panel buttons and compare the mediator, the panel fields, the stack's modified flag and
 * the number of registration events. Edits stay in the working registration until Apply, or a move
 * to another slice, writes them into the slice; an automatic run stores its result itself. The
 * later tests cover that run, a close requested in the middle of it, and a stack too small to
 * register.
 */
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include "foundation/exception.h"
#include "gui/framework/svxslicelistwidget.h"
#include "gui/registration/svxautomaticregistrationpanel.h"
#include "gui/registration/svxregistrationpanel.h"
#include "gui/registration/svxregistrationstatusbar.h"
#include "tests/gui/registration/registrationfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxregistrationmediator_test {

using namespace registrationtest;

class SVXRegistrationMediatorTest : public RegistrationTest
{
protected:
    // Finds the button by its label. QAbstractButton::click() does nothing on a disabled button,
    // so a click here works only where a user's would.
    void click(SVXRegistrationWindow& window, const char* text)
    {
        window.panel().button(QString::fromLatin1(text)).click();
    }
};

TEST_F(SVXRegistrationMediatorTest, PanelListsEverySliceButTheFirst)
{
    StackBuilder builder;
    builder.add(3, 64, 64, pattern);
    SVXRegistrationWindow* window = open(builder);
    QListWidget& list = window->panel().sliceList().list();
    ASSERT_EQ(list.count(), 2);
    for (int row = 0; row < list.count(); ++row)
        EXPECT_FALSE(list.item(row)->text().endsWith(QStringLiteral("slice1")));
    EXPECT_EQ(window->panel().stackField().text(), QStringLiteral("cells"));
    // Choosing in the list makes the slice current.
    list.setCurrentRow(0);
    // The list runs backwards: of the two rows for three slices, row 0 is the last slice, index 2,
    // named slice3, with its predecessor slice2 as background.
    EXPECT_EQ(window->mediator().currentSlice(), builder.stack->getSlice(2));
    EXPECT_EQ(window->panel().backgroundField().text(), QStringLiteral("slice2"));
    EXPECT_EQ(window->panel().foregroundField().text(), QStringLiteral("slice3"));
}

// Of two slices only index 1 has a predecessor to be registered to, so each direction ends there.
// Before the first click no slice is current.
TEST_F(SVXRegistrationMediatorTest, TwoSliceNavigationStaysOnTheSecond)
{
    StackBuilder builder;
    builder.add(2, 64, 64, pattern);
    SVXRegistrationWindow* window = open(builder);
    SVXRegistrationMediator& mediator = window->mediator();
    StackSlice* second = builder.stack->getSlice(1);
    EXPECT_EQ(mediator.currentSlice(), nullptr);
    for (const char* text : {"Last", "Prev", "Next", "First"}) {
        click(*window, text);
        EXPECT_EQ(mediator.currentSlice(), second) << text;
    }
    // The tool bar's navigation leads to the same slots.
    emit window->toolBar().previousClicked();
    EXPECT_EQ(mediator.currentSlice(), second);
}

TEST_F(SVXRegistrationMediatorTest, ApplyResetRestoreAndLeavingASlice)
{
    StackBuilder builder;
    builder.add(3, 100, 100, pattern);
    builder.stack->getSlice(1)->setRegistration(Registration(5, 6, 7.0f));
    SVXRegistrationWindow* window = open(builder);
    SVXRegistrationMediator& mediator = window->mediator();
    // Made after the window is open, so that only changes from here on are counted.
    EventCounter events;
    click(*window, "First");
    StackSlice* second = builder.stack->getSlice(1);
    EXPECT_EQ(mediator.workingRegistration(), Registration(5, 6, 7.0f));
    QPushButton& restore = window->panel().button(QStringLiteral("Restore"));
    // Working and stored registration are equal here, so there is nothing to restore.
    EXPECT_FALSE(restore.isEnabled());
    EXPECT_EQ(window->panel().angleField().text(), QStringLiteral("7.0 deg."));

    // Reset then Restore: the stored value back, no event.
    click(*window, "Reset");
    EXPECT_EQ(mediator.workingRegistration(), Registration());
    EXPECT_TRUE(restore.isEnabled());
    click(*window, "Restore");
    EXPECT_EQ(mediator.workingRegistration(), Registration(5, 6, 7.0f));
    EXPECT_FALSE(restore.isEnabled());
    EXPECT_EQ(events.registrations, 0);
    EXPECT_FALSE(builder.stack->isModified());

    // Reset then Apply stores the null registration; a second Apply does nothing.
    click(*window, "Reset");
    click(*window, "Apply");
    EXPECT_EQ(second->getRegistration(), Registration());
    EXPECT_EQ(events.registrations, 1);
    EXPECT_TRUE(builder.stack->isModified());
    // Cleared by hand, so that a second Apply storing the same value again would show.
    builder.stack->setModified(false);
    click(*window, "Apply");
    EXPECT_EQ(events.registrations, 1);
    EXPECT_FALSE(builder.stack->isModified());

    // A drag then another slice: the dragged registration is written into the slice left.
    const QPoint centre = window->canvas().contentsRect().center();
    drag(window->canvas(), Qt::LeftButton, centre, centre + QPoint(20, 0));
    const Registration dragged = mediator.workingRegistration();
    EXPECT_GT(dragged.getHorShift(), 0);
    click(*window, "Next");
    EXPECT_EQ(mediator.currentSlice(), builder.stack->getSlice(2));
    EXPECT_EQ(second->getRegistration(), dragged);
    // One event came from Apply and one from leaving the slice.
    EXPECT_EQ(events.registrations, 2);
    EXPECT_TRUE(builder.stack->isModified());

    // The angle field edits the working registration only.
    window->panel().angleField().setValue(12.3);
    EXPECT_FLOAT_EQ(mediator.workingRegistration().getRotationAngle(), 12.3f);
    EXPECT_EQ(builder.stack->getSlice(2)->getRegistration(), Registration());
    EXPECT_EQ(events.registrations, 2);
}

TEST_F(SVXRegistrationMediatorTest, ScaleStepsByTenWithinItsLimits)
{
    StackBuilder builder;
    builder.add(2, 64, 64, pattern);
    SVXRegistrationWindow* window = open(builder);
    SVXRegistrationCanvas& canvas = window->canvas();
    click(*window, "First");
    EXPECT_EQ(canvas.getScale(), 80u);
    click(*window, "Bigger");
    click(*window, "Bigger");
    EXPECT_EQ(canvas.getScale(), 100u);
    click(*window, "Bigger");
    EXPECT_EQ(canvas.getScale(), 100u);
    // Nine clicks lead from 100 down to 10; the other three must change nothing.
    for (int i = 0; i < 12; ++i) click(*window, "Smaller");
    EXPECT_EQ(canvas.getScale(), 10u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SVXRegistrationMediatorTest, PanelShowsAnglesWithinTheTurnAndEmitsNothingBack)
{
    SVXRegistrationPanel panel;
    QSignalSpy spy(&panel, &SVXRegistrationPanel::registrationChanged);
    panel.setRegistration(Registration(1, 2, -3.5f));
    EXPECT_EQ(panel.angleField().text(), QStringLiteral("356.5 deg."));
    panel.setRegistration(Registration(1, 2, 356.5372f));
    EXPECT_EQ(panel.angleField().text(), QStringLiteral("356.5 deg."));
    EXPECT_EQ(panel.horShiftField().text(), QStringLiteral("1"));
    EXPECT_EQ(spy.count(), 0);
    panel.angleField().stepUp();
    ASSERT_EQ(spy.count(), 1);
    const Registration r = spy.at(0).at(0).value<Registration>();
    EXPECT_EQ(r.getHorShift(), 1);
    EXPECT_EQ(r.getVerShift(), 2);
    // The step starts from the shown 356.5, not from the 356.5372 that was set, so it ends at
    // 356.6. The tolerance leaves room for float, whose values near 356 lie about 0.00003 apart.
    EXPECT_NEAR(r.getRotationAngle(), 356.6f, 1e-4);
}

// Each slice is registered to the one before it, so only the difference between neighbours counts:
// the third slice's blob moved from (128, 128) to (138, 134) and needs about (-10, -6), while the
// fourth has the same centre and needs only a turn.
TEST_F(SVXRegistrationMediatorTest, AutomaticRegistrationOfBlobSlices)
{
    StackBuilder builder;
    builder.add(256, 256, blob(128, 128, 60, 20, 30));
    builder.add(256, 256, blob(128, 128, 60, 20, 30));
    builder.add(256, 256, blob(138, 134, 60, 20, 30));
    builder.add(256, 256, blob(138, 134, 60, 20, 26.5));
    SVXRegistrationWindow* window = open(builder);
    SVXRegistrationMediator& mediator = window->mediator();
    EventCounter events;

    // Identical slices: the null registration, which needs no event.
    window->panel().button(QStringLiteral("First")).click();
    window->automaticPanel().runButton().click();
    EXPECT_EQ(builder.stack->getSlice(1)->getRegistration(), Registration());
    EXPECT_EQ(events.registrations, 0);

    // Shifted by 10 columns and 6 rows: shifted back.
    window->panel().button(QStringLiteral("Next")).click();
    window->automaticPanel().runButton().click();
    const Registration shifted = builder.stack->getSlice(2)->getRegistration();
    EXPECT_NEAR(shifted.getHorShift(), -10, 1);
    EXPECT_NEAR(shifted.getVerShift(), -6, 1);
    EXPECT_NEAR(shifted.getRotationAngle(), 0.0, 0.2);
    EXPECT_EQ(events.registrations, 1);

    // Axis turned by -3.5 degrees: stored turned into the circle, about 356.5.
    window->panel().button(QStringLiteral("Next")).click();
    window->automaticPanel().runButton().click();
    const float angle = builder.stack->getSlice(3)->getRegistration().getRotationAngle();
    // The blob's angle went from 30 to 26.5, and -3.5 + 360 = 356.5; the bounds leave one degree
    // on either side.
    EXPECT_GT(angle, 355.5f);
    EXPECT_LT(angle, 357.5f);
    EXPECT_EQ(mediator.workingRegistration(), builder.stack->getSlice(3)->getRegistration());
    EXPECT_TRUE(window->panel().angleField().text().startsWith(QStringLiteral("35")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SVXRegistrationMediatorTest, AllSlicesRegisteredWithProgressAndACloseWaitsForTheEnd)
{
    StackBuilder builder;
    // Each blob lies 3 columns right of its predecessor and 2 rows above it, so each slice after
    // the first should get about (-3, 2). Measured against the first slice, the last would need
    // -12 columns instead.
    for (int i = 0; i < 5; ++i) builder.add(128, 128, blob(64 + 3 * i, 64 - 2 * i, 30, 10, 20));
    SVXRegistrationWindow* window = open(builder);
    QPointer<SVXRegistrationWindow> alive(window);
    ProgressRecorder recorder;
    bool aliveThroughout = true;
    // The zero timer only queues the close, which runs when events are next processed. The
    // QPointer turns null once the window is deleted, so a deletion during the run is noticed at
    // the next step.
    recorder.onStep = [&] {
        // A close posted amid the loop.
        if (recorder.steps.size() == 1) QTimer::singleShot(0, window, &QWidget::close);
        aliveThroughout = aliveThroughout && !alive.isNull();
    };
    window->mediator().addMonitor(recorder);
    window->automaticPanel().allSlicesBox().setChecked(true);
    window->automaticPanel().runButton().click();
    // Taken off while the window still exists; the queued close destroys it further down.
    window->mediator().removeMonitor(recorder);

    // Counting starts at 2 because the first slice has nothing before it to be registered to.
    const std::vector<std::pair<unsigned int, unsigned int>> expected = {{2, 5}, {3, 5}, {4, 5}, {5, 5}};
    EXPECT_EQ(recorder.steps, expected);
    EXPECT_TRUE(aliveThroughout);
    EXPECT_EQ(window->mediator().currentSlice(), builder.stack->getLastSlice());
    EXPECT_EQ(window->statusBar().progressBar().value(), 5);
    for (int i = 1; i < 5; ++i) {
        EXPECT_NEAR(builder.stack->getSlice(i)->getRegistration().getHorShift(), -3, 1) << i;
        EXPECT_NEAR(builder.stack->getSlice(i)->getRegistration().getVerShift(), 2, 1) << i;
    }
    // After the wait below the window is gone, so from there on only the QPointer and the stack
    // may be used.
    EXPECT_TRUE(builder.stack->registrationWindowOpen);
    // The close runs once the loop is over.
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
    EXPECT_FALSE(builder.stack->registrationWindowOpen);
}

TEST_F(SVXRegistrationMediatorTest, StackOfOneSliceIsRefused)
{
    StackBuilder builder;
    builder.add(64, 64, pattern);
    builder.finish();
    SVXRegistrationWindow window;
    // The refusal is checked at three entrances: the mediator throws, the window's setStack
    // returns normally but takes no stack, and the static open gives back no window. The stack
    // must not be left marked as having a window.
    try {
        window.mediator().setStack(*builder.stack);
        ADD_FAILURE() << "no error";
    } catch (const UsageError& e) {
        EXPECT_EQ(e.getWhere(), "void SVXRegistrationMediator::setStack(SVXStack&)");
        EXPECT_EQ(e.getWhat(), "Cannot perform registration without at least 2 slices");
    }
    window.setStack(*builder.stack);
    EXPECT_EQ(window.stack(), nullptr);
    EXPECT_FALSE(builder.stack->registrationWindowOpen);
    EXPECT_EQ(SVXRegistrationWindow::open(*builder.stack), nullptr);
}

}  // namespace svxregistrationmediator_test
