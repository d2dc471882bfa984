#include "gui/framework/savefilename.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

QString chooseSaveFileName(QWidget* parent, const QString& title, const QString& directory, const QString& filter,
                           const QString& suffix)
{
    QFileDialog chooser(parent, title, directory, filter);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setDefaultSuffix(suffix);
    for (;;) {
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return QString();
        QString name = chooser.selectedFiles().first();
        // The dialog completes a name without a dot and asks about what it hands back; a
        // name ending in a dot gets the suffix here, after the dialog's question.
        if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
        name += QLatin1Char('.') + suffix;
        if (!QFileInfo::exists(name)) return name;
        QMessageBox question(QMessageBox::Warning, title,
                             QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(name).fileName()),
                             QMessageBox::Yes | QMessageBox::No, parent);
        question.setTextFormat(Qt::PlainText);
        question.setDefaultButton(QMessageBox::No);
        if (question.exec() == QMessageBox::Yes) return name;
    }
}
