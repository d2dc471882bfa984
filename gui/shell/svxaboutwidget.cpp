/*
 * Builds the about panel as one rich-text label beside the logo. The width of the stored reference
 * line sets the label's width and also limits the documentation address, which is shortened to
 * fit. Sizes are fixed at the end, once all content is in place.
 */
#include "gui/shell/svxaboutwidget.h"

#include <QtCore/QUrl>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxconfiguration.h"
#include "gui/shell/svxdocuments.h"
#include "gui/shell/svxrooticons.h"

namespace {

// Where the documents of this installation are (the program has no web pages),
// shortened in the middle to the given width.
QString documentation(const QFontMetrics& metrics, int width)
{
    const QString label = QStringLiteral("Documentation: ");
    const QUrl readme = SVXDocuments::readmeUrl();
    if (readme.isEmpty()) return label + QStringLiteral("the README of the sources");
    // The address gets what the prefix leaves: with a width of 500 pixels and a prefix of 100, it
    // is elided to 400. Escaping follows eliding, so that no entity is cut in two and the measured
    // characters are the ones displayed.
    const QString address = metrics.elidedText(readme.toString(), Qt::ElideMiddle, width - metrics.horizontalAdvance(label));
    return label + address.toHtmlEscaped();
}

} // namespace

const QString SVXAboutWidget::referenceFirstLine =
    QStringLiteral("The Serivo developers (2016). <i>Serivo</i>: three-dimensional reconstruction<br>");

SVXAboutWidget::SVXAboutWidget(QWidget* parent) : QFrame(parent)
{
    logo_ = new QLabel(this);
    logo_->setPixmap(SVXRootIcons::logo());

    text_ = new QLabel(this);
    text_->setAlignment(Qt::AlignLeft);
    const QFontMetrics metrics(text_->font());
    // The line is measured as plain text, tags included, in the label's own font. A change to this
    // string therefore changes the width of the whole panel.
    const int width = metrics.horizontalAdvance(referenceFirstLine);
    text_->setTextFormat(Qt::RichText);
    text_->setText(QStringLiteral(" <b>Serivo Version ") + SVXConfiguration::appVersionNumber + QStringLiteral(" (") +
                   SVXConfiguration::appVersionDate + QStringLiteral(")") + QStringLiteral("</b>") +
                   QStringLiteral("<p>Copyright (C) the Serivo developers. All rights reserved.<br>"
                                  "Serivo project, laboratory of cell imaging.<br>") +
                   documentation(metrics, width) + QStringLiteral("</p>") +
                   QStringLiteral("<p><b>Contact:</b><br>The Serivo maintainers, through the README</p>") +
                   QStringLiteral("<p><b>Reference:</b><br>") + referenceFirstLine +
                   QStringLiteral("of biological structures from serial sections.<br>"
                                  "<i>Journal of Serial Sectioning</i> <b>12</b>:1-24.</p>"));
    // Fixed before the size hint is taken below, because the height of the text depends on the
    // width at which it wraps.
    text_->setFixedWidth(width);

    auto* layout = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    column->addWidget(logo_);
    column->addStretch();
    layout->addLayout(column);
    layout->addWidget(text_);
    layout->addStretch();
    setFixedSize(minimumSizeHint());
}
