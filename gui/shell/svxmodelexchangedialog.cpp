/*
 * Builds the transfer window: two mirrored columns in a frame, arrow buttons between them and
 * Close below. It creates the widgets, hands them to the mediator, and lets initialize fill the
 * stack lists; selecting and copying are then the mediator's work. The window itself only restores
 * its place from the settings and writes it back as it is moved or resized.
 */
#include "gui/shell/svxmodelexchangedialog.h"

#include <QtCore/QSettings>
#include <QtGui/QGuiApplication>
#include <QtGui/QMoveEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxstacklistwidget.h"
#include "gui/shell/svxmodelexchangedialogmediator.h"

namespace {

// Shared by the constructor and the event handlers; a changed key loses the place users have
// stored.
const QString posKey = QStringLiteral("modelTransferDialog/pos");
const QString sizeKey = QStringLiteral("modelTransferDialog/size");

// The stretch factors 1 and 2 give the model list about twice the stack list's share of the spare
// height; the label takes only what it needs.
QVBoxLayout* sideColumn(SVXStackListWidget* stacks, QLabel* label, SVXModelListWidget* models)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    column->addWidget(stacks, 1);
    column->addWidget(label);
    column->addWidget(models, 2);
    return column;
}

} // namespace

SVXModelExchangeDialog::SVXModelExchangeDialog(QWidget* parent) : QDialog(parent)
{
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    mediator_ = new SVXModelExchangeDialogMediator(*this);
    leftStacks_ = new SVXStackListWidget(frame);
    rightStacks_ = new SVXStackListWidget(frame);
    leftModels_ = new SVXModelListWidget(frame);
    rightModels_ = new SVXModelListWidget(frame);
    leftToRight_ = new QPushButton(QStringLiteral(">"), frame);
    rightToLeft_ = new QPushButton(QStringLiteral("<"), frame);
    leftLabel_ = new QLabel(QStringLiteral("Models:"), frame);
    rightLabel_ = new QLabel(QStringLiteral("Models:"), frame);
    // The mediator puts a stack name in these labels, and plain text keeps characters such as <
    // from being read as markup.
    leftLabel_->setTextFormat(Qt::PlainText);
    rightLabel_->setTextFormat(Qt::PlainText);
    close_ = new QPushButton(QStringLiteral("Close"), this);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(5);
    middle->addStretch();
    middle->addWidget(leftToRight_);
    middle->addWidget(rightToLeft_);
    auto* columns = new QHBoxLayout(frame);
    columns->setSpacing(10);
    columns->addLayout(sideColumn(leftStacks_, leftLabel_, leftModels_));
    columns->addLayout(middle);
    columns->addLayout(sideColumn(rightStacks_, rightLabel_, rightModels_));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);

    // All widgets go in before initialize, which fills the stack lists and switches the model
    // lists and arrows off through the stored pointers.
    mediator_->setStackListWidgets(*leftStacks_, *rightStacks_);
    mediator_->setModelListWidgets(*leftModels_, *rightModels_);
    mediator_->setLeftToRightButton(*leftToRight_);
    mediator_->setRightToLeftButton(*rightToLeft_);
    mediator_->setModelLabelLeft(*leftLabel_);
    mediator_->setModelLabelRight(*rightLabel_);
    mediator_->initialize();
    setWindowTitle(QStringLiteral("Model transfer"));

    const QSettings store;
    // Used when no size is stored: a third of the primary screen each way, so 1920 x 1080 gives
    // 640 x 360.
    QSize size(0, 0);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        size = QSize(qRound(desktop.width() / 3.0), qRound(desktop.height() / 3.0));
    }
    move(store.value(posKey, QPoint(0, 0)).toPoint());
    resize(store.value(sizeKey, size).toSize());
}

// The mediator is deleted by hand, and before the base destructor deletes the child widgets. It
// therefore receives no signal from lists that are going away and does not outlive the widgets it
// points to.
SVXModelExchangeDialog::~SVXModelExchangeDialog()
{
    delete mediator_;
}

// pos() includes the window frame, as does the move() that restores it, so the window does not
// drift from one run to the next.
void SVXModelExchangeDialog::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    QSettings().setValue(posKey, pos());
}

// size() leaves the frame out, which matches the resize() in the constructor.
void SVXModelExchangeDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QSettings().setValue(sizeKey, size());
}
