/*
 * Drives the pixel calibration editor, the stack properties editor and the annotation dialog
 * mostly as a user would, with key presses and mouse clicks, and checks what they display, accept
 * and return. Small helpers retype fields, tick boxes and choose entries so that the widgets see
 * real user edits. The dialog tests also check what reaches the stack and its slice, using a
 * fixture that starts with known annotations and an unmodified stack.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "gui/framework/svxpixelcalibrationeditor.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackannotationdialog.h"
#include "gui/framework/svxstackpropertieseditor.h"
#include "stack/stackslice.h"
#include "tests/gui/framework/recordingclient.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxstackeditors_test {

namespace {

// Goes through key events, so the field treats it as typing. A disabled field ignores keys and
// keeps its text.
void retype(QLineEdit& field, const QString& text)
{
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, text);
}

// On the box's indicator: a wide check box does not take clicks far right of its text.
void tick(QCheckBox& box)
{
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
}

// Setting the index from code does not emit activated, which Qt reserves for choices made by the
// user, so it is emitted by hand.
void choose(QComboBox& box, int index)
{
    box.setCurrentIndex(index);
    emit box.activated(index);
}

// The texts typed into the three fields under one configuration, and the values expected back. One
// text of each row goes to the field that is computed and must have no effect.
struct CalibrationCase {
    int config;
    const char* ratio;
    const char* width;
    const char* height;
    float wantRatio, wantWidth, wantHeight;
};

} // namespace

TEST(SVXPixelCalibrationEditor, ComputesTheThirdValueOfEachConfiguration)
{
    // The ratio is height divided by width. Row 0 computes the height, 2 * 0.5 = 1, and ignores
    // the 7; row 1 the width, 2 / 4 = 0.5, and ignores the 9; row 2 the ratio, 1 / 0.5 = 2, and
    // ignores the 9.
    const CalibrationCase cases[] = {
        {0, "2", "0.5", "7", 2.0f, 0.5f, 1.0f},
        {1, "4", "9", "2", 4.0f, 0.5f, 2.0f},
        {2, "9", "0.5", "1", 2.0f, 0.5f, 1.0f},
    };
    for (const CalibrationCase& c : cases) {
        SVXPixelCalibrationEditor editor;
        choose(editor.configurationBox(), c.config);
        retype(editor.aspectRatioField(), QString::fromLatin1(c.ratio));
        retype(editor.pixelWidthField(), QString::fromLatin1(c.width));
        retype(editor.pixelHeightField(), QString::fromLatin1(c.height));
        const PixelCalibration cal = editor.getPixelCalibration();
        EXPECT_FLOAT_EQ(cal.getAspectRatio(), c.wantRatio) << c.config;
        EXPECT_FLOAT_EQ(cal.getPixelWidth(), c.wantWidth) << c.config;
        EXPECT_FLOAT_EQ(cal.getPixelHeight(), c.wantHeight) << c.config;
    }
}

TEST(SVXPixelCalibrationEditor, ConfigurationDisablesTheComputedValueOnly)
{
    SVXPixelCalibrationEditor editor;
    QSignalSpy spy(&editor, &SVXPixelCalibrationEditor::modified);
    EXPECT_EQ(editor.configurationBox().itemText(0), "Aspect ratio & Pixel width ");
    EXPECT_EQ(editor.configurationBox().itemText(1), "Aspect ratio & Pixel height");
    EXPECT_EQ(editor.configurationBox().itemText(2), "Pixel width  & Pixel height");
    EXPECT_EQ(editor.label(1).text(), "Pixel width ");
    const QLineEdit* fields[3] = {&editor.aspectRatioField(), &editor.pixelWidthField(), &editor.pixelHeightField()};
    // Indexed by configuration, giving the position in fields of the computed value: the height
    // for 0, the width for 1, the ratio for 2.
    const int disabled[3] = {2, 1, 0};
    for (int config = 0; config < 3; ++config) {
        choose(editor.configurationBox(), config);
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(fields[f]->isEnabled(), f != disabled[config]) << config << " " << f;
            EXPECT_EQ(editor.label(f).isEnabled(), f != disabled[config]) << config << " " << f;
        }
    }
    // Switching the configuration neither counts as an edit nor rewrites the fields.
    EXPECT_EQ(spy.count(), 0);
    for (const QLineEdit* f : fields) EXPECT_EQ(f->text(), "1.0");
}

TEST(SVXPixelCalibrationEditor, ValidityLooksOnlyAtTheEnteredFields)
{
    SVXPixelCalibrationEditor editor;
    // The computed field is disabled: filled by program.
    editor.pixelHeightField().setText("abc");
    EXPECT_TRUE(editor.validPixelCalibration());
    retype(editor.aspectRatioField(), "x1");
    EXPECT_FALSE(editor.validPixelCalibration());
    // Now the width and the height are entered, so the "abc" from above counts and the bad ratio
    // no longer does. Once the height is 3 the calibration is valid, although the ratio still
    // reads "x1".
    choose(editor.configurationBox(), 2);
    EXPECT_FALSE(editor.validPixelCalibration());
    retype(editor.pixelHeightField(), "3");
    EXPECT_TRUE(editor.validPixelCalibration());
}

TEST(SVXStackPropertiesEditor, NamesAndSpacingsReadAndValidate)
{
    SVXStackPropertiesEditor editor(nullptr, false);
    // A name of blanks alone is refused, but blanks around other text are accepted and returned
    // untrimmed.
    retype(editor.nameField(), "   ");
    EXPECT_FALSE(editor.validName());
    retype(editor.nameField(), " a ");
    EXPECT_TRUE(editor.validName());
    EXPECT_EQ(editor.getName(), " a ");

    // The text is the short form of the float, so 0.1f does not show its binary rounding error,
    // and large values switch to an exponent.
    editor.setSliceSpacing(0.1f);
    EXPECT_EQ(editor.sliceSpacingField().text(), "0.1");
    editor.setSliceSpacing(1.5e6f);
    EXPECT_EQ(editor.sliceSpacingField().text(), "1.5e+06");
    // Negative spacings are valid; text that is not a number is invalid and reads as 0.
    retype(editor.sliceSpacingField(), "-2");
    EXPECT_TRUE(editor.validSliceSpacing());
    EXPECT_EQ(editor.getSliceSpacing(), -2.0f);
    retype(editor.sliceSpacingField(), "two");
    EXPECT_FALSE(editor.validSliceSpacing());
    EXPECT_EQ(editor.getSliceSpacing(), 0.0f);
}

TEST(SVXStackPropertiesEditor, UnitsAscendWithTheMicrometreFirstSelected)
{
    SVXStackPropertiesEditor editor(nullptr, false);
    QComboBox& box = editor.lengthUnitBox();
    ASSERT_GT(box.count(), 1);
    // Strictly ascending, so no scale may appear twice.
    for (int i = 1; i < box.count(); ++i) EXPECT_LT(box.itemData(i - 1).toInt(), box.itemData(i).toInt());
    EXPECT_EQ(box.currentData().toInt(), -6);
    EXPECT_TRUE(box.currentText().endsWith(QStringLiteral(" (") + QString::fromUtf8("\u00b5m") + ")") ||
                box.currentText().endsWith(" (um)"))
        << box.currentText().toStdString();

    LengthUnit mm;
    mm.setScale(-3);
    editor.setLengthUnit(mm);
    EXPECT_EQ(editor.getLengthUnit().getScale(), -3);
    EXPECT_EQ(editor.getPixelCalibration().getLengthUnit().getScale(), -3);
    // A scale that the box does not offer leaves the selection where it was, at -3.
    LengthUnit odd;
    odd.setScale(-5);
    editor.setLengthUnit(odd);
    EXPECT_EQ(editor.getLengthUnit().getScale(), -3);
}

TEST(SVXStackPropertiesEditor, SliceModeDisablesStackOnlyFields)
{
    SVXStackPropertiesEditor slice(nullptr, true);
    SVXStackPropertiesEditor stack(nullptr, false);
    // The constructor's second argument selects slice mode. There the unit, the inverted axis and
    // the path policy are disabled, while the name stays editable.
    for (SVXStackPropertiesEditor* e : {&slice, &stack}) {
        const bool enabled = e == &stack;
        EXPECT_EQ(e->lengthUnitBox().isEnabled(), enabled);
        EXPECT_EQ(e->invertZAxisBox().isEnabled(), enabled);
        EXPECT_EQ(e->absolutePathBox().isEnabled(), enabled);
        EXPECT_TRUE(e->nameField().isEnabled());
    }
    EXPECT_FALSE(stack.absolutePathBox().isChecked());
    EXPECT_EQ(stack.sliceSpacingField().text(), "1.0");
    EXPECT_TRUE(stack.nameField().text().isEmpty());
    slice.resize(320, 360);
    slice.show();
    windowtest::screenshot(slice, "slice-properties-editor");
    stack.resize(320, 360);
    stack.show();
    windowtest::screenshot(stack, "stack-properties-editor");
}

TEST(SVXStackPropertiesEditor, EveryUserEditSignalsOnce)
{
    SVXStackPropertiesEditor editor(nullptr, false);
    // Shown so that the check boxes have been laid out by the time tick derives its click position
    // from their height.
    editor.show();
    QSignalSpy spy(&editor, &SVXStackPropertiesEditor::modified);
    // Silences the editor's own signal while code fills the fields, so the count starts at zero
    // and the steps below each add exactly one.
    editor.blockSignals(true);
    editor.setName("abc", true);
    editor.setSliceSpacing(3.0f);
    LengthUnit nm;
    nm.setScale(-9);
    editor.setLengthUnit(nm);
    editor.setInvertedZAxis(true);
    editor.blockSignals(false);
    EXPECT_EQ(spy.count(), 0);
    QTest::keyClicks(&editor.nameField(), "d");
    EXPECT_EQ(spy.count(), 1);
    QTest::keyClicks(&editor.sliceSpacingField(), "1");
    EXPECT_EQ(spy.count(), 2);
    // The box was checked by setInvertedZAxis above, so this click clears it.
    tick(editor.invertZAxisBox());
    EXPECT_EQ(spy.count(), 3);
    EXPECT_FALSE(editor.getInvertedZAxis());
    tick(editor.absolutePathBox());
    EXPECT_EQ(spy.count(), 4);
    EXPECT_TRUE(editor.getAbsoluteImagesPathPolicy());
    QTest::keyClicks(&editor.calibrationEditor().pixelWidthField(), "5");
    EXPECT_EQ(spy.count(), 5);
    // The signal also follows a change of index made by code. The nanometre chosen above must not
    // be entry 0, or nothing would change and no signal would come.
    editor.lengthUnitBox().setCurrentIndex(0);
    EXPECT_EQ(spy.count(), 6);
}

namespace {

// The stack takes over the slice, so the fixture does not delete it. The flag is cleared last,
// whatever the setters before it did, so that a test can attribute a modified stack to the dialog.
struct AnnotationFixture : ::testing::Test {
    std::vector<Delivery> log;
    SVXStack stack;
    StackSlice* slice = nullptr;
    void SetUp() override
    {
        slice = new StackSlice;
        stack.addSlice(slice);
        stack.setAnnotation("old");
        slice->setAnnotation("slice note");
        stack.setModified(false);
    }
};

} // namespace

TEST_F(AnnotationFixture, StackAnnotationTrimmedAndMarkedModified)
{
    SVXStackAnnotationDialog dialog;
    dialog.setStack(stack);
    EXPECT_EQ(dialog.windowTitle(), "Stack annotation");
    EXPECT_EQ(dialog.textField().toPlainText(), "old");
    dialog.show();
    windowtest::screenshot(dialog, "stack-annotation-dialog");
    RecordingClient client("R", log);
    // Accepting an unchanged text still marks the stack as modified.
    QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stack.getAnnotation(), "old");
    EXPECT_TRUE(stack.isModified());

    dialog.setStack(stack);
    // Blank lines and blanks are cut at both ends of the whole text, while the empty line in the
    // middle stays. Text made of nothing but blanks and line breaks becomes empty.
    dialog.textField().setPlainText("\n \n  line one\n\nline two  \n\n");
    QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(stack.getAnnotation(), "line one\n\nline two");
    dialog.setStack(stack);
    dialog.textField().setPlainText("\n   \n\n");
    QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(stack.getAnnotation(), "");
}

TEST_F(AnnotationFixture, SliceAnnotationSendsItsEventAndCancelChangesNothing)
{
    SVXStackAnnotationDialog dialog;
    dialog.setStack(stack);
    // Called after setStack, it switches the dialog from the stack's annotation to the slice's.
    dialog.setSlice(*slice);
    EXPECT_EQ(dialog.windowTitle(), "Slice annotation");
    EXPECT_EQ(dialog.textField().toPlainText(), "slice note");
    RecordingClient client("R", log);
    dialog.textField().setPlainText("changed");
    QTest::mouseClick(&dialog.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(slice->getAnnotation(), "slice note");
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(stack.isModified());

    // Loads the slice again after the cancelled round before the accepted one begins.
    dialog.setSlice(*slice);
    dialog.textField().setPlainText(" new note \n");
    QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(slice->getAnnotation(), "new note");
    EXPECT_EQ(stack.getAnnotation(), "old");
    int annotations = 0;
    // Other events may be logged as well, so just the annotation events are counted: one is
    // expected, with no sender set.
    for (const Delivery& d : log)
        if (d.handler == "sliceAnnotationEvent") {
            ++annotations;
            EXPECT_EQ(d.sender, nullptr);
        }
    EXPECT_EQ(annotations, 1);
    EXPECT_TRUE(stack.isModified());
}

}  // namespace svxstackeditors_test
