/*
 * Builds the recording dialog and switches its buttons between idle and recording; it records
 * nothing itself. Clicks on Record and Stop leave as videoStartClicked and videoStopClicked, and a
 * changed rate as frameChanged, while SVXRenderingVideo does the work and reports progress through
 * setFrameRecord. Record and Stop are enabled in turn, and Cancel stays usable in both states.
 */
#include "render/svxcreatevideodialog.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/qinputbox.h"

SVXCreateVideoDialog::SVXCreateVideoDialog(QWidget* parent) : QDialog(parent)
{
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(10, 10, 10, 10);
    panelLayout->setSpacing(10);

    auto* rateGroup = new QGroupBox(tr("Frame per seconds"), panel);
    auto* rateLayout = new QVBoxLayout(rateGroup);
    rateLayout->setContentsMargins(2, 2, 2, 2);
    rateLayout->setSpacing(5);
    frameRate_ = new QInputBox(QString(), rateGroup, 15, 30, tr(" fps"));
    // Set before frameChanged is connected below, so this first value is not announced;
    // SVXRenderingVideo reads it with getFrame.
    frameRate_->setValue(20);
    rateLayout->addWidget(frameRate_);
    panelLayout->addWidget(rateGroup);

    auto* infoGroup = new QGroupBox(tr("Informations"), panel);
    auto* infoLayout = new QGridLayout(infoGroup);
    infoLayout->setContentsMargins(2, 2, 2, 2);
    infoLayout->setSpacing(5);
    frames_ = new QLabel(QStringLiteral("0"), infoGroup);
    duration_ = new QLabel(QStringLiteral("0"), infoGroup);
    infoLayout->addWidget(new QLabel(tr("Number of frames: "), infoGroup), 1, 0);
    infoLayout->addWidget(frames_, 1, 1);
    infoLayout->addWidget(new QLabel(tr(" duration (seconds): "), infoGroup), 2, 0);
    infoLayout->addWidget(duration_, 2, 1);
    panelLayout->addWidget(infoGroup);

    record_ = new QPushButton(tr(" Record "), this);
    record_->setDefault(true);
    record_->setFocusPolicy(Qt::StrongFocus);
    stop_ = new QPushButton(tr(" Stop "), this);
    stop_->setDefault(true);
    stop_->setEnabled(false);
    cancel_ = new QPushButton(tr(" Cancel "), this);
    cancel_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    buttons->addWidget(cancel_);
    buttons->addWidget(record_);
    buttons->addWidget(stop_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(panel);
    layout->addLayout(buttons);

    // Escape and the window's close button end in reject too, so the owner need only watch
    // rejected.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Qt runs slots in the order they were connected, so the owner's handler finishes before the
    // buttons switch: after Stop, Record returns only once the save dialog and the encoding are
    // over.
    connect(record_, &QPushButton::clicked, this, &SVXCreateVideoDialog::videoStartClicked);
    connect(record_, &QPushButton::clicked, this, &SVXCreateVideoDialog::startClicked);
    connect(stop_, &QPushButton::clicked, this, &SVXCreateVideoDialog::videoStopClicked);
    connect(stop_, &QPushButton::clicked, this, &SVXCreateVideoDialog::stopClicked);
    connect(frameRate_, &QInputBox::valueChanged, this, &SVXCreateVideoDialog::frameChanged);

    setWindowTitle(tr("Create Video Dialog"));
    setModal(false);
}

int SVXCreateVideoDialog::getFrame() const { return frameRate_->getValue(); }

void SVXCreateVideoDialog::setFrameRecord(int n)
{
    frames_->setNum(n);
    // Whole-number division: 50 frames at 20 per second show 2. The rate must not be 0.
    duration_->setNum(n / getFrame());
}

void SVXCreateVideoDialog::startClicked()
{
    record_->setEnabled(false);
    stop_->setEnabled(true);
    cancel_->setEnabled(true);
    frames_->setNum(0);
    duration_->setNum(0);
    // Works only after Stop is enabled, as a disabled button cannot take the focus.
    stop_->setFocus();
}

void SVXCreateVideoDialog::stopClicked()
{
    record_->setEnabled(true);
    // The focus moves before Stop is disabled, as Qt would otherwise hand it on in tab order.
    cancel_->setFocus();
    stop_->setEnabled(false);
    cancel_->setEnabled(true);
}
