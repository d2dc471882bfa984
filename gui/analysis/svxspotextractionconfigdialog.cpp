/*
 * Frames the channel selector and the settings editor in one window and passes calls on to them.
 * The dialog holds no settings of its own: setConfig and setChannel fill the two child widgets,
 * and getConfig and getChannel read them back. A caller sets both, runs the dialog, and reads the
 * values once it was accepted; nothing is extracted here.
 */
#include "gui/analysis/svxspotextractionconfigdialog.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/analysis/svxspotextractionconfigeditor.h"
#include "gui/framework/svxchanneleditor.h"

SVXSpotExtractionConfigDialog::SVXSpotExtractionConfigDialog() : QDialog(nullptr)
{
    setWindowTitle(QStringLiteral("Find spots"));
    auto* layout = new QVBoxLayout(this);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(5, 5, 5, 5);
    frameLayout->setSpacing(5);
    channel_ = new SVXChannelEditor(frame);
    editor_ = new SVXSpotExtractionConfigEditor(frame);
    frameLayout->addWidget(channel_);
    frameLayout->addWidget(editor_);
    layout->addWidget(frame);

    // Created without a parent; addLayout below hands it to the main layout, which then owns it.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* run = new QPushButton(QStringLiteral("&Run"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(run);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Both buttons just end the dialog; the result code of exec() tells the caller whether to read
    // the settings.
    connect(run, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

SVXSpotExtractionConfigDialog::~SVXSpotExtractionConfigDialog() = default;

void SVXSpotExtractionConfigDialog::setConfig(const SVXSpotExtractionConfig& config) { editor_->setConfig(config); }

SVXSpotExtractionConfig SVXSpotExtractionConfigDialog::getConfig() const { return editor_->getConfig(); }

void SVXSpotExtractionConfigDialog::setChannel(const ImageColorContent& content) { channel_->setChannel(content); }

int SVXSpotExtractionConfigDialog::getChannel() const { return channel_->getChannel(); }

void SVXSpotExtractionConfigDialog::enableChannelSelector(bool on) { channel_->setEnabled(on); }
