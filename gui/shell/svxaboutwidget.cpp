#include "gui/shell/svxaboutwidget.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxconfiguration.h"
#include "gui/shell/svxrooticons.h"

const QString SVXAboutWidget::referenceFirstLine =
    QStringLiteral("The Serivo developers (2016). <i>Serivo</i>: three-dimensional reconstruction<br>");

SVXAboutWidget::SVXAboutWidget(QWidget* parent) : QFrame(parent)
{
    logo_ = new QLabel(this);
    logo_->setPixmap(SVXRootIcons::logo());

    text_ = new QLabel(this);
    text_->setAlignment(Qt::AlignLeft);
    text_->setTextFormat(Qt::RichText);
    text_->setText(QStringLiteral(" <b>Serivo Version ") + SVXConfiguration::appVersionNumber + QStringLiteral(" (") +
                   SVXConfiguration::appVersionDate + QStringLiteral(")") + QStringLiteral("</b>") +
                   QStringLiteral("<p>Copyright (C) the Serivo developers. All rights reserved.<br>"
                                  "Serivo project, laboratory of cell imaging.<br>"
                                  "https://serivo.example.org</p>") +
                   QStringLiteral("<p><b>Contact:</b><br>The Serivo maintainers<br>serivo@example.org</p>") +
                   QStringLiteral("<p><b>Reference:</b><br>") + referenceFirstLine +
                   QStringLiteral("of biological structures from serial sections.<br>"
                                  "<i>Journal of Serial Sectioning</i> <b>12</b>:1-24.</p>"));
    text_->setFixedWidth(QFontMetrics(text_->font()).horizontalAdvance(referenceFirstLine));

    auto* layout = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    column->addWidget(logo_);
    column->addStretch();
    layout->addLayout(column);
    layout->addWidget(text_);
    layout->addStretch();
    setFixedSize(minimumSizeHint());
}
