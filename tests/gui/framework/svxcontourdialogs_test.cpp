/*
 * Exercises a floating tool window and two parameter dialogs through their real child widgets.
 * Each dialog couples a slider with a spin box, and the tests hold it to one rule: values set by
 * the program emit nothing, while a change by the user emits exactly once. Positions are compared
 * after the window is exposed, since the layout has not placed the children before that. The
 * shared check of the buttons ends each dialog, so it comes last in the tests that use it.
 */
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "gui/framework/qinputbox.h"
#include "gui/framework/svxcurveresamplingdialog.h"
#include "gui/framework/svxfourierdialog.h"
#include "gui/framework/svxvertexeditiontoolbar.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxcontourdialogs_test {

namespace {

// Gives the texts in child order and keeps empty ones, so a box whose unit label has no text shows
// up as a name followed by "".
QStringList labels(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) texts << label->text();
    return texts;
}

// Matches the whole text and returns the first hit, or null when there is none. The dialog keeps
// ownership of the button.
QPushButton* button(QDialog& dialog, const QString& text)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// "Cancel" left of "OK", both below the controls, and what each ends the dialog with.
void expectCancelAndOk(QDialog& dialog)
{
    // The dialog must have been shown before, or the geometry compared below is not yet laid out.
    QPushButton* cancel = button(dialog, QStringLiteral("Cancel"));
    QPushButton* ok = button(dialog, QStringLiteral("OK"));
    // A fatal failure leaves this helper but not the calling test, which goes on with its next
    // line.
    ASSERT_TRUE(cancel && ok);
    EXPECT_LT(cancel->x() + cancel->width(), ok->x());
    EXPECT_EQ(cancel->y(), ok->y());
    // Each centred in its half.
    EXPECT_NEAR(cancel->geometry().center().x(), dialog.width() / 4, dialog.width() / 8);
    // In a dialog 400 wide, "OK" may be centred at 300 give or take 50, and "Cancel" at 100 with
    // the same slack.
    EXPECT_NEAR(ok->geometry().center().x(), 3 * dialog.width() / 4, dialog.width() / 8);
    for (auto [b, result] : {std::pair{cancel, QDialog::Rejected}, std::pair{ok, QDialog::Accepted}}) {
        // The answer is arranged before exec(), because exec() runs its own event loop and returns
        // only once the dialog has ended. The init capture copies the button, as a structured
        // binding cannot be captured directly before C++20.
        windowtest::answerModal<QDialog>([b = b](QDialog&) { QTest::mouseClick(b, Qt::LeftButton); });
        // Shown again, modal this time.
        dialog.hide();
        EXPECT_EQ(dialog.exec(), result);
    }
}

} // namespace

TEST(VertexEditionToolBar, IsAToolWindowKeptOnTopHoldingTheActions)
{
    QWidget mainWindow;
    mainWindow.resize(400, 300);
    mainWindow.show();
    SVXVertexEditionToolBar tools;
    // Without a parent the tool window belongs to no other widget; here it lives on the stack next
    // to the main window.
    EXPECT_EQ(tools.parent(), nullptr);
    EXPECT_TRUE(tools.isWindow());
    EXPECT_EQ(tools.windowTitle(), "Vertex edition tools");
    EXPECT_EQ(tools.windowType(), Qt::Tool);
    EXPECT_TRUE(tools.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(tools.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(tools.layout()->spacing(), 0);

    // The actions have no parent, so the test owns them. Being declared after the tools they are
    // destroyed first, and a QAction takes itself off its widgets when it dies.
    QAction move(QStringLiteral("Move"), nullptr), insert(QStringLiteral("Insert"), nullptr);
    move.setCheckable(true);
    tools.addAction(&move);
    tools.addAction(&insert);
    EXPECT_EQ(tools.toolBar().actions(), (QList<QAction*>{&move, &insert}));
    // addAction on the window hands the action to the inner tool bar; the window's own list stays
    // empty.
    EXPECT_TRUE(tools.actions().isEmpty());
    tools.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tools));
    // The button was made by the tool bar for this action, so it has to be asked for. A click on
    // it toggles the action because the action is checkable.
    auto* moveButton = qobject_cast<QToolButton*>(tools.toolBar().widgetForAction(&move));
    ASSERT_NE(moveButton, nullptr);
    QTest::mouseClick(moveButton, Qt::LeftButton);
    EXPECT_TRUE(move.isChecked());
    windowtest::screenshot(tools, QStringLiteral("vertex-edition-tools"), 2);
    // Closing hides the window without destroying it, as the next line still uses the object.
    EXPECT_TRUE(tools.close());
    EXPECT_FALSE(tools.isVisible());
}

