/*
 * Declares a frame that joins two tool bars behind one set of signals, so that the mediator
 * connects to a single object.
 */
#ifndef GUI_REGISTRATION_SVXREGISTRATIONTOOLBAR_H
#define GUI_REGISTRATION_SVXREGISTRATIONTOOLBAR_H

#include <QtWidgets/QFrame>

#include "gui/framework/canvasmode.h"

class SVXModeToolBar;
class SVXNavigationToolBar;

// The display-mode and navigation buttons of the registration window.
class SVXRegistrationToolBar : public QFrame
{
    Q_OBJECT

public:
    explicit SVXRegistrationToolBar(QWidget* parent = nullptr);
    ~SVXRegistrationToolBar() override;

    SVXModeToolBar& modeToolBar() const { return *mode_; }
    SVXNavigationToolBar& navigationToolBar() const { return *navigation_; }

signals:
    // Goes to the canvas, while the four navigation signals below go to the mediator.
    void modeClicked(CanvasMode mode);
    void firstClicked();
    void lastClicked();
    void nextClicked();
    void previousClicked();

private:
    SVXModeToolBar* mode_;
    SVXNavigationToolBar* navigation_;
};

#endif
