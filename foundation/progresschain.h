#ifndef FOUNDATION_PROGRESSCHAIN_H
#define FOUNDATION_PROGRESSCHAIN_H

#include <string>
#include <vector>

#include "foundation/progressmonitor.h"
#include "foundation/progresssubject.h"

// Several computations run one after another, reported as one task: one start
// (first member), one finish (last member) and one overall percentage in which
// every member covers an equal share. Members are not owned.
class ProgressChain : public virtual ProgressSubject, private ProgressMonitor
{
public:
    ProgressChain();
    ProgressChain(const ProgressChain&) = delete;
    ProgressChain& operator=(const ProgressChain&) = delete;
    ~ProgressChain() override;

    void addSubject(ProgressSubject& subject);
    void removeSubject(ProgressSubject& subject);
    void clear();

    // Cancels the member reporting at this moment, if any; the chain's own flag
    // stays as it is.
    void cancel() override;

private:
    void subjectStarted(const std::string& message) override;
    void subjectFinished(const std::string& message) override;
    void subjectCanceled(const std::string& message) override;
    void subjectProgressed(const std::string& message) override;
    void subjectProgressed(unsigned int done, unsigned int total) override;

    // Position of the first entry of the reporting member, or -1.
    long reportingPosition() const;

    std::vector<ProgressSubject*> members_;
};

#endif
