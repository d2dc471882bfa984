/*
 * Translates between a ModelProperties object and a grid of controls, where index or value -1 and
 * the partial check state stand for "undefined". setProperties() writes the controls and
 * properties() builds a fresh object from them, so the controls themselves are the only state. The
 * static helpers fix the coding of undefined values, and both directions have to use the same one.
 */
#include "gui/framework/svxmodelpropertieseditor.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {

QComboBox* comboBox(QWidget* parent, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setEditable(false);
    box->addItems(items);
    return box;
}

// Caps before converting: 4294967295 becomes INT_MAX, which the spin box then clamps to its
// maximum, whereas a plain cast would give -1 and show a defined value as undefined.
int spinValue(unsigned int value)
{
    return static_cast<int>(std::min<unsigned int>(value, INT_MAX));
}

} // namespace

// A new editor is not blank: the combo boxes start at their first item, the spin boxes at 0 and
// the check boxes unchecked. Call setProperties() or clear() before relying on properties().
SVXModelPropertiesEditor::SVXModelPropertiesEditor(QWidget* parent) : QWidget(parent)
{
    QGridLayout* grid = groupGrid(*this, QStringLiteral("Model properties"));
    QWidget* group = grid->parentWidget();
    // The position of an entry is the numeric value of its enumerator, as the index conversions
    // are plain casts. Reordering the texts here or in the next box would select wrong values.
    geometry_ = comboBox(group, {QStringLiteral("Polygon"), QStringLiteral("Polyline"), QStringLiteral("Polypoint")});
    renderingMode_ = comboBox(group, {QStringLiteral("Vertex"), QStringLiteral("Curve"), QStringLiteral("Wireframe"),
                                      QStringLiteral("Surface")});
    // Larger values are clamped by the box: an opacity of 300 shows as 255, and properties() then
    // returns 255.
    opacity_ = blankSpinBox(group, 255);
    shininess_ = blankSpinBox(group, 255);
    quadMeshWidth_ = blankSpinBox(group, 1000);
    quadMeshHeight_ = blankSpinBox(group, 1000);
    beginCap_ = tristateBox(QStringLiteral("Begin cap"), group);
    endCap_ = tristateBox(QStringLiteral("End cap"), group);
    economicRendering_ = tristateBox(QStringLiteral("Economic rendering"), group);

    const std::pair<const char*, QWidget*> rows[] = {
        {"Geometry", geometry_},         {"Rendering mode", renderingMode_}, {"Surface opacity", opacity_},
        {"Surface shininess", shininess_}, {"Quadmesh width", quadMeshWidth_}, {"Quadmesh height", quadMeshHeight_}};
    int row = 0;
    for (const auto& [label, control] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), group), row, 0);
        grid->addWidget(control, row++, 1);
    }
    // The loop above fills grid rows 0 to 5, so the check boxes start at row 6; another entry in
    // the table means raising these numbers.
    grid->addWidget(beginCap_, 6, 0);
    grid->addWidget(endCap_, 6, 1);
    grid->addWidget(economicRendering_, 7, 0, 1, 2);

    for (QComboBox* box : {geometry_, renderingMode_})
        connect(box, &QComboBox::activated, this, &SVXModelPropertiesEditor::modified);
    // valueChanged and stateChanged also fire on changes made by code. One setProperties() can
    // therefore emit modified() several times, and a receiver that calls properties() at once may
    // read a mix of new and old values.
    for (QSpinBox* box : {opacity_, shininess_, quadMeshWidth_, quadMeshHeight_})
        connect(box, &QSpinBox::valueChanged, this, &SVXModelPropertiesEditor::modified);
    for (QCheckBox* box : {beginCap_, endCap_, economicRendering_})
        connect(box, &QCheckBox::stateChanged, this, &SVXModelPropertiesEditor::modified);
}

void SVXModelPropertiesEditor::setProperties(const ModelProperties& p)
{
    geometry_->setCurrentIndex(p.definesGeometry() ? geometry2Index(p.getGeometry()) : -1);
    renderingMode_->setCurrentIndex(p.definesRenderingMode() ? renderingMode2Index(p.getRenderingMode()) : -1);
    opacity_->setValue(p.definesSurfaceOpacity() ? spinValue(p.getSurfaceOpacity()) : -1);
    shininess_->setValue(p.definesSurfaceShininess() ? spinValue(p.getSurfaceShininess()) : -1);
    // The qualified name is needed for unsigned values: inside the class, the member
    // spinValue(float) hides the function of the same name above.
    quadMeshWidth_->setValue(p.definesQuadMeshWidth() ? ::spinValue(p.getQuadMeshWidth()) : -1);
    quadMeshHeight_->setValue(p.definesQuadMeshHeight() ? ::spinValue(p.getQuadMeshHeight()) : -1);
    setCheckState(*beginCap_, p.hasBeginCapFlag() ? std::optional<bool>(p.getBeginCapFlag()) : std::nullopt);
    setCheckState(*endCap_, p.hasEndCapFlag() ? std::optional<bool>(p.getEndCapFlag()) : std::nullopt);
    setCheckState(*economicRendering_,
                  p.definesEconomicRendering() ? std::optional<bool>(p.getEconomicRendering()) : std::nullopt);
}

