#include <QtGui/QScreen>

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxsliceevent.h"
#include "imaging/pixelcalibration.h"
#include "stack/stackslice.h"

#include "gui/registration/svxregistrationicons.h"
#include "tests/gui/registration/registrationfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxregistrationwindow_test {

using namespace registrationtest;

class SVXRegistrationWindowTest : public RegistrationTest
{
};

TEST_F(SVXRegistrationWindowTest, OpensOncePerStackAndClosesWithIt)
{
    StackBuilder builder;
    builder.add(2, 64, 64, pattern);
    SVXRegistrationWindow* window = open(builder);
    QPointer<SVXRegistrationWindow> alive(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Registration"));
    EXPECT_TRUE(window->windowFlags() & Qt::Window);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->size(), QSize(1280, 720));
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_TRUE(builder.stack->registrationWindowOpen);
    EXPECT_FALSE(SVXRegistrationWindow::canRegister(*builder.stack));
    EXPECT_EQ(SVXRegistrationWindow::open(*builder.stack), nullptr);
    windowtest::screenshot(*window, QStringLiteral("registration-window"));

    // Closing another stack leaves it; closing its own closes it.
    SVXEventClient sender;
    StackBuilder other;
    other.add(64, 64, pattern);
    SVXStackCloseEvent otherClose(*other.stack);
    sender.notifyEvent(otherClose);
    QApplication::processEvents();
    EXPECT_FALSE(alive.isNull());
    SVXStackCloseEvent close(*builder.stack);
    sender.notifyEvent(close);
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
    EXPECT_FALSE(builder.stack->registrationWindowOpen);
    // Then it opens again.
    SVXRegistrationWindow* again = SVXRegistrationWindow::open(*builder.stack);
    ASSERT_NE(again, nullptr);
    again->close();
}

TEST_F(SVXRegistrationWindowTest, RemembersItsGeometryAndCancelCloses)
{
    StackBuilder builder;
    builder.add(2, 64, 64, pattern);
    SVXRegistrationWindow* window = open(builder);
    QPointer<SVXRegistrationWindow> alive(window);
    window->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(QSettings().value(QStringLiteral("registrationWindow/size")).toSize(), QSize(1000, 700));
    // Unapplied changes are dropped by Cancel.
    window->panel().button(QStringLiteral("First")).click();
    window->panel().button(QStringLiteral("Cancel")).click();
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
    SVXRegistrationWindow* next = SVXRegistrationWindow::open(*builder.stack);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->size(), QSize(1000, 700));
    next->close();
}

// A closed stack's window, until it is deleted, keeps nothing of the stack: a calibration
// change of another stack in that time finds no slice of the closed one to read.
TEST_F(SVXRegistrationWindowTest, TheSlicesGoWithTheStackBeforeTheWindow)
{
    SVXStackServer& server = SVXStackServer::stackServer;
    StackBuilder first;
    first.add(3, 64, 64, pattern);
    first.finish();
    SVXStack& closing = *first.stack.release();
    server.addStack(closing);
    StackBuilder second;
    second.add(2, 64, 64, pattern);
    second.finish();
    SVXStack& other = *second.stack.release();
    server.addStack(other);

    QPointer<SVXRegistrationWindow> a = SVXRegistrationWindow::open(closing);
    QPointer<SVXRegistrationWindow> b = SVXRegistrationWindow::open(other);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    // The first stack's second slice over its first.
    a->panel().button(QStringLiteral("First")).click();
    ASSERT_EQ(a->mediator().currentSlice(), closing.getSlice(1));
    ASSERT_EQ(a->panel().sliceList().list().count(), 2);

    server.removeStack(closing);
    ASSERT_FALSE(a.isNull());
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->panel().sliceList().list().count(), 0);
    EXPECT_EQ(a->mediator().getStack(), nullptr);
    EXPECT_EQ(a->mediator().currentSlice(), nullptr);
    EXPECT_EQ(a->canvas().currentSlice(), nullptr);
    EXPECT_EQ(a->canvas().previousSlice(), nullptr);

    // The other stack's calibration changed as its properties dialog changes it, while
    // the first window waits for its deletion.
    PixelCalibration calibration = other.getDefaultPixelCalibration();
    calibration.setPixelWidth(0.5f);
    calibration.setPixelHeight(0.5f);
    for (int i = 0; i < other.getNumSlices(); ++i) {
        StackSlice& slice = *other.getSlice(i);
        slice.setPixelCalibration(calibration);
        SVXSliceImageCalibrationEvent event(slice);
        SVXEventServer::notifyEvent(event);
    }
    other.setDefaultPixelCalibration(calibration);
    other.updateReconstruction();
    SVXStackImageCalibrationEvent event(other);
    SVXEventServer::notifyEvent(event);
    QApplication::processEvents();

    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b->panel().sliceList().list().count(), 1);
    EXPECT_EQ(b->mediator().getStack(), &other);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    b->close();
}

}  // namespace svxregistrationwindow_test
