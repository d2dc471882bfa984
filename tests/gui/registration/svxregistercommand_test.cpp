#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtGui/QAction>
#include <QtTest/QTest>

#include "gui/registration/svxregistrationwindow.h"
#include "tests/gui/shell/rootwindowfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxregistercommand_test {

namespace {

std::vector<SVXRegistrationWindow*> registrationWindows()
{
    std::vector<SVXRegistrationWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<SVXRegistrationWindow*>(w); r && r->isVisible()) found.push_back(r);
    return found;
}

// Main windows whose "Register" opens registration windows, as the application's.
class RegisterCommandTest : public roottest::RootWindowTest
{
protected:
    void SetUp() override
    {
        RootWindowTest::SetUp();
        QSettings().remove(QStringLiteral("registrationWindow"));
    }
    void TearDown() override
    {
        SVXRootMediator::setRegistrationOpener({});
        RootWindowTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QSettings().remove(QStringLiteral("registrationWindow"));
    }
};

} // namespace

TEST_F(RegisterCommandTest, OneWindowPerStackAndAgainOnceItIsClosed)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    m.openStack(writeStack(QStringLiteral("single"), 1));
    m.openStack(writeStack(QStringLiteral("aligned"), 3));
    SVXStack& stack = stackAt(1);
    ASSERT_EQ(m.getStack(), &stack);
    QAction* reg = m.getAction(QStringLiteral("Register"));
    // Enabled by a current stack of several slices once the opener is given.
    EXPECT_FALSE(reg->isEnabled());
    SVXRootMediator::setRegistrationOpener([](SVXStack& s) { SVXRegistrationWindow::open(s); });
    EXPECT_TRUE(reg->isEnabled());

    reg->trigger();
    ASSERT_EQ(registrationWindows().size(), 1u);
    QPointer<SVXRegistrationWindow> first = registrationWindows().front();
    EXPECT_EQ(first->parentWidget(), nullptr);
    EXPECT_TRUE(stack.registrationWindowOpen);
    // The same stack again: nothing more while the window works on it.
    reg->trigger();
    EXPECT_EQ(registrationWindows().size(), 1u);

    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(stack.registrationWindowOpen);
    reg->trigger();
    ASSERT_EQ(registrationWindows().size(), 1u);

    // Closing the stack closes its window; a one-slice stack cannot be registered.
    m.closeStack();
    QTRY_VERIFY_WITH_TIMEOUT(registrationWindows().empty(), 10000);
    ASSERT_EQ(numStacks(), 1);
    m.setStack(stackAt(0));
    EXPECT_FALSE(reg->isEnabled());
    m.registerCurrentStack();
    EXPECT_TRUE(registrationWindows().empty());
}

}  // namespace svxregistercommand_test
