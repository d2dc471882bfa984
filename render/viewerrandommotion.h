#ifndef RENDER_VIEWERRANDOMMOTION_H
#define RENDER_VIEWERRANDOMMOTION_H

#include "numerics/randomgenerator.h"
#include <QtCore/QObject>

#include "render/viewermotion.h"

// Each step moves the three angles by the motion angle, each in a direction that
// reverses with probability 0.001 per step, and wraps them into [-180, 180].
class ViewerRandomMotion : public ViewerMotion
{
    Q_OBJECT

public:
    // The generator is seeded from the clock; directions (1, 1, 1).
    ViewerRandomMotion();
    ~ViewerRandomMotion() override;

    // Reseeds the generator, for a sequence that repeats.
    void setSeed(long seed) { generator_.init(seed); }
    const Vector<int>& getDirections() const { return directions_; }

protected slots:
    void step() override;

private:
    RandomGenerator generator_;
    Vector<int> directions_;
};

#endif
