/*
 * Turns key, tool bar, scroll bar and resize input into changes of the canvas's zoom and origin,
 * then brings scroll bars, action states and status texts back in line and reports the visible
 * rectangle to the image widget. The canvas holds the zoom and origin; the bars and labels are
 * copies, so handlers change the canvas first and read it back. New or failed images arrive as
 * signals of the canvas's image proxy and refresh the same set. The canvas must be set before
 * initialize(), as must the tool bar and slider if they are to be wired; those two and the status
 * bar may be absent.
 */
#include "gui/views/svximagewidgetmediator.h"

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolBar>

#include "foundation/exception.h"
#include "gui/framework/blackwhitedoubleslider.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svximageproxy.h"
#include "gui/framework/svximageserver.h"
#include "gui/views/svximagewidget.h"
#include "gui/views/svximagewidgetcanvas.h"
#include "gui/views/svximagewidgetmediatorpandelegate.h"
#include "gui/views/svximagewidgetmediatorpixelinfodelegate.h"
#include "gui/views/svximagewidgetmediatorrulerdelegate.h"
#include "gui/views/svximagewidgetstatusbar.h"
#include "gui/views/svxviewicons.h"
#include "imaging/image.h"

SVXImageWidgetMediator::SVXImageWidgetMediator(SVXImageWidget& widget)
    : QObject(nullptr), widget_(&widget), canvas_(nullptr), statusBar_(nullptr), toolBar_(nullptr),
      horizontal_(nullptr), vertical_(nullptr), slider_(nullptr), server_(nullptr), actionsEnabled_(true),
      rulerDelegate_(nullptr), panDelegate_(nullptr), pixelInfoDelegate_(nullptr)
{
    using M = SVXImageWidgetMediator;
    zoomIn_ = newAction(tr("Zoom in"), "zoomin", QKeySequence(Qt::Key_Plus), &M::increaseZoomFactor);
    zoomOut_ = newAction(tr("Zoom out"), "zoomout", QKeySequence(Qt::Key_Minus), &M::decreaseZoomFactor);
    bestFit_ = newAction(tr("Best fit"), "zoomfit", QKeySequence(Qt::Key_Equal), &M::bestFitZoomFactor);
    stepUp_ = newAction(QStringLiteral("[stepUp]"), nullptr, QKeySequence(Qt::Key_Up), &M::stepScrollUp);
    stepDown_ = newAction(QStringLiteral("[stepDown]"), nullptr, QKeySequence(Qt::Key_Down), &M::stepScrollDown);
    stepRight_ = newAction(QStringLiteral("[stepRight]"), nullptr, QKeySequence(Qt::Key_Right), &M::stepScrollRight);
    stepLeft_ = newAction(QStringLiteral("[stepLeft]"), nullptr, QKeySequence(Qt::Key_Left), &M::stepScrollLeft);
    pageUp_ = newAction(tr("Scroll up"), "panUp", QKeySequence(Qt::CTRL | Qt::Key_Up), &M::pageScrollUp);
    pageDown_ = newAction(tr("Scroll down"), "panDown", QKeySequence(Qt::CTRL | Qt::Key_Down), &M::pageScrollDown);
    pageRight_ = newAction(tr("Scroll right"), "panRight", QKeySequence(Qt::CTRL | Qt::Key_Right), &M::pageScrollRight);
    pageLeft_ = newAction(tr("Scroll left"), "panLeft", QKeySequence(Qt::CTRL | Qt::Key_Left), &M::pageScrollLeft);
    center_ = newAction(QStringLiteral("[Center]"), nullptr, QKeySequence(Qt::Key_C), &M::centerView);
    // No slot yet, because the ruler delegate does not exist before initialize(), which makes the
    // connection.
    ruler_ = newAction(tr("Ruler"), "ruler", QKeySequence(), nullptr);
    ruler_->setToolTip(tr("Ruler") + QLatin1Char('\n') + tr("Performs interactive distance measurements"));
}

