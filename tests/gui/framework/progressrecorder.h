#ifndef TESTS_GUI_FRAMEWORK_PROGRESSRECORDER_H
#define TESTS_GUI_FRAMEWORK_PROGRESSRECORDER_H

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEvent>
#include <QtCore/QThread>

#include "foundation/progressmonitor.h"

// Notes every notification it receives as "kind:text" or "progressed:done/total",
// with a sequence number shared by all recorders, from any thread.
class ProgressRecorder : public ProgressMonitor
{
public:
    struct Entry {
        long sequence;
        std::string text;
    };

    void subjectStarted(const std::string& m) override { note("started:" + m); }
    void subjectFinished(const std::string& m) override { note("finished:" + m); }
    void subjectCanceled(const std::string& m) override { note("canceled:" + m); }
    void subjectProgressed(const std::string& m) override { note("progressed:" + m); }
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        note("progressed:" + std::to_string(done) + "/" + std::to_string(total));
    }

    std::vector<std::string> texts() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        for (const Entry& e : entries_) out.push_back(e.text);
        return out;
    }
    std::vector<Entry> entries() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    std::size_t size() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_.size();
    }
    // How many entries begin with the prefix.
    int count(const std::string& prefix) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const Entry& e : entries_) n += e.text.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

private:
    void note(const std::string& text)
    {
        static std::atomic<long> counter{0};
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back({counter++, text});
    }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// Runs the event loop, deferred deletions included, until the condition holds; false
// when it still fails after a minute.
template <class Condition>
bool runEventsUntil(Condition condition)
{
    QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop, deferred deletions included, for a few rounds.
inline void runEvents(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
}

#endif
