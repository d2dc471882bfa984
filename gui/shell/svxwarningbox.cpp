/*
 * Runs a modal message box and returns once the user has dismissed it.
 */
#include "gui/shell/svxwarningbox.h"

#include <QtWidgets/QMessageBox>

void SVXWarningBox::show(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Serivo"), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
