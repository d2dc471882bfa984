// A test plugin answering the slice interface only; it records its calls in "calls".
#include <QtCore/QObject>
#include <QtCore/QVariant>

#include "gui/framework/svxsliceplugininterface.h"
#include "tests/gui/framework/plugins/recordcall.h"

// Q_INTERFACES lists the slice interface alone, so qobject_cast to another plugin interface yields
// null.
class SlicePlugin : public QObject, public SVXSlicePluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SVXSlicePluginInterface_iid)
    Q_INTERFACES(SVXSlicePluginInterface)

public:
    QString getPluginName() override { return QStringLiteral("Slice"); }
    void run() override { recordCall(*this, QStringLiteral("run")); }
    void setSlice(StackSlice& slice) override
    {
        // The address is stored as an integer property, so a test can compare it through QObject
        // without knowing this class.
        setProperty("slice", QVariant::fromValue(reinterpret_cast<quintptr>(&slice)));
        recordCall(*this, QStringLiteral("setSlice"));
    }
};

#include "slice.moc"