SVXImageWidgetMediator::~SVXImageWidgetMediator()
{
    // Runs while the mediator is still whole. The QObject base deletes the children only after
    // this body, so active delegates are switched off here while they can still reach the mediator
    // and its canvas.
    SVXEventServer::detach(*this);
    for (SVXImageWidgetMediatorDelegate* delegate : findChildren<SVXImageWidgetMediatorDelegate*>())
        if (delegate->isActive()) delegate->deactivate();
    // Null if setCanvas() was never called. Otherwise this undoes the event filter from
    // setCanvas() and the monitor entry from initialize().
    if (canvas_) {
        canvas_->removeEventFilter(this);
        canvas_->getImageProxy().removeMonitor(static_cast<ProgressMonitor&>(*this));
    }
}

// The action is a child of the mediator and is deleted with it. A null icon, an empty shortcut or
// a null slot simply leaves that part unset.
QAction* SVXImageWidgetMediator::newAction(const QString& text, const char* icon, const QKeySequence& shortcut,
                                           void (SVXImageWidgetMediator::*slot)())
{
    auto* action = new QAction(text, this);
    if (icon) action->setIcon(SVXViewIcons::icon(QLatin1String(icon)));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    // The keys act on the view that has the focus, not on every widget of its window.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (slot) connect(action, &QAction::triggered, this, slot);
    return action;
}

// The actions whose shortcuts work on the canvas. The ruler is left out: it has no key and is
// reached from the tool bar.
QList<QAction*> SVXImageWidgetMediator::canvasActions() const
{
    return {zoomIn_, zoomOut_, bestFit_, stepUp_, stepDown_, stepRight_, stepLeft_,
            pageUp_, pageDown_, pageRight_, pageLeft_, center_};
}

void SVXImageWidgetMediator::setCanvas(SVXImageWidgetCanvas& canvas)
{
    canvas_ = &canvas;
    canvas.installEventFilter(this);
}

void SVXImageWidgetMediator::setStatusBar(SVXImageWidgetStatusBar& statusBar) { statusBar_ = &statusBar; }

void SVXImageWidgetMediator::setToolBar(QToolBar& toolBar) { toolBar_ = &toolBar; }

// Both bars report to the same slot, which reads the two values together. setViewOrigin() and
// scrollBy() use the bars without a null test, so set them before either can run.
void SVXImageWidgetMediator::setScrollBars(QScrollBar& horizontal, QScrollBar& vertical)
{
    horizontal_ = &horizontal;
    vertical_ = &vertical;
    connect(horizontal_, &QScrollBar::valueChanged, this, &SVXImageWidgetMediator::scrollBarChange);
    connect(vertical_, &QScrollBar::valueChanged, this, &SVXImageWidgetMediator::scrollBarChange);
}

void SVXImageWidgetMediator::setBlackWhiteDoubleSlider(BlackWhiteDoubleSlider& slider) { slider_ = &slider; }

// Call once, after the setters: a second call would create new delegates and double the
// connections.
void SVXImageWidgetMediator::initialize()
{
    // A shortcut with widget context fires only if its action belongs to a widget, so the keys
    // depend on this call.
    canvas_->addActions(canvasActions());
    SVXImageProxy& proxy = canvas_->getImageProxy();
    connect(&proxy, &SVXImageProxy::imageChanged, this, &SVXImageWidgetMediator::imageProxyChange);
    connect(&proxy, &SVXImageProxy::imageFailed, this, &SVXImageWidgetMediator::imageProxyChange);
    proxy.addMonitor(static_cast<ProgressMonitor&>(*this));
    if (toolBar_) {
        for (QAction* action : {zoomIn_, zoomOut_, bestFit_, pageUp_, pageRight_, pageDown_, pageLeft_, ruler_})
            toolBar_->addAction(action);
    }
    if (slider_) connect(slider_, &BlackWhiteDoubleSlider::valuesChanged, canvas_, &SVXImageWidgetCanvas::setBlackAndWhite);
    rulerDelegate_ = new SVXImageWidgetMediatorRulerDelegate(*this);
    connect(ruler_, &QAction::triggered, rulerDelegate_, &SVXImageWidgetMediatorRulerDelegate::activate);
    panDelegate_ = new SVXImageWidgetMediatorPanDelegate(*this);
    pixelInfoDelegate_ = new SVXImageWidgetMediatorPixelInfoDelegate(*this);
    pixelInfoDelegate_->activate();
    updateActions();
}

