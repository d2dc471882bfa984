/*
 * Sits between a computation and its watchers: hooks received as a monitor become notify calls of
 * its own subject part, while cancel() travels the other way, back to the computation.
 */
#include "foundation/progressproxy.h"

ProgressProxy::ProgressProxy() = default;

ProgressProxy::~ProgressProxy() = default;

void ProgressProxy::subjectStarted(const std::string& message)
{
    notifyStarted(message);
}

void ProgressProxy::subjectFinished(const std::string& message)
{
    notifyFinished(message);
}

void ProgressProxy::subjectCanceled(const std::string& message)
{
    notifyCanceled(message);
}

void ProgressProxy::subjectProgressed(const std::string& message)
{
    notifyProgressed(message);
}

void ProgressProxy::subjectProgressed(unsigned int done, unsigned int total)
{
    notifyProgressed(done, total);
}

void ProgressProxy::cancel()
{
    // The current subject is null outside a hook.
    if (hasSubject()) currentSubject()->cancel();
    ProgressSubject::cancel();
}
