/*
 * Maps the colour content of images to one of four radio buttons and the checked button back to a
 * channel number. The content also decides whether the user may change the choice.
 */
#include "gui/framework/svxchanneleditor.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

SVXChannelEditor::SVXChannelEditor(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    selector_ = new QGroupBox(QStringLiteral("Channel selector "), this);
    selector_->setEnabled(false);
    layout->addWidget(selector_);
    auto* buttons = new QVBoxLayout(selector_);
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    intensity_ = new QRadioButton(QStringLiteral("Intensity"), selector_);
    red_ = new QRadioButton(QStringLiteral("Red channel"), selector_);
    green_ = new QRadioButton(QStringLiteral("Green channel"), selector_);
    blue_ = new QRadioButton(QStringLiteral("Blue channel"), selector_);
    // The buttons share selector_ as parent, so Qt's auto-exclusion unchecks the others when one
    // is checked.
    for (QRadioButton* button : {intensity_, red_, green_, blue_}) buttons->addWidget(button);
}

SVXChannelEditor::~SVXChannelEditor() = default;

void SVXChannelEditor::setChannel(const ImageColorContent& content)
{
    QRadioButton* checked = nullptr;
    bool open = false;
    switch (content) {
    case COLOR_CONTENT_GRAY:
        checked = intensity_;
        break;
    case COLOR_CONTENT_RED:
        checked = red_;
        break;
    case COLOR_CONTENT_GREEN:
        checked = green_;
        break;
    case COLOR_CONTENT_BLUE:
        checked = blue_;
        break;
    case COLOR_CONTENT_COLOR:
    case COLOR_CONTENT_UNDEFINED:
        checked = intensity_;
        open = true;
        break;
    default:
        // Any other content leaves both the checked button and the enabled state as they were.
        return;
    }
    selector_->setEnabled(open);
    checked->setChecked(true);
}

// Gives 0 also while no button is checked, as before the first setChannel().
int SVXChannelEditor::getChannel() const
{
    if (red_->isChecked()) return 1;
    if (green_->isChecked()) return 2;
    if (blue_->isChecked()) return 3;
    return 0;
}

// Hides QWidget::setEnabled(), which is not virtual: a call through a QWidget pointer disables the
// whole editor instead.
void SVXChannelEditor::setEnabled(bool enabled) { selector_->setEnabled(enabled); }
