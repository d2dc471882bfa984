#ifndef GUI_REGISTRATION_SVXREGISTRATIONMEDIATOR_H
#define GUI_REGISTRATION_SVXREGISTRATIONMEDIATOR_H

#include <QtCore/QObject>
#include <QtCore/QString>

#include "foundation/progresssubject.h"
#include "gui/framework/svxeventclient.h"
#include "gui/registration/svxautomaticregistrationconfig.h"

class QWidget;
class StackSlice;
class SVXAutomaticRegistrationPanel;
class SVXRegistrationCanvas;
class SVXRegistrationPanel;
class SVXRegistrationStatusBar;
class SVXRegistrationToolBar;
class SVXStack;

// The workflow of the registration window: each slice but the first is aligned on
// the slice before it by a working registration, edited by mouse, angle field or
// automatic registration, and written into the slice when applied.
class SVXRegistrationMediator : public QObject, public SVXEventClient, public ProgressSubject
{
    Q_OBJECT

public:
    explicit SVXRegistrationMediator(QWidget* window);
    ~SVXRegistrationMediator() override;

    void setAutomaticRegistrationPanel(SVXAutomaticRegistrationPanel& panel);
    void setCanvas(SVXRegistrationCanvas& canvas);
    void setPanel(SVXRegistrationPanel& panel);
    void setStatusBar(SVXRegistrationStatusBar& bar);
    void setToolBar(SVXRegistrationToolBar& bar);
    void initialize();

    void setStack(SVXStack& stack);
    // No stack and no slice, in the panel and the canvas too, so that nothing reads the
    // stack's slices again (for a stack that is closed). Changes not applied are dropped.
    void clearStack();
    SVXStack* getStack() const { return stack_; }
    StackSlice* currentSlice() const { return current_; }
    const Registration& workingRegistration() const { return working_; }
    // Whether all slices are being registered.
    bool isBusy() const { return busy_; }

public slots:
    void cancel() override;

private slots:
    void setSlice(StackSlice& slice);
    void setSlice(const QString& name);
    void setFirstSlice();
    void setNextSlice();
    void setPreviousSlice();
    void setLastSlice();
    void setRegistration(const Registration& registration);
    void reset();
    void restore();
    void apply();
    void increaseScale();
    void decreaseScale();
    void runAutomaticRegistration(const SVXAutomaticRegistrationConfig& config);
    void registerCurrentSlice();
    void registerAllSlices();

private:
    void sliceImageCalibrationEvent(SVXSliceImageCalibrationEvent& event) override;
    // Shows an error of library code in the status bar.
    template <class Handler>
    void guarded(Handler&& handler);

    Registration working_;
    QWidget* window_;
    SVXAutomaticRegistrationPanel* automaticPanel_;
    SVXRegistrationCanvas* canvas_;
    SVXRegistrationPanel* panel_;
    SVXRegistrationStatusBar* statusBar_;
    SVXRegistrationToolBar* toolBar_;
    SVXStack* stack_;
    StackSlice* current_;
    bool busy_;
};

#endif
