/*
 * Ties the canvas, panels, tool bar and status bar of the registration window to one stack, its
 * current slice and a working registration. Each way of choosing a slice ends in setSlice, which
 * applies the pending changes of the slice being left and then loads the stored registration of
 * the new one. Edits by hand and automatic results pass through setRegistration, which shows them
 * in canvas and panel alike; apply alone writes them into the slice and sends the stack event.
 * Canvas, panel, status bar and tool bar must be set before initialize, which dereferences them.
 */
#include "gui/registration/svxregistrationmediator.h"

#include <cmath>

#include <QtWidgets/QWidget>

#include "foundation/exception.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/framework/svxwaitcursor.h"
#include "gui/registration/svxautomaticregistrationpanel.h"
#include "gui/registration/svxregistrationcanvas.h"
#include "gui/registration/svxregistrationpanel.h"
#include "gui/registration/svxregistrationstatusbar.h"
#include "gui/registration/svxregistrationtoolbar.h"
#include "imaging/image.h"
#include "imaging/pixelmatrix.h"
#include "linalg/maths.h"
#include "registration/principalaxesimageregistration.h"
#include "stack/stackslice.h"

SVXRegistrationMediator::SVXRegistrationMediator(QWidget* window)
    : window_(window), automaticPanel_(nullptr), canvas_(nullptr), panel_(nullptr), statusBar_(nullptr),
      toolBar_(nullptr), stack_(nullptr), current_(nullptr), busy_(false)
{
}

SVXRegistrationMediator::~SVXRegistrationMediator() { SVXEventServer::detach(*this); }

void SVXRegistrationMediator::setAutomaticRegistrationPanel(SVXAutomaticRegistrationPanel& panel)
{
    automaticPanel_ = &panel;
    connect(&panel, qOverload<const SVXAutomaticRegistrationConfig&>(&SVXAutomaticRegistrationPanel::runClicked), this,
            &SVXRegistrationMediator::runAutomaticRegistration);
}

void SVXRegistrationMediator::setCanvas(SVXRegistrationCanvas& canvas)
{
    canvas_ = &canvas;
    connect(&canvas, &SVXRegistrationCanvas::registrationChanged, this, &SVXRegistrationMediator::setRegistration);
}

void SVXRegistrationMediator::setPanel(SVXRegistrationPanel& panel)
{
    panel_ = &panel;
    connect(&panel, &SVXRegistrationPanel::sliceClicked, this, qOverload<StackSlice&>(&SVXRegistrationMediator::setSlice));
    connect(&panel, &SVXRegistrationPanel::registrationChanged, this, &SVXRegistrationMediator::setRegistration);
    connect(&panel, &SVXRegistrationPanel::firstClicked, this, &SVXRegistrationMediator::setFirstSlice);
    connect(&panel, &SVXRegistrationPanel::nextClicked, this, &SVXRegistrationMediator::setNextSlice);
    connect(&panel, &SVXRegistrationPanel::previousClicked, this, &SVXRegistrationMediator::setPreviousSlice);
    connect(&panel, &SVXRegistrationPanel::lastClicked, this, &SVXRegistrationMediator::setLastSlice);
    connect(&panel, &SVXRegistrationPanel::resetClicked, this, &SVXRegistrationMediator::reset);
    connect(&panel, &SVXRegistrationPanel::restoreClicked, this, &SVXRegistrationMediator::restore);
    connect(&panel, &SVXRegistrationPanel::applyClicked, this, &SVXRegistrationMediator::apply);
    connect(&panel, &SVXRegistrationPanel::cancelClicked, this, &SVXRegistrationMediator::cancel);
    connect(&panel, &SVXRegistrationPanel::biggerClicked, this, &SVXRegistrationMediator::increaseScale);
    connect(&panel, &SVXRegistrationPanel::smallerClicked, this, &SVXRegistrationMediator::decreaseScale);
}

void SVXRegistrationMediator::setStatusBar(SVXRegistrationStatusBar& bar) { statusBar_ = &bar; }

void SVXRegistrationMediator::setToolBar(SVXRegistrationToolBar& bar)
{
    toolBar_ = &bar;
    connect(&bar, &SVXRegistrationToolBar::firstClicked, this, &SVXRegistrationMediator::setFirstSlice);
    connect(&bar, &SVXRegistrationToolBar::nextClicked, this, &SVXRegistrationMediator::setNextSlice);
    connect(&bar, &SVXRegistrationToolBar::previousClicked, this, &SVXRegistrationMediator::setPreviousSlice);
    connect(&bar, &SVXRegistrationToolBar::lastClicked, this, &SVXRegistrationMediator::setLastSlice);
}

