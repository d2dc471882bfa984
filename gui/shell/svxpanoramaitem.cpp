/*
 * Presents one slice as a selectable thumbnail whose child widgets are made late. Each setter
 * stores its value in the item and passes it on if the children exist; build() replays the stored
 * values into new children, so setters may be called before or after it. Until then
 * minimumSizeHint() answers from a built prototype. Mouse and key events of the children come in
 * through eventFilter() and leave, like those of the item itself, as the selected, activated and
 * deactivated signals.
 */
#include "gui/shell/svxpanoramaitem.h"

#include <optional>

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
    : QFrame(parent), canvas_(nullptr), label_(nullptr), slice_(nullptr), size_(256, 256), mode_(AllgroundMode),
      labelEnabled_(SVXPreferences::isPanoramaLabelEnabled()), selected_(false)
{
    resize(minimumSizeHint());
    setSelected(false);
}

// Used for the prototype of minimumSizeHint(). build() sets canvas_ before anything asks for the
// size; the public constructor would ask first and so make another prototype, without end.
SVXPanoramaItem::SVXPanoramaItem(QWidget* parent, Built)
    : QFrame(parent), canvas_(nullptr), label_(nullptr), slice_(nullptr), size_(256, 256), mode_(AllgroundMode),
      labelEnabled_(SVXPreferences::isPanoramaLabelEnabled()), selected_(false)
{
    setSelected(false);
    build();
}

void SVXPanoramaItem::build()
{
    if (canvas_) return;
    canvas_ = new SVXPanoramaCanvas(this);
    label_ = new SVXPanoramaLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(10);
    layout->addWidget(canvas_);
    layout->addWidget(label_);
    canvas_->installEventFilter(this);
    label_->installEventFilter(this);
    canvas_->setThumbnailSize(size_);
    canvas_->setCanvasMode(mode_);
    if (slice_) {
        canvas_->setSlice(*slice_);
        label_->setSlice(*slice_);
    }
    // The canvas is wider than the thumbnail by its frame, 258 for 256, and the label follows it;
    // this fixed width replaces the label's own maximum of 256.
    label_->setFixedWidth(canvas_->width());
    label_->setSelected(selected_);
    canvas_->show();
    label_->setVisible(labelEnabled_);
    resize(minimumSizeHint());
}

SVXPanoramaCanvas& SVXPanoramaItem::getCanvas() const
{
    const_cast<SVXPanoramaItem*>(this)->build();
    return *canvas_;
}

SVXPanoramaLabel& SVXPanoramaItem::getLabel() const
{
    const_cast<SVXPanoramaItem*>(this)->build();
    return *label_;
}

// An item not yet built takes the size of a built one with the same settings, measured
// once per thumbnail size, label setting and font.
QSize SVXPanoramaItem::minimumSizeHint() const
{
    if (canvas_) return QFrame::minimumSizeHint();
    struct Measure {
        QSize size;
        bool label = false;
        QString font;
        QSize hint;
    };
    static std::optional<Measure> last;
    const QString font = this->font().key();
    if (!last || last->size != size_ || last->label != labelEnabled_ || last->font != font) {
        SVXPanoramaItem prototype(nullptr, Built{});
        // Having no parent, the prototype inherits no font from the panorama and must be given the
        // item's.
        prototype.setFont(this->font());
        prototype.setThumbnailSize(size_);
        prototype.setLabelEnabled(labelEnabled_);
        last = Measure{size_, labelEnabled_, font, prototype.minimumSizeHint()};
    }
    return last->hint;
}

void SVXPanoramaItem::setSelected(bool on)
{
    selected_ = on;
    setFrameStyle(QFrame::Panel | (on ? QFrame::Sunken : QFrame::Raised));
    if (label_) label_->setSelected(on);
}

