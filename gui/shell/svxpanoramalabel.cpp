/*
 * Shows a slice's name over its depth and marks selection by changing the frame's own font and
 * palette, which the two child labels inherit.
 */
#include "gui/shell/svxpanoramalabel.h"

#include <optional>

#include <QtGui/QPalette>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "stack/stackslice.h"

namespace {

QLabel* newLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Keeps a name that looks like markup from being rendered as such.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace

SVXPanoramaLabel::SVXPanoramaLabel(QWidget* parent)
    : QFrame(parent), name_(newLabel(QStringLiteral("<nameLabel>"), this)),
      depth_(newLabel(QStringLiteral("<depthLabel>"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(name_);
    layout->addWidget(depth_);
    setMaximumWidth(256);
    setFocusPolicy(Qt::StrongFocus);
}

// The texts are copies made now; a renamed or moved slice needs another call. A depth of
// 12.3456789 reads 12.3457.
void SVXPanoramaLabel::setSlice(const StackSlice& slice)
{
    name_->setText(QStringLiteral("Slice: ") + QString::fromLatin1(slice.getName()));
    depth_->setText(QStringLiteral("Depth: ") + QString::number(slice.getAbsolutePosition(), 'g', 6));
}

void SVXPanoramaLabel::setSelected(bool on)
{
    // The background of an unselected label, as the first label ever (un)selected had it.
    static std::optional<QColor> background;
    // Read before the palette is changed below, or a first call with on set would record the grey.
    if (!background) background = name_->palette().color(QPalette::Window);
    QFont font = this->font();
    font.setBold(on);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::All, backgroundRole(), on ? QColor(128, 128, 128) : *background);
    setPalette(palette);
    // Without this a child widget does not fill its background, and the grey would not appear.
    setAutoFillBackground(true);
}
