#ifndef FOUNDATION_PROGRESSSUBJECT_H
#define FOUNDATION_PROGRESSSUBJECT_H

#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

class ProgressMonitor;

// A long computation that reports to its monitors and carries a cancel flag
// which it polls. Monitors are not owned; notifications are synchronous.
class ProgressSubject
{
public:
    ProgressSubject();
    // Copies start afresh: no monitors, flag clear.
    ProgressSubject(const ProgressSubject& other);
    ProgressSubject& operator=(const ProgressSubject& other);
    virtual ~ProgressSubject();

    virtual void addMonitor(ProgressMonitor& monitor);
    virtual void removeMonitor(ProgressMonitor& monitor);

    virtual void cancel();
    bool isCanceled() const;
    void reset();

    virtual void notifyStarted(const std::string& message);
    virtual void notifyFinished(const std::string& message);
    virtual void notifyCanceled(const std::string& message);
    virtual void notifyProgressed(unsigned int done, unsigned int total);
    virtual void notifyProgressed(const std::string& message);
    virtual void notifyWarning(const std::string& message);
    virtual void notifyError(const std::string& message);

    void print(std::ostream& out, const std::string& title) const;

private:
    std::vector<ProgressMonitor*> monitors_;
    std::atomic<bool> canceled_;
};

#endif
