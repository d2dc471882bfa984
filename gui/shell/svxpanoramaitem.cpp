#include "gui/shell/svxpanoramaitem.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextDocument>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include "foundation/lengthunit.h"
#include "gui/framework/svxpreferences.h"
#include "gui/shell/svxpanoramacanvas.h"
#include "gui/shell/svxpanoramalabel.h"
#include "imaging/imagesource.h"
#include "stack/stack.h"
#include "stack/stackslice.h"

SVXPanoramaItem::SVXPanoramaItem(QWidget* parent)
    : QFrame(parent), canvas_(new SVXPanoramaCanvas(this)), label_(new SVXPanoramaLabel(this)), selected_(false)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(10);
    layout->addWidget(canvas_);
    layout->addWidget(label_);
    canvas_->installEventFilter(this);
    label_->installEventFilter(this);
    label_->setFixedWidth(canvas_->width());
    label_->setVisible(SVXPreferences::isPanoramaLabelEnabled());
    resize(minimumSizeHint());
    setSelected(false);
}

void SVXPanoramaItem::setSelected(bool on)
{
    selected_ = on;
    setFrameStyle(QFrame::Panel | (on ? QFrame::Sunken : QFrame::Raised));
    label_->setSelected(on);
}

QString SVXPanoramaItem::toolTipText(const StackSlice& slice)
{
    const Stack* stack = slice.getStack();
    const int index = stack ? stack->findSlice(&slice) : -1;
    int width = 0;
    int height = 0;
    if (!slice.isEmpty()) {
        width = slice.getImageSource().getSize2();
        height = slice.getImageSource().getSize1();
    }
    const QString unit = stack ? QString::fromStdString(stack->getLengthUnit().symbol()) : QString();
    const auto number = [](double value) { return QString::number(value, 'g', 6); };
    const PixelCalibration& calibration = slice.getPixelCalibration();
    return QStringLiteral("#") + QString::number(index + 1) + QStringLiteral(" - ") +
           QString::fromLatin1(slice.getName()) + QLatin1Char('\n') + QString::number(width) +
           QStringLiteral(" x ") + QString::number(height) + QStringLiteral(" pixels") + QLatin1Char('\n') +
           number(static_cast<double>(width) * calibration.getPixelWidth()) + QStringLiteral(" x ") +
           number(static_cast<double>(height) * calibration.getPixelHeight()) + QLatin1Char(' ') + unit +
           QStringLiteral("\nDepth = ") + number(slice.getAbsolutePosition()) + QLatin1Char(' ') + unit;
}

void SVXPanoramaItem::setSlice(StackSlice& slice)
{
    canvas_->setSlice(slice);
    label_->setSlice(slice);
    setToolTip(toolTipText(slice));
}

StackSlice* SVXPanoramaItem::getSlice() const { return canvas_->getSlice(); }

void SVXPanoramaItem::clear() { canvas_->clear(); }

void SVXPanoramaItem::setCanvasMode(CanvasMode mode) { canvas_->setCanvasMode(mode); }

void SVXPanoramaItem::setThumbnailSize(QSize size)
{
    canvas_->setThumbnailSize(size);
    label_->setFixedWidth(canvas_->width());
    resize(minimumSizeHint());
}

void SVXPanoramaItem::setLabelEnabled(bool on)
{
    label_->setVisible(on);
    resize(minimumSizeHint());
}

// A slice name that looks like markup is shown as the text it is.
bool SVXPanoramaItem::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && Qt::mightBeRichText(toolTip())) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QString text = toolTip().toHtmlEscaped();
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        QToolTip::showText(help->globalPos(), QStringLiteral("<p style='white-space:pre'>") + text +
                                                  QStringLiteral("</p>"), this);
        return true;
    }
    return QFrame::event(event);
}

bool SVXPanoramaItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != canvas_ && watched != label_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::KeyPress:
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    default:
        return false;
    }
}

void SVXPanoramaItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (event->type() == QEvent::MouseButtonDblClick)
        emit activated(*this);
    else
        emit selected(*this);
}

void SVXPanoramaItem::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return)
        emit activated(*this);
    else if (event->key() == Qt::Key_Escape)
        emit deactivated(*this);
}