void SVXImageWidgetMediator::setImageServer(SVXImageServer& server)
{
    // The same server again is a no-op and leaves the proxy untouched. The server is held by plain
    // pointer and is not deleted here.
    if (&server == server_) return;
    server_ = &server;
    canvas_->getImageProxy().setImageServer(server);
}

SVXImageServer& SVXImageWidgetMediator::getImageServer()
{
    if (!server_)
        raise<ProgramError>("SVXImageServer& SVXImageWidgetMediator::getImageServer()", "This mediator has no image server");
    return *server_;
}

// Empties the view before forgetting the server; from then on getImageServer() raises until
// another one is set.
void SVXImageWidgetMediator::removeImageServer()
{
    clear();
    server_ = nullptr;
}

// Needs a server. Without one, getImageServer() raises after the proxy has been cleared, so the
// previous image is gone by then. The server is handed over before the source that is to be read
// through it.
void SVXImageWidgetMediator::setImageSource(const ImageSource& source)
{
    SVXImageProxy& proxy = getImageProxy();
    proxy.clear();
    proxy.setImageServer(getImageServer());
    proxy.setImageSource(source);
}

void SVXImageWidgetMediator::setPixelCalibration(const PixelCalibration& calibration)
{
    getImageProxy().setPixelCalibration(calibration);
}

SVXImageProxy& SVXImageWidgetMediator::getImageProxy() { return canvas_->getImageProxy(); }

void SVXImageWidgetMediator::setActionsEnabled(bool on)
{
    actionsEnabled_ = on;
    // Covers everything on the canvas and the tool bar, including actions that others have added
    // there. Switching on enables them all alike; the limits set by zoom and position return with
    // the next updateActions().
    for (QAction* action : canvas_->actions()) action->setEnabled(on);
    if (toolBar_)
        for (QAction* action : toolBar_->actions()) action->setEnabled(on);
}

void SVXImageWidgetMediator::setViewOrigin(const QPoint& origin)
{
    canvas_->setViewOrigin(origin);
    canvas_->updateGL();
    // The bars take the origin as the canvas now holds it, not the argument. Their signals are
    // blocked, so scrollBarChange() does not run and the widget gets no view change notice from
    // this call.
    const QPoint o = canvas_->getViewOrigin();
    const QSignalBlocker h(horizontal_);
    const QSignalBlocker v(vertical_);
    horizontal_->setValue(o.x());
    vertical_->setValue(o.y());
}

void SVXImageWidgetMediator::clear()
{
    // The proxy goes first, because the info updates below test it for an image and blank their
    // texts when there is none. The widget is then told of an empty rectangle.
    getImageProxy().clear();
    canvas_->clear();
    canvas_->updateGL();
    updateImageTypeInfo();
    updateImageSizeInfo();
    updateZoomInfo();
    updateActions();
    if (statusBar_) statusBar_->setPixelInfo(QString());
    widget_->notifyViewChange(QRect());
}

void SVXImageWidgetMediator::preferencesEvent(SVXPreferencesEvent&) { canvas_->updateGL(); }

void SVXImageWidgetMediator::notifyViewChange() { widget_->notifyViewChange(canvas_->currentView()); }

void SVXImageWidgetMediator::zoomBy(bool in)
{
    // Taken before the zoom changes and put back afterwards, so that zooming works about the
    // middle of the view rather than its top-left corner.
    const QPoint centre = canvas_->viewCenter();
    if (canvas_->isBestFitMode()) {
        // Leaving best fit is a step of its own: the canvas gets the direction and the factor
        // arithmetic below is skipped.
        canvas_->setBestFitMode(false, in);
        widget_->setScrollBarVisible(true);
    } else {
        // Doubles or halves below 1 and moves by whole steps above it: in gives 0.25, 0.5, 1, 2,
        // 3, and out gives 3, 2, 1, 0.5. Exactly 1 goes to 2 or to 0.5. Other factors need not
        // return: 0.75 goes in to 1.5, then out to 0.5.
        const float z = canvas_->getZoomFactor();
        if (in)
            canvas_->setZoomFactor(z < 1.0f ? 2 * z : z + 1);
        else
            canvas_->setZoomFactor(z > 1.0f ? z - 1 : z / 2);
    }
    canvas_->setViewCenter(centre);
    canvas_->updateGL();
    updateScrollBars();
    updateZoomInfo();
    updateActions();
    notifyViewChange();
}

