#ifndef IMAGING_SNAKEDRIVER_H
#define IMAGING_SNAKEDRIVER_H

#include "foundation/progresssubject.h"

class SnakeConfig;
template <class I, class C>
class Snake;

// Runs an initialised snake step by step until its vertex count stops changing (the
// mean change between two windows of 50 steps within 1.96 standard errors of zero),
// the step limit is reached or the run is cancelled. In adaptive mode each growth of
// the mean edge distance decays the weights and raises alpha (edge map rebuilt once
// alpha moved by 0.1). Exists for (float, float) and (double, double).
template <class I, class C>
class SnakeDriver : public ProgressSubject
{
public:
    SnakeDriver() {}
    ~SnakeDriver() override {}

    // True when converged; a negative limit means the image's columns plus rows. A
    // cancelled run returns false without a closing notification.
    bool run(Snake<I, C>& snake, int maxSteps);
    // One adaptive adjustment: regMax and regMin times 0.995 while regMax stays above
    // 0.5, alpha divided by 0.995 while it stays below 2.
    void updateConfig(SnakeConfig& config) const;
};

extern template class SnakeDriver<float, float>;
extern template class SnakeDriver<double, double>;

#endif
