/*
 * Fits an active contour that starts from a selected item of the shown slice and turns the result
 * into a new item. The dialog, the fit and the deactivation all happen inside one activate() call,
 * with events processed in between so that a cancel can come in. Items hold image pixels, while
 * the snake and its pixel matrix work in pixels divided by the configured scale. result_ holds the
 * item being fitted until its creation action takes it over.
 */
#include "gui/views/svxsliceeditwidgetmediatorsnakedelegate.h"

#include <exception>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>

#include "foundation/exception.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxactionstepguard.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxitemcreationaction.h"
#include "gui/framework/svxstack.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "gui/views/svxsliceeditwidgetmediator.h"
#include "gui/views/svxsnakeconfig.h"
#include "imaging/image.h"
#include "imaging/resizexform.h"
#include "linalg/maths.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stack.h"
#include "stack/stackslice.h"

SVXSliceEditWidgetMediatorSnakeDelegate::SVXSliceEditWidgetMediatorSnakeDelegate(SVXSliceEditWidgetMediator& mediator)
    : SVXSliceEditWidgetMediatorDelegate(mediator), config_(std::make_unique<SVXSnakeConfig>()), item_(nullptr),
      result_(nullptr), running_(false)
{
    setBlocking(true);
    driver_.addMonitor(*this);
}

SVXSliceEditWidgetMediatorSnakeDelegate::~SVXSliceEditWidgetMediatorSnakeDelegate()
{
    driver_.removeMonitor(*this);
    delete result_;
}

bool SVXSliceEditWidgetMediatorSnakeDelegate::worksOn(const Model& model) const
{
    return item_ && item_->getModel() == &model;
}

// With several items selected the last one in the slice's order wins, as the loop does not stop at
// the first. Without a selection or a stack the tool stays inactive and requests no lock. run()
// blocks until the fit is over and then deactivates the tool itself.
void SVXSliceEditWidgetMediatorSnakeDelegate::activate()
{
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    ModelItem* item = nullptr;
    if (canvas.hasSlice()) {
        StackSlice& slice = canvas.getSlice();
        for (int i = 0; i < slice.getNumItems(); ++i)
            if (!slice.getItem(i)->selection.isEmpty()) item = slice.getItem(i);
    }
    if (!item || !getStack()) return;
    SVXSliceEditWidgetMediatorDelegate::activate();
    item_ = item;
    setEditModeInfo(QStringLiteral("SNAKE"));
    getMediator()->requestLock(true);
    run();
}

void SVXSliceEditWidgetMediatorSnakeDelegate::deactivate()
{
    SVXSliceEditWidgetMediatorDelegate::deactivate();
    setEditModeInfo(QStringLiteral("READY"));
    getMediator()->requestLock(false);
    item_ = nullptr;
}

void SVXSliceEditWidgetMediatorSnakeDelegate::cancel()
{
    if (isActive()) driver_.cancel();
}

