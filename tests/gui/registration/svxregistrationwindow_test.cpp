#include <QtGui/QScreen>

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

}  // namespace svxregistrationwindow_test
