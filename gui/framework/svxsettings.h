#ifndef GUI_FRAMEWORK_SVXSETTINGS_H
#define GUI_FRAMEWORK_SVXSETTINGS_H

#include <QtCore/QDir>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

// What the application remembers between runs: the directories of the file dialogs,
// the recently opened stack files (newest first) and the size of the open-stack
// dialog, kept under organisation "KOLM" and application "Serivo".
class SVXSettings
{
public:
    static SVXSettings settings;

    SVXSettings() = default;

    void setInputDirectory(const QDir& directory) { inputDirectory_ = directory; }
    const QDir& getInputDirectory() const { return inputDirectory_; }
    void setOutputDirectory(const QDir& directory) { outputDirectory_ = directory; }
    const QDir& getOutputDirectory() const { return outputDirectory_; }

    static QStringList& getRecentFilesList() { return __recentFilesList; }
    // Puts a file not listed yet (compared case-sensitively) at the front, keeping at
    // most ten; a listed file keeps its place.
    static void addRecentFile(const QString& file);

    static void setOpenStackDialogSize(const QSize& size) { __openStackDialogSize = size; }
    static const QSize& getOpenStackDialogSize() { return __openStackDialogSize; }

    void load();
    void save() const;

private:
    QDir inputDirectory_;
    QDir outputDirectory_;

    static QStringList __recentFilesList;
    static int __maxNumRecentFiles;
    static QSize __openStackDialogSize;
};

#endif
