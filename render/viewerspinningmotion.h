#ifndef RENDER_VIEWERSPINNINGMOTION_H
#define RENDER_VIEWERSPINNINGMOTION_H

#include <QtCore/QObject>

#include "render/viewermotion.h"

// Each step turns the view by the motion angle about the screen's vertical axis.
class ViewerSpinningMotion : public ViewerMotion
{
    Q_OBJECT

public:
    ViewerSpinningMotion();
    ~ViewerSpinningMotion() override;

protected slots:
    void step() override;
};

#endif
