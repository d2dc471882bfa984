/*
 * Shows a set of item attributes in widgets and reads it back, with a blank state in each widget
 * for an attribute that is not defined. setProperties() and properties() are the two directions
 * and must treat blanks alike: -1 in the spin boxes and the combo box, an undecided check box, an
 * empty color_. Edits by the user and changes through setProperties() are both reported by
 * modified(), after which the listener calls properties().
 */
#include "gui/framework/svxmodelitempropertieseditor.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "gui/framework/svxmodelpropertieseditor.h"

namespace {

// The symbol of each combo entry.
constexpr VertexSymbol symbols[] = {DotSymbol, SphereSymbol, CubeSymbol, DiamondSymbol, TetrahedronSymbol};
constexpr int numSymbols = static_cast<int>(std::size(symbols));

using Helpers = SVXModelPropertiesEditor;

} // namespace

SVXModelItemPropertiesEditor::SVXModelItemPropertiesEditor(QWidget* parent) : QWidget(parent)
{
    QGridLayout* grid = Helpers::groupGrid(*this, QStringLiteral("Item properties"));
    QWidget* group = grid->parentWidget();
    colorButton_ = new QPushButton(QStringLiteral("Color"), group);
    lineWidth_ = Helpers::blankSpinBox(group, 100);
    pointSize_ = Helpers::blankSpinBox(group, 100);
    vertexSymbol_ = new QComboBox(group);
    vertexSymbol_->setEditable(false);
    // The order must be that of symbols[], since the index in one is used in the other.
    vertexSymbol_->addItems({QStringLiteral("Dot"), QStringLiteral("Sphere"), QStringLiteral("Cube"),
                             QStringLiteral("Diamond"), QStringLiteral("Tetrahedron")});
    filling_ = Helpers::tristateBox(QStringLiteral("Fill vertex symbols"), group);
    visibility_ = Helpers::tristateBox(QStringLiteral("Rendering visible"), group);

    const std::pair<const char*, QWidget*> rows[] = {
        {"Color", colorButton_}, {"Vertex symbol", vertexSymbol_}, {"Line width", lineWidth_}, {"Point size", pointSize_}};
    int row = 0;
    for (const auto& [label, control] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), group), row, 0);
        grid->addWidget(control, row++, 1);
    }
    // Rows 0 to 3 are taken by the labelled controls above; another entry there means moving these
    // two down.
    grid->addWidget(filling_, 4, 0, 1, 2);
    grid->addWidget(visibility_, 5, 0, 1, 2);

    connect(colorButton_, &QPushButton::clicked, this, &SVXModelItemPropertiesEditor::runColorSelection);
    // activated comes from user choices alone, while valueChanged and stateChanged below also fire
    // when the code sets a value.
    connect(vertexSymbol_, &QComboBox::activated, this, &SVXModelItemPropertiesEditor::modified);
    for (QSpinBox* box : {lineWidth_, pointSize_})
        connect(box, &QSpinBox::valueChanged, this, &SVXModelItemPropertiesEditor::modified);
    for (QCheckBox* box : {filling_, visibility_})
        connect(box, &QCheckBox::stateChanged, this, &SVXModelItemPropertiesEditor::modified);
}

void SVXModelItemPropertiesEditor::setProperties(const ModelItemProperties& p)
{
    // Ends here when nothing would change, so listeners get no signal and have to refresh by
    // themselves if they need to.
    if (p == properties()) return;
    {
        // Blocks this editor's modified(), not the widgets' own signals. Otherwise each spin box
        // and check box set below would report a half-loaded state; the single signal follows
        // after the block.
        const QSignalBlocker blocker(this);
        color_.reset();
        if (p.definesColor()) {
            const Vector<int>& c = p.getColor();
            // Missing components stay 0: a color vector holding just 10 and 20 becomes 10, 20, 0.
            std::array<int, 3> rgb{0, 0, 0};
            for (int i = 0; i < 3 && i < c.getSize(); ++i) rgb[static_cast<std::size_t>(i)] = c[i];
            color_ = rgb;
        }
        // A symbol outside the table also gives -1, so it shows as blank and properties() leaves
        // it out.
        vertexSymbol_->setCurrentIndex(p.definesVertexSymbol() ? vertexSymbol2Index(p.getVertexSymbol()) : -1);
        lineWidth_->setValue(p.definesLineWidth() ? Helpers::spinValue(p.getLineWidth()) : -1);
        pointSize_->setValue(p.definesPointSize() ? Helpers::spinValue(p.getPointSize()) : -1);
        Helpers::setCheckState(*filling_, p.definesVertexSymbolFilling() ? std::optional<bool>(p.getVertexSymbolFilling())
                                                                          : std::nullopt);
        Helpers::setCheckState(*visibility_, p.definesRenderingVisibility()
                                                 ? std::optional<bool>(p.getRenderingVisibility())
                                                 : std::nullopt);
    }
    emit modified();
}

// Defines just the attributes whose widget is not blank, so a set that went in with only a line
// width comes out with only a line width.
ModelItemProperties SVXModelItemPropertiesEditor::properties() const
{
    ModelItemProperties p;
    if (color_) {
        Vector<int> c(3);
        for (int i = 0; i < 3; ++i) c[i] = (*color_)[static_cast<std::size_t>(i)];
        p.setColor(c);
    }
    if (vertexSymbol_->currentIndex() != -1) p.setVertexSymbol(index2VertexSymbol(vertexSymbol_->currentIndex()));
    if (lineWidth_->value() != -1) p.setLineWidth(static_cast<float>(lineWidth_->value()));
    if (pointSize_->value() != -1) p.setPointSize(static_cast<float>(pointSize_->value()));
    // Tests whether the box is decided, not whether it is checked; an unchecked box still defines
    // the attribute, as false.
    if (const auto flag = Helpers::checkValue(*filling_)) p.setVertexSymbolFilling(*flag);
    if (const auto flag = Helpers::checkValue(*visibility_)) p.setRenderingVisibility(*flag);
    return p;
}

void SVXModelItemPropertiesEditor::clear()
{
    setProperties(ModelItemProperties());
}

void SVXModelItemPropertiesEditor::runColorSelection()
{
    const QColor start = color_ ? QColor((*color_)[0], (*color_)[1], (*color_)[2]) : QColor();
    const QColor chosen = QColorDialog::getColor(start, this);
    // Canceling the color dialog returns an invalid color, and the former one is kept.
    if (!chosen.isValid()) return;
    color_ = std::array<int, 3>{chosen.red(), chosen.green(), chosen.blue()};
    emit modified();
}

int SVXModelItemPropertiesEditor::vertexSymbol2Index(VertexSymbol symbol)
{
    for (int i = 0; i < numSymbols; ++i)
        if (symbols[i] == symbol) return i;
    return -1;
}

// The index must be 0 to 4, as there is no range check; properties() filters out -1 before
// calling.
VertexSymbol SVXModelItemPropertiesEditor::index2VertexSymbol(int index)
{
    return symbols[index];
}
