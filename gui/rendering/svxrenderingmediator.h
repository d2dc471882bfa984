#ifndef GUI_RENDERING_SVXRENDERINGMEDIATOR_H
#define GUI_RENDERING_SVXRENDERINGMEDIATOR_H

#include <vector>

#include <QtCore/QString>

#include "gui/framework/svxeventclient.h"
#include "render/viewermediator.h"

class Model;
class QAction;
class QMenu;
class QWidget;
class SVXRenderingPainterGL;
class SVXRenderingToolbar;
class SVXStack;

// The viewer mediator of a rendering window: one painter per model of the stack
// shown, kept in step with the document through the event bus; switches to the
// previous or next open stack and exports the surface models as ASCII STL.
class SVXRenderingMediator : public ViewerMediator, private SVXEventClient
{
    Q_OBJECT

public:
    explicit SVXRenderingMediator(QWidget* window);
    ~SVXRenderingMediator() override;

    void setToolbar(SVXRenderingToolbar& toolbar) { toolbar_ = &toolbar; }
    SVXStack* getStack() const { return stack_; }
    void initialize() override;
    void initRenderingMenu(QMenu& menu);

    void setStack(SVXStack& stack);
    // A new painter of the model, appended to the list; the canvas is not touched.
    SVXRenderingPainterGL& addModel(Model& model);
    void refresh();
    void deletePainters();
    // The painters deleted and the stack forgotten, before the stack goes.
    void releaseStack();

    int numPainters() const { return static_cast<int>(painters_.size()); }
    SVXRenderingPainterGL& painter(int i) const { return *painters_[static_cast<std::size_t>(i)]; }
    QAction* exportAction() const { return exportAction_; }
    bool refreshPending() const { return refreshPending_; }

public slots:
    void setPreviousStack();
    void setNextStack();
    void export2AsciiSTL();

private:
    void stackRegistrationEvent(SVXStackRegistrationEvent& event) override;
    void stackSliceSpacingEvent(SVXStackSliceSpacingEvent& event) override;
    void stackImageCalibrationEvent(SVXStackImageCalibrationEvent& event) override;
    void processSliceInsertionDeletionAction(SVXSliceInsertionDeletionAction& action) override;
    void modelCreateEvent(SVXModelCreateEvent& event) override;
    void modelDeleteEvent(SVXModelDeleteEvent& event) override;
    void modelPropertiesEvent(SVXModelPropertiesEvent& event) override;
    void modelItemCreateEvent(SVXModelItemCreateEvent& event) override;
    void modelItemDeleteEvent(SVXModelItemDeleteEvent& event) override;
    void modelItemConvertEvent(SVXModelItemConvertEvent& event) override;
    void modelItemVertexEvent(SVXModelItemVertexEvent& event) override;
    void modelItemAttributeEvent(SVXModelItemAttributeEvent& event) override;
    void atEventBatchEnd() override;

    // Sets the painter's model; an unknown rendering mode leaves it empty and is
    // noted for the next warning.
    void buildPainter(SVXRenderingPainterGL& painter, const Model& model);
    void addPainters();
    void refit();
    // One box for the errors noted since the last one.
    void showWarning();
    // Calls the change on every painter of the model; whether one matched.
    template <class Change>
    bool forPainters(const Model* model, Change change);

    std::vector<SVXRenderingPainterGL*> painters_;
    QWidget* window_;
    SVXStack* stack_;
    SVXRenderingToolbar* toolbar_;
    bool refreshPending_;
    QAction* exportAction_;
    QString warning_;
};

#endif
