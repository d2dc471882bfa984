#ifndef GUI_FRAMEWORK_SVXPLUGINSERVER_H
#define GUI_FRAMEWORK_SVXPLUGINSERVER_H

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QDir;

// Loads the plugins from the "plugins" folder beside the executable, and only from
// there, and lists each once per interface it answers. A folder or file that others
// than its owner may write, that belongs to anyone but the user or root, or a link
// leading out of the folder, is refused; a library is instantiated only when its
// metadata names one of the three interfaces. Loaded libraries stay loaded.
class SVXPluginServer : public QObject
{
    Q_OBJECT

public:
    static SVXPluginServer pluginServer;

    SVXPluginServer() = default;

    int numPlugins() const { return static_cast<int>(names_.size()); }
    QStringList getPluginNames() const { return names_; }
    // The plugins' root objects, which belong to their libraries.
    QList<QObject*> getPlugins() const { return plugins_; }

public slots:
    void loadPlugins();

signals:
    void pluginsChanged();

private:
    void loadFile(const QDir& folder, const QString& name);
    void append(const QString& name, QObject* plugin);

    QStringList names_;
    QList<QObject*> plugins_;
};

#endif
