/*
 * Keeps one colour and mirrors it as the button's background, whether it comes from setValue or
 * from the dialog that a click opens.
 */
#include "gui/framework/colorselector.h"

#include <QtWidgets/QColorDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

ColorSelector::ColorSelector(QWidget* parent) : QWidget(parent), color_(255, 0, 0), button_(new QPushButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, &ColorSelector::runColorDialog);
    updateDisplay();
}

void ColorSelector::setValue(const QColor& color)
{
    color_ = color;
    updateDisplay();
}

void ColorSelector::runColorDialog()
{
    const QColor chosen = QColorDialog::getColor(color_, this);
    // A cancelled dialog returns an invalid colour; the old one then stays and nothing is emitted.
    if (!chosen.isValid()) return;
    color_ = chosen;
    updateDisplay();
    emit valueChanged(color_);
}

void ColorSelector::updateDisplay()
{
    button_->setStyleSheet(
        QStringLiteral("background-color:rgb(%1,%2,%3)").arg(color_.red()).arg(color_.green()).arg(color_.blue()));
}
