/*
 * Drives a widget that edits a set of painter attributes, each of which may also be undefined, and
 * checks what it shows, returns and signals. A test loads a set with setAttributes, works the
 * controls by key, click or value, reads the result through getAttributes and counts
 * attributesChanged with a spy. Edits are either held until Apply or Cancel, or reported at once
 * in immediate mode; loading a set from code must stay silent in both. The spin boxes mark an
 * undefined field by -1, the check boxes by their partial state.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "tests/gui/windowtest.h"
#include "render/shapeviewerattributeseditor.h"
#include "viewerfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapeviewerattributeseditor_test {

using viewerfixture::vec;

namespace {

QStringList entries(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) texts << box.itemText(i);
    return texts;
}

// The order must match the maxima in BuildsItsControls, which pairs the two by index. The pointers
// belong to the editor and are valid only while it lives.
std::vector<QSpinBox*> spins(ShapeViewerAttributesEditor& e)
{
    return {&e.symbolSizeBox(), &e.lineWidthBox(), &e.opacityBox(), &e.shininessBox(), &e.smoothingBox()};
}

std::vector<QCheckBox*> checks(ShapeViewerAttributesEditor& e)
{
    return {&e.beginCapBox(), &e.endCapBox(), &e.visibleBox()};
}

// A set with every field defined.
ShapePainterAttributesGL full()
{
    ShapePainterAttributesGL a;
    a.setDisplayMode(DisplayMesh);
    a.setVertexSymbol(SymbolCube);
    // Zero is a defined value here and must not be confused with the undefined -1 of the spin box.
    a.setSymbolSize(0.0f);
    // The fractions in 2.7 and 128.9 show how the whole-number spin boxes convert: they are cut to
    // 2 and 128, not rounded to 3 and 129.
    a.setLineWidth(2.7f);
    a.setTransparency(128.9f);
    a.setShininess(40.0f);
    a.setSmoothing(3);
    a.setColor(vec<int>({10, 20, 30}));
    a.setBeginCapFlag(true);
    a.setEndCapFlag(false);
    a.setVisibility(false);
    return a;
}

// Reads the defined flags and not the values, since a defined zero or false is still a defined
// field. An attribute added to the set needs its flag here, or the clear test will pass without
// checking it.
bool noneDefined(const ShapePainterAttributesGL& a)
{
    return !a.useColor() && !a.useDisplayMode() && !a.useLineWidth() && !a.useTransparency() && !a.useShininess() &&
           !a.useSmoothing() && !a.useSymbolSize() && !a.useVertexSymbol() && !a.useVisibility() &&
           !a.hasBeginCapFlag() && !a.hasEndCapFlag();
}

void setSpin(QSpinBox& box, int value)
{
    // Selecting the old text first makes the typed digits replace it; typed beside a shown 128, 77
    // would not give 77. Tab then leaves the box, which ends the edit.
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, QString::number(value));
    QTest::keyClick(&box, Qt::Key_Tab);
}

} // namespace

TEST(ShapeViewerAttributesEditor, BuildsItsControls)
{
    ShapeViewerAttributesEditor editor;
    // The editor starts disabled, so a test that sends keys or clicks enables it first: Qt passes
    // no such input to a disabled widget.
    EXPECT_FALSE(editor.isEnabled());
    EXPECT_FALSE(editor.isImmediate());
    EXPECT_EQ(editor.size(), editor.minimumSizeHint());
    EXPECT_EQ(editor.minimumSize(), editor.maximumSize());
    EXPECT_EQ(entries(editor.displayModeBox()),
              (QStringList{"", "Symbol", "Curve", "Symbol+Curve", "Mesh", "Surface"}));
    EXPECT_EQ(entries(editor.vertexSymbolBox()),
              (QStringList{"", "Dot", "Sphere", "Cube", "Tetrahedron", "Diamond"}));
    EXPECT_FALSE(editor.displayModeBox().isEditable());
    // In the order of spins(). The minimum lies one below zero because Qt shows the special text
    // at the minimum: -1 appears as a blank, and 0 remains a real value.
    const int maxima[] = {1000, 100, 255, 128, 25};
    const auto boxes = spins(editor);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(boxes[i]->minimum(), -1);
        EXPECT_EQ(boxes[i]->maximum(), maxima[i]);
        EXPECT_EQ(boxes[i]->specialValueText(), " ");
        EXPECT_EQ(boxes[i]->value(), 0);
    }
    for (QCheckBox* box : checks(editor)) {
        EXPECT_TRUE(box->isTristate());
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    }
    EXPECT_EQ(editor.beginCapBox().text(), "Off");
    EXPECT_EQ(editor.endCapBox().text(), "Off");
    EXPECT_EQ(editor.visibleBox().text(), "On");
    EXPECT_EQ(editor.colorButton().text(), "Select...");
    QStringList labels;
    // Children are found in the order of the object tree, so the list checks the sequence of the
    // labels too.
    for (QLabel* label : editor.findChildren<QLabel*>()) labels << label->text();
    EXPECT_EQ(labels, (QStringList{"Display mode", "Vertex symbol", "Symbol size", "Line width", "Opacity", "Shininess",
                                   "Smoothing", "Color", "Begin cap", "End cap", "Visible"}));
    editor.setEnabled(true);
    editor.setAttributes(full());
    windowtest::screenshot(editor, QStringLiteral("shape-viewer-attributes-editor"));
}

TEST(ShapeViewerAttributesEditor, ClearShowsNothingDefined)
{
    ShapeViewerAttributesEditor editor;
    editor.setAttributes(full());
    editor.clear();
    EXPECT_EQ(editor.displayModeBox().currentText(), "");
    EXPECT_EQ(editor.vertexSymbolBox().currentText(), "");
    for (QSpinBox* box : spins(editor)) {
        EXPECT_EQ(box->value(), -1);
        EXPECT_EQ(box->text(), " ");
    }
    for (QCheckBox* box : checks(editor)) EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(noneDefined(editor.getAttributes()));
}

TEST(ShapeViewerAttributesEditor, ShowsAndReadsBackASet)
{
    ShapeViewerAttributesEditor editor;
    editor.setAttributes(full());
    EXPECT_EQ(editor.displayModeBox().currentText(), "Mesh");
    EXPECT_EQ(editor.vertexSymbolBox().currentText(), "Cube");
    EXPECT_EQ(editor.symbolSizeBox().value(), 0);
    EXPECT_EQ(editor.symbolSizeBox().text(), "0");
    EXPECT_EQ(editor.lineWidthBox().value(), 2);
    EXPECT_EQ(editor.opacityBox().value(), 128);
    EXPECT_EQ(editor.beginCapBox().checkState(), Qt::Checked);
    EXPECT_EQ(editor.endCapBox().checkState(), Qt::Unchecked);
    EXPECT_EQ(editor.visibleBox().checkState(), Qt::Unchecked);

    // Reading back takes what the controls hold, so the line width returns as 2 and not as the 2.7
    // that was loaded.
    const ShapePainterAttributesGL a = editor.getAttributes();
    ASSERT_TRUE(a.useDisplayMode() && a.useVertexSymbol() && a.useSymbolSize() && a.useLineWidth() &&
                a.useTransparency() && a.useShininess() && a.useSmoothing() && a.useColor() && a.useVisibility() &&
                a.hasBeginCapFlag() && a.hasEndCapFlag());
    EXPECT_EQ(a.getDisplayMode(), DisplayMesh);
    EXPECT_EQ(a.getVertexSymbol(), SymbolCube);
    EXPECT_EQ(a.getSymbolSize(), 0.0f);
    EXPECT_EQ(a.getLineWidth(), 2.0f);
    EXPECT_EQ(a.getTransparency(), 128.0f);
    EXPECT_EQ(a.getShininess(), 40.0f);
    EXPECT_EQ(a.getSmoothing(), 3);
    EXPECT_EQ(a.getColor(), vec<int>({10, 20, 30}));
    EXPECT_TRUE(a.getBeginCapFlag());
    EXPECT_FALSE(a.getEndCapFlag());
    EXPECT_FALSE(a.getVisibility());

    // Values beyond a spin box's range are shown at its maximum; a partly defined set
    // leaves the rest undefined.
    ShapePainterAttributesGL b;
    b.clear();
    // Converting 1e20f straight to int is undefined in C++, so the limit has to apply before the
    // conversion; the box then shows 1000.
    b.setSymbolSize(1e20f);
    b.setShininess(500.0f);
    editor.setAttributes(b);
    EXPECT_EQ(editor.symbolSizeBox().value(), 1000);
    EXPECT_EQ(editor.shininessBox().value(), 128);
    const ShapePainterAttributesGL c = editor.getAttributes();
    EXPECT_FALSE(c.useColor());
    EXPECT_FALSE(c.useDisplayMode());
    EXPECT_EQ(c.getSymbolSize(), 1000.0f);

    // The code tables both ways.
    for (int code = 0; code < 6; ++code) {
        // Codes 0 to 5 must each survive the way to text and back, which also means that no two
        // share a text.
        const auto mode = static_cast<DisplayModeGL>(code);
        EXPECT_EQ(ShapeViewerAttributesEditor::displayModeCode(ShapeViewerAttributesEditor::displayModeString(mode)), mode);
        const auto symbol = static_cast<VertexSymbolGL>(code);
        EXPECT_EQ(ShapeViewerAttributesEditor::vertexSymbolCode(ShapeViewerAttributesEditor::vertexSymbolString(symbol)),
                  symbol);
    }
    // Unknown text falls back to the none code, and codes on either side of the table, 9 and -1,
    // give an empty text.
    EXPECT_EQ(ShapeViewerAttributesEditor::displayModeCode("Wireframe"), DisplayNone);
    EXPECT_EQ(ShapeViewerAttributesEditor::vertexSymbolCode("symbol"), SymbolNone);
    EXPECT_EQ(ShapeViewerAttributesEditor::displayModeString(static_cast<DisplayModeGL>(9)), "");
    EXPECT_EQ(ShapeViewerAttributesEditor::vertexSymbolString(static_cast<VertexSymbolGL>(-1)), "");
}

TEST(ShapeViewerAttributesEditor, ApplyAndCancel)
{
    ShapeViewerAttributesEditor editor;
    editor.setEnabled(true);
    editor.show();
    // Made before the set is loaded, so that a signal sent by loading would be counted.
    QSignalSpy changed(&editor, &ShapeViewerAttributesEditor::attributesChanged);
    editor.setAttributes(full());
    EXPECT_EQ(changed.count(), 0);

    setSpin(editor.opacityBox(), 77);
    EXPECT_EQ(editor.opacityBox().value(), 77);
    EXPECT_EQ(changed.count(), 0);
    // Cancel shows the stored set again.
    QTest::mouseClick(&editor.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(editor.opacityBox().value(), 128);
    EXPECT_EQ(changed.count(), 0);

    setSpin(editor.opacityBox(), 77);
    editor.visibleBox().click();
    QTest::mouseClick(&editor.applyButton(), Qt::LeftButton);
    // Two fields were edited, but Apply reports them in one signal.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(editor.getAttributes().getTransparency(), 77.0f);
    // A click moves the unticked box on to the partial state: undefined.
    EXPECT_FALSE(editor.getAttributes().useVisibility());
    // The applied set is the stored one now.
    setSpin(editor.opacityBox(), 5);
    // This click takes the box from partial to ticked; Cancel must bring back the partial state
    // that was applied, and 77 instead of 5.
    editor.visibleBox().click();
    QTest::mouseClick(&editor.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(editor.opacityBox().value(), 77);
    EXPECT_EQ(editor.visibleBox().checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(changed.count(), 1);
}

TEST(ShapeViewerAttributesEditor, ImmediateModeReportsEveryChange)
{
    ShapeViewerAttributesEditor editor;
    editor.setEnabled(true);
    editor.show();
    editor.setImmediate(true);
    EXPECT_TRUE(editor.isImmediate());
    EXPECT_TRUE(editor.applyButton().isHidden());
    EXPECT_TRUE(editor.cancelButton().isHidden());
    QSignalSpy changed(&editor, &ShapeViewerAttributesEditor::attributesChanged);
    editor.setAttributes(full());
    editor.clear();
    EXPECT_EQ(changed.count(), 0);

    // The box stands at -1 after clear(), so 4 is a real change; a Qt spin box emits nothing when
    // set to the value it has.
    editor.lineWidthBox().setValue(4);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(editor.getAttributes().getLineWidth(), 4.0f);
    editor.endCapBox().click();
    EXPECT_EQ(changed.count(), 2);
    editor.displayModeBox().setFocus();
    // One step down from the empty first entry reaches Symbol.
    QTest::keyClick(&editor.displayModeBox(), Qt::Key_Down);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(editor.getAttributes().getDisplayMode(), DisplaySymbol);

    editor.setImmediate(false);
    EXPECT_FALSE(editor.applyButton().isHidden());
    editor.lineWidthBox().setValue(6);
    EXPECT_EQ(changed.count(), 3);
}

TEST(ShapeViewerAttributesEditor, ColourChooser)
{
    ShapeViewerAttributesEditor editor;
    editor.setEnabled(true);
    editor.show();
    editor.setImmediate(true);
    editor.clear();
    QSignalSpy changed(&editor, &ShapeViewerAttributesEditor::attributesChanged);

    // Cancelled: nothing changes.
    windowtest::answerModal<QColorDialog>([](QColorDialog& chooser) { chooser.reject(); });
    // The answer is arranged before the click, because the chooser opens and closes within it and
    // the results are read straight after.
    QTest::mouseClick(&editor.colorButton(), Qt::LeftButton);
    EXPECT_FALSE(editor.getAttributes().useColor());
    EXPECT_EQ(changed.count(), 0);

    QColor offered;
    windowtest::answerModal<QColorDialog>([&](QColorDialog& chooser) {
        offered = chooser.currentColor();
        windowtest::screenshot(chooser, QStringLiteral("shape-viewer-attributes-colour"));
        chooser.setCurrentColor(QColor(200, 100, 50));
        chooser.accept();
    });
    QTest::mouseClick(&editor.colorButton(), Qt::LeftButton);
    EXPECT_EQ(editor.getAttributes().getColor(), vec<int>({200, 100, 50}));
    EXPECT_EQ(changed.count(), 1);

    // The chooser starts from the colour shown.
    editor.setAttributes(full());
    windowtest::answerModal<QColorDialog>([&](QColorDialog& chooser) {
        // Read before the new colour is set, otherwise it would be 1, 2, 3 and say nothing of the
        // starting colour.
        offered = chooser.currentColor();
        chooser.setCurrentColor(QColor(1, 2, 3));
        chooser.accept();
    });
    QTest::mouseClick(&editor.colorButton(), Qt::LeftButton);
    EXPECT_EQ(offered, QColor(10, 20, 30));
    EXPECT_EQ(editor.getAttributes().getColor(), vec<int>({1, 2, 3}));
}

}  // namespace shapeviewerattributeseditor_test
