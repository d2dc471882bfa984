/*
 * Puts a mode tool bar and a navigation tool bar side by side and forwards their signals as its
 * own. Receivers connect to this one object and need not know the two inner bars.
 */
#include "gui/registration/svxregistrationtoolbar.h"

#include <QtWidgets/QHBoxLayout>

#include "gui/framework/svxmodetoolbar.h"
#include "gui/framework/svxnavigationtoolbar.h"

SVXRegistrationToolBar::SVXRegistrationToolBar(QWidget* parent)
    : QFrame(parent), mode_(new SVXModeToolBar(this)), navigation_(new SVXNavigationToolBar(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(10);
    layout->addWidget(mode_);
    layout->addWidget(navigation_);
    layout->addStretch();
    // Signal to signal: each click is passed on unchanged, with no slot in between.
    connect(mode_, &SVXModeToolBar::modeClicked, this, &SVXRegistrationToolBar::modeClicked);
    connect(navigation_, &SVXNavigationToolBar::firstClicked, this, &SVXRegistrationToolBar::firstClicked);
    connect(navigation_, &SVXNavigationToolBar::lastClicked, this, &SVXRegistrationToolBar::lastClicked);
    connect(navigation_, &SVXNavigationToolBar::nextClicked, this, &SVXRegistrationToolBar::nextClicked);
    connect(navigation_, &SVXNavigationToolBar::previousClicked, this, &SVXRegistrationToolBar::previousClicked);
    // Must come after the layout is filled, since the hint is computed from the widgets in it.
    setMinimumSize(minimumSizeHint());
}

SVXRegistrationToolBar::~SVXRegistrationToolBar() = default;
