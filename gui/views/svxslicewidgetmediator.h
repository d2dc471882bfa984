#ifndef GUI_VIEWS_SVXSLICEWIDGETMEDIATOR_H
#define GUI_VIEWS_SVXSLICEWIDGETMEDIATOR_H

#include "gui/framework/canvasmode.h"
#include "gui/views/svximagewidgetmediator.h"

class Model;
class ModelItem;
class QActionGroup;
class StackSlice;
class SVXSliceWidget;
class SVXSliceWidgetCanvas;
class SVXSliceWidgetStatusBar;

// The behaviour of a slice view: the image mediator's, the canvas mode actions, the
// slice information text, and repaints whenever an item on the shown slice, a model
// with items on it or the slice's calibration changes.
class SVXSliceWidgetMediator : public SVXImageWidgetMediator
{
    Q_OBJECT

public:
    explicit SVXSliceWidgetMediator(SVXSliceWidget& widget);
    ~SVXSliceWidgetMediator() override;

    void initialize() override;
    void clear() override;
    virtual void setSlice(StackSlice& slice);
    void sliceImageCalibrationEvent(SVXSliceImageCalibrationEvent& event) override;
    void modelCreateEvent(SVXModelCreateEvent& event) override;
    void modelDeleteEvent(SVXModelDeleteEvent& event) override;
    void modelPropertiesEvent(SVXModelPropertiesEvent& event) override;
    void modelItemCreateEvent(SVXModelItemCreateEvent& event) override;
    void modelItemDeleteEvent(SVXModelItemDeleteEvent& event) override;
    void modelItemVertexEvent(SVXModelItemVertexEvent& event) override;
    void modelItemAttributeEvent(SVXModelItemAttributeEvent& event) override;
    void modelItemSelectEvent(SVXModelItemSelectEvent& event) override;
    void modelItemConvertEvent(SVXModelItemConvertEvent& event) override;

    StackSlice& getSlice();
    SVXSliceWidgetCanvas& getCanvas();
    SVXSliceWidgetStatusBar& getStatusBar();
    void updateSliceInfo();

    QAction* backgroundModeAction() const { return background_; }
    QAction* foregroundModeAction() const { return foreground_; }
    QAction* allgroundModeAction() const { return allground_; }

signals:
    void canvasModeChanged(CanvasMode mode);

public slots:
    void setBackgroundMode();
    void setForegroundMode();
    void setAllgroundMode();

private:
    void setMode(CanvasMode mode);
    // The counts of the shown slice, without the items of a model that is leaving.
    void updateSliceInfo(const Model* leaving);
    bool showsItemsOf(const Model& model);
    bool shows(const ModelItem& item);
    void itemChanged(const ModelItem& item);

    QActionGroup* modes_;
    QAction* background_;
    QAction* foreground_;
    QAction* allground_;
};

#endif
