/*
 * Lets the hooks of an observer find out which subject is calling. Each entry point that takes a
 * subject puts a Reporting guard on the stack and then calls the virtual overload without the
 * subject, which reaches the derived class. The current subject is one plain pointer per monitor
 * with no lock, so notifications to the same monitor from several threads must not overlap.
 */
#include "foundation/progressmonitor.h"

// Sets the current subject for one hook and clears it afterwards, also when the
// hook throws.
class ProgressMonitor::Reporting
{
public:
    Reporting(ProgressMonitor& monitor, ProgressSubject& subject) : monitor_(monitor)
    {
        monitor_.current_ = &subject;
    }
    ~Reporting() { monitor_.current_ = nullptr; }
    // A copied guard would clear the current subject when the first of the two is destroyed.
    Reporting(const Reporting&) = delete;
    Reporting& operator=(const Reporting&) = delete;

private:
    ProgressMonitor& monitor_;
};

ProgressMonitor::ProgressMonitor() : current_(nullptr) {}

ProgressMonitor::~ProgressMonitor() = default;

// The empty bodies let a derived monitor override just the hooks it needs.
void ProgressMonitor::subjectStarted(const std::string&) {}
void ProgressMonitor::subjectFinished(const std::string&) {}
void ProgressMonitor::subjectCanceled(const std::string&) {}
void ProgressMonitor::subjectProgressed(const std::string&) {}
void ProgressMonitor::subjectProgressed(unsigned int, unsigned int) {}
void ProgressMonitor::subjectWarning(const std::string&) {}
void ProgressMonitor::subjectError(const std::string&) {}

void ProgressMonitor::subjectStarted(ProgressSubject& subject, const std::string& message)
{
    // The guard needs a name: an unnamed temporary would be gone before the next statement, and
    // the hook would run without a current subject.
    Reporting reporting(*this, subject);
    subjectStarted(message);
}

void ProgressMonitor::subjectFinished(ProgressSubject& subject, const std::string& message)
{
    Reporting reporting(*this, subject);
    subjectFinished(message);
}

void ProgressMonitor::subjectCanceled(ProgressSubject& subject, const std::string& message)
{
    Reporting reporting(*this, subject);
    subjectCanceled(message);
}

void ProgressMonitor::subjectProgressed(ProgressSubject& subject, const std::string& message)
{
    Reporting reporting(*this, subject);
    subjectProgressed(message);
}

void ProgressMonitor::subjectProgressed(ProgressSubject& subject, unsigned int done, unsigned int total)
{
    Reporting reporting(*this, subject);
    // The counts pass through unchecked, so a hook that divides must handle a total of 0 itself.
    subjectProgressed(done, total);
}

void ProgressMonitor::subjectWarning(ProgressSubject& subject, const std::string& message)
{
    Reporting reporting(*this, subject);
    subjectWarning(message);
}

void ProgressMonitor::subjectError(ProgressSubject& subject, const std::string& message)
{
    Reporting reporting(*this, subject);
    subjectError(message);
}
