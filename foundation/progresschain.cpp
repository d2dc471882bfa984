/*
 * Merges the notifications of several subjects into one stream. A member's call sets the current
 * subject in the ProgressMonitor base, and the hooks here look that subject up in members_ to
 * decide what to pass on. The order of the addSubject() calls must therefore be the order in which
 * the members run.
 */
#include "foundation/progresschain.h"

#include <algorithm>
#include <cstdint>
#include <limits>

ProgressChain::ProgressChain() = default;

ProgressChain::~ProgressChain() = default;

void ProgressChain::addSubject(ProgressSubject& subject)
{
    // Only the address is kept, so the subject must stay alive while it is listed.
    members_.push_back(&subject);
    subject.addMonitor(*this);
}

void ProgressChain::removeSubject(ProgressSubject& subject)
{
    auto it = std::find(members_.begin(), members_.end(), &subject);
    if (it == members_.end()) return;
    members_.erase(it);
    subject.removeMonitor(*this);
}

void ProgressChain::clear()
{
    members_.clear();
}

void ProgressChain::cancel()
{
    if (hasSubject()) currentSubject()->cancel();
}

long ProgressChain::reportingPosition() const
{
    auto it = std::find(members_.begin(), members_.end(), currentSubject());
    // With no current subject the search is for null, which the list never holds, so this also
    // gives -1.
    if (it == members_.end()) return -1;
    return static_cast<long>(it - members_.begin());
}

void ProgressChain::subjectStarted(const std::string& message)
{
    if (!members_.empty() && members_.front() == currentSubject()) notifyStarted(message);
}

void ProgressChain::subjectFinished(const std::string& message)
{
    if (!members_.empty() && members_.back() == currentSubject()) notifyFinished(message);
}

void ProgressChain::subjectCanceled(const std::string& message)
{
    if (reportingPosition() >= 0) notifyCanceled(message);
}

void ProgressChain::subjectProgressed(const std::string& message)
{
    if (reportingPosition() >= 0) notifyProgressed(message);
}

// p = i*100/n + done*100/(total*n), each term truncated, formed in 64 bits so
// that no product wraps. A total of 0 gives the member's start share.
void ProgressChain::subjectProgressed(unsigned int done, unsigned int total)
{
    long position = reportingPosition();
    // A position of 0 or more means the list is not empty, so n below cannot be 0.
    if (position < 0) return;
    const std::uint64_t n = members_.size();
    const std::uint64_t i = static_cast<std::uint64_t>(position);
    std::uint64_t percent = i * 100 / n;
    // Second of four members with 1 of 2 done: 100 / 4 = 25, plus 100 / 8 = 12, gives 37.
    if (total != 0) percent += std::uint64_t(done) * 100 / (std::uint64_t(total) * n);
    const std::uint64_t largest = std::numeric_limits<unsigned int>::max();
    notifyProgressed(static_cast<unsigned int>(std::min(percent, largest)), 100u);
}
