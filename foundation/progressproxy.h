#ifndef FOUNDATION_PROGRESSPROXY_H
#define FOUNDATION_PROGRESSPROXY_H

#include <string>

#include "foundation/progressmonitor.h"
#include "foundation/progresssubject.h"

// Relays the notifications of the computations it watches, unchanged, to its own
// monitors (warnings and errors excepted), as the reporting subject itself.
class ProgressProxy : public ProgressMonitor, public ProgressSubject
{
public:
    ProgressProxy();
    // Copies take the current subject; the subject part starts afresh.
    ProgressProxy(const ProgressProxy&) = default;
    ProgressProxy& operator=(const ProgressProxy&) = default;
    ~ProgressProxy() override;

    void subjectStarted(const std::string& message) override;
    void subjectFinished(const std::string& message) override;
    void subjectCanceled(const std::string& message) override;
    void subjectProgressed(const std::string& message) override;
    void subjectProgressed(unsigned int done, unsigned int total) override;

    // Cancels the computation reporting at this moment, if any, then raises the
    // proxy's own flag.
    void cancel() override;
};

#endif
