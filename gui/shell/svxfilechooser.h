#ifndef GUI_SHELL_SVXFILECHOOSER_H
#define GUI_SHELL_SVXFILECHOOSER_H

#include <QtCore/QDir>
#include <QtCore/QSize>
#include <QtCore/QStringList>

class QWidget;

// The modal file dialogs of the stack commands, always the toolkit's own dialog so
// that they behave alike on every platform.
class SVXFileChooser
{
public:
    SVXFileChooser() = delete;

    // Existing files; accepted: the chosen paths, the dialog's directory and size.
    struct Choice {
        bool accepted = false;
        QStringList files;
        QDir directory;
        QSize size;
    };
    static Choice chooseExisting(QWidget* parent, const QString& title, const QString& filter, const QDir& start,
                                 const QSize& size);
    // Any name, in save mode, without the dialog's overwrite question.
    static Choice chooseSaveName(QWidget* parent, const QString& title, const QString& filter, const QDir& start,
                                 const QSize& size);
    // "Select image files" on the input directory; files chosen: the directory becomes
    // the input directory.
    static QStringList chooseImages(QWidget* parent);
};

#endif
