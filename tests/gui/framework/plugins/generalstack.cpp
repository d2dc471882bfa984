// A test plugin answering the general and the stack interfaces; it records the calls
// it receives in its "calls" property.
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include "gui/framework/svxstackplugininterface.h"

class GeneralStackPlugin : public QObject, public SVXStackPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SVXStackPluginInterface_iid)
    Q_INTERFACES(SVXPluginInterface SVXStackPluginInterface)

public:
    QString getPluginName() override { return QStringLiteral("General and stack"); }
    void run() override { record(QStringLiteral("run")); }
    void setStack(SVXStack& stack) override
    {
        setProperty("stack", QVariant::fromValue(reinterpret_cast<quintptr>(&stack)));
        record(QStringLiteral("setStack"));
    }
    void setMediator(SVXRootMediator& mediator) override
    {
        setProperty("mediator", QVariant::fromValue(reinterpret_cast<quintptr>(&mediator)));
        record(QStringLiteral("setMediator"));
    }

private:
    void record(const QString& call)
    {
        QStringList calls = property("calls").toStringList();
        calls.append(call);
        setProperty("calls", calls);
    }
};

#include "generalstack.moc"
