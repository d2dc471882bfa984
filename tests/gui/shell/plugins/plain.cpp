// A test plugin answering the general interface only; it records its runs in "calls"
// and fails its run while its "fail" property is true.
#include <stdexcept>

#include <QtCore/QObject>
#include <QtCore/QVariant>

#include "gui/framework/svxplugininterface.h"
#include "tests/gui/framework/plugins/recordcall.h"

class PlainPlugin : public QObject, public SVXPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SVXPluginInterface_iid)
    Q_INTERFACES(SVXPluginInterface)

public:
    QString getPluginName() override { return QStringLiteral("Plain"); }
    void run() override
    {
        recordCall(*this, QStringLiteral("run"));
        if (property("fail").toBool()) throw std::runtime_error("plain plugin failed");
    }
};

#include "plain.moc"
