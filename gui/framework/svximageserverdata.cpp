/*
 * Carries one source through two steps, reading and then reducing, each done by a worker moved to
 * its own thread. run() starts the reader; its finished report stops that thread and starts the
 * resizer, whose finished report ends the served image. Which thread is running tells the report
 * handlers which step they end, so a thread is stopped and waited for before the next step starts.
 * The images belong to this object and the proxies only refer to them through it, so the proxies
 * are cleared before the images are freed.
 */
#include "gui/framework/svximageserverdata.h"

#include <QtCore/QMutexLocker>

#include "gui/framework/svximageproxy.h"
#include "gui/framework/svximageserver.h"
#include "imaging/imagesource.h"

SVXImageServerData::SVXImageServerData(SVXImageServer& server)
    : server_(&server), source_(nullptr), complete_(false), failed_(false), fullPending_(false)
{
    ProgressSubject::addMonitor(server);
}

SVXImageServerData::~SVXImageServerData()
{
    // The workers use the images, so they stop first; the proxies then let go of the images before
    // these are freed.
    stopWork();
    detachProxys();
    qDeleteAll(reductions_);
}

void SVXImageServerData::setImageSource(const ImageSource& source)
{
    source_ = &source;
    readSource_.reset(source.clone());
}

void SVXImageServerData::attachProxy(SVXImageProxy& proxy)
{
    QMutexLocker locker(&proxyMutex_);
    if (proxies_.contains(&proxy)) return;
    proxies_.append(&proxy);
    addMonitor(proxy);
    // Catches a late proxy up on a result already announced; an earlier one is told when the
    // result comes.
    if (complete_ && fullImage_)
        proxy.setImage(*fullImage_);
    else if (failed_)
        proxy.setImageFailure(failure_);
}

void SVXImageServerData::detachProxy(SVXImageProxy& proxy)
{
    QMutexLocker locker(&proxyMutex_);
    disconnect(this, nullptr, &proxy, nullptr);
    disconnect(&proxy, nullptr, this, nullptr);
    proxies_.removeAll(&proxy);
}

int SVXImageServerData::numProxys() const
{
    QMutexLocker locker(&proxyMutex_);
    return static_cast<int>(proxies_.size());
}

void SVXImageServerData::run()
{
    runReader();
}

void SVXImageServerData::initReader(SVXImageReader& reader)
{
    // The image exists from here on but is still unfilled, so its presence alone does not mean
    // that it can be handed out; complete_ says that.
    fullImage_ = std::make_unique<Image>();
    reader.setImage(*fullImage_);
    if (readSource_) reader.setImageSource(*readSource_);
}

void SVXImageServerData::runReader()
{
    QMutexLocker locker(&proxyMutex_);
    initReader(reader_);
    // A pyramid's halvings are made as the rows are read, while they are in cache.
    reader_.setHalving(server_->getBaseSize() == QSize(0, 0));
    // Once the reader lives in the thread, the started signal runs it there and not on the
    // caller's thread.
    reader_.moveToThread(&readerThread_);
    reader_.addMonitor(*this);
    connect(&readerThread_, &QThread::started, &reader_, &SVXImageReader::run);
    readerThread_.start(QThread::InheritPriority);
}

void SVXImageServerData::runResizer()
{
    QMutexLocker locker(&proxyMutex_);
    resizer_.setImage(*fullImage_);
    resizer_.setTargetSize(server_->getBaseSize());
    resizer_.moveToThread(&resizerThread_);
    resizer_.addMonitor(*this);
    connect(&resizerThread_, &QThread::started, &resizer_, &SVXImageResizer::run);
    connect(&resizer_, qOverload<>(&SVXImageResizer::imageAvailable), this,
            qOverload<>(&SVXImageServerData::notifyProxysUpdateImage), Qt::QueuedConnection);
    connect(&resizer_, qOverload<Image*>(&SVXImageResizer::imageAvailable), this,
            &SVXImageServerData::reducedImageAvailable, Qt::QueuedConnection);
    resizerThread_.start(QThread::InheritPriority);
}

void SVXImageServerData::cancel()
{
    ProgressSubject::cancel();
    // With no thread running, as for a pending or finished image, no worker is there to answer, so
    // the cancellation is reported at once.
    if (readerThread_.isRunning())
        reader_.cancel();
    else if (resizerThread_.isRunning())
        resizer_.cancel();
    else
        notifyCanceled(std::string());
}

