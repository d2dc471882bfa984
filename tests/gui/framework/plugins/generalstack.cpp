// A test plugin answering the general and the stack interfaces; it records the calls
// it receives in its "calls" property.
#include <QtCore/QObject>
#include <QtCore/QVariant>

#include "gui/framework/svxstackplugininterface.h"
#include "tests/gui/framework/plugins/recordcall.h"

class GeneralStackPlugin : public QObject, public SVXStackPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SVXStackPluginInterface_iid)
    Q_INTERFACES(SVXPluginInterface SVXStackPluginInterface)

public:
    QString getPluginName() override { return QStringLiteral("General and stack"); }
    void run() override { recordCall(*this, QStringLiteral("run")); }
    void setStack(SVXStack& stack) override
    {
        setProperty("stack", QVariant::fromValue(reinterpret_cast<quintptr>(&stack)));
        recordCall(*this, QStringLiteral("setStack"));
    }
    void setMediator(SVXRootMediator& mediator) override
    {
        setProperty("mediator", QVariant::fromValue(reinterpret_cast<quintptr>(&mediator)));
        recordCall(*this, QStringLiteral("setMediator"));
    }
};

#include "generalstack.moc"
