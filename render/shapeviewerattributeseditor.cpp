/*
 * A Qt form that edits a set of optional drawing attributes and gives each control a state meaning
 * absent: a blank entry, -1 or a half-checked box. Setting attributes fills the controls and
 * remembers the set; reading attributes builds a new set from what the controls show. In immediate
 * mode a change is signalled at once. Otherwise the signal waits for Apply, and Cancel restores
 * the remembered set. The color has no control showing its value and is kept in a separate
 * pointer, null when absent.
 */
#include "render/shapeviewerattributeseditor.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QColor>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "linalg/vorlaarithmetic.h"

namespace {

// Indexed by the enumeration codes, so the order must follow DisplayModeGL and, below,
// VertexSymbolGL. Entry 0 is blank and stands for an absent attribute.
const char* const displayModeTexts[] = {"", "Symbol", "Curve", "Symbol+Curve", "Mesh", "Surface"};
const char* const vertexSymbolTexts[] = {"", "Dot", "Sphere", "Cube", "Tetrahedron", "Diamond"};
// Both tables must have this many entries; the loops and range tests rely on it.
const int tableSize = 6;

// Inverse of textOf for the table's texts: "Mesh" gives 4. An unknown text gives 0, the code
// treated as absent.
int codeOf(const char* const* texts, const QString& text)
{
    for (int code = 0; code < tableSize; ++code)
        if (text == QLatin1String(texts[code])) return code;
    return 0;
}

QString textOf(const char* const* texts, int code)
{
    return code >= 0 && code < tableSize ? QString::fromLatin1(texts[code]) : QString();
}

// A text the box does not hold leaves the current selection as it is.
void selectText(QComboBox& box, const QString& text)
{
    const int index = box.findText(text, Qt::MatchExactly);
    if (index >= 0) box.setCurrentIndex(index);
}

QSpinBox* spinBox(int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    // The extra step below zero is the absent state, which keeps 0 usable as a real value.
    box->setRange(-1, maximum);
    box->setSingleStep(1);
    // Qt shows this text at the minimum, -1. It has to be a space, because an empty text would
    // switch the feature off and show the number.
    box->setSpecialValueText(QStringLiteral(" "));
    return box;
}

// The third state means that the attribute is absent, and a new box starts in it.
QCheckBox* checkBox(const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
    return box;
}

// A float attribute as the spin box shows it: truncated, -1 when undefined.
int shown(bool defined, float (ShapePainterAttributesGL::*get)() const, const ShapePainterAttributesGL& a)
{
    // The getter is called only when the attribute is present, since it would raise otherwise. A
    // width of 2.7 shows as 2, and reading the form back then yields 2.0.
    return defined ? vorla::truncToInt((a.*get)()) : -1;
}

Qt::CheckState checkState(bool defined, bool (ShapePainterAttributesGL::*get)() const, const ShapePainterAttributesGL& a)
{
    if (!defined) return Qt::PartiallyChecked;
    return (a.*get)() ? Qt::Checked : Qt::Unchecked;
}

} // namespace

