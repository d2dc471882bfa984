/*
 * Creates the four labels once in the constructor and routes each setter and getter to its own
 * label. The labels themselves hold the texts, so a getter returns what was last set.
 */
#include "gui/views/svximagewidgetstatusbar.h"

#include <QtWidgets/QLabel>

SVXImageWidgetStatusBar::SVXImageWidgetStatusBar(QWidget* parent) : QStatusBar(parent)
{
    // The order of these calls is the order of the fields from left to right.
    type_ = addField();
    size_ = addField();
    zoom_ = addField();
    pixel_ = addField();
}

QLabel* SVXImageWidgetStatusBar::addField()
{
    auto* label = new QLabel(this);
    // Keeps a text that looks like markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    addPermanentWidget(label);
    return label;
}

void SVXImageWidgetStatusBar::setImageTypeInfo(const QString& text) { type_->setText(text); }
void SVXImageWidgetStatusBar::setImageSizeInfo(const QString& text) { size_->setText(text); }
void SVXImageWidgetStatusBar::setZoomInfo(const QString& text) { zoom_->setText(text); }
void SVXImageWidgetStatusBar::setPixelInfo(const QString& text) { pixel_->setText(text); }
QString SVXImageWidgetStatusBar::imageTypeInfo() const { return type_->text(); }
QString SVXImageWidgetStatusBar::imageSizeInfo() const { return size_->text(); }
QString SVXImageWidgetStatusBar::zoomInfo() const { return zoom_->text(); }
QString SVXImageWidgetStatusBar::pixelInfo() const { return pixel_->text(); }
