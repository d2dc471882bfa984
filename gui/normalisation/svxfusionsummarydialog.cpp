/*
 * Builds a small window around a text view and restores the place and size it had last time. Every
 * move or resize event writes the new geometry to the settings at once, so nothing has to be saved
 * on closing, and the next dialog constructed reads it back.
 */
#include "gui/normalisation/svxfusionsummarydialog.h"

#include <QtCore/QSettings>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString posKey = QStringLiteral("fusionSummaryDialog/pos");
const QString sizeKey = QStringLiteral("fusionSummaryDialog/size");

} // namespace

SVXFusionSummaryDialog::SVXFusionSummaryDialog(QWidget* parent) : QDialog(parent)
{
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    text_ = new QTextEdit(frame);
    text_->setReadOnly(true);
    // Long lines of the log (its notes on stacks) wrap at the view's width.
    text_->setLineWrapMode(QTextEdit::WidgetWidth);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(text_);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    // Fixed at its preferred size, the button is not stretched across the row by the layout.
    ok_->setFixedSize(ok_->sizeHint());
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    const QSettings settings;
    // Without stored values, as on a first run, the placement and size are left to Qt.
    if (settings.contains(posKey)) move(settings.value(posKey).toPoint());
    if (settings.contains(sizeKey)) resize(settings.value(sizeKey).toSize());
    setModal(false);
}

void SVXFusionSummaryDialog::setLog(const QString& log) { text_->setHtml(log); }

void SVXFusionSummaryDialog::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // pos() includes the window frame, as move() expects, so the stored point restores the same
    // place.
    QSettings().setValue(posKey, pos());
}

void SVXFusionSummaryDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QSettings().setValue(sizeKey, size());
}