void SVXImageServerData::notifyProxysUpdateImage()
{
    if (!fullImage_) return;
    complete_ = true;
    notifyProxysUpdateImage(fullImage_.get());
}

void SVXImageServerData::notifyProxysUpdateImage(Image* image)
{
    QMutexLocker locker(&proxyMutex_);
    if (isCanceled() || !image) return;
    const QList<SVXImageProxy*> proxies = proxies_;
    // The proxy mutex is held here and is not recursive, so setImage must not attach or detach a
    // proxy of this image.
    for (SVXImageProxy* proxy : proxies) proxy->setImage(*image);
}

void SVXImageServerData::notifyProxysRemoveImage()
{
    QMutexLocker locker(&proxyMutex_);
    for (SVXImageProxy* proxy : proxies_) proxy->clearImage();
}

void SVXImageServerData::detachProxys()
{
    notifyProxysRemoveImage();
    QList<SVXImageProxy*> proxies;
    {
        // detachProxy locks the mutex itself and shortens the list, so the loop works on a copy
        // taken beforehand.
        QMutexLocker locker(&proxyMutex_);
        proxies = proxies_;
    }
    for (SVXImageProxy* proxy : proxies) detachProxy(*proxy);
}

void SVXImageServerData::handPendingFullImage()
{
    if (!fullPending_) return;
    fullPending_ = false;
    notifyProxysUpdateImage();
}

void SVXImageServerData::reducedImageAvailable(Image* image)
{
    Image* reduction = resizer_.takeReducedImage(image);
    if (!reduction) return;
    // A full image still held back goes out before its first reduction.
    handPendingFullImage();
    reductions_.append(reduction);
    notifyProxysUpdateImage(reduction);
}

// The first finished report ends the step whose thread runs; later ones, of the
// tiles of a mosaic, end the resizing step or find no step to end.
void SVXImageServerData::subjectFinished()
{
    if (readerThread_.isRunning()) {
        quitAndWait(readerThread_);
        if (isCanceled()) {
            notifyCanceled(std::string());
            return;
        }
        // A failed or empty read ends the served image without an image.
        if (reader_.failed() || !fullImage_ || fullImage_->getWidth() <= 0 || fullImage_->getHeight() <= 0) {
            fullImage_.reset();
            failed_ = true;
            failure_ = reader_.failed() ? reader_.errorText() : QString();
            {
                QMutexLocker locker(&proxyMutex_);
                const QList<SVXImageProxy*> proxies = proxies_;
                for (SVXImageProxy* proxy : proxies) proxy->setImageFailure(failure_);
            }
            // Reported as finished, so that the server lists it as such and a later proxy of this
            // source gets the failure without a new read.
            notifyFinished(std::string());
            return;
        }
        // Without a base size the full image is handed over with the first halving,
        // a few milliseconds later, so that a view that draws a reduction does not
        // first upload and draw the full image.
        fullPending_ = server_->getBaseSize() == QSize(0, 0);
        if (fullPending_) resizer_.setHalvings(reader_.takeHalvings());
        // The reader thread has stopped by now, so the next finished report falls to the resizer
        // branch.
        runResizer();
    } else if (resizerThread_.isRunning()) {
        quitAndWait(resizerThread_);
        if (isCanceled()) {
            notifyCanceled(std::string());
        } else {
            // An image without halvings (a side of 63 pixels or less) is handed now;
            // the reductions' queued signals came before this report.
            handPendingFullImage();
            notifyFinished(std::string());
        }
    }
}

void SVXImageServerData::subjectCanceled()
{
    // A cancellation is passed on only while a thread runs; a further report, after that thread
    // has stopped, ends at the return.
    if (readerThread_.isRunning())
        quitAndWait(readerThread_);
    else if (resizerThread_.isRunning())
        quitAndWait(resizerThread_);
    else
        return;
    notifyCanceled(std::string());
}

void SVXImageServerData::stopWork()
{
    if (readerThread_.isRunning()) {
        reader_.cancel();
        quitAndWait(readerThread_);
    }
    if (resizerThread_.isRunning()) {
        resizer_.cancel();
        quitAndWait(resizerThread_);
    }
}

void SVXImageServerData::quitAndWait(QThread& thread)
{
    // quit() takes effect only once the worker's current call returns to the event loop, so wait()
    // blocks the caller until then.
    thread.quit();
    thread.wait();
}
