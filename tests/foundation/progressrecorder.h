#ifndef TESTS_FOUNDATION_PROGRESSRECORDER_H
#define TESTS_FOUNDATION_PROGRESSRECORDER_H

#include <string>
#include <vector>

#include "foundation/progressmonitor.h"
#include "foundation/progresssubject.h"

// Monitor that writes every notification it receives as one line of text and
// remembers which subject sent it.
class ProgressRecorder : public ProgressMonitor
{
public:
    void subjectStarted(const std::string& m) override { record("started " + m); }
    void subjectFinished(const std::string& m) override { record("finished " + m); }
    void subjectCanceled(const std::string& m) override { record("canceled " + m); }
    void subjectProgressed(const std::string& m) override { record("message " + m); }
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        record("progressed " + std::to_string(done) + "/" + std::to_string(total));
    }
    void subjectWarning(const std::string& m) override { record("warning " + m); }
    void subjectError(const std::string& m) override { record("error " + m); }

    std::vector<std::string> lines;
    std::vector<ProgressSubject*> senders;

private:
    void record(const std::string& line)
    {
        lines.push_back(line);
        senders.push_back(currentSubject());
    }
};

// Monitor that cancels whatever reports to it, on every progress count.
class CancelingMonitor : public ProgressMonitor
{
public:
    using ProgressMonitor::subjectProgressed;
    void subjectProgressed(unsigned int, unsigned int) override
    {
        if (hasSubject()) currentSubject()->cancel();
    }
};

#endif
