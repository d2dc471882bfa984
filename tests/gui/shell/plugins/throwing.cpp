// A test plugin whose name cannot be given: asking for it raises an error.
#include <stdexcept>

#include <QtCore/QObject>

#include "gui/framework/svxplugininterface.h"

class ThrowingPlugin : public QObject, public SVXPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SVXPluginInterface_iid)
    Q_INTERFACES(SVXPluginInterface)

public:
    QString getPluginName() override { throw std::runtime_error("plugin name unavailable"); }
    void run() override {}
};

#include "throwing.moc"