ModelProperties SVXModelPropertiesEditor::properties() const
{
    ModelProperties p;
    if (geometry_->currentIndex() != -1) p.setGeometry(index2Geometry(geometry_->currentIndex()));
    if (renderingMode_->currentIndex() != -1) p.setRenderingMode(index2RenderingMode(renderingMode_->currentIndex()));
    // The fraction is lost on the way through the box: an opacity of 127.6 is shown as 127 and
    // comes back as 127.0.
    if (opacity_->value() != -1) p.setSurfaceOpacity(static_cast<float>(opacity_->value()));
    if (shininess_->value() != -1) p.setSurfaceShininess(static_cast<float>(shininess_->value()));
    if (quadMeshWidth_->value() != -1) p.setQuadMeshWidth(static_cast<unsigned int>(quadMeshWidth_->value()));
    if (quadMeshHeight_->value() != -1) p.setQuadMeshHeight(static_cast<unsigned int>(quadMeshHeight_->value()));
    if (const auto flag = checkValue(*beginCap_)) p.setBeginCapFlag(*flag);
    if (const auto flag = checkValue(*endCap_)) p.setEndCapFlag(*flag);
    if (const auto flag = checkValue(*economicRendering_)) p.setEconomicRendering(*flag);
    return p;
}

void SVXModelPropertiesEditor::clear()
{
    // Relies on a default-constructed ModelProperties defining nothing, as properties() does when
    // it skips undefined controls.
    setProperties(ModelProperties());
}

void SVXModelPropertiesEditor::setGeometryBoxEnabled(bool enabled)
{
    geometry_->setEnabled(enabled);
}

int SVXModelPropertiesEditor::geometry2Index(MPrimitive geometry)
{
    // The range test and the cast hold as long as the enumerators between the two bounds are
    // consecutive and start at 0.
    return geometry >= Polygon && geometry <= Polypoint ? static_cast<int>(geometry) : -1;
}

MPrimitive SVXModelPropertiesEditor::index2Geometry(int index)
{
    // There is no range check, so the caller has to exclude -1 first, as properties() does.
    return static_cast<MPrimitive>(index);
}

int SVXModelPropertiesEditor::renderingMode2Index(RenderingMode mode)
{
    return mode >= DotRendering && mode <= SurfaceRendering ? static_cast<int>(mode) : -1;
}

RenderingMode SVXModelPropertiesEditor::index2RenderingMode(int index)
{
    return static_cast<RenderingMode>(index);
}

QSpinBox* SVXModelPropertiesEditor::blankSpinBox(QWidget* parent, int maximum)
{
    auto* box = new QSpinBox(parent);
    // The special text appears only at the minimum, which is why -1 must be the lower bound.
    box->setRange(-1, maximum);
    box->setSingleStep(1);
    // A single space, because an empty special text would switch the feature off and show "-1".
    box->setSpecialValueText(QStringLiteral(" "));
    return box;
}

// The negated comparison also catches NaN, for which every ordering test is false. A value such as
// -0.5 passes and is truncated to 0, and 254.9 gives 254.
int SVXModelPropertiesEditor::spinValue(float value)
{
    // The bound keeps the conversion defined; spin boxes clamp to their own maximum.
    if (!(value > -1.0f)) return -1;
    return static_cast<int>(std::min(value, 1.0e6f));
}

QCheckBox* SVXModelPropertiesEditor::tristateBox(const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    // Lets the user, too, click back to the partial state and so make the attribute undefined
    // again.
    box->setTristate(true);
    return box;
}

void SVXModelPropertiesEditor::setCheckState(QCheckBox& box, std::optional<bool> value)
{
    box.setCheckState(!value ? Qt::PartiallyChecked : *value ? Qt::Checked : Qt::Unchecked);
}

std::optional<bool> SVXModelPropertiesEditor::checkValue(const QCheckBox& box)
{
    if (box.checkState() == Qt::PartiallyChecked) return std::nullopt;
    return box.checkState() == Qt::Checked;
}

// Call it once per editor, as a widget takes only one layout. The grid is installed on the group
// box, so its parentWidget() is the parent to give the controls.
QGridLayout* SVXModelPropertiesEditor::groupGrid(QWidget& editor, const QString& title)
{
    auto* group = new QGroupBox(title, &editor);
    auto* grid = new QGridLayout(group);
    grid->setSpacing(5);
    grid->setContentsMargins(5, 5, 5, 5);
    auto* layout = new QVBoxLayout(&editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    layout->addStretch();
    return grid;
}
