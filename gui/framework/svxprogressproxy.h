#ifndef GUI_FRAMEWORK_SVXPROGRESSPROXY_H
#define GUI_FRAMEWORK_SVXPROGRESSPROXY_H

#include <string>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "foundation/progressproxy.h"

// A progress relay whose notifications also leave as Qt signals, so that they can
// cross threads: a relay in a worker thread linked (addMonitor) to one in the GUI
// thread reaches the latter's monitors through queued connections. Started, finished
// and canceled cross without their texts; progress texts and counts cross unchanged.
class SVXProgressProxy : public QObject, public ProgressProxy
{
    Q_OBJECT

public:
    explicit SVXProgressProxy(QObject* parent = nullptr);
    ~SVXProgressProxy() override;

    // Queued connections of the five signals to the matching slots of other.
    void addMonitor(SVXProgressProxy& other);
    // Every connection from this relay to other.
    void removeMonitor(SVXProgressProxy& other);
    using ProgressProxy::addMonitor;
    using ProgressProxy::removeMonitor;

    using ProgressProxy::subjectCanceled;
    using ProgressProxy::subjectFinished;
    using ProgressProxy::subjectProgressed;
    using ProgressProxy::subjectStarted;

public slots:
    void cancel() override;
    void notifyStarted(const std::string& message = std::string()) override;
    void notifyFinished(const std::string& message = std::string()) override;
    void notifyCanceled(const std::string& message = std::string()) override;
    void notifyProgressed(const std::string& message = std::string()) override;
    void notifyProgressed(unsigned int done, unsigned int total) override;
    virtual void subjectStarted();
    virtual void subjectFinished();
    virtual void subjectCanceled();
    virtual void subjectProgressed(const QString& message);
    void subjectProgressed(unsigned int done, unsigned int total) override;

signals:
    void started();
    void finished();
    void canceled();
    void progressed(QString message);
    void progressed(uint done, uint total);
};

#endif
