/*
 * Searches upwards from the executable's folder for the README and offers it as a path or URL.
 */
#include "gui/shell/svxdocuments.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// Whether the file is this program's README: its first line names it.
bool isReadme(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    return file.readLine(256).trimmed() == "# Serivo";
}

} // namespace

QString SVXDocuments::readmePath()
{
    QDir dir(QCoreApplication::applicationDirPath());
    // Looks in the executable's folder and up to seven parents, stopping at the root. From
    // /opt/serivo/bin, the second round finds /opt/serivo/share/doc/serivo/README.md. Checking the
    // first line passes over READMEs of other projects.
    for (int level = 0; level < 8; ++level) {
        for (const QString& candidate : {dir.filePath(QStringLiteral("README.md")),
                                         dir.filePath(QStringLiteral("share/doc/serivo/README.md"))})
            if (isReadme(candidate)) return QFileInfo(candidate).absoluteFilePath();
        if (!dir.cdUp()) break;
    }
    return QString();
}

QUrl SVXDocuments::readmeUrl()
{
    const QString path = readmePath();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}
