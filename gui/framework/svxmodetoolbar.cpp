/*
 * Builds a row of three checkable buttons and turns each click into modeClicked() with the
 * matching CanvasMode. A table in the constructor ties picture, tool tip and slot together, and
 * each slot does no more than emit its mode. The button group keeps one button down; the current
 * mode is stored nowhere else.
 */
#include "gui/framework/svxmodetoolbar.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

#include "gui/framework/svxconfiguration.h"

namespace {

// Pictures of the buttons, 24 x 24.
const char* const modebgfg_xpm[] = {
    "24 24 9 1",
    "  c None",
    ". c #000000",
    "a c #404040",
    "b c #606060",
    "c c #808080",
    "d c #A0A0A0",
    "e c #C0C0C0",
    "f c #E0E0E0",
    "r c #FF0000",
    "                        ",
    "                        ",
    "                        ",
    "  ....................  ",
    "  .aaaabbbbbbccccccdd.  ",
    "  .aaabbbbbbccccccddd.  ",
    "  .aabbbbbbrrrcccdddd.  ",
    "  .abbbbrrrrrrrrrdddd.  ",
    "  .bbbbrrrcccccrrrddd.  ",
    "  .bbbrrccccccdddrrde.  ",
    "  .bbbrccccccdddddree.  ",
    "  .bbrrcccccddddddrre.  ",
    "  .bbrrccccdddddderre.  ",
    "  .bcrrcccddddddeerre.  ",
    "  .cccrccddddddeeeree.  ",
    "  .cccrrddddddeeerref.  ",
    "  .ccccrrrdddeerrreff.  ",
    "  .cccddrrrrrrrrrefff.  ",
    "  .ccddddddrrreeeffff.  ",
    "  .cddddddeeeeeefffff.  ",
    "  ....................  ",
    "                        ",
    "                        ",
    "                        "
};

// The first string gives width, height, number of colours and characters per pixel. Here 8 colour
// lines and then 24 rows of 24 characters must follow, so adding a colour means changing the count
// as well.
const char* const modebg_xpm[] = {
    "24 24 8 1",
    "  c None",
    ". c #000000",
    "a c #404040",
    "b c #606060",
    "c c #808080",
    "d c #A0A0A0",
    "e c #C0C0C0",
    "f c #E0E0E0",
    "                        ",
    "                        ",
    "                        ",
    "  ....................  ",
    "  .aaaabbbbbbccccccdd.  ",
    "  .aaabbbbbbccccccddd.  ",
    "  .aabbbbbbccccccdddd.  ",
    "  .abbbbbbccccccddddd.  ",
    "  .bbbbbbccccccdddddd.  ",
    "  .bbbbbccccccdddddde.  ",
    "  .bbbbccccccddddddee.  ",
    "  .bbbccccccddddddeee.  ",
    "  .bbccccccddddddeeee.  ",
    "  .bccccccddddddeeeee.  ",
    "  .ccccccddddddeeeeee.  ",
    "  .cccccddddddeeeeeef.  ",
    "  .ccccddddddeeeeeeff.  ",
    "  .cccddddddeeeeeefff.  ",
    "  .ccddddddeeeeeeffff.  ",
    "  .cddddddeeeeeefffff.  ",
    "  ....................  ",
    "                        ",
    "                        ",
    "                        "
};

// The colour "None" is transparent, so just the red ring is drawn and the button's background
// shows through.
const char* const modefg_xpm[] = {
    "24 24 2 1",
    "  c None",
    "r c #FF0000",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "           rrr          ",
    "        rrrrrrrrr       ",
    "       rrr     rrr      ",
    "      rr         rr     ",
    "      r           r     ",
    "     rr           rr    ",
    "     rr           rr    ",
    "     rr           rr    ",
    "      r           r     ",
    "      rr         rr     ",
    "       rrr     rrr      ",
    "        rrrrrrrrr       ",
    "           rrr          ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        "
};

} // namespace

SVXModeToolBar::SVXModeToolBar(QWidget* parent) : QFrame(parent), group_(new QButtonGroup(this))
{
    // Registers the type by name so that modeClicked() can also be delivered through queued
    // connections, which have to copy the argument.
    qRegisterMetaType<CanvasMode>("CanvasMode");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // In an exclusive group, a click on the button that is down leaves it down, so there is always
    // a choice once one has been checked.
    group_->setExclusive(true);
    // The order of the entries is the order of the buttons from left to right, and the first entry
    // is also the initial choice.
    const struct {
        const char* const* picture;
        const char* tip;
        void (SVXModeToolBar::*slot)();
    } buttons[] = {{modebgfg_xpm, "Show images and items", &SVXModeToolBar::bgfgClicked},
                   {modebg_xpm, "Show images only", &SVXModeToolBar::bgClicked},
                   {modefg_xpm, "Show items only", &SVXModeToolBar::fgClicked}};
    for (const auto& entry : buttons) {
        auto* button = new QToolButton(this);
        button->setIcon(QIcon(QPixmap(entry.picture)));
        button->setIconSize(SVXConfiguration::toolBarIconSize);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolTip(QString::fromLatin1(entry.tip));
        group_->addButton(button);
        layout->addWidget(button);
        // clicked comes from a click and not from setChecked(), unlike toggled. Its bool argument
        // is dropped, as the slots take none.
        connect(button, &QToolButton::clicked, this, entry.slot);
    }
    // This emits no modeClicked(), so a receiver has to start out showing images and items by
    // itself.
    group_->buttons().first()->setChecked(true);
    layout->addStretch();
    // Comes last because the hint is computed from the layout, which must already hold the
    // buttons.
    setMinimumSize(minimumSizeHint());
}

SVXModeToolBar::~SVXModeToolBar() = default;

// Calling this or one of the next two slots directly emits the mode but does not press the button.
void SVXModeToolBar::bgfgClicked() { emit modeClicked(AllgroundMode); }

void SVXModeToolBar::bgClicked() { emit modeClicked(BackgroundMode); }

void SVXModeToolBar::fgClicked() { emit modeClicked(ForegroundMode); }
