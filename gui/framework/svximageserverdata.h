#ifndef GUI_FRAMEWORK_SVXIMAGESERVERDATA_H
#define GUI_FRAMEWORK_SVXIMAGESERVERDATA_H

#include <memory>

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QThread>

#include "gui/framework/svximagereader.h"
#include "gui/framework/svximageresizer.h"
#include "gui/framework/svxprogressproxy.h"

#include "imaging/image.h"
class ImageSource;
class SVXImageProxy;
class SVXImageServer;

// One source loaded by a server: the full image read in a reader thread, then its
// reductions made in a resizer thread, each handed to every attached proxy on the
// GUI thread. The source is read from a copy of its own, so that the source may go
// while a read winds down. Lives on the GUI thread; the workers reach it only
// through queued signals.
class SVXImageServerData : public SVXProgressProxy
{
    Q_OBJECT

public:
    explicit SVXImageServerData(SVXImageServer& server);
    ~SVXImageServerData() override;

    void setImageSource(const ImageSource& source);
    const ImageSource& getImageSource() const { return *source_; }
    virtual const ImageSource* key() const { return source_; }

    void attachProxy(SVXImageProxy& proxy);
    void detachProxy(SVXImageProxy& proxy);
    int numProxys() const;

    void runResizer();
    // Whether the source could not be read, and why (empty for an empty image).
    bool hasFailed() const { return failed_; }
    const QString& getFailure() const { return failure_; }
    // Empties the image list of every attached proxy; they emit nothing.
    void notifyProxysRemoveImage();
    // Empties the proxies' image lists, then detaches every proxy.
    void detachProxys();

    using SVXProgressProxy::subjectCanceled;
    using SVXProgressProxy::subjectFinished;

public slots:
    void run();
    void cancel() override;

protected:
    virtual void initReader(SVXImageReader& reader);

private slots:
    void notifyProxysUpdateImage();
    void notifyProxysUpdateImage(Image* image);
    void reducedImageAvailable(Image* image);
    void subjectFinished() override;
    void subjectCanceled() override;

private:
    void runReader();
    void handPendingFullImage();
    // Cancels the worker whose thread runs, then quits and waits for that thread.
    void stopWork();
    void quitAndWait(QThread& thread);

    std::unique_ptr<Image> fullImage_;
    QList<SVXImageProxy*> proxies_;
    SVXImageReader reader_;
    SVXImageResizer resizer_;
    QList<Image*> reductions_;
    SVXImageServer* server_;
    QThread readerThread_;
    QThread resizerThread_;
    mutable QMutex proxyMutex_;
    const ImageSource* source_;
    // The copy the reader reads.
    std::unique_ptr<ImageSource> readSource_;
    // Whether the full image is complete, and handed to each attaching proxy.
    bool complete_;
    // The read ended without an image; every proxy attached or attaching is told.
    bool failed_;
    QString failure_;
    // The full image read, not yet handed over: it goes with the first halving.
    bool fullPending_;
};

#endif
