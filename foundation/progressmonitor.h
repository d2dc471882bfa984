#ifndef FOUNDATION_PROGRESSMONITOR_H
#define FOUNDATION_PROGRESSMONITOR_H

#include <string>

class ProgressSubject;

// Observer of progress subjects. A subject calls the entry points (taking the
// subject), which make it the current subject for the duration of the matching
// virtual hook. The hooks do nothing by default.
class ProgressMonitor
{
public:
    ProgressMonitor();
    ProgressMonitor(const ProgressMonitor&) = default;
    ProgressMonitor& operator=(const ProgressMonitor&) = default;
    virtual ~ProgressMonitor();

    virtual void subjectStarted(const std::string& message);
    virtual void subjectFinished(const std::string& message);
    virtual void subjectCanceled(const std::string& message);
    virtual void subjectProgressed(const std::string& message);
    virtual void subjectProgressed(unsigned int done, unsigned int total);
    virtual void subjectWarning(const std::string& message);
    virtual void subjectError(const std::string& message);

    bool hasSubject() const { return current_ != nullptr; }
    ProgressSubject* currentSubject() const { return current_; }

    void subjectStarted(ProgressSubject& subject, const std::string& message);
    void subjectFinished(ProgressSubject& subject, const std::string& message);
    void subjectCanceled(ProgressSubject& subject, const std::string& message);
    void subjectProgressed(ProgressSubject& subject, const std::string& message);
    void subjectProgressed(ProgressSubject& subject, unsigned int done, unsigned int total);
    void subjectWarning(ProgressSubject& subject, const std::string& message);
    void subjectError(ProgressSubject& subject, const std::string& message);

private:
    class Reporting;

    ProgressSubject* current_;
};

#endif
