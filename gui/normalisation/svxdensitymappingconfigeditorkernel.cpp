/*
 * Lays out a kernel list above a bandwidth field in a two-column grid; the fields hold the state,
 * and the bandwidth is read from its spin box on demand.
 */
#include "gui/normalisation/svxdensitymappingconfigeditorkernel.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

SVXDensityMappingConfigEditorKernel::SVXDensityMappingConfigEditorKernel(QWidget* parent) : QWidget(parent)
{
    kernel_ = new QComboBox(this);
    kernel_->addItems({QStringLiteral("Gaussian"), QStringLiteral("Uniform"), QStringLiteral("Epanechnikov"),
                       QStringLiteral("Biweight")});
    bandwidth_ = new QDoubleSpinBox(this);
    // One decimal matches the step of 0.1, so each step changes the number shown.
    bandwidth_->setDecimals(1);
    bandwidth_->setSingleStep(0.1);
    bandwidth_->setRange(0.1, 20.0);
    bandwidth_->setValue(0.1);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Kernel"), this), 0, 0);
    layout->addWidget(kernel_, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Bandwidth"), this), 1, 0);
    layout->addWidget(bandwidth_, 1, 1);
}

SVXDensityMappingConfigEditorKernel::~SVXDensityMappingConfigEditorKernel() = default;

float SVXDensityMappingConfigEditorKernel::bandwidth() const
{
    // The spin box holds a double, so a value such as 0.1 is rounded to the nearest float here.
    return static_cast<float>(bandwidth_->value());
}
