/*
 * Turns a view configuration into form fields and back: setConfig fills the fields, getConfig
 * reads them into a new value, and viewTypeChange enables the level field that the chosen kind
 * uses. The kind travels as the combo box's text, which is compared with the constants of
 * SVXDensityMapViewConfig.
 */
#include "gui/normalisation/svxdensitymapviewconfigeditor.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "linalg/vorlavector.h"

SVXDensityMapViewConfigEditor::SVXDensityMapViewConfigEditor(QWidget* parent) : QWidget(parent)
{
    name_ = new QLineEdit(this);
    display_ = new QComboBox(this);
    display_->addItems(SVXDensityMapViewConfig::viewTypes);
    thresholdLabel_ = new QLabel(QStringLiteral("Threshold"), this);
    threshold_ = new QDoubleSpinBox(this);
    // The box rounds its value to this many decimals, so small densities need many: with two, a
    // level of 0.0004 would become 0.
    threshold_->setDecimals(15);
    threshold_->setRange(0.0, 99.99);
    threshold_->setSingleStep(1.0);
    range_ = new QLabel(this);
    percentileLabel_ = new QLabel(QStringLiteral("Percentile"), this);
    percentile_ = new QDoubleSpinBox(this);
    percentile_->setDecimals(1);
    percentile_->setRange(0.0, 100.0);
    percentile_->setSingleStep(1.0);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    layout->addWidget(name_, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Display"), this), 1, 0);
    layout->addWidget(display_, 1, 1);
    layout->addWidget(thresholdLabel_, 2, 0);
    layout->addWidget(threshold_, 2, 1);
    layout->addWidget(range_, 3, 0, 1, 2);
    layout->addWidget(percentileLabel_, 4, 0);
    layout->addWidget(percentile_, 4, 1);

    // activated reports choices of the user, not setCurrentIndex, which is why setConfig calls
    // viewTypeChange itself.
    connect(display_, &QComboBox::activated, this, &SVXDensityMapViewConfigEditor::viewTypeChange);
    // Loading the defaults last also sets which fields are enabled, so the form is consistent from
    // the start.
    setConfig(SVXDensityMapViewConfig());
}

SVXDensityMapViewConfigEditor::~SVXDensityMapViewConfigEditor() = default;

void SVXDensityMapViewConfigEditor::setConfig(const SVXDensityMapViewConfig& config)
{
    name_->setText(config.getName());
    const int index = display_->findText(config.getViewType());
    // An unknown kind gives -1 and keeps the present choice; passing -1 on would leave the box
    // without one.
    if (index >= 0) display_->setCurrentIndex(index);
    threshold_->setValue(static_cast<double>(config.getThreshold()));
    percentile_->setValue(static_cast<double>(config.getPercentile()));
    viewTypeChange(display_->currentIndex());
}

SVXDensityMapViewConfig SVXDensityMapViewConfigEditor::getConfig() const
{
    SVXDensityMapViewConfig config;
    config.setName(name_->text());
    config.setViewType(display_->currentText());
    config.setThreshold(static_cast<float>(threshold_->value()));
    config.setPercentile(static_cast<float>(percentile_->value()));
    return config;
}

void SVXDensityMapViewConfigEditor::setDensityRange(const Vector<float>& range)
{
    // Both ends are needed; a shorter vector blanks the label instead of being read past its end.
    if (range.getSize() < 2) {
        range_->clear();
        return;
    }
    // Three significant digits: 0.00012345 to 2.5 is shown as 0.000123-2.5.
    range_->setText(QString::asprintf("(Density range: %.3g-%.3g)", static_cast<double>(range[0]),
                                      static_cast<double>(range[1])));
}

void SVXDensityMapViewConfigEditor::viewTypeChange(int index)
{
    const QString type = display_->itemText(index);
    // Counts matches neither test, so both level fields are disabled for it.
    const bool threshold = type == SVXDensityMapViewConfig::viewTypeIsosurface;
    const bool percentile = type == SVXDensityMapViewConfig::viewTypePercentile;
    thresholdLabel_->setEnabled(threshold);
    threshold_->setEnabled(threshold);
    range_->setEnabled(threshold);
    percentileLabel_->setEnabled(percentile);
    percentile_->setEnabled(percentile);
}
