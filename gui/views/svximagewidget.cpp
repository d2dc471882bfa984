/*
 * Assembles an image view from its canvas, scroll bars and mediator and forwards most later calls
 * to the mediator. The constructor only sets null pointers, because a virtual factory called there
 * could not reach a subclass; initialize does the building and must run before any forwarding
 * call. Tool bar, status bar and slider are handed on only there, so registering them later has no
 * effect on the mediator.
 */
#include "gui/views/svximagewidget.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollBar>

#include "gui/views/svximagewidgetcanvas.h"
#include "gui/views/svximagewidgetmediator.h"
#include "gui/views/svximagewidgetstatusbar.h"

SVXImageWidget::SVXImageWidget(QWidget* parent)
    : QWidget(parent), mediator_(nullptr), canvas_(nullptr), horizontal_(nullptr), vertical_(nullptr),
      toolBar_(nullptr), statusBar_(nullptr), slider_(nullptr)
{
}

SVXImageWidget::~SVXImageWidget()
{
    // Goes first, while the scroll bars still exist: as children they are deleted later, by the
    // QWidget destructor. Null if initialize never ran.
    delete mediator_;
}

SVXImageWidgetCanvas* SVXImageWidget::newCanvas() { return new SVXImageWidgetCanvas(this); }

SVXImageWidgetMediator* SVXImageWidget::newMediator() { return new SVXImageWidgetMediator(*this); }

SVXImageWidgetStatusBar* SVXImageWidget::newStatusBar() { return new SVXImageWidgetStatusBar; }

void SVXImageWidget::initialize()
{
    canvas_ = newCanvas();
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    horizontal_->setFixedHeight(16);
    vertical_ = new QScrollBar(Qt::Vertical, this);
    vertical_->setFixedWidth(16);

    mediator_ = newMediator();
    mediator_->setCanvas(*canvas_);
    mediator_->setScrollBars(*horizontal_, *vertical_);
    if (statusBar_) mediator_->setStatusBar(*statusBar_);
    if (toolBar_) mediator_->setToolBar(*toolBar_);
    if (slider_) mediator_->setBlackWhiteDoubleSlider(*slider_);
    // Only after the mediator has received all its parts.
    mediator_->initialize();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(canvas_, 1);
    left->addWidget(horizontal_);
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(vertical_, 1);
    // As high as the horizontal bar, so the vertical bar ends level with the canvas.
    right->addSpacing(16);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    // A top-level view deletes itself when closed, so it must be created with new.
    if (!parentWidget()) {
        setAttribute(Qt::WA_DeleteOnClose);
        resize(300, 400);
    }
}

void SVXImageWidget::setActionsEnabled(bool on) { mediator_->setActionsEnabled(on); }

void SVXImageWidget::setScrollBarVisible(bool on)
{
    horizontal_->setVisible(on);
    vertical_->setVisible(on);
}

void SVXImageWidget::setImageServer(SVXImageServer& server) { mediator_->setImageServer(server); }

SVXImageServer& SVXImageWidget::getImageServer() { return mediator_->getImageServer(); }

void SVXImageWidget::removeImageServer() { mediator_->removeImageServer(); }

void SVXImageWidget::clear() { mediator_->clear(); }

void SVXImageWidget::notifyViewChange(const QRect& view) { emit viewChanged(view); }
