#ifndef GUI_NORMALISATION_SVXFUSIONSHAPEVIEWERPAINTERGL_H
#define GUI_NORMALISATION_SVXFUSIONSHAPEVIEWERPAINTERGL_H

#include <string>

#include <QtCore/QMetaType>

#include "render/shapeviewerpaintergl.h"

// A viewer painter of one normalised shape that also knows the name of the stack the
// shape comes from ("mean" for the shapes of the mean set).
class SVXFusionShapeViewerPainterGL : public ShapeViewerPainterGL
{
public:
    // Empty stack name.
    SVXFusionShapeViewerPainterGL();
    ~SVXFusionShapeViewerPainterGL() override;

    void setStackName(const std::string& name) { stackName_ = name; }
    const std::string& getStackName() const { return stackName_; }

private:
    std::string stackName_;
};

// Rows of the shape tables carry their painter in their user data.
Q_DECLARE_METATYPE(SVXFusionShapeViewerPainterGL*)

#endif
