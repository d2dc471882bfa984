#ifndef IMAGING_ITERATEDFILTER_H
#define IMAGING_ITERATEDFILTER_H

// How many times a filter is applied in a row; stored as given.
class IteratedFilter
{
public:
    IteratedFilter() : numIterations(1) {}
    virtual ~IteratedFilter();

    void setNumIterations(int n) { numIterations = n; }
    int getNumIterations() const { return numIterations; }

private:
    int numIterations;
};

#endif
