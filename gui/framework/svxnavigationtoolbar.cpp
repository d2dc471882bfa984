/*
 * Builds a row of four push buttons for stepping through slices and passes each click on as a
 * signal of its own. The tool bar keeps no slice number and no range: it emits the same signal at
 * either end of a stack, and the receiver has to decide whether there is a slice to go to. A table
 * in the constructor ties each picture to its tool tip and signal.
 */
#include "gui/framework/svxnavigationtoolbar.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

#include "gui/framework/svxconfiguration.h"

namespace {

// Pictures of the buttons, 24 x 24.
const char* const top_xpm[] = {
    "24 24 3 1",
    "  c None",
    ". c #000000",
    "b c #606060",
    "                        ",
    "                        ",
    "                        ",
    "   ..................   ",
    "   ..................   ",
    "                        ",
    "                        ",
    "           ..           ",
    "           ..           ",
    "          .bb.          ",
    "         .bbbb.         ",
    "        .bbbbbb.        ",
    "        .bbbbbb.        ",
    "       .bbbbbbbb.       ",
    "      .bbbbbbbbbb.      ",
    "     .bbbbbbbbbbbb.     ",
    "     .bbbbbbbbbbbb.     ",
    "    .bbbbbbbbbbbbbb.    ",
    "   .bbbbbbbbbbbbbbbb.   ",
    "  ....................  ",
    "                        ",
    "                        ",
    "                        ",
    "                        "
};

// The same triangle as in top_xpm, without the bar: the bar marks a jump to the end, its absence a
// single step. The header announces three colours, and three colour lines follow before the 24
// pixel rows.
const char* const up_xpm[] = {
    "24 24 3 1",
    "  c None",
    ". c #000000",
    "b c #606060",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "           ..           ",
    "           ..           ",
    "          .bb.          ",
    "         .bbbb.         ",
    "        .bbbbbb.        ",
    "        .bbbbbb.        ",
    "       .bbbbbbbb.       ",
    "      .bbbbbbbbbb.      ",
    "     .bbbbbbbbbbbb.     ",
    "     .bbbbbbbbbbbb.     ",
    "    .bbbbbbbbbbbbbb.    ",
    "   .bbbbbbbbbbbbbbbb.   ",
    "  ....................  ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        "
};

// The triangle points down here, for the step to the previous slice.
const char* const down_xpm[] = {
    "24 24 3 1",
    "  c None",
    ". c #000000",
    "b c #606060",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "  ....................  ",
    "   .bbbbbbbbbbbbbbbb.   ",
    "    .bbbbbbbbbbbbbb.    ",
    "     .bbbbbbbbbbbb.     ",
    "     .bbbbbbbbbbbb.     ",
    "      .bbbbbbbbbb.      ",
    "       .bbbbbbbb.       ",
    "        .bbbbbb.        ",
    "        .bbbbbb.        ",
    "         .bbbb.         ",
    "          .bb.          ",
    "           ..           ",
    "           ..           ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        ",
    "                        "
};

// The bar lies below the triangle, at the end the jump leads to, as it lies above it in top_xpm.
const char* const bottom_xpm[] = {
    "24 24 3 1",
    "  c None",
    ". c #000000",
    "b c #606060",
    "                        ",
    "                        ",
    "                        ",
    "  ....................  ",
    "   .bbbbbbbbbbbbbbbb.   ",
    "    .bbbbbbbbbbbbbb.    ",
    "     .bbbbbbbbbbbb.     ",
    "     .bbbbbbbbbbbb.     ",
    "      .bbbbbbbbbb.      ",
    "       .bbbbbbbb.       ",
    "        .bbbbbb.        ",
    "        .bbbbbb.        ",
    "         .bbbb.         ",
    "          .bb.          ",
    "           ..           ",
    "           ..           ",
    "                        ",
    "                        ",
    "                        ",
    "   ..................   ",
    "   ..................   ",
    "                        ",
    "                        ",
    "                        "
};

} // namespace

// The buttons are children of the tool bar and are deleted with it, so no pointers to them are
// kept.
SVXNavigationToolBar::SVXNavigationToolBar(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // The entries run from left to right as last, next, previous, first. Up means a higher slice:
    // the upward triangles go with nextClicked() and lastClicked(), the downward ones with the
    // other two. Picture, tip and signal of an entry have to be changed together.
    const struct {
        const char* const* picture;
        const char* tip;
        void (SVXNavigationToolBar::*signal)();
    } buttons[] = {{top_xpm, "Last slice", &SVXNavigationToolBar::lastClicked},
                   {up_xpm, "Upper slice", &SVXNavigationToolBar::nextClicked},
                   {down_xpm, "Lower slice", &SVXNavigationToolBar::previousClicked},
                   {bottom_xpm, "First slice", &SVXNavigationToolBar::firstClicked}};
    for (const auto& entry : buttons) {
        auto* button = new QToolButton(this);
        // QPixmap reads the XPM strings directly. A pixmap needs a running GUI application, so the
        // conversion happens here and the static data stays plain text.
        button->setIcon(QIcon(QPixmap(entry.picture)));
        button->setIconSize(SVXConfiguration::toolBarIconSize);
        button->setAutoRaise(true);
        button->setToolTip(QString::fromLatin1(entry.tip));
        layout->addWidget(button);
        // Connects signal to signal, with no slot between; the bool that clicked carries is
        // dropped, as the target takes no argument. The buttons are not checkable, so each click
        // is a separate event with no state left behind.
        connect(button, &QToolButton::clicked, this, entry.signal);
    }
    // The stretch takes up the spare width, which keeps the buttons together at the left.
    layout->addStretch();
    // Set once the layout is filled, so that the minimum size has room for all the buttons.
    setMinimumSize(minimumSizeHint());
}

SVXNavigationToolBar::~SVXNavigationToolBar() = default;
