#ifndef TESTS_GUI_FRAMEWORK_PLUGINS_RECORDCALL_H
#define TESTS_GUI_FRAMEWORK_PLUGINS_RECORDCALL_H

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

// Appends a call to the plugin's "calls" property, which the tests read.
inline void recordCall(QObject& plugin, const QString& call)
{
    QStringList calls = plugin.property("calls").toStringList();
    calls.append(call);
    plugin.setProperty("calls", calls);
}

#endif
