/*
 * Finds plugin libraries in one folder, checks them and records the objects they provide.
 * loadPlugins settles the canonical folder, and loadFile takes each file through its checks before
 * QPluginLoader may run any of its code. A failure is reported on standard error and skips just
 * that folder or file. pluginsChanged is emitted at the end of every loadPlugins call, even when
 * nothing was found.
 */
#include "gui/framework/svxpluginserver.h"

#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtCore/QPluginLoader>

#include "gui/framework/svxplugininterface.h"
#include "gui/framework/svxsliceplugininterface.h"
#include "gui/framework/svxstackplugininterface.h"

SVXPluginServer SVXPluginServer::pluginServer;

namespace {

void reportLoadError(const QString& name)
{
    std::cerr << "Plugin server: load error on file " << QFile::encodeName(name).toStdString() << std::endl;
}

// Owned by the user or root, and writable by nobody else.
bool isTrusted(const QString& path, bool folder)
{
    // stat follows links, so it is the target that is judged, and a failing call means refusal.
    // Mode 0755 passes, 0775 does not.
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return false;
    if (folder ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode)) return false;
    if (status.st_mode & (S_IWGRP | S_IWOTH)) return false;
    return status.st_uid == ::geteuid() || status.st_uid == 0;
}

// lstat looks at the link itself. A failure counts as no link and leaves the refusal to isTrusted.
bool isLink(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The path inside the folder that a name leads to, empty when it leads outside.
QString insideFolder(const QString& folder, const QString& path)
{
    // Resolves every link and is empty for a path that does not exist. The added slash keeps
    // "/a/plugins2/x" from counting as inside "/a/plugins".
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty() || !target.startsWith(folder + QLatin1Char('/'))) return QString();
    return target;
}

bool isPluginIdentifier(const QString& iid)
{
    return iid == QLatin1String(SVXPluginInterface_iid) || iid == QLatin1String(SVXSlicePluginInterface_iid) ||
           iid == QLatin1String(SVXStackPluginInterface_iid);
}

} // namespace

void SVXPluginServer::loadPlugins()
{
    names_.clear();
    plugins_.clear();
    // Needs an existing QCoreApplication.
    const QString applicationFolder = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    QDir folder(applicationFolder);
    folder.setNameFilters({QStringLiteral("*.so"), QStringLiteral("*.ddl"), QStringLiteral("*.dylib")});
    const QString folderName = QStringLiteral("plugins");
    // Taken before cd(), which changes the folder.
    const QString folderPath = folder.absoluteFilePath(folderName);
    // A missing plugins folder is no error and is not reported.
    if (!applicationFolder.isEmpty() && folder.cd(folderName)) {
        const QString canonical = insideFolder(applicationFolder, folderPath);
        if (canonical.isEmpty() || !isTrusted(canonical, true)) {
            reportLoadError(folderName);
        } else {
            // Built on the canonical path because loadFile compares resolved links with it as a
            // prefix.
            const QDir plugins(canonical, QString(), QDir::NoSort, QDir::Files);
            for (const QString& name : folder.entryList(QDir::Files, QDir::Unsorted)) loadFile(plugins, name);
        }
    }
    emit pluginsChanged();
}

void SVXPluginServer::loadFile(const QDir& folder, const QString& name)
{
    const QString path = folder.absoluteFilePath(name);
    QString file = path;
    if (isLink(path)) file = insideFolder(folder.path(), path);
    if (file.isEmpty() || !isTrusted(file, false)) {
        reportLoadError(name);
        return;
    }
    // Destroying the loader on return does not unload the library, so the recorded object stays
    // valid.
    QPluginLoader loader(file);
    // The metadata is read without loading the library: nothing of a file that
    // declares none of the interfaces runs.
    if (!isPluginIdentifier(loader.metaData().value(QStringLiteral("IID")).toString())) {
        reportLoadError(name);
        return;
    }
    QObject* instance = loader.instance();
    if (!instance) {
        reportLoadError(name);
        return;
    }
    // One object may answer several interfaces and is then appended once for each, under the name
    // given there. An object that answers none, despite its metadata, is reported.
    bool answered = false;
    if (auto* general = qobject_cast<SVXPluginInterface*>(instance)) {
        append(general->getPluginName(), instance);
        answered = true;
    }
    if (auto* slice = qobject_cast<SVXSlicePluginInterface*>(instance)) {
        append(slice->getPluginName(), instance);
        answered = true;
    }
    if (auto* stack = qobject_cast<SVXStackPluginInterface*>(instance)) {
        append(stack->getPluginName(), instance);
        answered = true;
    }
    if (!answered) reportLoadError(name);
}

void SVXPluginServer::append(const QString& name, QObject* plugin)
{
    // Both lists grow together, so a name and its plugin share an index.
    names_.append(name);
    plugins_.append(plugin);
}
