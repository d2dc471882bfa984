#ifndef RENDER_PROJECTIONGL_H
#define RENDER_PROJECTIONGL_H

// The projection of a 3-D view: perspective (with a strength, 1 to 5 in the
// viewers) or orthographic.
class ProjectionGL
{
public:
    ProjectionGL() : perspective_(true), strength_(1.0f) {}

    void setPerspective() { perspective_ = true; }
    void setOrthographic() { perspective_ = false; }
    bool isPerspective() const { return perspective_; }
    bool isOrthographic() const { return !perspective_; }
    void setPerspectiveStrength(float strength) { strength_ = strength; }
    float getPerspectiveStrength() const { return strength_; }

private:
    bool perspective_;
    float strength_;
};

#endif