// Joins the parts directly with each other: display options and mode go straight to the canvas.
// The status bar monitors both the canvas and this object, so notifyProgressed here reaches it.
void SVXRegistrationMediator::initialize()
{
    canvas_->addMonitor(*statusBar_);
    addMonitor(*statusBar_);
    connect(panel_, &SVXRegistrationPanel::transparencyModeChanged, canvas_, &SVXRegistrationCanvas::setTransparencyMode);
    connect(panel_, &SVXRegistrationPanel::framesEnabled, canvas_, &SVXRegistrationCanvas::setFramesEnabled);
    connect(toolBar_, &SVXRegistrationToolBar::modeClicked, canvas_, &SVXRegistrationCanvas::setCanvasMode);
}

// Errors go to the message area once setStatusBar has run, and to the window before that. Calls
// can nest, as when setSlice runs apply inside its own handler.
template <class Handler>
void SVXRegistrationMediator::guarded(Handler&& handler)
{
    if (statusBar_)
        SVXGuard::run(statusBar_->messageArea(), handler);
    else
        SVXGuard::run(window_, handler);
}

// The size is checked before a member changes, so a refused stack leaves the previous one in
// place. No slice is current afterwards until one is chosen.
void SVXRegistrationMediator::setStack(SVXStack& stack)
{
    if (&stack == stack_) return;
    if (stack.getSize() < 2)
        ::raise<UsageError>("void SVXRegistrationMediator::setStack(SVXStack&)",
                            "Cannot perform registration without at least 2 slices");
    stack_ = &stack;
    current_ = nullptr;
    canvas_->clear(true);
    panel_->setStack(stack);
}

void SVXRegistrationMediator::clearStack()
{
    stack_ = nullptr;
    current_ = nullptr;
    canvas_->clear(false);
    panel_->clearStack();
}

void SVXRegistrationMediator::setSlice(StackSlice& slice)
{
    // Returning for the current slice keeps its unapplied edits, which restore would overwrite.
    if (!stack_ || &slice == current_) return;
    guarded([&] {
        // Must run while current_ is still the slice being left, because apply writes working_
        // into current_.
        if (current_) apply();
        SVXWaitCursor wait;
        // Set before the panel is told: if selecting the row there sends sliceClicked for this
        // slice, that call ends at the test above.
        current_ = &slice;
        panel_->setSlice(slice);
        canvas_->setSlice(slice);
        restore();
    });
}

void SVXRegistrationMediator::setSlice(const QString& name)
{
    if (!stack_) return;
    const int index = stack_->findSlice(name.toStdString());
    if (index < 0) return;
    setSlice(*stack_->getSlice(index));
}

// Goes to the second slice of the stack, as the very first has none before it to align on.
void SVXRegistrationMediator::setFirstSlice()
{
    if (stack_) setSlice(*stack_->getFirstSlice()->nextSlice());
}

void SVXRegistrationMediator::setNextSlice()
{
    if (stack_ && current_) setSlice(*stack_->getNextSlice(current_));
}

// Stops at the second slice, because the panel and registerCurrentSlice dereference the slice
// before the current one.
void SVXRegistrationMediator::setPreviousSlice()
{
    if (stack_ && current_ && current_ != stack_->getFirstSlice()->nextSlice())
        setSlice(*stack_->getPreviousSlice(current_));
}

void SVXRegistrationMediator::setLastSlice()
{
    if (stack_) setSlice(*stack_->getLastSlice());
}

// working_ changes only here, so canvas and panel show the same values. The panel blocks its own
// signal while it is written to, so it does not call back.
void SVXRegistrationMediator::setRegistration(const Registration& registration)
{
    working_ = registration;
    canvas_->setRegistration(registration);
    panel_->setRegistration(registration);
}

void SVXRegistrationMediator::reset()
{
    if (current_) setRegistration(Registration());
}

void SVXRegistrationMediator::restore()
{
    if (!current_) return;
    setRegistration(current_->getRegistration());
    // Must follow setRegistration, which enables Restore each time it fills the panel.
    panel_->setRestoreEnabled(false);
}