QString SVXPanoramaItem::toolTipText(const StackSlice& slice)
{
    const Stack* stack = slice.getStack();
    // Index 0 is shown as #1, and a slice without a stack as #0.
    const int index = stack ? stack->findSlice(&slice) : -1;
    int width = 0;
    int height = 0;
    if (!slice.isEmpty()) {
        width = slice.getImageSource().getSize2();
        height = slice.getImageSource().getSize1();
    }
    const QString unit = stack ? QString::fromStdString(stack->getLengthUnit().symbol()) : QString();
    // Six significant digits: 0.12345678 comes out as 0.123457. A width of 512 pixels of 0.5 each
    // is given as 256.
    const auto number = [](double value) { return QString::number(value, 'g', 6); };
    const PixelCalibration& calibration = slice.getPixelCalibration();
    return QStringLiteral("#") + QString::number(index + 1) + QStringLiteral(" - ") +
           QString::fromLatin1(slice.getName()) + QLatin1Char('\n') + QString::number(width) +
           QStringLiteral(" x ") + QString::number(height) + QStringLiteral(" pixels") + QLatin1Char('\n') +
           number(static_cast<double>(width) * calibration.getPixelWidth()) + QStringLiteral(" x ") +
           number(static_cast<double>(height) * calibration.getPixelHeight()) + QLatin1Char(' ') + unit +
           QStringLiteral("\nDepth = ") + number(slice.getAbsolutePosition()) + QLatin1Char(' ') + unit;
}

// Given the same slice again, the canvas keeps its view while the label reads name and depth anew.
void SVXPanoramaItem::setSlice(StackSlice& slice)
{
    slice_ = &slice;
    if (!canvas_) return;
    canvas_->setSlice(slice);
    label_->setSlice(slice);
}

// QWidget::toolTip() is not virtual, so event() has to ask for this text and show it itself.
QString SVXPanoramaItem::toolTip() const { return slice_ ? toolTipText(*slice_) : QString(); }

void SVXPanoramaItem::clear()
{
    slice_ = nullptr;
    if (canvas_) canvas_->clear();
}

void SVXPanoramaItem::setCanvasMode(CanvasMode mode)
{
    mode_ = mode;
    if (canvas_) canvas_->setCanvasMode(mode);
}

void SVXPanoramaItem::setThumbnailSize(QSize size)
{
    size_ = size;
    if (canvas_) {
        canvas_->setThumbnailSize(size);
        label_->setFixedWidth(canvas_->width());
    }
    resize(minimumSizeHint());
}

void SVXPanoramaItem::setLabelEnabled(bool on)
{
    labelEnabled_ = on;
    if (label_) label_->setVisible(on);
    resize(minimumSizeHint());
}

bool SVXPanoramaItem::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QString text = toolTip();
        if (text.isEmpty()) {
            QToolTip::hideText();
            // Ignored, the event goes on to the parent widget, which may have a tool tip of its
            // own.
            event->ignore();
            return true;
        }
        // A slice name that looks like markup is shown as the text it is.
        if (Qt::mightBeRichText(text)) {
            // Escaping comes first, or the angle brackets of the line breaks put in next would be
            // escaped too.
            text = text.toHtmlEscaped();
            text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            text = QStringLiteral("<p style='white-space:pre'>") + text + QStringLiteral("</p>");
        }
        QToolTip::showText(help->globalPos(), text, this);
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
        // A press of any button is consumed here, though mousePressEvent() reacts to the left one
        // only.
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::KeyPress: {
        // Return and Escape are the item's; every other key travels on to the panorama.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Escape) return false;
        keyPressEvent(key);
        return true;
    }
    default:
        return false;
    }
}

// QWidget passes a double click on the item's own border here as well, hence the test of the type.
// The first click of a double click has already sent selected, so activated comes after it.
void SVXPanoramaItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (event->type() == QEvent::MouseButtonDblClick)
        emit activated(*this);
    else
        emit selected(*this);
}

// Keys come from the filter or, when a child ignores them, from Qt's hand-over to the parent;
// ignoring the rest here moves them one parent further.
void SVXPanoramaItem::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return)
        emit activated(*this);
    else if (event->key() == Qt::Key_Escape)
        emit deactivated(*this);
    else
        event->ignore();
}