TEST(FourierDialog, HoldsFidelityDescriptorsCheckBoxAndButtons)
{
    QWidget parent;
    SVXFourierDialog dialog(&parent);
    EXPECT_EQ(dialog.parentWidget(), &parent);
    EXPECT_EQ(dialog.windowTitle(), "Contour smoothing");
    // The second label holds the unit behind the number; the descriptors have none, so theirs is
    // empty.
    EXPECT_EQ(labels(dialog.fidelityBox()), (QStringList{"Fidelity", "%"}));
    EXPECT_EQ(labels(dialog.descriptorsBox()), (QStringList{"Descriptors", ""}));
    for (QInputBox* box : {&dialog.fidelityBox(), &dialog.descriptorsBox()}) {
        // Both boxes start at 1, unlike the resampling dialog, whose range starts at 0.
        EXPECT_EQ(box->spinBox().minimum(), 1);
        EXPECT_EQ(box->spinBox().maximum(), 100);
    }
    EXPECT_EQ(dialog.applyToAllBox().text(), "Apply to all items of this model in this stack");
    EXPECT_FALSE(dialog.applyToAllBox().isTristate());
    EXPECT_FALSE(dialog.applyToAll());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_LT(dialog.fidelityBox().y(), dialog.descriptorsBox().y());
    EXPECT_LT(dialog.descriptorsBox().y(), dialog.applyToAllBox().y());
    EXPECT_LT(dialog.applyToAllBox().y(), button(dialog, QStringLiteral("OK"))->y());
    QTest::mouseClick(&dialog.applyToAllBox(), Qt::LeftButton);
    EXPECT_TRUE(dialog.applyToAll());
    windowtest::screenshot(dialog, QStringLiteral("fourier-dialog"));
    expectCancelAndOk(dialog);
}

TEST(FourierDialog, SettersEmitNothingAndTheUsersChangesEmitOnce)
{
    SVXFourierDialog dialog(nullptr);
    // The spies are connected before the setters run, so that a signal from a setter would be
    // counted.
    QSignalSpy fidelity(&dialog, &SVXFourierDialog::fidelityChanged);
    QSignalSpy descriptors(&dialog, &SVXFourierDialog::numDescriptorsChanged);
    dialog.setFidelity(80);
    // A value of 12 with an upper limit of 30, which leaves room for the step up below.
    dialog.setNumDescriptors(12, 30);
    EXPECT_EQ(dialog.getFidelity(), 80);
    EXPECT_EQ(dialog.descriptorsBox().getValue(), 12);
    EXPECT_EQ(fidelity.count(), 0);
    EXPECT_EQ(descriptors.count(), 0);

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSlider& slider = dialog.fidelityBox().slider();
    slider.setFocus();
    // One key moves the slider one step, from 80 to 81. The spin box follows the slider, and the
    // count of 1 shows that this coupling does not emit a second time.
    QTest::keyClick(&slider, Qt::Key_Right);
    ASSERT_EQ(fidelity.count(), 1);
    EXPECT_EQ(fidelity.at(0).at(0).toInt(), 81);
    EXPECT_EQ(dialog.getFidelity(), 81);

    QSpinBox& spin = dialog.descriptorsBox().spinBox();
    spin.setFocus();
    QTest::keyClick(&spin, Qt::Key_Up);
    ASSERT_EQ(descriptors.count(), 1);
    EXPECT_EQ(descriptors.at(0).at(0).toInt(), 13);
    // The descriptor change to 13 leaves the fidelity signal at its one emission.
    EXPECT_EQ(fidelity.count(), 1);
}