void SVXRegistrationMediator::apply()
{
    // Without a difference nothing is written, so paging through slices neither marks the stack
    // modified nor sends an event.
    if (!current_ || !(working_ != current_->getRegistration())) return;
    guarded([&] {
        current_->setRegistration(working_);
        stack_->updateReconstruction();
        stack_->setModified(true);
        SVXStackRegistrationEvent event(*stack_);
        notifyEvent(event);
    });
}

// Closes without apply: unapplied edits of the current slice are lost, while slices left earlier
// were already applied by setSlice.
void SVXRegistrationMediator::cancel()
{
    if (window_) window_->close();
}

// Goes in steps of 10 up to 100: 90 becomes 100, and at 100 nothing happens.
void SVXRegistrationMediator::increaseScale()
{
    if (canvas_->getScale() >= 100) return;
    guarded([&] {
        SVXWaitCursor wait;
        canvas_->setScale(canvas_->getScale() + 10);
    });
}

void SVXRegistrationMediator::decreaseScale()
{
    if (canvas_->getScale() <= 10) return;
    guarded([&] {
        SVXWaitCursor wait;
        canvas_->setScale(canvas_->getScale() - 10);
    });
}

// Only the current slice and the one before it, the pair being aligned, make the canvas refresh.
void SVXRegistrationMediator::sliceImageCalibrationEvent(SVXSliceImageCalibrationEvent& event)
{
    if (current_ && (&event.getSlice() == current_ || &event.getSlice() == current_->prevSlice()))
        guarded([&] { canvas_->refresh(); });
}

void SVXRegistrationMediator::runAutomaticRegistration(const SVXAutomaticRegistrationConfig& config)
{
    if (config.registerAllSlices())
        registerAllSlices();
    else
        registerCurrentSlice();
}

// Aligns the current slice as source on the slice before it as target and stores the result at
// once, without waiting for Apply.
void SVXRegistrationMediator::registerCurrentSlice()
{
    if (!current_) return;
    guarded([&] {
        SVXWaitCursor wait;
        Image source;
        Image target;
        try {
            current_->load(source);
            current_->prevSlice()->load(target);
        } catch (const Exception& e) {
            // A slice without image is left as it is.
            notifyProgressed(QString::fromStdString(current_->getName()).toStdString() +
                             " not registered: " + SVXGuard::errorText(e).toStdString());
            // Leaves only the handler, so registerAllSlices goes on with the next slice.
            return;
        }
        source.make8bitsGrayscale();
        target.make8bitsGrayscale();
        const PixelMatrix<double> sourceMatrix(source);
        const PixelMatrix<double> targetMatrix(target);
        PrincipalAxesImageRegistration<double> registration;
        registration.setSource(sourceMatrix);
        registration.setTarget(targetMatrix);
        registration.run();
        const Matrix<double>& r = registration.rotation();
        const Vector<double>& t = registration.translation();
        // The angle comes from the first row of the rotation matrix. With r[0][0] = 0.866 and
        // r[0][1] = -0.5, atan2 gives about -30 degrees, which the next step turns into 330.
        float angle = Maths::toDegrees(static_cast<float>(std::atan2(r[0][1], r[0][0])));
        if (angle < 0.0f) angle += 360.0f;
        // Component 1 is the horizontal shift and component 0 the vertical one. The casts cut
        // toward zero: t = (-2.6, 3.7) gives 3 horizontally and -2 vertically.
        setRegistration(Registration(static_cast<int>(t[1]), static_cast<int>(t[0]), angle));
        apply();
    });
}

// busy_ stays true for the whole loop: a second run returns at once, and the window's closeEvent
// reads it through isBusy to put off closing.
void SVXRegistrationMediator::registerAllSlices()
{
    if (!stack_ || busy_) return;
    busy_ = true;
    // Input waits until the loop ends: the window takes none meanwhile.
    if (window_) window_->setEnabled(false);
    const int n = stack_->getSize();
    notifyStarted("Running automatic registration...");
    setFirstSlice();
    // A stack of n slices has n - 1 pairs. Progress counts the first slice as done: with n = 3 it
    // reports 2 of 3, then 3 of 3.
    for (int i = 1; i < n;) {
        registerCurrentSlice();
        setNextSlice();
        ++i;
        notifyProgressed(static_cast<unsigned int>(i), static_cast<unsigned int>(n));
        // repaint draws at once, where update would wait for control to return to the event loop.
        canvas_->repaint();
        panel_->repaint();
        statusBar_->repaint();
    }
    notifyFinished(std::string());
    if (window_) window_->setEnabled(true);
    busy_ = false;
}