// Widgets get a parent here or through their layout, so Qt deletes them with the editor. The
// initial check states are set before the signals are connected.
ShapeViewerAttributesEditor::ShapeViewerAttributesEditor(QWidget* parent) : QFrame(parent), immediate_(false)
{
    auto* inner = new QFrame(this);
    auto* grid = new QGridLayout(inner);
    grid->setSpacing(5);
    grid->setContentsMargins(5, 5, 5, 5);
    int row = 0;
    // Fills one grid row per call and advances the captured row counter, so the order of the calls
    // is the order on screen.
    const auto add = [&](const char* label, QWidget* control) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), inner), row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    };
    displayMode_ = new QComboBox(inner);
    for (int code = 0; code < tableSize; ++code) displayMode_->addItem(textOf(displayModeTexts, code));
    displayMode_->setEditable(false);
    add("Display mode", displayMode_);
    vertexSymbol_ = new QComboBox(inner);
    for (int code = 0; code < tableSize; ++code) vertexSymbol_->addItem(textOf(vertexSymbolTexts, code));
    vertexSymbol_->setEditable(false);
    add("Vertex symbol", vertexSymbol_);
    symbolSize_ = spinBox(1000, inner);
    add("Symbol size", symbolSize_);
    lineWidth_ = spinBox(100, inner);
    add("Line width", lineWidth_);
    opacity_ = spinBox(255, inner);
    add("Opacity", opacity_);
    shininess_ = spinBox(128, inner);
    add("Shininess", shininess_);
    smoothing_ = spinBox(25, inner);
    add("Smoothing", smoothing_);
    colorButton_ = new QPushButton(QStringLiteral("Select..."), inner);
    add("Color", colorButton_);
    beginCap_ = checkBox(QStringLiteral("Off"), inner);
    add("Begin cap", beginCap_);
    endCap_ = checkBox(QStringLiteral("Off"), inner);
    add("End cap", endCap_);
    visible_ = checkBox(QStringLiteral("On"), inner);
    add("Visible", visible_);

    // The activated signal comes from user choices only, so selecting an entry from code does not
    // reach attributeChange.
    connect(displayMode_, &QComboBox::activated, this, &ShapeViewerAttributesEditor::attributeChange);
    connect(vertexSymbol_, &QComboBox::activated, this, &ShapeViewerAttributesEditor::attributeChange);
    // Unlike the combo boxes, spin boxes and check boxes also signal when code changes them, which
    // is why setAttributes blocks the editor's own signals.
    for (QSpinBox* box : {symbolSize_, lineWidth_, opacity_, shininess_, smoothing_})
        connect(box, &QSpinBox::valueChanged, this, &ShapeViewerAttributesEditor::attributeChange);
    for (QCheckBox* box : {beginCap_, endCap_, visible_})
        connect(box, &QCheckBox::stateChanged, this, &ShapeViewerAttributesEditor::attributeChange);

    apply_ = new QPushButton(QStringLiteral("Apply"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    connect(apply_, &QPushButton::clicked, this, &ShapeViewerAttributesEditor::applyUserChanges);
    connect(cancel_, &QPushButton::clicked, this, &ShapeViewerAttributesEditor::cancelUserChanges);
    connect(colorButton_, &QPushButton::clicked, this, &ShapeViewerAttributesEditor::runColorSelection);
    buttonLayout_ = new QHBoxLayout;
    buttonLayout_->setContentsMargins(5, 5, 5, 5);
    buttonLayout_->setSpacing(5);
    buttonLayout_->addStretch();
    buttonLayout_->addWidget(apply_);
    buttonLayout_->addWidget(cancel_);
    buttonLayout_->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addWidget(inner);
    layout->addLayout(buttonLayout_);

    // Fixed once all controls and both buttons are laid out, so hiding the buttons later does not
    // resize the editor.
    setFixedSize(minimumSizeHint());
    // The form accepts no input until its owner enables it.
    setEnabled(false);
}

ShapeViewerAttributesEditor::~ShapeViewerAttributesEditor() = default;

QString ShapeViewerAttributesEditor::displayModeString(DisplayModeGL mode)
{
    return textOf(displayModeTexts, mode);
}

// The cast always meets an enumerator, as codeOf returns 0 to 5.
DisplayModeGL ShapeViewerAttributesEditor::displayModeCode(const QString& text)
{
    return static_cast<DisplayModeGL>(codeOf(displayModeTexts, text));
}

QString ShapeViewerAttributesEditor::vertexSymbolString(VertexSymbolGL symbol)
{
    return textOf(vertexSymbolTexts, symbol);
}

VertexSymbolGL ShapeViewerAttributesEditor::vertexSymbolCode(const QString& text)
{
    return static_cast<VertexSymbolGL>(codeOf(vertexSymbolTexts, text));
}

void ShapeViewerAttributesEditor::selectDisplayMode(DisplayModeGL mode)
{
    selectText(*displayMode_, displayModeString(mode));
}

void ShapeViewerAttributesEditor::selectVertexSymbol(VertexSymbolGL symbol)
{
    selectText(*vertexSymbol_, vertexSymbolString(symbol));
}

// Changes only how edits are reported. It neither emits a signal nor applies edits that are still
// pending.
void ShapeViewerAttributesEditor::setImmediate(bool immediate)
{
    if (immediate == immediate_) return;
    immediate_ = immediate;
    apply_->setVisible(!immediate);
    cancel_->setVisible(!immediate);
    buttonLayout_->setEnabled(!immediate);
}

void ShapeViewerAttributesEditor::setAttributes(const ShapePainterAttributesGL& a)
{
    // The child controls still signal and attributeChange still runs, but its attributesChanged is
    // swallowed, so filling the form is not reported as an edit.
    const QSignalBlocker blocker(this);
    // An absent mode and a present DisplayNone both select the blank entry, and getAttributes
    // reads either back as absent.
    selectDisplayMode(a.useDisplayMode() ? a.getDisplayMode() : DisplayNone);
    selectVertexSymbol(a.useVertexSymbol() ? a.getVertexSymbol() : SymbolNone);
    // An undefined attribute is never read.
    using A = ShapePainterAttributesGL;
    // The spin boxes clamp to their range: a symbol size of 1500 is shown, and later read back, as
    // 1000.
    symbolSize_->setValue(shown(a.useSymbolSize(), &A::getSymbolSize, a));
    lineWidth_->setValue(shown(a.useLineWidth(), &A::getLineWidth, a));
    opacity_->setValue(shown(a.useTransparency(), &A::getTransparency, a));
    shininess_->setValue(shown(a.useShininess(), &A::getShininess, a));
    smoothing_->setValue(a.useSmoothing() ? a.getSmoothing() : -1);
    if (a.useColor())
        color_ = std::make_unique<Vector<int>>(a.getColor());
    else
        color_.reset();
    beginCap_->setCheckState(checkState(a.hasBeginCapFlag(), &A::getBeginCapFlag, a));
    endCap_->setCheckState(checkState(a.hasEndCapFlag(), &A::getEndCapFlag, a));
    visible_->setCheckState(checkState(a.useVisibility(), &A::getVisibility, a));
    // Comes last because cancelUserChanges passes stored_ itself as the argument; the assignment
    // is then a self-assignment, which the attribute set ignores.
    stored_ = a;
}

ShapePainterAttributesGL ShapeViewerAttributesEditor::getAttributes() const
{
    ShapePainterAttributesGL a;
    // A default set has attributes present already; without clearing, blank controls would yield
    // those defaults.
    a.clear();
    const VertexSymbolGL symbol = vertexSymbolCode(vertexSymbol_->currentText());
    if (symbol != SymbolNone) a.setVertexSymbol(symbol);
    // Zero counts as a value: a spin box at 0 gives a present size of 0, and only -1 leaves it
    // absent.
    if (symbolSize_->value() >= 0) a.setSymbolSize(static_cast<float>(symbolSize_->value()));
    if (lineWidth_->value() >= 0) a.setLineWidth(static_cast<float>(lineWidth_->value()));
    if (opacity_->value() >= 0) a.setTransparency(static_cast<float>(opacity_->value()));
    if (shininess_->value() >= 0) a.setShininess(static_cast<float>(shininess_->value()));
    if (smoothing_->value() >= 0) a.setSmoothing(smoothing_->value());
    if (color_) a.setColor(*color_);
    if (beginCap_->checkState() != Qt::PartiallyChecked) a.setBeginCapFlag(beginCap_->checkState() == Qt::Checked);
    if (endCap_->checkState() != Qt::PartiallyChecked) a.setEndCapFlag(endCap_->checkState() == Qt::Checked);
    if (visible_->checkState() != Qt::PartiallyChecked) a.setVisibility(visible_->checkState() == Qt::Checked);
    const DisplayModeGL mode = displayModeCode(displayMode_->currentText());
    if (mode != DisplayNone) a.setDisplayMode(mode);
    return a;
}

void ShapeViewerAttributesEditor::clear()
{
    ShapePainterAttributesGL none;
    none.clear();
    setAttributes(none);
}

// Connected to every editing control. Outside immediate mode the edit simply stays in the
// controls, and stored_ is not updated in either mode.
void ShapeViewerAttributesEditor::attributeChange()
{
    if (immediate_) emit attributesChanged();
}

void ShapeViewerAttributesEditor::applyUserChanges()
{
    // Stored before the signal, so a slot that calls setAttributes in response has its set
    // remembered rather than overwritten on return.
    stored_ = getAttributes();
    emit attributesChanged();
}

// Emits nothing, because listeners were never told of the edits being dropped.
void ShapeViewerAttributesEditor::cancelUserChanges()
{
    setAttributes(stored_);
}

void ShapeViewerAttributesEditor::runColorSelection()
{
    QColor start;
    // Without a color of at least three components the start color stays invalid and the dialog
    // picks its own default.
    if (color_ && color_->getSize() >= 3) start = QColor((*color_)[0], (*color_)[1], (*color_)[2]);
    const QColor chosen = QColorDialog::getColor(start, this);
    // An invalid color means the dialog was cancelled; the present color, or its absence, is kept.
    if (!chosen.isValid()) return;
    // A longer vector is reused, so components after the third survive; a missing or shorter one
    // is replaced by one of size 3.
    if (!color_ || color_->getSize() < 3) color_ = std::make_unique<Vector<int>>(3);
    (*color_)[0] = chosen.red();
    (*color_)[1] = chosen.green();
    (*color_)[2] = chosen.blue();
    // The button has no value signal of its own, so the change is reported by hand; outside
    // immediate mode it waits for Apply.
    attributeChange();
}
