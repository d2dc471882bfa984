// A Qt plugin of an interface foreign to the application. Loading it marks the
// environment, and so does building its instance.
#include <cstdlib>

#include <QtCore/QObject>
#include <QtCore/QtPlugin>

namespace {
const bool loaded = ::setenv("SERIVO_FOREIGN_PLUGIN_LOADED", "1", 1) == 0;
}

class ForeignPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.example.ForeignInterface/1.0")

public:
    ForeignPlugin() { ::setenv("SERIVO_FOREIGN_PLUGIN_BUILT", loaded ? "1" : "0", 1); }
};

#include "foreign.moc"
