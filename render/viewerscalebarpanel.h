#ifndef RENDER_VIEWERSCALEBARPANEL_H
#define RENDER_VIEWERSCALEBARPANEL_H

#include <QtCore/QObject>

#include "geometry/boundingbox.h"

// An optional partner of the viewer mediator that turns the scene's box into a
// scale bar for the canvas.
class ViewerScaleBarPanel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void scaleBarChanged(const BoundingBox<float>& box);

public slots:
    virtual void setBoundingBox(const BoundingBox<float>& box) = 0;
};

#endif
