/*
 * Holds one slice and turns it into a live view on demand. While no view exists, setSlice() and
 * setCanvasMode() only record their value; load() makes the view, hands it the recorded mode, the
 * panorama server and the slice, and sets loaded_. emptyView() undoes the last part, so clear()
 * and setSlice() leave an empty view for reuse, while unload() drops it.
 */
#include "gui/shell/svxpanoramacanvas.h"

#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxstack.h"
#include "gui/views/svxslicewidget.h"
#include "stack/stackslice.h"

SVXPanoramaCanvas::SVXPanoramaCanvas(QWidget* parent)
    : QFrame(parent), layout_(new QVBoxLayout(this)), view_(nullptr), slice_(nullptr), mode_(AllgroundMode),
      loaded_(false)
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setContentsMargins(1, 1, 1, 1);
    // Must follow the frame settings, as frameWidth() is added on both sides: 256 with a frame of
    // 1 gives 258.
    setThumbnailSize(QSize(256, 256));
    setFocusPolicy(Qt::StrongFocus);
}

void SVXPanoramaCanvas::setSlice(StackSlice& slice)
{
    if (&slice == slice_) return;
    emptyView();
    slice_ = &slice;
}

void SVXPanoramaCanvas::setCanvasMode(CanvasMode mode)
{
    mode_ = mode;
    if (!view_) return;
    switch (mode) {
    case BackgroundMode:
        view_->setBackgroundMode();
        break;
    case ForegroundMode:
        view_->setForegroundMode();
        break;
    default:
        view_->setAllgroundMode();
        break;
    }
}

void SVXPanoramaCanvas::clear()
{
    emptyView();
    slice_ = nullptr;
}

void SVXPanoramaCanvas::emptyView()
{
    if (view_ && loaded_) {
        view_->clear();
        view_->removeImageServer();
    }
    loaded_ = false;
}

void SVXPanoramaCanvas::unload()
{
    if (!view_) return;
    emptyView();
    SVXSliceWidget* view = view_;
    // Reset before the deletion happens, so a load() in between makes a new view; the old one,
    // hidden, takes no layout space.
    view_ = nullptr;
    view->hide();
    view->deleteLater();
}

void SVXPanoramaCanvas::setThumbnailSize(const QSize& size)
{
    setFixedSize(size + QSize(2 * frameWidth(), 2 * frameWidth()));
}

void SVXPanoramaCanvas::load()
{
    if (loaded_ || !slice_) return;
    // Null for a slice without a stack or in one of another type; loaded_ then stays false and a
    // later load() tries again.
    auto* stack = dynamic_cast<SVXStack*>(slice_->getStack());
    // A slice without an image has nothing to show.
    if (!stack || slice_->isEmpty()) return;
    if (!view_) {
        view_ = new SVXSliceWidget(this);
        view_->initialize();
        view_->setActionsEnabled(false);
        view_->setScrollBarVisible(false);
        layout_->addWidget(view_);
        setCanvasMode(mode_);
        view_->show();
    }
    view_->setImageServer(stack->getPanoramaImageServer());
    view_->setSlice(*slice_);
    loaded_ = true;
}
