#ifndef GUI_FRAMEWORK_SAVEFILENAME_H
#define GUI_FRAMEWORK_SAVEFILENAME_H

#include <QtCore/QString>

class QWidget;

// Asks for the name of a file to save: a name typed without a suffix gets suffix (given
// without the dot). A name that names an existing file is handed back only once the
// user agreed to replace it. Empty when cancelled.
QString chooseSaveFileName(QWidget* parent, const QString& title, const QString& directory, const QString& filter,
                           const QString& suffix);

#endif