// The limit is given together with the value, and a value above it is cut down: 50 with a limit of
// 20 becomes 20. Keys, typed digits and the slider must then all stop at that limit.
TEST(FourierDialog, TheDescriptorBoxAcceptsNothingAboveTheGivenMaximum)
{
    SVXFourierDialog dialog(nullptr);
    dialog.setNumDescriptors(50, 20);
    EXPECT_EQ(dialog.descriptorsBox().getValue(), 20);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSpinBox& spin = dialog.descriptorsBox().spinBox();
    spin.setFocus();
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.value(), 20);
    spin.selectAll();
    QTest::keyClicks(&spin, QStringLiteral("25"));
    QTest::keyClick(&spin, Qt::Key_Return);
    // Only the bound is checked and not an exact number, because the spin box may refuse the
    // second digit while it is typed.
    EXPECT_LE(spin.value(), 20);
    EXPECT_LE(dialog.descriptorsBox().slider().value(), 20);
    QSlider& slider = dialog.descriptorsBox().slider();
    slider.setFocus();
    // End sends the slider to its maximum, which must be the given 20 and not the 100 it starts
    // with.
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_EQ(dialog.descriptorsBox().getValue(), 20);
}

TEST(CurveResamplingDialog, ShowsTheTitleLabelAndOptionalCheckBox)
{
    struct Case {
        const char* title;
        const char* label;
        bool checkBox;
    };
    // The second case leaves the check box out, and its other title and label show that both texts
    // come from the constructor's arguments.
    for (const Case& c : {Case{"Curve resampling", "Vertices", true}, Case{"Contour origin", "Origin", false}}) {
        QWidget parent;
        SVXCurveResamplingDialog dialog(&parent, QString::fromLatin1(c.title), QString::fromLatin1(c.label), c.checkBox);
        EXPECT_EQ(dialog.parentWidget(), &parent);
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(labels(dialog.valueBox()), (QStringList{c.label, ""}));
        EXPECT_EQ(dialog.valueBox().spinBox().minimum(), 0);
        EXPECT_EQ(dialog.valueBox().spinBox().maximum(), 100);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // isVisible() depends on the ancestors as well, so it says something about the check box
        // only after the dialog is shown.
        EXPECT_EQ(dialog.applyToAllBox().isVisible(), c.checkBox);
        EXPECT_EQ(dialog.applyToAllBox().text(), "Apply to all items of this model in this stack");
        // Also holds without the check box: the dialog then answers false.
        EXPECT_FALSE(dialog.applyToAll());
        if (c.checkBox) {
            QTest::mouseClick(&dialog.applyToAllBox(), Qt::LeftButton);
            EXPECT_TRUE(dialog.applyToAll());
        }
        windowtest::screenshot(dialog, c.checkBox ? QStringLiteral("curve-resampling-dialog")
                                                  : QStringLiteral("curve-resampling-dialog-without-check-box"));
        expectCancelAndOk(dialog);
    }
}

TEST(CurveResamplingDialog, SettersEmitNothingAndTheUsersChangesEmitOnce)
{
    SVXCurveResamplingDialog dialog(nullptr, QStringLiteral("Douglas-Peucker"), QStringLiteral("Tolerance"), true);
    QSignalSpy changes(&dialog, &SVXCurveResamplingDialog::numVerticesChanged);
    // The range is set before the values, so 1 is raised to 3 and 55 is lowered to 40. The final
    // 10 lies between the limits, which makes each later input a real change.
    dialog.setMinimum(3);
    dialog.setMaximum(40);
    dialog.setValue(1);
    EXPECT_EQ(dialog.getValue(), 3);
    dialog.setValue(55);
    EXPECT_EQ(dialog.getValue(), 40);
    dialog.setValue(10);
    EXPECT_EQ(dialog.valueBox().spinBox().value(), 10);
    EXPECT_EQ(changes.count(), 0);

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSpinBox& spin = dialog.valueBox().spinBox();
    spin.setFocus();
    spin.selectAll();
    // A single digit replaces the selected text, so there is one change to count. Several digits
    // could report a value for each key.
    QTest::keyClicks(&spin, QStringLiteral("7"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 7);
    EXPECT_EQ(dialog.getValue(), 7);
    QSlider& slider = dialog.valueBox().slider();
    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_Home);
    ASSERT_EQ(changes.count(), 2);
    // Home goes to the lower limit of 3, in a second emission.
    EXPECT_EQ(changes.at(1).at(0).toInt(), 3);
}

}  // namespace svxcontourdialogs_test
