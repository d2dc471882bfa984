#include "gui/framework/savefilename.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>

QString chooseSaveFileName(QWidget* parent, const QString& title, const QString& directory, const QString& filter,
                           const QString& suffix)
{
    QFileDialog chooser(parent, title, directory, filter);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setDefaultSuffix(suffix);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return QString();
    QString name = chooser.selectedFiles().first();
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += QLatin1Char('.') + suffix;
    return name;
}
