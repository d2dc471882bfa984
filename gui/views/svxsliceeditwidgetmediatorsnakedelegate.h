#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORSNAKEDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORSNAKEDELEGATE_H

#include <memory>

#include "foundation/progressproxy.h"
#include "geometry/curve.h"
#include "gui/views/svxsliceeditwidgetmediatordelegate.h"
#include "imaging/pixelmatrix.h"
#include "imaging/snake.h"
#include "imaging/snakedriver.h"

class ModelItem;
class StackSlice;
class SVXSnakeConfig;

// Fits an active contour to the image edges from the selected contour, on the shown
// slice (drawn live) or on a range of slices around it; every fitted contour is a new
// item of the contour's model, all of one run in one undo step.
class SVXSliceEditWidgetMediatorSnakeDelegate : public SVXSliceEditWidgetMediatorDelegate, public ProgressProxy
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetMediatorSnakeDelegate(SVXSliceEditWidgetMediator& mediator);
    ~SVXSliceEditWidgetMediatorSnakeDelegate() override;

    void deactivate() override;
    void subjectProgressed(unsigned int done, unsigned int total) override;
    void subjectProgressed(const std::string&) override {}
    bool worksOn(const Model& model) const override;

    const SVXSnakeConfig& getConfig() const { return *config_; }

public slots:
    void activate() override;
    // Stops a run at the driver's next check.
    void cancel() override;

private:
    bool initSnakeConfig();
    void initPixelMatrix(const StackSlice& slice);
    void updateSnakeItem();
    void runOverSlice(StackSlice& slice, Curve<float>& contour);
    void runOverStack(const Curve<float>& contour);
    void run();

    std::unique_ptr<SVXSnakeConfig> config_;
    PixelMatrix<float> image_;
    SnakeDriver<float, float> driver_;
    Snake<float, float> snake_;
    ModelItem* item_;
    ModelItem* result_;
    bool running_;
};

#endif