void SVXImageWidgetMediator::increaseZoomFactor() { zoomBy(true); }

void SVXImageWidgetMediator::decreaseZoomFactor() { zoomBy(false); }

void SVXImageWidgetMediator::bestFitZoomFactor()
{
    canvas_->setBestFitMode(true, true);
    canvas_->updateGL();
    widget_->setScrollBarVisible(false);
    updateZoomInfo();
    updateActions();
    notifyViewChange();
}

// Moves by image pixels. Signals stay on here: a bar whose value changes runs scrollBarChange(),
// which repaints and updates the actions. If the bar already has that value, nothing is emitted
// and no repaint is asked for.
void SVXImageWidgetMediator::scrollBy(int dx, int dy)
{
    canvas_->setViewOrigin(canvas_->getViewOrigin() + QPoint(dx, dy));
    if (dx != 0) horizontal_->setValue(canvas_->getViewOrigin().x());
    if (dy != 0) vertical_->setValue(canvas_->getViewOrigin().y());
    notifyViewChange();
}

void SVXImageWidgetMediator::stepScrollUp() { scrollBy(0, -1); }
void SVXImageWidgetMediator::stepScrollDown() { scrollBy(0, 1); }
void SVXImageWidgetMediator::stepScrollRight() { scrollBy(1, 0); }
void SVXImageWidgetMediator::stepScrollLeft() { scrollBy(-1, 0); }
// A page is a third of the view size, rounded down: 500 image pixels give steps of 166, so two
// thirds of the old view stay visible.
void SVXImageWidgetMediator::pageScrollUp() { scrollBy(0, -(canvas_->computeMaxViewSize().height() / 3)); }
void SVXImageWidgetMediator::pageScrollDown() { scrollBy(0, canvas_->computeMaxViewSize().height() / 3); }
void SVXImageWidgetMediator::pageScrollRight() { scrollBy(canvas_->computeMaxViewSize().width() / 3, 0); }
void SVXImageWidgetMediator::pageScrollLeft() { scrollBy(-(canvas_->computeMaxViewSize().width() / 3), 0); }

void SVXImageWidgetMediator::centerView()
{
    // The key carries no position, so the cursor is asked for it and mapped from screen to canvas
    // to image coordinates.
    const QPoint at = canvas_->mapFromGlobal(QCursor::pos());
    canvas_->setViewCenter(canvas_->convertToImagePosition(at));
    canvas_->updateGL();
    updateScrollBars();
    notifyViewChange();
}

void SVXImageWidgetMediator::scrollBarChange()
{
    canvas_->setViewOrigin(QPoint(horizontal_->value(), vertical_->value()));
    canvas_->updateGL();
    updateActions();
    notifyViewChange();
}

void SVXImageWidgetMediator::imageProxyChange()
{
    // A source that could not be read leaves its reason on one line until the next
    // image comes.
    if (statusBar_) {
        // The reason may span several lines but the status bar shows one, so "a\nb" becomes "a -
        // b". An image without failure removes the old message.
        const SVXImageProxy& proxy = getImageProxy();
        if (proxy.hasImageFailure())
            statusBar_->showMessage(QString(proxy.getImageFailure()).replace(QLatin1Char('\n'), QStringLiteral(" - ")));
        else
            statusBar_->clearMessage();
    }
    updateScrollBars();
    updateImageTypeInfo();
    updateImageSizeInfo();
    updateZoomInfo();
    updateActions();
    notifyViewChange();
}

void SVXImageWidgetMediator::updateScrollBars()
{
    // Without an image the bars keep their last range and value.
    if (!horizontal_ || !getImageProxy().hasImage()) return;
    const QPoint origin = canvas_->getViewOrigin();
    const QPoint most = canvas_->computeMaxViewOrigin();
    // Setting a range or value can emit valueChanged. Unblocked, scrollBarChange() would run with
    // one bar new and the other old, and write that mixed origin back to the canvas.
    const QSignalBlocker h(horizontal_);
    const QSignalBlocker v(vertical_);
    horizontal_->setSingleStep(1);
    vertical_->setSingleStep(1);
    // Range before value, since a bar clamps to its current range: going from 0..100 to 0..300
    // with origin 250, the reverse order would stop at 100.
    horizontal_->setRange(0, most.x());
    vertical_->setRange(0, most.y());
    horizontal_->setValue(origin.x());
    vertical_->setValue(origin.y());
}

