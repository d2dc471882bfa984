// A test plugin answering the slice interface only; it records its calls in "calls".
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include "gui/framework/svxsliceplugininterface.h"

class SlicePlugin : public QObject, public SVXSlicePluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SVXSlicePluginInterface_iid)
    Q_INTERFACES(SVXSlicePluginInterface)

public:
    QString getPluginName() override { return QStringLiteral("Slice"); }
    void run() override { record(QStringLiteral("run")); }
    void setSlice(StackSlice& slice) override
    {
        setProperty("slice", QVariant::fromValue(reinterpret_cast<quintptr>(&slice)));
        record(QStringLiteral("setSlice"));
    }

private:
    void record(const QString& call)
    {
        QStringList calls = property("calls").toStringList();
        calls.append(call);
        setProperty("calls", calls);
    }
};

#include "slice.moc"
