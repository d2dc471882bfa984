/*
 * Checks three editors that turn a name or a set of properties into form controls and back. Most
 * tests follow one path: values go in through a setter, the controls are inspected or operated,
 * and the result is read from the getter, with a QSignalSpy counting the modified signal. In the
 * two property editors an attribute can be undefined, shown as a blank spin box, a partially
 * checked box or a combo box without an entry, and it has to come back undefined. Simulated input
 * needs the editor shown first, and the spy is emptied after set-up that may signal.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "gui/framework/svxmodelitempropertieseditor.h"
#include "gui/framework/svxmodelnameeditor.h"
#include "gui/framework/svxmodelpropertieseditor.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxmodeleditors_test {

namespace {

Vector<int> rgb(int r, int g, int b)
{
    Vector<int> c(3);
    c[0] = r;
    c[1] = g;
    c[2] = b;
    return c;
}

// Row, column and column span of the control in its grid.
std::tuple<int, int, int> gridCell(const QWidget& control)
{
    // The control has to be a direct child of the widget that carries the grid, since the layout
    // is taken from its parent.
    auto* grid = qobject_cast<QGridLayout*>(control.parentWidget()->layout());
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    // For an index of -1, which indexOf gives for a control outside the grid, the start values
    // stay and the result is -1, -1, 0.
    grid->getItemPosition(grid->indexOf(&control), &row, &column, &rowSpan, &columnSpan);
    return {row, column, columnSpan};
}

// The text of the label in the control's grid row, column 0, and the row.
QString rowLabel(const QWidget& control)
{
    auto* grid = qobject_cast<QGridLayout*>(control.parentWidget()->layout());
    const int row = std::get<0>(gridCell(control));
    auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
    // Text and row are joined into one value, such as Geometry@0, so a single comparison covers
    // both. The result is an empty string if column 0 holds something other than a label.
    return label ? label->text() + QStringLiteral("@%1").arg(row) : QString();
}

void expectGroup(const QWidget& editor, const QString& title)
{
    auto* group = editor.findChild<QGroupBox*>();
    // Stops just this helper on failure; the calling test goes on.
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), title);
    EXPECT_EQ(editor.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    // The spacing is checked where the group uses a grid; a group with another layout passes
    // without it.
    if (auto* grid = qobject_cast<QGridLayout*>(group->layout())) {
        EXPECT_EQ(grid->spacing(), 5);
        EXPECT_EQ(grid->contentsMargins(), QMargins(5, 5, 5, 5));
    }
}

QStringList items(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) texts << box.itemText(i);
    return texts;
}

// Picks the combo entry as the user does, from the open list.
void pick(QComboBox& box, int index)
{
    box.setFocus();
    box.showPopup();
    QAbstractItemView* view = box.view();
    // This moves the highlight in the open list. The Return key then commits it, so the combo box
    // changes along the same way as for a user.
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
}

} // namespace

TEST(ModelNameEditor, GivesTheNameWithWhiteSpaceTidiedAndSignalsOnlyTheUsersEdits)
{
    SVXModelNameEditor editor;
    expectGroup(editor, QStringLiteral("Name"));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QSignalSpy modified(&editor, &SVXModelNameEditor::modified);
    // The name is one byte per character in Latin-1: \xb5 shows as the micro sign and comes back
    // as the same single byte.
    editor.setName("axon \xb5 tree");
    EXPECT_EQ(editor.lineEdit().text(), QString::fromLatin1("axon \xb5 tree"));
    EXPECT_EQ(editor.getName(), "axon \xb5 tree");
    editor.clear();
    EXPECT_EQ(editor.getName(), "");
    // Neither setName nor clear counts as an edit by the user.
    EXPECT_EQ(modified.count(), 0);

    struct Case {
        const char* typed;
        std::string name;
    };
    // White space at the ends is dropped and runs inside shrink to one space, so the second case
    // yields "left and right". Three blanks yield an empty name, and markup is left alone.
    for (const Case& c : {Case{"   ", ""}, Case{"  left  and   right ", "left and right"}, Case{"<b>x</b>", "<b>x</b>"}}) {
        editor.clear();
        modified.clear();
        editor.lineEdit().setFocus();
        QTest::keyClicks(&editor.lineEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(editor.getName(), c.name) << c.typed;
        // One signal comes for each typed character, even where the tidied name does not change:
        // the three blanks give three signals and still an empty name.
        EXPECT_EQ(modified.count(), static_cast<int>(std::strlen(c.typed)));
    }
    windowtest::screenshot(editor, QStringLiteral("model-name-editor"));
}

TEST(ModelPropertiesEditor, LaysOutTheControlsWithTheirRangesAndBlankMinimum)
{
    SVXModelPropertiesEditor editor;
    expectGroup(editor, QStringLiteral("Model properties"));
    EXPECT_EQ(items(editor.geometryBox()), (QStringList{"Polygon", "Polyline", "Polypoint"}));
    EXPECT_EQ(items(editor.renderingModeBox()), (QStringList{"Vertex", "Curve", "Wireframe", "Surface"}));
    EXPECT_FALSE(editor.geometryBox().isEditable());
    EXPECT_FALSE(editor.renderingModeBox().isEditable());
    EXPECT_EQ(rowLabel(editor.geometryBox()), "Geometry@0");
    EXPECT_EQ(rowLabel(editor.renderingModeBox()), "Rendering mode@1");
    struct Spin {
        QSpinBox& box;
        const char* label;
        int maximum;
    };
    // The range starts at -1, one below the smallest real value, and a spin box shows its special
    // text at the minimum. That text is a space because Qt takes an empty string to mean no
    // special text.
    for (const Spin& s : {Spin{editor.opacityBox(), "Surface opacity@2", 255}, Spin{editor.shininessBox(), "Surface shininess@3", 255},
                          Spin{editor.quadMeshWidthBox(), "Quadmesh width@4", 1000},
                          Spin{editor.quadMeshHeightBox(), "Quadmesh height@5", 1000}}) {
        EXPECT_EQ(rowLabel(s.box), s.label);
        EXPECT_EQ(s.box.minimum(), -1);
        EXPECT_EQ(s.box.maximum(), s.maximum);
        EXPECT_EQ(s.box.singleStep(), 1);
        EXPECT_EQ(s.box.specialValueText(), " ");
    }
    // The two caps share row 6, one column each, while the economic rendering box spans both
    // columns of row 7.
    EXPECT_EQ(gridCell(editor.beginCapBox()), std::make_tuple(6, 0, 1));
    EXPECT_EQ(gridCell(editor.endCapBox()), std::make_tuple(6, 1, 1));
    EXPECT_EQ(gridCell(editor.economicRenderingBox()), std::make_tuple(7, 0, 2));
    EXPECT_EQ(editor.beginCapBox().text(), "Begin cap");
    EXPECT_EQ(editor.endCapBox().text(), "End cap");
    EXPECT_EQ(editor.economicRenderingBox().text(), "Economic rendering");
    // Freshly built: first combo items, zeros, unchecked.
    EXPECT_EQ(editor.geometryBox().currentIndex(), 0);
    EXPECT_EQ(editor.opacityBox().value(), 0);
    EXPECT_EQ(editor.beginCapBox().checkState(), Qt::Unchecked);
    // The third state is needed to show an undefined flag.
    for (QCheckBox* box : {&editor.beginCapBox(), &editor.endCapBox(), &editor.economicRenderingBox()})
        EXPECT_TRUE(box->isTristate());
}

TEST(ModelPropertiesEditor, ShowsDefinedValuesTruncatedAndGivesThemBack)
{
    SVXModelPropertiesEditor editor;
    QSignalSpy modified(&editor, &SVXModelPropertiesEditor::modified);
    ModelProperties p;
    p.setGeometry(Polyline);
    p.setRenderingMode(SurfaceRendering);
    // Spin boxes hold integers, so fractions are cut and not rounded: 127.9 shows as 127 and 0.5
    // as 0.
    p.setSurfaceOpacity(127.9f);
    p.setSurfaceShininess(0.5f);
    p.setQuadMeshWidth(20);
    p.setQuadMeshHeight(1000);
    p.setBeginCapFlag(true);
    p.setEndCapFlag(false);
    p.setEconomicRendering(true);
    editor.setProperties(p);
    EXPECT_EQ(editor.geometryBox().currentText(), "Polyline");
    EXPECT_EQ(editor.renderingModeBox().currentText(), "Surface");
    EXPECT_EQ(editor.opacityBox().value(), 127);
    EXPECT_EQ(editor.shininessBox().value(), 0);
    // A defined 0 shows its digit, which tells it from the blank that stands for undefined.
    EXPECT_EQ(editor.shininessBox().text(), "0");
    EXPECT_EQ(editor.beginCapBox().checkState(), Qt::Checked);
    EXPECT_EQ(editor.endCapBox().checkState(), Qt::Unchecked);
    // Spin boxes and check boxes that changed signal, also when set by the program.
    EXPECT_GE(modified.count(), 1);

    // The round trip loses just the fractions; the other attributes, the false end cap among them,
    // come back as set.
    ModelProperties expected = p;
    expected.setSurfaceOpacity(127.0f);
    expected.setSurfaceShininess(0.0f);
    EXPECT_EQ(editor.properties(), expected);
    editor.show();
    windowtest::screenshot(editor, QStringLiteral("model-properties-editor"));
}

TEST(ModelPropertiesEditor, UndefinedAttributesShowBlankOrPartialAndStayUndefined)
{
    SVXModelPropertiesEditor editor;
    ModelProperties only;
    // With one attribute set, the rest must show as undefined: no combo entry, -1 drawn as a
    // blank, and partly checked boxes.
    only.setQuadMeshWidth(7);
    editor.setProperties(only);
    EXPECT_EQ(editor.geometryBox().currentIndex(), -1);
    EXPECT_EQ(editor.renderingModeBox().currentIndex(), -1);
    for (QSpinBox* box : {&editor.opacityBox(), &editor.shininessBox(), &editor.quadMeshHeightBox()}) {
        EXPECT_EQ(box->value(), -1);
        EXPECT_EQ(box->text(), " ");
    }
    for (QCheckBox* box : {&editor.beginCapBox(), &editor.endCapBox(), &editor.economicRenderingBox()})
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    // Equality covers which attributes are defined, so a blank control read back as -1 or false
    // would fail here.
    EXPECT_EQ(editor.properties(), only);

    editor.clear();
    // Clearing makes the width undefined too, although it had a value before.
    EXPECT_EQ(editor.properties(), ModelProperties());
    EXPECT_EQ(editor.quadMeshWidthBox().text(), " ");
    editor.show();
    windowtest::screenshot(editor, QStringLiteral("model-properties-editor-undefined"));
}

TEST(ModelPropertiesEditor, ValuesBeyondTheControlsGetOneDefinedShow)
{
    struct Case {
        float opacity;
        unsigned int width;
        int shownOpacity, shownWidth;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Opacity -0.5 is cut to 0 and stays defined, whereas -1 and anything below end at the blank
    // -1, as does NaN. Infinity and 1.0e30 stop at 255. The widths 2147483648 and 4294967295 do
    // not fit a signed int, so they must be limited to 1000 before the conversion; converted first
    // they would turn negative.
    const Case cases[] = {{-0.5f, 0, 0, 0},   {-1.0f, 1, -1, 1},       {-7.0f, 1001, -1, 1000},
                          {nan, 4294967295u, -1, 1000}, {inf, 2147483648u, 255, 1000}, {1.0e30f, 999, 255, 999}};
    for (const Case& c : cases) {
        // A new editor for each case keeps a value left from the case before from passing as the
        // result.
        SVXModelPropertiesEditor editor;
        ModelProperties p;
        p.setSurfaceOpacity(c.opacity);
        p.setQuadMeshWidth(c.width);
        editor.setProperties(p);
        EXPECT_EQ(editor.opacityBox().value(), c.shownOpacity) << c.opacity;
        EXPECT_EQ(editor.quadMeshWidthBox().value(), c.shownWidth) << c.width;
    }
}

TEST(ModelPropertiesEditor, UsersChangesSignalAndBlankingAValueUndefinesIt)
{
    SVXModelPropertiesEditor editor;
    ModelProperties p;
    p.setDefaults();
    editor.setProperties(p);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QSignalSpy modified(&editor, &SVXModelPropertiesEditor::modified);

    // Entry 2 is Polypoint, and picking it gives one signal.
    pick(editor.geometryBox(), 2);
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(editor.properties().getGeometry(), Polypoint);

    // Set to the lowest real value, so one step down reaches -1. The spy is emptied afterwards,
    // because setting a spin box from the program can signal as well.
    editor.opacityBox().setValue(0);
    modified.clear();
    editor.opacityBox().setFocus();
    QTest::keyClick(&editor.opacityBox(), Qt::Key_Down);
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(editor.opacityBox().text(), " ");
    EXPECT_FALSE(editor.properties().definesSurfaceOpacity());

    // A tristate box runs unchecked, partial, checked.
    editor.economicRenderingBox().setCheckState(Qt::Unchecked);
    modified.clear();
    // From unchecked the three clicks lead to partial, checked and unchecked again, one signal
    // each. The partial state reads back as undefined.
    QTest::mouseClick(&editor.economicRenderingBox(), Qt::LeftButton);
    EXPECT_EQ(editor.economicRenderingBox().checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(editor.properties().definesEconomicRendering());
    QTest::mouseClick(&editor.economicRenderingBox(), Qt::LeftButton);
    EXPECT_TRUE(editor.properties().getEconomicRendering());
    QTest::mouseClick(&editor.economicRenderingBox(), Qt::LeftButton);
    EXPECT_FALSE(editor.properties().getEconomicRendering());
    EXPECT_EQ(modified.count(), 3);
}

TEST(ModelPropertiesEditor, GeometryBoxAloneCanBeDisabled)
{
    SVXModelPropertiesEditor editor;
    // The switch affects the geometry box and leaves the neighbouring controls usable.
    editor.setGeometryBoxEnabled(false);
    EXPECT_FALSE(editor.geometryBox().isEnabled());
    EXPECT_TRUE(editor.renderingModeBox().isEnabled());
    EXPECT_TRUE(editor.opacityBox().isEnabled());
    editor.setGeometryBoxEnabled(true);
    EXPECT_TRUE(editor.geometryBox().isEnabled());
}

TEST(ModelPropertiesEditor, ConversionsAreTheIdentityOnValidValues)
{
    // The enumerators run from 0 in the order of the combo entries, so index and value are the
    // same number. Reordering either the enum or the entries would break this mapping.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SVXModelPropertiesEditor::geometry2Index(static_cast<MPrimitive>(i)), i);
        EXPECT_EQ(SVXModelPropertiesEditor::index2Geometry(i), static_cast<MPrimitive>(i));
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(SVXModelPropertiesEditor::renderingMode2Index(static_cast<RenderingMode>(i)), i);
        EXPECT_EQ(SVXModelPropertiesEditor::index2RenderingMode(i), static_cast<RenderingMode>(i));
    }
    // The value that an unknown text of a stack file parses to.
    EXPECT_EQ(SVXModelPropertiesEditor::geometry2Index(ModelProperties::toPrimitive("Blob")), -1);
    EXPECT_EQ(SVXModelPropertiesEditor::renderingMode2Index(ModelProperties::toRenderingMode("Blob")), -1);
    // An invalid value maps to -1, which a combo box takes as no current entry.
    EXPECT_EQ(SVXModelPropertiesEditor::geometry2Index(static_cast<MPrimitive>(-1)), -1);
}

TEST(ModelItemPropertiesEditor, LaysOutTheControlsWithTheirRangesAndBlankMinimum)
{
    SVXModelItemPropertiesEditor editor;
    expectGroup(editor, QStringLiteral("Item properties"));
    EXPECT_EQ(editor.colorButton().text(), "Color");
    EXPECT_EQ(rowLabel(editor.colorButton()), "Color@0");
    EXPECT_EQ(rowLabel(editor.vertexSymbolBox()), "Vertex symbol@1");
    EXPECT_EQ(items(editor.vertexSymbolBox()), (QStringList{"Dot", "Sphere", "Cube", "Diamond", "Tetrahedron"}));
    EXPECT_FALSE(editor.vertexSymbolBox().isEditable());
    // Both spin boxes follow the same scheme as in the other editor, with -1 as the blank minimum,
    // but end at 100.
    for (auto [box, label] : {std::pair{&editor.lineWidthBox(), "Line width@2"}, std::pair{&editor.pointSizeBox(), "Point size@3"}}) {
        EXPECT_EQ(rowLabel(*box), label);
        EXPECT_EQ(box->minimum(), -1);
        EXPECT_EQ(box->maximum(), 100);
        EXPECT_EQ(box->singleStep(), 1);
        EXPECT_EQ(box->specialValueText(), " ");
    }
    EXPECT_EQ(gridCell(editor.fillingBox()), std::make_tuple(4, 0, 2));
    EXPECT_EQ(gridCell(editor.visibilityBox()), std::make_tuple(5, 0, 2));
    EXPECT_EQ(editor.fillingBox().text(), "Fill vertex symbols");
    EXPECT_EQ(editor.visibilityBox().text(), "Rendering visible");
    EXPECT_TRUE(editor.fillingBox().isTristate());
    EXPECT_TRUE(editor.visibilityBox().isTristate());
    // Freshly built: first symbol, zeros, unchecked, no colour.
    ModelItemProperties fresh;
    fresh.setVertexSymbol(DotSymbol);
    fresh.setLineWidth(0.0f);
    fresh.setPointSize(0.0f);
    fresh.setVertexSymbolFilling(false);
    fresh.setRenderingVisibility(false);
    // The whole objects are compared, which also shows that the colour is undefined while the
    // other attributes have values.
    EXPECT_EQ(editor.properties(), fresh);
}

TEST(ModelItemPropertiesEditor, VertexSymbolsMapToTheComboEntries)
{
    struct Case {
        VertexSymbol symbol;
        int index;
        const char* label;
    };
    const Case cases[] = {{DotSymbol, 0, "Dot"},
                          {SphereSymbol, 1, "Sphere"},
                          {CubeSymbol, 2, "Cube"},
                          {DiamondSymbol, 3, "Diamond"},
                          {TetrahedronSymbol, 4, "Tetrahedron"}};
    SVXModelItemPropertiesEditor editor;
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // Each symbol is set alone, so the equality at the end also requires that line width, point
    // size, flags and colour stay undefined.
    for (const Case& c : cases) {
        EXPECT_EQ(SVXModelItemPropertiesEditor::vertexSymbol2Index(c.symbol), c.index);
        EXPECT_EQ(SVXModelItemPropertiesEditor::index2VertexSymbol(c.index), c.symbol);
        // The text of the stack files names the same symbol as the entry.
        EXPECT_EQ(ModelItemProperties::toString(c.symbol), c.label);
        ModelItemProperties p;
        p.setVertexSymbol(c.symbol);
        editor.setProperties(p);
        EXPECT_EQ(editor.vertexSymbolBox().currentText(), c.label);
        EXPECT_EQ(editor.properties(), p);
    }
    // The loop above left entry 4 selected, so every pick here, the first one included, moves to a
    // different entry.
    for (const Case& c : cases) {
        pick(editor.vertexSymbolBox(), c.index);
        EXPECT_EQ(editor.properties().getVertexSymbol(), c.symbol) << c.label;
    }
    // A text that names no symbol and a value outside the enum both end at -1 and so select no
    // entry.
    EXPECT_EQ(SVXModelItemPropertiesEditor::vertexSymbol2Index(ModelItemProperties::toVertexSymbol("Blob")), -1);
    EXPECT_EQ(SVXModelItemPropertiesEditor::vertexSymbol2Index(static_cast<VertexSymbol>(-1)), -1);
}

TEST(ModelItemPropertiesEditor, AnOnlyDefinedCubeShowsEverythingElseUndefined)
{
    SVXModelItemPropertiesEditor editor;
    ModelItemProperties cube;
    cube.setVertexSymbol(CubeSymbol);
    editor.setProperties(cube);
    EXPECT_EQ(editor.vertexSymbolBox().currentIndex(), 2);
    EXPECT_EQ(editor.lineWidthBox().text(), " ");
    EXPECT_EQ(editor.pointSizeBox().text(), " ");
    EXPECT_EQ(editor.fillingBox().checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(editor.visibilityBox().checkState(), Qt::PartiallyChecked);
    // The comparison includes the colour, which has no blank state to look at, and requires it to
    // be undefined as well.
    EXPECT_EQ(editor.properties(), cube);
    editor.show();
    windowtest::screenshot(editor, QStringLiteral("model-item-properties-editor-undefined"));
}

TEST(ModelItemPropertiesEditor, SetPropertiesSignalsOnceAndOnlyWhenTheDisplayChanges)
{
    SVXModelItemPropertiesEditor editor;
    QSignalSpy modified(&editor, &SVXModelItemPropertiesEditor::modified);
    ModelItemProperties p;
    p.setDefaults();
    p.setColor(rgb(0, 128, 255));
    // The width is cut to 2 for display, while the point size of 100 sits at the top of the range
    // and comes back whole.
    p.setLineWidth(2.9f);
    p.setPointSize(100.0f);
    p.setVertexSymbolFilling(false);
    editor.setProperties(p);
    // Several controls change in this one call, yet a single signal is expected.
    EXPECT_EQ(modified.count(), 1);
    ModelItemProperties shown = p;
    shown.setLineWidth(2.0f);
    EXPECT_EQ(editor.properties(), shown);
    EXPECT_EQ(editor.lineWidthBox().value(), 2);
    EXPECT_EQ(editor.fillingBox().checkState(), Qt::Unchecked);
    // These are the values that the editor already gives out, so the count stays at 1.
    editor.setProperties(shown);
    EXPECT_EQ(modified.count(), 1);
    // Differing from the result only in what truncation hid is a change too.
    editor.setProperties(p);
    EXPECT_EQ(modified.count(), 2);
    // Clearing an editor that shows values is one change. Clearing it again alters nothing, so the
    // count stays at 3.
    editor.clear();
    EXPECT_EQ(modified.count(), 3);
    EXPECT_EQ(editor.properties(), ModelItemProperties());
    editor.clear();
    EXPECT_EQ(modified.count(), 3);
    editor.setProperties(shown);
    editor.show();
    windowtest::screenshot(editor, QStringLiteral("model-item-properties-editor"));
}

TEST(ModelItemPropertiesEditor, UsersChangesSignalOnce)
{
    SVXModelItemPropertiesEditor editor;
    ModelItemProperties p;
    p.setDefaults();
    editor.setProperties(p);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QSignalSpy modified(&editor, &SVXModelItemPropertiesEditor::modified);
    // The default line width shows as 1, so one step up gives 2 and one signal.
    editor.lineWidthBox().setFocus();
    QTest::keyClick(&editor.lineWidthBox(), Qt::Key_Up);
    EXPECT_EQ(modified.count(), 1);
    EXPECT_FLOAT_EQ(editor.properties().getLineWidth(), 2.0f);
    editor.pointSizeBox().setFocus();
    // From the default of 1 the two steps pass 0 and reach -1, the blank, where the point size is
    // no longer defined.
    QTest::keyClick(&editor.pointSizeBox(), Qt::Key_Down);
    QTest::keyClick(&editor.pointSizeBox(), Qt::Key_Down);
    EXPECT_EQ(editor.pointSizeBox().text(), " ");
    EXPECT_FALSE(editor.properties().definesPointSize());
    // The default is checked, so the first click unchecks the box and the second makes it partial,
    // hence undefined.
    QTest::mouseClick(&editor.visibilityBox(), Qt::LeftButton);
    EXPECT_EQ(editor.visibilityBox().checkState(), Qt::Unchecked);
    QTest::mouseClick(&editor.visibilityBox(), Qt::LeftButton);
    EXPECT_FALSE(editor.properties().definesRenderingVisibility());
    pick(editor.vertexSymbolBox(), 4);
    EXPECT_EQ(editor.properties().getVertexSymbol(), TetrahedronSymbol);
    // One signal for the line width, two for the point size, two for the visibility and one for
    // the symbol.
    EXPECT_EQ(modified.count(), 6);
}

TEST(ModelItemPropertiesEditor, AChosenColourIsKeptAndCancellingChangesNothing)
{
    SVXModelItemPropertiesEditor editor;
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.clear();
    QSignalSpy modified(&editor, &SVXModelItemPropertiesEditor::modified);

    QColor offered = Qt::black;
    // The answer is set up before the click, because the dialog opens and closes while the click
    // is being handled.
    windowtest::answerModal<QColorDialog>([&](QColorDialog& dialog) {
        offered = dialog.currentColor();
        // A colour is chosen and then rejected, so the test shows that the choice itself is not
        // taken over without acceptance.
        dialog.setCurrentColor(QColor(0, 255, 0));
        dialog.reject();
    });
    QTest::mouseClick(&editor.colorButton(), Qt::LeftButton);
    EXPECT_FALSE(editor.properties().definesColor());
    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(editor.properties(), ModelItemProperties());

    // Accepting stores the colour as red, green, blue in that order and signals once.
    windowtest::answerModal<QColorDialog>([](QColorDialog& dialog) {
        dialog.setCurrentColor(QColor(12, 34, 56));
        dialog.accept();
    });
    QTest::mouseClick(&editor.colorButton(), Qt::LeftButton);
    EXPECT_EQ(modified.count(), 1);
    ASSERT_TRUE(editor.properties().definesColor());
    EXPECT_EQ(editor.properties().getColor(), rgb(12, 34, 56));
    EXPECT_EQ(editor.colorButton().text(), "Color");

    // The dialog opened again has to start from the stored colour. It is rejected unchanged, so
    // the colour stays and the count remains at 1.
    windowtest::answerModal<QColorDialog>([&](QColorDialog& dialog) {
        offered = dialog.currentColor();
        dialog.reject();
    });
    QTest::mouseClick(&editor.colorButton(), Qt::LeftButton);
    EXPECT_EQ(offered, QColor(12, 34, 56));
    EXPECT_EQ(editor.properties().getColor(), rgb(12, 34, 56));
    EXPECT_EQ(modified.count(), 1);
}

}  // namespace svxmodeleditors_test