void SVXImageWidgetMediator::updateActions()
{
    // Keeps a setActionsEnabled(false) in force while images, zoom and size go on changing.
    if (!actionsEnabled_) return;
    if (!canvas_->hasImageSize()) {
        for (QAction* action : {zoomIn_, zoomOut_, bestFit_, pageUp_, pageDown_, pageRight_, pageLeft_, ruler_})
            action->setEnabled(false);
        return;
    }
    const float z = canvas_->getZoomFactor();
    const QPoint origin = canvas_->getViewOrigin();
    // An origin of 0 is the top or left end and this is the bottom or right one. If both are (0,
    // 0), all four page actions go off.
    const QPoint most = canvas_->computeMaxViewOrigin();
    zoomIn_->setEnabled(z < SVXImageWidgetCanvas::maximumZoomFactor);
    zoomOut_->setEnabled(z > SVXImageWidgetCanvas::minimumZoomFactor);
    bestFit_->setEnabled(!canvas_->isBestFitMode());
    pageUp_->setEnabled(origin.y() > 0);
    pageDown_->setEnabled(origin.y() < most.y());
    pageRight_->setEnabled(origin.x() < most.x());
    pageLeft_->setEnabled(origin.x() > 0);
    ruler_->setEnabled(true);
}

void SVXImageWidgetMediator::updateImageTypeInfo()
{
    if (!statusBar_) return;
    QString text;
    if (getImageProxy().hasImage()) {
        const Image& image = getImageProxy().getImage();
        switch (image.getDepth()) {
        case 8:
            text = image.isIndexed() ? QStringLiteral("8 bits, indexed") : QStringLiteral("8 bits");
            break;
        case 16:
            text = QStringLiteral("16 bits");
            break;
        case 24:
            text = QStringLiteral("RGB 24 bits");
            break;
        case 32:
            text = QStringLiteral("RGB 32 bits");
            break;
        // Any other depth leaves the text empty, as does having no image.
        default:
            break;
        }
    }
    statusBar_->setImageTypeInfo(text);
}

void SVXImageWidgetMediator::updateImageSizeInfo()
{
    if (!statusBar_) return;
    QString text;
    if (getImageProxy().hasImage()) {
        const Image& image = getImageProxy().getImage();
        const int w = image.getWidth();
        const int h = image.getHeight();
        const long long n = image.dataLength();
        // The unit changes at powers of ten while the divisors are powers of 1024: 262144 bytes
        // show as 256 Kb, 12582912 as 12 Mb. Megabyte values thus stay below 954, which three
        // significant digits print without an exponent.
        if (n < 1000)
            text = QString::asprintf("%dx%d [%d bytes]", w, h, static_cast<int>(n));
        else if (n < 1000000)
            text = QString::asprintf("%dx%d [%d Kb]", w, h, static_cast<int>(n / 1024));
        else if (n < 1000000000)
            text = QString::asprintf("%dx%d [%.3g Mb]", w, h, static_cast<double>(n) / 1048576.0);
        else
            text = QString::asprintf("%dx%d [%.3g Gb]", w, h, static_cast<double>(n) / 1073741824.0);
    }
    statusBar_->setImageSizeInfo(text);
}

void SVXImageWidgetMediator::updateZoomInfo()
{
    if (!statusBar_) return;
    // A factor of 0.5 reads 50% and 2 reads 200%, padded to three digits.
    statusBar_->setZoomInfo(getImageProxy().hasImage()
                                ? QString::asprintf("%3.0f%%", 100.0 * static_cast<double>(canvas_->getZoomFactor()))
                                : QString());
}

bool SVXImageWidgetMediator::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the event before the canvas does, but the widget already has its new size.
    // followSize() may change zoom and origin, which the updates below read, so it has to come
    // first.
    if (watched == canvas_ && event->type() == QEvent::Resize) {
        // The canvas's own geometry first, then what follows from it.
        canvas_->followSize();
        if (getImageProxy().hasImage()) {
            updateScrollBars();
            updateZoomInfo();
            updateActions();
            notifyViewChange();
        }
    }
    // Lets the event go on, as the canvas still needs it for its own resize handling.
    return false;
}
