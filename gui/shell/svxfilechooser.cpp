/*
 * Shows modal file dialogs and returns the outcome as a value. The two general choosers configure
 * a dialog and pass it to a shared helper that runs it; the image chooser builds on the first and
 * remembers the folder in the settings.
 */
#include "gui/shell/svxfilechooser.h"

#include <QtWidgets/QFileDialog>

#include "gui/framework/svxsettings.h"

namespace {

// After a cancel the choice keeps its defaults, and a default QDir means the current directory, so
// callers must check accepted before using the rest. The size is the one the user left, ready to
// be passed in again.
SVXFileChooser::Choice run(QFileDialog& dialog, const QSize& size)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.resize(size);
    SVXFileChooser::Choice choice;
    choice.accepted = dialog.exec() == QDialog::Accepted;
    if (choice.accepted) {
        choice.files = dialog.selectedFiles();
        choice.directory = dialog.directory();
        choice.size = dialog.size();
    }
    return choice;
}

} // namespace

SVXFileChooser::Choice SVXFileChooser::chooseExisting(QWidget* parent, const QString& title, const QString& filter,
                                                      const QDir& start, const QSize& size)
{
    QFileDialog dialog(parent, title, start.absolutePath(), filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return run(dialog, size);
}

SVXFileChooser::Choice SVXFileChooser::chooseSaveName(QWidget* parent, const QString& title, const QString& filter,
                                                      const QDir& start, const QSize& size)
{
    QFileDialog dialog(parent, title, start.absolutePath(), filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog accepts the name of an existing file without asking, which leaves that question
    // to the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return run(dialog, size);
}

QStringList SVXFileChooser::chooseImages(QWidget* parent)
{
    const Choice choice = chooseExisting(parent, QStringLiteral("Select image files"),
                                         QStringLiteral("*.tif *.TIF *.tiff *.TIFF *.img"), SVXSettings::settings.getInputDirectory(),
                                         QSize(400, 300));
    if (!choice.accepted || choice.files.isEmpty())
        return {};
    // Reached only with files chosen, so cancelling leaves the input directory unchanged.
    SVXSettings::settings.setInputDirectory(choice.directory);
    return choice.files;
}
