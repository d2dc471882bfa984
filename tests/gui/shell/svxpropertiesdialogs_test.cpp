/*
 * Drives the stack and slice properties dialogs with simulated keys and clicks, then checks the
 * stack, the buttons and the events sent. A test points a dialog at the fixture's five-slice
 * stack, edits fields and clicks a button, while a RecordingClient adds its deliveries to the
 * shared log. Special slice values are set before the client exists, which keeps them out of the
 * log. Questions raised by Apply are answered by a handler that must be in place before the click.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "gui/framework/svxpixelcalibrationeditor.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackpropertieseditor.h"
#include "gui/shell/svxslicepropertiesdialog.h"
#include "gui/shell/svxstackpropertiesdialog.h"
#include "imaging/imagesourcefile.h"
#include "stack/stackslice.h"
#include "tests/gui/shell/shellfixture.h"
#include "tests/gui/framework/recordingclient.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxpropertiesdialogs_test {

namespace {

// Works through key events because setText would not emit textEdited as typing does. Delete comes
// before the new text, so an empty text still clears the field: keyClicks then sends nothing.
void retype(QLineEdit& field, const QString& text)
{
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, text);
}

// Handler names of the deliveries, in order.
std::vector<std::string> handlers(const std::vector<Delivery>& log)
{
    std::vector<std::string> out;
    for (const Delivery& d : log) out.push_back(d.handler);
    return out;
}

// Gives a test the stack "st" with default spacing 1 and slices s0 to s4, which share the image
// i.tif. Members are destroyed in reverse order, so the stack goes before the log and the
// directory that holds its image.
class Properties : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stack.setName("st");
        stack.setDefaultRelativePosition(1.0f);
        ASSERT_TRUE(dir.isValid());
        shelltest::writeImage(dir.filePath("i.tif"));
        ImageSourceFile source;
        source.setFilename(QFile::encodeName(dir.filePath("i.tif")).toStdString());
        for (int i = 0; i < 5; ++i) {
            auto* slice = new StackSlice;
            slice->setName("s" + std::to_string(i));
            slice->setImageSource(source);
            stack.addSlice(slice);
        }
        // Building the stack may have marked it as modified; after this, isModified() tells only
        // of changes made by the test.
        stack.setModified(false);
    }
    void click(QPushButton& b) { QTest::mouseClick(&b, Qt::LeftButton); }
    // On the indicator: a wide check box does not take clicks far right of its text.
    void tick(QCheckBox& box) { QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2)); }

    QTemporaryDir dir;
    std::vector<Delivery> log;
    SVXStack stack;
};

} // namespace

TEST_F(Properties, OpeningAndClosingChangesNothing)
{
    SVXStackPropertiesDialog dialog;
    dialog.setStack(stack);
    RecordingClient client("R", log);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Stack properties");
    EXPECT_FALSE(dialog.applyButton().isEnabled());
    EXPECT_FALSE(dialog.resetButton().isEnabled());
    windowtest::screenshot(dialog, "stack-properties-dialog");
    click(dialog.closeButton());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(stack.isModified());
}

// An edit enables Apply even when the text ends up as it began: "st" becomes "stx" and then "st"
// again. Applying that still ends a batch, but no name event goes out.
TEST_F(Properties, TypingBackTheSameNameAppliesNothing)
{
    SVXStackPropertiesDialog dialog;
    dialog.setStack(stack);
    dialog.show();
    RecordingClient client("R", log);
    // End drops any selection and puts the cursor after "st"; typing over selected text would
    // replace the name instead of extending it.
    QTest::keyClick(&dialog.editor().nameField(), Qt::Key_End);
    QTest::keyClicks(&dialog.editor().nameField(), "x");
    QTest::keyClick(&dialog.editor().nameField(), Qt::Key_Backspace);
    EXPECT_TRUE(dialog.applyButton().isEnabled());
    click(dialog.applyButton());
    EXPECT_EQ(handlers(log), std::vector<std::string>{"atEventBatchEnd"});
    EXPECT_FALSE(dialog.applyButton().isEnabled());
    // The batch flag is static, so one left on would carry over to events sent after this dialog.
    EXPECT_FALSE(SVXEventClient::eventBatchEnabled());

    // An empty name turns off both buttons, even though it differs from "st". Typing "other" has
    // to bring Reset back, as a click on a disabled button would do nothing.
    retype(dialog.editor().nameField(), "");
    EXPECT_FALSE(dialog.applyButton().isEnabled());
    EXPECT_FALSE(dialog.resetButton().isEnabled());
    retype(dialog.editor().nameField(), "other");
    click(dialog.resetButton());
    EXPECT_EQ(dialog.editor().nameField().text(), "st");
    EXPECT_FALSE(dialog.resetButton().isEnabled());
}

// Six edits go into a single Apply, so their events have to share one batch that closes after the
// last of them.
TEST_F(Properties, ChangesApplyInOrderInOneBatch)
{
    SVXStackPropertiesDialog dialog;
    dialog.setStack(stack);
    dialog.show();
    RecordingClient client("R", log);
    retype(dialog.editor().nameField(), "renamed");
    dialog.editor().lengthUnitBox().setCurrentIndex(dialog.editor().lengthUnitBox().findData(-3));
    retype(dialog.editor().sliceSpacingField(), "2");
    tick(dialog.editor().invertZAxisBox());
    retype(dialog.editor().calibrationEditor().pixelWidthField(), "0.5");
    tick(dialog.editor().absolutePathBox());
    click(dialog.applyButton());
    std::vector<std::string> seen;
    int modify = 0;
    for (const Delivery& d : log) {
        EXPECT_TRUE(d.batchOpen || d.handler == "atEventBatchEnd") << d.handler;
        // The stack answers several events with events of its own, sent as itself.
        if (d.handler == "stackModifyEvent")
            ++modify;
        else if (d.sender == nullptr)
            seen.push_back(d.handler);
    }
    // Five slices all at the default spacing: no question; each takes the new one.
    const std::string calibration = "sliceImageCalibrationEvent";
    // The spacing event comes twice: changing the spacing and inverting the z axis send one each.
    // Then the five slices get their calibration before the stack's own default, and the batch end
    // comes last.
    EXPECT_EQ(seen, (std::vector<std::string>{"stackNameEvent", "stackSliceSpacingEvent", "stackSliceSpacingEvent",
                                               calibration, calibration, calibration, calibration, calibration,
                                               "stackImageCalibrationEvent", "atEventBatchEnd"}));
    EXPECT_GE(modify, 4);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stack.getSlice(i)->getRelativePosition(), 2.0f);
    EXPECT_EQ(stack.getName(), "renamed");
    EXPECT_EQ(stack.getLengthUnit().getScale(), -3);
    EXPECT_TRUE(stack.hasInvertedZAxis());
    EXPECT_TRUE(stack.getAbsoluteImagesPathPolicy());
    EXPECT_EQ(stack.getDefaultPixelCalibration().getPixelWidth(), 0.5f);
    EXPECT_EQ(stack.getSlice(3)->getPixelCalibration().getPixelWidth(), 0.5f);
    // The unit chosen for the stack also reaches the slice's calibration, together with the pixel
    // width.
    EXPECT_EQ(stack.getSlice(3)->getPixelCalibration().getLengthUnit().getScale(), -3);
    EXPECT_TRUE(stack.isModified());
}

// s2 and s4 stand at 3 while the default is 1, so both would raise a question. Yes to all on the
// first, s2, also covers s4: the box appears once and all five slices end at 2.
TEST_F(Properties, DifferingSpacingsAreAskedAboutYesToAllAnswersTheRest)
{
    stack.getSlice(2)->setRelativePosition(3.0f);
    stack.getSlice(4)->setRelativePosition(3.0f);
    SVXStackPropertiesDialog dialog;
    dialog.setStack(stack);
    dialog.show();
    retype(dialog.editor().sliceSpacingField(), "2");
    std::vector<QString> asked;
    QString title;
    // Registered before the click, as the question comes up while Apply is still at work.
    windowtest::answerModal<QMessageBox>([&](QMessageBox& box) {
        asked.push_back(box.text());
        title = box.windowTitle();
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
        ASSERT_NE(box.button(QMessageBox::YesToAll), nullptr) << box.text().toStdString();
        box.button(QMessageBox::YesToAll)->click();
    });
    click(dialog.applyButton());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(title, "Changing slice spacing");
    EXPECT_EQ(asked[0], "Slice s2: spacing differs from default stack spacing.\nSet spacing to new value?");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stack.getSlice(i)->getRelativePosition(), 2.0f) << i;
}

// Only s1 has a calibration unlike the default, so one question comes up. Answering No leaves its
// width at 7 and sends no event for it, while the other four slices and the stack still send
// theirs.
TEST_F(Properties, NoKeepsACalibrationAndSendsNothingForIt)
{
    PixelCalibration odd;
    odd.setPixelWidth(7.0f);
    odd.setAspectRatio(1.0f);
    odd.compute();
    stack.getSlice(1)->setPixelCalibration(odd);
    SVXStackPropertiesDialog dialog;
    dialog.setStack(stack);
    dialog.show();
    RecordingClient client("R", log);
    retype(dialog.editor().calibrationEditor().pixelWidthField(), "2");
    QString text, title;
    windowtest::answerModal<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        title = box.windowTitle();
        ASSERT_NE(box.button(QMessageBox::No), nullptr) << box.text().toStdString();
        box.button(QMessageBox::No)->click();
    });
    click(dialog.applyButton());
    EXPECT_EQ(title, "Changing image calibration");
    EXPECT_EQ(text, "Slice s1: calibration differed from default stack image calibration.\nSet calibration to new value?");
    EXPECT_EQ(stack.getSlice(1)->getPixelCalibration().getPixelWidth(), 7.0f);
    int sliceEvents = 0, stackEvents = 0;
    for (const Delivery& d : log) {
        if (d.handler == "sliceImageCalibrationEvent") {
            ++sliceEvents;
            EXPECT_NE(d.subject, nullptr);
        }
        if (d.handler == "stackImageCalibrationEvent" && d.sender == nullptr) ++stackEvents;
    }
    EXPECT_EQ(sliceEvents, 4);
    EXPECT_EQ(stackEvents, 1);
}

// The spacing field stays untouched here, and the loop counts deliveries from every sender, so one
// event in total is allowed.
TEST_F(Properties, InvertingOnlyTheZAxisSendsOneSpacingEvent)
{
    SVXStackPropertiesDialog dialog;
    dialog.setStack(stack);
    dialog.show();
    RecordingClient client("R", log);
    tick(dialog.editor().invertZAxisBox());
    click(dialog.applyButton());
    int spacing = 0;
    for (const Delivery& d : log)
        if (d.handler == "stackSliceSpacingEvent") ++spacing;
    EXPECT_EQ(spacing, 1);
    EXPECT_TRUE(stack.isModified());
}

TEST_F(Properties, SliceDialogAppliesNameSpacingCalibrationInOrder)
{
    StackSlice& slice = *stack.getSlice(2);
    SVXSlicePropertiesDialog dialog;
    dialog.setSlice(slice);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Slice properties");
    EXPECT_FALSE(dialog.editor().lengthUnitBox().isEnabled());
    EXPECT_EQ(dialog.editor().nameField().text(), "s2");
    windowtest::screenshot(dialog, "slice-properties-dialog");
    RecordingClient client("R", log);
    retype(dialog.editor().nameField(), "middle");
    retype(dialog.editor().sliceSpacingField(), "4");
    retype(dialog.editor().calibrationEditor().pixelWidthField(), "3");
    click(dialog.applyButton());
    std::vector<std::string> seen;
    for (const Delivery& d : log)
        if (d.sender == nullptr && d.handler != "stackModifyEvent") seen.push_back(d.handler);
    EXPECT_EQ(seen, (std::vector<std::string>{"sliceNameEvent", "sliceSpacingEvent", "sliceImageCalibrationEvent",
                                               "atEventBatchEnd"}));
    EXPECT_EQ(slice.getName(), "middle");
    EXPECT_EQ(slice.getRelativePosition(), 4.0f);
    EXPECT_EQ(slice.getPixelCalibration().getPixelWidth(), 3.0f);
    // A slice's spacing is separate from the stack's default, which stays at 1 while the slice
    // moves to 4; the stack still counts as modified.
    EXPECT_EQ(stack.getDefaultRelativePosition(), 1.0f);
    EXPECT_TRUE(stack.isModified());
    EXPECT_FALSE(dialog.applyButton().isEnabled());
}

}  // namespace svxpropertiesdialogs_test
