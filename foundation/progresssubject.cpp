/*
 * Keeps a list of monitor pointers and calls them in order of registration, on the notifying
 * thread. The cancel flag is separate from that list: cancel() raises it, the computation reads it
 * through isCanceled(), and reset() lowers it for another run. Raising the flag neither stops the
 * work nor sends a notification.
 */
#include "foundation/progresssubject.h"

#include <algorithm>
#include <ostream>

#include "foundation/progressmonitor.h"

ProgressSubject::ProgressSubject() : canceled_(false) {}

// The list starts empty here; a copied one would make the source's monitors hear the copy as well.
ProgressSubject::ProgressSubject(const ProgressSubject&) : canceled_(false) {}

ProgressSubject& ProgressSubject::operator=(const ProgressSubject& other)
{
    // Without this test, assigning an object to itself would drop its monitors and its flag.
    if (this != &other) {
        monitors_.clear();
        canceled_ = false;
    }
    return *this;
}

ProgressSubject::~ProgressSubject() = default;

void ProgressSubject::addMonitor(ProgressMonitor& monitor)
{
    // An address enters once, so a monitor added twice still hears each notification once.
    if (std::find(monitors_.begin(), monitors_.end(), &monitor) == monitors_.end()) monitors_.push_back(&monitor);
}

void ProgressSubject::removeMonitor(ProgressMonitor& monitor)
{
    // A monitor that is not listed leaves the list unchanged.
    monitors_.erase(std::remove(monitors_.begin(), monitors_.end(), &monitor), monitors_.end());
}

void ProgressSubject::cancel()
{
    // The flag is atomic, so another thread may raise it while the computation polls.
    canceled_ = true;
}

bool ProgressSubject::isCanceled() const
{
    return canceled_;
}

void ProgressSubject::reset()
{
    canceled_ = false;
}

// The list length is read again before every step: monitors appended by a hook
// are reached in the same walk.
void ProgressSubject::notifyStarted(const std::string& message)
{
    // An index stays usable when a hook adds a monitor; the append may move the storage and
    // invalidate iterators.
    for (std::size_t k = 0; k < monitors_.size(); ++k) monitors_[k]->subjectStarted(*this, message);
}

void ProgressSubject::notifyFinished(const std::string& message)
{
    for (std::size_t k = 0; k < monitors_.size(); ++k) monitors_[k]->subjectFinished(*this, message);
}

void ProgressSubject::notifyCanceled(const std::string& message)
{
    for (std::size_t k = 0; k < monitors_.size(); ++k) monitors_[k]->subjectCanceled(*this, message);
}

void ProgressSubject::notifyProgressed(unsigned int done, unsigned int total)
{
    for (std::size_t k = 0; k < monitors_.size(); ++k) monitors_[k]->subjectProgressed(*this, done, total);
}

void ProgressSubject::notifyProgressed(const std::string& message)
{
    for (std::size_t k = 0; k < monitors_.size(); ++k) monitors_[k]->subjectProgressed(*this, message);
}

void ProgressSubject::notifyWarning(const std::string& message)
{
    for (std::size_t k = 0; k < monitors_.size(); ++k) monitors_[k]->subjectWarning(*this, message);
}

void ProgressSubject::notifyError(const std::string& message)
{
    for (std::size_t k = 0; k < monitors_.size(); ++k) monitors_[k]->subjectError(*this, message);
}

void ProgressSubject::print(std::ostream& out, const std::string& title) const
{
    out << title << std::endl;
    out << "Monitors: " << monitors_.size() << std::endl;
}