void SVXSliceEditWidgetMediatorSnakeDelegate::subjectProgressed(unsigned int done, unsigned int total)
{
    ProgressProxy::subjectProgressed(done, total);
    // Steps 5, 10, 15 and so on pass; the steps between cost no redraw and no event handling.
    if (done == 0 || done % 5 != 0) return;
    // A stack run lets events in too, so that "Cancel" reaches the driver.
    if (!config_->getRunOverStack()) {
        updateSnakeItem();
        getEditCanvas().updateOverlay();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Copies the snake's current curve into the result item, in image pixels: at scale 2 a curve point
// at 52.2 becomes 104.4 and is rounded to 104. Called during a run for the live drawing and again
// after it for the final vertices.
void SVXSliceEditWidgetMediatorSnakeDelegate::updateSnakeItem()
{
    if (!result_) return;
    const Curve<float>& curve = snake_.getCurve();
    const float scale = static_cast<float>(config_->getScale());
    Vertices<int> vertices(2, 0, std::max(1, curve.getNumVertices()), 100);
    Vector<int> p(2u);
    for (int i = 0; i < curve.getNumVertices(); ++i) {
        p[0] = Maths::fround(curve.vertex(i)[0] * scale);
        p[1] = Maths::fround(curve.vertex(i)[1] * scale);
        vertices.append(p);
    }
    result_->setVertices(vertices);
}

// Starts from the parameters kept in the model, or from defaults when it has none. A cancelled
// dialog returns false before the model is touched, and run() then fits nothing.
bool SVXSliceEditWidgetMediatorSnakeDelegate::initSnakeConfig()
{
    Model& model = *item_->getModel();
    if (model.hasSnakeConfig()) {
        *config_ = SVXSnakeConfig(*model.getSnakeConfig());
    } else {
        config_->setAlpha(1.0f);
        config_->setGradThreshold(7.0f);
        config_->setRegMax(2.5f);
        config_->setScale(1);
    }
    SVXSnakeConfigDialog dialog;
    dialog.setConfig(*config_);
    if (dialog.exec() != QDialog::Accepted) return false;
    *config_ = dialog.getConfig();
    // Set after the dialog, so these two override whatever it returned: a maximum of 2.5 gives a
    // minimum of 1.25.
    config_->setDistance(50);
    config_->setRegMin(0.5f * config_->getRegMax());
    model.setSnakeConfig(*config_);
    return true;
}

// Reduces the slice by the scale, so that image and contour share the same coordinates. The
// division drops the remainder: 1025 pixels at scale 2 become 512.
void SVXSliceEditWidgetMediatorSnakeDelegate::initPixelMatrix(const StackSlice& slice)
{
    Image image;
    slice.load(image);
    const int k = static_cast<int>(config_->getScale());
    if (k > 1) {
        ResizeXForm resize(NearestNeighbour);
        resize.setSize(image.getWidth() / k, image.getHeight() / k);
        resize.setAspectFriendly(false);
        resize.apply(image);
    }
    if (image.isGrayscale() || image.isRedOnly()) {
        image_.convertFromImage(image, CHANNEL_RED);
    } else if (image.isGreenOnly()) {
        image_.convertFromImage(image, CHANNEL_GREEN);
    } else if (image.isBlueOnly()) {
        image_.convertFromImage(image, CHANNEL_BLUE);
    } else {
        image.make8bitsGrayscale();
        image_.convertFromImage(image, CHANNEL_RED);
    }
}

// Fits contour on one slice and replaces it with the fitted curve. After a failure or a cancel it
// is not reassigned, so a propagating stack run goes on from the last successful fit.
void SVXSliceEditWidgetMediatorSnakeDelegate::runOverSlice(StackSlice& slice, Curve<float>& contour)
{
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    result_ = new ModelItem;
    result_->setModel(item_->getModel());
    result_->setSlice(&slice);
    const bool overStack = config_->getRunOverStack();
    if (overStack)
        notifyProgressed("Running snake on slice " + slice.getName() + "...");
    else
        canvas.setExtraItem(result_);
    bool failed = false;
    try {
        initPixelMatrix(slice);
        snake_.setPixelMatrix(image_);
        snake_.setConfig(*config_, true);
        snake_.setCurve(contour);
        snake_.init();
        driver_.run(snake_, 5000);
    } catch (const Exception&) {
        failed = true;
    } catch (const std::exception&) {
        failed = true;
    }
    // A stack run passes over a failed slice silently, so that no message holds up the rest.
    if (failed && !overStack) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Snake"),
                        QStringLiteral("The snake has aborted. Suggestions:\n- change the original contour;\n"
                                       "- change the snake parameters."),
                        QMessageBox::Ok, &canvas);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    if (failed || driver_.isCanceled()) {
        // The canvas must let go of the item before it is deleted, or it would keep a dangling
        // pointer.
        canvas.setExtraItem(nullptr);
        delete result_;
        result_ = nullptr;
        canvas.updateOverlay();
        return;
    }
    contour = snake_.getCurve();
    updateSnakeItem();
    auto action = std::make_unique<SVXItemCreationAction>(*result_);
    canvas.setExtraItem(nullptr);
    result_ = nullptr;
    action->apply();
    getStack()->history().push(action.release(), false);
    canvas.updateOverlay();
}

void SVXSliceEditWidgetMediatorSnakeDelegate::runOverStack(const Curve<float>& contour)
{
    Stack& stack = *item_->getSlice()->getStack();
    const int a = stack.findSlice(item_->getSlice());
    const int count = stack.getNumSlices();
    bool ok = false;
    int n = QInputDialog::getInt(nullptr, QStringLiteral("nSlices"), QStringLiteral("nSlices"), 10, 0, 100, 1, &ok);
    if (!ok) n = 10;
    // n counts slices on each side, clamped to the stack; 0 means the whole stack. With a = 3, 20
    // slices and n = 5, end is 8 and start is 0, as 3 - 5 is negative.
    const int end = (n < 1 || a + n > count - 1) ? count - 1 : a + n;
    const int start = (n < 1 || a - n < 0) ? 0 : a - n;
    std::vector<int> order;
    // Downwards first, then upwards: 3, 2, 1, 0, 4, 5, 6, 7, 8 for those numbers.
    for (int i = a; i >= start; --i) order.push_back(i);
    for (int i = a + 1; i <= end; ++i) order.push_back(i);
    Curve<float> working(contour);
    for (int index : order) {
        if (driver_.isCanceled()) break;
        working.detach();
        runOverSlice(*stack.getSlice(index), working);
        // With propagation each fit seeds the next slice. At the lowest slice the seed goes back
        // to the original contour, because the next index is a + 1, beside the slice that contour
        // was drawn on.
        if (!config_->isPropagationEnabled() || index == start) working = contour;
    }
}

void SVXSliceEditWidgetMediatorSnakeDelegate::run()
{
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    // Events processed during the fit could call run() again; the flag keeps the inner call from
    // starting a second fit on the same snake and driver.
    if (!running_) {
        running_ = true;
        SVXGuard::run(&canvas, [&] {
            if (!initSnakeConfig()) return;
            SVXActionHistory& history = getStack()->history();
            driver_.reset();
            // Restored on every exit.
            struct WaitCursor {
                WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
                ~WaitCursor() { QApplication::restoreOverrideCursor(); }
            } cursor;
            notifyStarted("Running snake...");
            {
                SVXActionStepGuard step(history);
                const float scale = static_cast<float>(config_->getScale());
                const Vertices<int>& vertices = item_->getVertices();
                Curve<float> contour(2, 0, std::max(1, vertices.getNumVertices()), 100, false);
                Vector<float> v(2u);
                for (int i = 0; i < vertices.getNumVertices(); ++i) {
                    v[0] = static_cast<float>(vertices.vertex(i)[0]) / scale;
                    v[1] = static_cast<float>(vertices.vertex(i)[1]) / scale;
                    contour.append(v);
                }
                if (config_->getRunOverStack())
                    runOverStack(contour);
                else
                    runOverSlice(*item_->getSlice(), contour);
                step.close();
            }
            notifyFinished("");
        });
        running_ = false;
    }
    if (isActive()) deactivate();
}
