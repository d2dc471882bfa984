/*
 * Passes progress on in two ways: through ProgressProxy and as Qt signals. Each notify method
 * calls the base class first and then emits its signal. In a linked relay the matching slot turns
 * the signal back into a notify call, so a notification can travel along a chain of relays.
 */
#include "gui/framework/svxprogressproxy.h"

#include <QtCore/QByteArray>

SVXProgressProxy::SVXProgressProxy(QObject* parent) : QObject(parent) {}

SVXProgressProxy::~SVXProgressProxy() = default;

void SVXProgressProxy::addMonitor(SVXProgressProxy& other)
{
    // Queued, so the slot runs in the thread of other, once that thread's event loop gets to it.
    // qOverload picks the slot without arguments among the overloads taken in from ProgressProxy.
    connect(this, &SVXProgressProxy::started, &other, qOverload<>(&SVXProgressProxy::subjectStarted),
            Qt::QueuedConnection);
    connect(this, &SVXProgressProxy::finished, &other, qOverload<>(&SVXProgressProxy::subjectFinished),
            Qt::QueuedConnection);
    connect(this, &SVXProgressProxy::canceled, &other, qOverload<>(&SVXProgressProxy::subjectCanceled),
            Qt::QueuedConnection);
    connect(this, qOverload<QString>(&SVXProgressProxy::progressed), &other,
            qOverload<const QString&>(&SVXProgressProxy::subjectProgressed), Qt::QueuedConnection);
    connect(this, qOverload<uint, uint>(&SVXProgressProxy::progressed), &other,
            qOverload<unsigned int, unsigned int>(&SVXProgressProxy::subjectProgressed), Qt::QueuedConnection);
}

void SVXProgressProxy::removeMonitor(SVXProgressProxy& other)
{
    // Null signal and null slot match everything between the two objects in this direction; links
    // from other back to this relay stay.
    disconnect(this, nullptr, &other, nullptr);
}

void SVXProgressProxy::cancel()
{
    ProgressProxy::cancel();
}

void SVXProgressProxy::notifyStarted(const std::string& message)
{
    ProgressProxy::notifyStarted(message);
    emit started();
}

void SVXProgressProxy::notifyFinished(const std::string& message)
{
    ProgressProxy::notifyFinished(message);
    emit finished();
}

void SVXProgressProxy::notifyCanceled(const std::string& message)
{
    ProgressProxy::notifyCanceled(message);
    emit canceled();
}

void SVXProgressProxy::notifyProgressed(const std::string& message)
{
    ProgressProxy::notifyProgressed(message);
    // Latin-1 maps each byte to one character and subjectProgressed() maps it back, so byte 0xE9
    // arrives as 0xE9. The explicit size keeps embedded zero bytes.
    emit progressed(QString::fromLatin1(message.data(), static_cast<qsizetype>(message.size())));
}

void SVXProgressProxy::notifyProgressed(unsigned int done, unsigned int total)
{
    ProgressProxy::notifyProgressed(done, total);
    emit progressed(done, total);
}

void SVXProgressProxy::subjectStarted()
{
    // The signal carries no text, so an empty one is passed on.
    notifyStarted(std::string());
}

void SVXProgressProxy::subjectFinished()
{
    notifyFinished(std::string());
}

void SVXProgressProxy::subjectCanceled()
{
    notifyCanceled(std::string());
}

void SVXProgressProxy::subjectProgressed(const QString& message)
{
    notifyProgressed(message.toLatin1().toStdString());
}

void SVXProgressProxy::subjectProgressed(unsigned int done, unsigned int total)
{
    notifyProgressed(done, total);
}
