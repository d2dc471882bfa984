#ifndef GUI_FRAMEWORK_SVXIMAGESERVER_H
#define GUI_FRAMEWORK_SVXIMAGESERVER_H

#include <string>

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>

#include "foundation/progressmonitor.h"

class ImageSource;
class SVXImageProxy;
class SVXImageServerData;

// Loads the image of each source its proxies name once, one source at a time, in
// worker threads, and hands the full image and then its reductions to every proxy
// of that source. The list mutex is always taken before a served image's proxy
// mutex; neither is held while a served image is started or cancelled.
class SVXImageServer : public QObject, public ProgressMonitor
{
    Q_OBJECT

public:
    SVXImageServer();
    ~SVXImageServer() override;

    // (0, 0) for none: a pyramid of halvings; otherwise one reduction into this size.
    void setBaseSize(const QSize& size) { baseSize_ = size; }
    QSize getBaseSize() const { return baseSize_; }
    void setAutoDelete(bool on) { autoDelete_ = on; }
    bool isAutoDelete() const { return autoDelete_; }

    void attachProxy(SVXImageProxy& proxy);
    void detachProxy(SVXImageProxy& proxy);
    // Forgets the served image of a source about to be destroyed, whatever its state
    // and its proxies, so that no later source at the same address is served it.
    void dropImageSource(const ImageSource& source);

protected:
    virtual SVXImageServerData* newData(SVXImageProxy& proxy);
    int findData(const ImageSource* key, const QList<SVXImageServerData*>& list) const;
    // The served image taken off the list, if the detachment left it unused and
    // auto-delete is on.
    SVXImageServerData* detachProxy(SVXImageProxy& proxy, QList<SVXImageServerData*>& list);
    void destroyDataList(QList<SVXImageServerData*>& list);
    void runNextPendingData();

    QList<SVXImageServerData*> pending_;
    QList<SVXImageServerData*> running_;
    QList<SVXImageServerData*> finished_;
    QMutex listMutex_;

private slots:
    void subjectFinished(const std::string& message) override;
    void subjectFinished();
    void subjectCanceled(const std::string& message) override;
    void subjectCanceled();

private:
    // Cancels a served image taken off its list; it is kept until it is deleted.
    void cancelData(SVXImageServerData* data);

    QSize baseSize_;
    bool autoDelete_;
    // Served images cancelled and not yet deleted, which the destructor deletes.
    QList<QPointer<SVXImageServerData>> canceled_;
};

#endif
