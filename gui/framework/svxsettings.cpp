/*
 * Keeps the remembered settings in memory and copies them from and to QSettings. The directories
 * belong to the instance, while the recent files and the dialog size are static and shared by all
 * instances.
 */
#include "gui/framework/svxsettings.h"

#include <QtCore/QSettings>

// Defined before the instance, so that they are built first.
QStringList SVXSettings::__recentFilesList;
int SVXSettings::__maxNumRecentFiles = 10;
// An invalid size until load() or the setter gives it one.
QSize SVXSettings::__openStackDialogSize;

SVXSettings SVXSettings::settings;

void SVXSettings::addRecentFile(const QString& file)
{
    if (__recentFilesList.contains(file, Qt::CaseSensitive)) return;
    __recentFilesList.prepend(file);
    // One removal is enough for a list that held at most ten: the eleventh entry, at the end, is
    // the oldest.
    if (__recentFilesList.size() > __maxNumRecentFiles) __recentFilesList.removeLast();
}

void SVXSettings::load()
{
    QSettings store(QStringLiteral("KOLM"), QStringLiteral("Serivo"));
    const QString home = QDir::home().absolutePath();
    // Keys not stored yet fall back to the home directory, an empty list and 400 by 300.
    inputDirectory_ = QDir(store.value(QStringLiteral("inputDirectory"), home).toString());
    outputDirectory_ = QDir(store.value(QStringLiteral("outputDirectory"), home).toString());
    __recentFilesList = store.value(QStringLiteral("recentFiles"), QStringList()).toStringList();
    __openStackDialogSize = store.value(QStringLiteral("openStackDialogSize"), QSize(400, 300)).toSize();
}

void SVXSettings::save() const
{
    QSettings store(QStringLiteral("KOLM"), QStringLiteral("Serivo"));
    // The keys must stay the same as in load(), or the values fall back to their defaults.
    store.setValue(QStringLiteral("inputDirectory"), inputDirectory_.absolutePath());
    store.setValue(QStringLiteral("outputDirectory"), outputDirectory_.absolutePath());
    store.setValue(QStringLiteral("recentFiles"), __recentFilesList);
    store.setValue(QStringLiteral("openStackDialogSize"), __openStackDialogSize);
}
