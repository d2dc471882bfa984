/*
 * Drives the item properties dialog as a user would, with simulated key presses and clicks, and
 * checks what reaches the item and the undo history. The editors show effective values: an
 * attribute the item defines itself, otherwise the one of its model. Edits and Defaults change
 * only what the editors show; Apply, or OK with a pending change, turns the difference into own
 * attributes of the item in one undo step. Most tests therefore compare three things after a step:
 * the enabled state of the four buttons, the item's own properties and the history.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxmodelitemdialog.h"
#include "gui/framework/svxmodelitempropertieseditor.h"
#include "gui/framework/svxmodelnameeditor.h"
#include "gui/framework/svxmodelpropertieseditor.h"
#include "tests/gui/framework/actionworld.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxmodelitemdialog_test {

namespace {

// The dialog on the contour c of model C, whose item properties are the defaults:
// red, line width 1, point size 1, spheres, filled, visible.
struct ItemDialog : testing::Test {
    ActionWorld world;
    ActionRecorder recorder;
    // Bound to the world's item while the members are initialised, so world has to stay declared
    // above it.
    ModelItem& item = *world.c;
    ModelItemProperties defaults;

    ItemDialog()
    {
        world.C->getItemProperties().setDefaults();
        // Copied after setDefaults(), so this is exactly what the editors must show for an item
        // without own attributes.
        defaults = world.C->getItemProperties();
    }
    SVXActionHistory& history() { return world.stack->history(); }
    static void show(SVXModelItemDialog& dialog)
    {
        dialog.show();
        // A fatal assertion needs a void function and leaves only this helper; the calling test
        // goes on after a failure.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Defaults, Apply, Cancel, OK.
    static std::vector<bool> enabled(const SVXModelItemDialog& dialog)
    {
        return {dialog.defaultsButton().isEnabled(), dialog.applyButton().isEnabled(),
                dialog.cancelButton().isEnabled(), dialog.okButton().isEnabled()};
    }
    static void click(QPushButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }
    static void stepUp(QSpinBox& box)
    {
        // The key press goes to the focused box and raises it by one step, for example a line
        // width of 1 to 2, along the same path as a user's input.
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Up);
    }
    // Undoes one step and tells whether it was the only one.
    bool undoOnlyStep()
    {
        // An empty history also yields false. On success the step stays undone, so the caller can
        // check the restored item at once or call redo().
        if (!history().isUndoable()) return false;
        history().undo();
        return !history().isUndoable();
    }
    int attributeEvents() const
    {
        int n = 0;
        // Events about other subjects, such as the model, are not counted.
        for (const Heard& h : recorder.heard) n += h.what == "attribute" && h.subject == &item ? 1 : 0;
        return n;
    }
};

// The state with nothing to reset and nothing to apply. Defaults is enabled when the shown values
// differ from the model's, Apply and Cancel when applying would change the item's own attributes.
const std::vector<bool> onlyOk = {false, false, false, true};
const std::vector<bool> all = {true, true, true, true};

} // namespace

TEST_F(ItemDialog, ShowsTheModelForInformationAndTheItemsEffectiveAttributes)
{
    item.getProperties().setLineWidth(3.0f);
    SVXModelItemDialog dialog(nullptr);
    dialog.setItem(item);
    show(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Properties");
    EXPECT_EQ(dialog.nameEditor().lineEdit().text(), "C");
    EXPECT_FALSE(dialog.nameEditor().isEnabled());
    EXPECT_FALSE(dialog.modelPropertiesEditor().isEnabled());
    EXPECT_TRUE(dialog.itemPropertiesEditor().isEnabled());
    EXPECT_EQ(dialog.modelPropertiesEditor().properties(), world.C->getProperties());
    const SVXModelItemPropertiesEditor& editor = dialog.itemPropertiesEditor();
    EXPECT_EQ(editor.lineWidthBox().value(), 3);
    EXPECT_EQ(editor.pointSizeBox().value(), 1);
    EXPECT_EQ(editor.vertexSymbolBox().currentText(), "Sphere");
    EXPECT_EQ(editor.fillingBox().checkState(), Qt::Checked);
    ModelItemProperties expected = defaults;
    // The expected mix: width 3 comes from the item, everything else from the model.
    expected.setLineWidth(3.0f);
    EXPECT_EQ(editor.properties(), expected);

    // The editors in a raised panel with Defaults at its right; Apply, Cancel and OK
    // in a row below.
    auto* frame = qobject_cast<QFrame*>(dialog.nameEditor().parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameStyle(), QFrame::WinPanel | QFrame::Raised);
    EXPECT_EQ(dialog.defaultsButton().parentWidget(), frame);
    EXPECT_LT(dialog.nameEditor().y(), dialog.modelPropertiesEditor().y());
    EXPECT_LT(dialog.modelPropertiesEditor().y(), dialog.itemPropertiesEditor().y());
    EXPECT_LT(dialog.itemPropertiesEditor().y(), dialog.defaultsButton().y());
    // The button's x is relative to the frame, its parent as checked above, so it can be compared
    // with half the frame's width.
    EXPECT_GT(dialog.defaultsButton().x(), frame->width() / 2);
    const QPushButton* row[] = {&dialog.applyButton(), &dialog.cancelButton(), &dialog.okButton()};
    EXPECT_EQ(row[0]->text(), "Apply");
    EXPECT_EQ(row[1]->text(), "Cancel");
    EXPECT_EQ(row[2]->text(), "OK");
    EXPECT_EQ(dialog.defaultsButton().text(), "Defaults");
    for (const QPushButton* b : row) EXPECT_GT(b->y(), frame->geometry().bottom());
    EXPECT_LT(row[0]->x(), row[1]->x());
    EXPECT_LT(row[1]->x(), row[2]->x());
    // Width 3 differs from the model's 1, so Defaults is offered; nothing was edited, so Apply and
    // Cancel are not.
    EXPECT_EQ(enabled(dialog), std::vector<bool>({true, false, false, true}));
    windowtest::screenshot(dialog, QStringLiteral("model-item-dialog"));
}

TEST_F(ItemDialog, AnItemWithoutOwnAttributesOffersOnlyOk)
{
    SVXModelItemDialog dialog(nullptr);
    dialog.setItem(item);
    EXPECT_EQ(dialog.itemPropertiesEditor().properties(), defaults);
    EXPECT_EQ(enabled(dialog), onlyOk);
}

TEST_F(ItemDialog, ApplyOfAWiderLineIsOneUndoStepOfOneOwnAttribute)
{
    SVXModelItemDialog dialog(nullptr);
    dialog.setItem(item);
    show(dialog);
    stepUp(dialog.itemPropertiesEditor().lineWidthBox());
    EXPECT_EQ(enabled(dialog), all);
    // The edit lives in the dialog alone until Apply is clicked.
    EXPECT_FALSE(history().isUndoable());

    click(dialog.applyButton());
    ModelItemProperties own;
    // Only the width is set here, so equality proves that Apply stored the one edited attribute
    // and left the others to the model.
    own.setLineWidth(2.0f);
    EXPECT_EQ(item.getProperties(), own);
    EXPECT_EQ(attributeEvents(), 1);
    EXPECT_EQ(enabled(dialog), std::vector<bool>({true, false, false, true}));
    // Apply again changes nothing.
    click(dialog.applyButton());
    EXPECT_EQ(attributeEvents(), 1);

    // Also proves that the second Apply pushed no empty step.
    EXPECT_TRUE(undoOnlyStep());
    EXPECT_FALSE(item.getProperties().definesAny());
    history().redo();
    EXPECT_EQ(item.getProperties(), own);
}

TEST_F(ItemDialog, AnOwnColourEqualToTheModelsIsDroppedByApply)
{
    item.getProperties().setColor(defaults.getColor());
    SVXModelItemDialog dialog(nullptr);
    dialog.setItem(item);
    // The shown colour already equals the model's, so Defaults has nothing to do. Apply is still
    // offered because the item defines a colour it does not need.
    EXPECT_EQ(enabled(dialog), std::vector<bool>({false, true, true, true}));
    click(dialog.applyButton());
    EXPECT_FALSE(item.getProperties().definesAny());
    EXPECT_EQ(enabled(dialog), onlyOk);
    EXPECT_TRUE(undoOnlyStep());
    EXPECT_EQ(item.getProperties().getColor(), defaults.getColor());
}

TEST_F(ItemDialog, DefaultsThenApplyLeavesNoOwnAttributesInOneUndoableStep)
{
    ModelItemProperties own;
    own.setLineWidth(3.0f);
    own.setVertexSymbol(CubeSymbol);
    own.setRenderingVisibility(false);
    // Set directly on the item and not through the history, so the step counted at the end is that
    // of Apply.
    item.setProperties(own);
    SVXModelItemDialog dialog(nullptr);
    dialog.setItem(item);
    show(dialog);
    SVXModelItemPropertiesEditor& editor = dialog.itemPropertiesEditor();
    EXPECT_EQ(editor.vertexSymbolBox().currentIndex(), 2);
    EXPECT_EQ(editor.visibilityBox().checkState(), Qt::Unchecked);
    EXPECT_EQ(enabled(dialog), std::vector<bool>({true, false, false, true}));

    click(dialog.defaultsButton());
    EXPECT_EQ(editor.properties(), defaults);
    EXPECT_EQ(enabled(dialog), std::vector<bool>({false, true, true, true}));
    // Defaults has reset the editors only; the item keeps its three own attributes until Apply.
    EXPECT_EQ(item.getProperties(), own);
    windowtest::screenshot(dialog, QStringLiteral("model-item-dialog-defaults"));

    click(dialog.applyButton());
    EXPECT_FALSE(item.getProperties().definesAny());
    EXPECT_EQ(enabled(dialog), onlyOk);
    EXPECT_TRUE(undoOnlyStep());
    // One undo brings back width, symbol and visibility together.
    EXPECT_EQ(item.getProperties(), own);
}

TEST_F(ItemDialog, CancelShowsTheItemAgain)
{
    SVXModelItemDialog dialog(nullptr);
    dialog.setItem(item);
    show(dialog);
    SVXModelItemPropertiesEditor& editor = dialog.itemPropertiesEditor();
    stepUp(editor.pointSizeBox());
    // A second, different edit, so Cancel has to restore both: point size 2 back to 1 and filling
    // back to checked.
    QTest::mouseClick(&editor.fillingBox(), Qt::LeftButton);
    EXPECT_EQ(enabled(dialog), all);
    click(dialog.cancelButton());
    EXPECT_EQ(editor.properties(), defaults);
    EXPECT_EQ(enabled(dialog), onlyOk);
    // Cancel discards the edits but leaves the dialog open.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(history().isUndoable());
}

TEST_F(ItemDialog, AChosenColourBecomesTheItemsOwn)
{
    SVXModelItemDialog dialog(nullptr);
    dialog.setItem(item);
    show(dialog);
    // The answer has to be in place before the click that opens the chooser.
    windowtest::answerModal<QColorDialog>([](QColorDialog& chooser) {
        chooser.setCurrentColor(QColor(10, 20, 30));
        chooser.accept();
    });
    click(dialog.itemPropertiesEditor().colorButton());
    EXPECT_EQ(enabled(dialog), all);
    click(dialog.applyButton());
    ASSERT_TRUE(item.getProperties().definesColor());
    const Vector<int>& colour = item.getProperties().getColor();
    EXPECT_EQ(colour.getSize(), 3);
    EXPECT_EQ(std::vector<int>({colour[0], colour[1], colour[2]}), std::vector<int>({10, 20, 30}));
    ModelItemProperties colourOnly;
    colourOnly.setColor(colour);
    // Choosing a colour must not turn the other shown values into own attributes.
    EXPECT_EQ(item.getProperties(), colourOnly);
}

TEST_F(ItemDialog, OkAppliesOnlyAChangeAndCloses)
{
    struct Case {
        bool change;
        bool stepExpected;
    };
    // Both cases share one item and one history, so the unchanged case has to come first: a step
    // left by the changed case would make isUndoable() true for it as well.
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SVXModelItemDialog dialog(nullptr);
        dialog.setItem(item);
        // exec() returns only when the dialog is closed, so the input is arranged beforehand and
        // runs while the dialog is shown.
        windowtest::answerModal<SVXModelItemDialog>([&c](SVXModelItemDialog& shown) {
            if (c.change) stepUp(shown.itemPropertiesEditor().lineWidthBox());
            click(shown.okButton());
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(history().isUndoable(), c.stepExpected) << c.change;
        EXPECT_EQ(item.getProperties().definesLineWidth(), c.change);
    }
    // The two runs together left a single step.
    EXPECT_TRUE(undoOnlyStep());
}

TEST_F(ItemDialog, ClosingTheWindowAppliesNothing)
{
    SVXModelItemDialog dialog(nullptr);
    dialog.setItem(item);
    windowtest::answerModal<SVXModelItemDialog>([](SVXModelItemDialog& shown) {
        // The width goes from 1 to 2, Defaults takes it back to 1, and the point size then goes to
        // 2, so a change is still pending when the window closes.
        stepUp(shown.itemPropertiesEditor().lineWidthBox());
        click(shown.defaultsButton());
        stepUp(shown.itemPropertiesEditor().pointSizeBox());
        EXPECT_TRUE(shown.close());
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(history().isUndoable());
    EXPECT_FALSE(item.getProperties().definesAny());
    EXPECT_EQ(attributeEvents(), 0);
}

TEST_F(ItemDialog, WithoutAnItemTheEditorsStayEmptyAndOkOnlyCloses)
{
    SVXModelItemDialog dialog(nullptr);
    show(dialog);
    EXPECT_TRUE(dialog.nameEditor().lineEdit().text().isEmpty());
    EXPECT_TRUE(dialog.modelPropertiesEditor().properties() == ModelProperties());
    EXPECT_FALSE(dialog.itemPropertiesEditor().properties().definesAny());
    // The box holds -1 while no line width is defined, which keeps it apart from a real width.
    EXPECT_EQ(dialog.itemPropertiesEditor().lineWidthBox().value(), -1);
    EXPECT_EQ(enabled(dialog), onlyOk);
    windowtest::screenshot(dialog, QStringLiteral("model-item-dialog-empty"));
    // Edits without an item offer nothing to apply.
    stepUp(dialog.itemPropertiesEditor().lineWidthBox());
    EXPECT_EQ(enabled(dialog), onlyOk);
    click(dialog.okButton());
    EXPECT_FALSE(dialog.isVisible());
    // The dialog was opened with show() and not exec(), so the outcome is read from result().
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace svxmodelitemdialog_test
