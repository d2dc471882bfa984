/*
 * Shares one load of an image among the proxies that name the same source. A served image moves
 * from pending to running to finished: attaching a proxy queues it or joins the one already
 * listed, and a finished or cancelled report starts the next pending one when nothing runs. The
 * list mutex guards these moves and is released before a served image is run, cancelled or
 * deleted, because such a call can report back here and lock it again.
 */
#include "gui/framework/svximageserver.h"

#include <QtCore/QMutexLocker>

#include "gui/framework/svximageproxy.h"
#include "gui/framework/svximageserverdata.h"

SVXImageServer::SVXImageServer() : baseSize_(0, 0), autoDelete_(true) {}

SVXImageServer::~SVXImageServer()
{
    destroyDataList(pending_);
    destroyDataList(running_);
    destroyDataList(finished_);
    const QList<QPointer<SVXImageServerData>> canceled = canceled_;
    canceled_.clear();
    for (const QPointer<SVXImageServerData>& data : canceled) delete data.data();
}

void SVXImageServer::attachProxy(SVXImageProxy& proxy)
{
    const ImageSource* key = proxy.key();
    if (!key) return;
    bool idle = false;
    {
        QMutexLocker locker(&listMutex_);
        SVXImageServerData* found = nullptr;
        for (QList<SVXImageServerData*>* list : {&finished_, &running_, &pending_}) {
            const int index = findData(key, *list);
            if (index >= 0) {
                found = (*list)[index];
                break;
            }
        }
        if (found)
            found->attachProxy(proxy);
        else
            pending_.append(newData(proxy));
        idle = running_.isEmpty();
    }
    // Called after the lock's scope has ended, since it locks the same non-recursive mutex. For a
    // first proxy of A the lists go from pending [A] to running [A]; a second proxy of A then
    // finds it in the running list and starts nothing.
    if (idle) runNextPendingData();
}

void SVXImageServer::detachProxy(SVXImageProxy& proxy)
{
    QList<SVXImageServerData*> removed;
    {
        QMutexLocker locker(&listMutex_);
        for (QList<SVXImageServerData*>* list : {&pending_, &running_, &finished_}) {
            if (SVXImageServerData* data = detachProxy(proxy, *list)) removed.append(data);
        }
    }
    for (SVXImageServerData* data : removed) cancelData(data);
}

void SVXImageServer::dropImageSource(const ImageSource& source)
{
    SVXImageServerData* dropped = nullptr;
    {
        QMutexLocker locker(&listMutex_);
        for (QList<SVXImageServerData*>* list : {&pending_, &running_, &finished_}) {
            const int index = findData(&source, *list);
            if (index >= 0) {
                dropped = list->takeAt(index);
                break;
            }
        }
    }
    if (!dropped) return;
    dropped->detachProxys();
    cancelData(dropped);
    // Dropping the running image empties the running list, so the queue is moved on here; if the
    // cancellation has already started the next one, the list is not empty and nothing more
    // starts.
    if (running_.isEmpty()) runNextPendingData();
}

SVXImageServerData* SVXImageServer::newData(SVXImageProxy& proxy)
{
    auto* data = new SVXImageServerData(*this);
    data->setImageSource(proxy.getImageSource());
    data->attachProxy(proxy);
    return data;
}

int SVXImageServer::findData(const ImageSource* key, const QList<SVXImageServerData*>& list) const
{
    // Compares addresses, not contents: two equal sources at different addresses are loaded
    // separately.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i]->key() == key) return static_cast<int>(i);
    return -1;
}

SVXImageServerData* SVXImageServer::detachProxy(SVXImageProxy& proxy, QList<SVXImageServerData*>& list)
{
    const int index = findData(proxy.key(), list);
    if (index < 0) return nullptr;
    SVXImageServerData* data = list[index];
    data->detachProxy(proxy);
    // With auto-delete off the unused image stays listed, so a proxy attached later finds it
    // without a new read.
    if (!autoDelete_ || data->numProxys() > 0) return nullptr;
    list.removeAt(index);
    return data;
}

void SVXImageServer::destroyDataList(QList<SVXImageServerData*>& list)
{
    QList<SVXImageServerData*> taken;
    {
        QMutexLocker locker(&listMutex_);
        taken.swap(list);
    }
    qDeleteAll(taken);
}

void SVXImageServer::runNextPendingData()
{
    SVXImageServerData* next = nullptr;
    {
        QMutexLocker locker(&listMutex_);
        if (pending_.isEmpty()) return;
        next = pending_.takeFirst();
        // Listed as running before run(), so that its finished report finds it there and moves it
        // on.
        running_.append(next);
    }
    next->run();
}

void SVXImageServer::cancelData(SVXImageServerData* data)
{
    // Pointers to images deleted since have become null and are cleared out. The new one is
    // recorded before cancel(), which may report at once and schedule the deletion.
    canceled_.removeAll(QPointer<SVXImageServerData>());
    canceled_.append(data);
    data->cancel();
}

// A served image that is no longer in the running list (dropped, or cancelled) does
// not come back into the finished one.
void SVXImageServer::subjectFinished(const std::string&)
{
    if (!hasSubject()) return;
    auto* data = dynamic_cast<SVXImageServerData*>(currentSubject());
    if (!data) return;
    bool idle = false;
    {
        QMutexLocker locker(&listMutex_);
        if (running_.removeAll(data) > 0) finished_.append(data);
        idle = running_.isEmpty();
    }
    if (idle) runNextPendingData();
}

void SVXImageServer::subjectFinished()
{
    subjectFinished(std::string());
}

void SVXImageServer::subjectCanceled(const std::string&)
{
    if (hasSubject()) {
        // Deferred to the event loop, because the report can come from inside the image's own
        // cancel(), which must return first.
        if (auto* data = dynamic_cast<SVXImageServerData*>(currentSubject())) data->deleteLater();
    }
    if (running_.isEmpty()) runNextPendingData();
}

void SVXImageServer::subjectCanceled()
{
    subjectCanceled(std::string());
}
