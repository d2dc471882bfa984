/*
 * Turns a table of icons, texts and signals into a row of tool buttons, each of which forwards its
 * click as one of the tool bar's own signals. The tool bar does no work itself: whoever connects
 * to those signals does. The video button is also kept apart, so that its state can be changed
 * after a click.
 */
#include "gui/rendering/svxrenderingtoolbar.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

#include "gui/framework/svxconfiguration.h"
#include "gui/rendering/svxrenderingicons.h"

SVXRenderingToolbar::SVXRenderingToolbar(QWidget* parent) : QFrame(parent), videoButton_(nullptr)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // The order of the rows is the order on screen. A null text or tip is left unset, and the
    // member pointer names the signal that the button's click emits.
    const struct {
        const char* const* picture;
        const char* text;
        const char* tip;
        bool autoRaise;
        void (SVXRenderingToolbar::*signal)();
    } buttons[] = {
        {home_xpm, nullptr, "Reset transformations", true, &SVXRenderingToolbar::homeClicked},
        {dice_xpm, nullptr, "Start/stop random rotation", true, &SVXRenderingToolbar::randClicked},
        {snapshot_xpm, nullptr, "Snapshot", true, &SVXRenderingToolbar::snapshotClicked},
        {camera_xpm, nullptr, "Video start", true, &SVXRenderingToolbar::videoStartClicked},
        {left_xpm, "P", nullptr, false, &SVXRenderingToolbar::previousStackClicked},
        {right_xpm, "N", nullptr, false, &SVXRenderingToolbar::nextStackClicked},
    };
    for (const auto& entry : buttons) {
        auto* button = new QToolButton(this);
        button->setIcon(QIcon(QPixmap(entry.picture)));
        if (entry.text) button->setText(QString::fromLatin1(entry.text));
        if (entry.tip) button->setToolTip(QString::fromLatin1(entry.tip));
        button->setAutoRaise(entry.autoRaise);
        button->setIconSize(SVXConfiguration::toolBarIconSize);
        connect(button, &QToolButton::clicked, this, entry.signal);
        layout->addWidget(button);
        if (entry.signal == &SVXRenderingToolbar::videoStartClicked) videoButton_ = button;
    }
    layout->addStretch();
    // Connected after the loop's forwarding, and Qt runs connections in the order they were made,
    // so a click emits videoStartClicked before recClicked runs. The pointer comes from the
    // videoStartClicked row alone; without that row it stays null, while videoButton()
    // dereferences it.
    connect(videoButton_, &QToolButton::clicked, this, &SVXRenderingToolbar::recClicked);
    setMinimumSize(minimumSizeHint());
}

void SVXRenderingToolbar::recClicked() { videoButton_->setCheckable(false); }
