#ifndef GUI_NORMALISATION_SVXDENSITYMAPVIEWATTRIBUTESEDITOR_H
#define GUI_NORMALISATION_SVXDENSITYMAPVIEWATTRIBUTESEDITOR_H

#include "render/shapeviewerattributeseditor.h"

// The drawing attributes of the selected surface views of the density maps tab.
class SVXDensityMapViewAttributesEditor : public ShapeViewerAttributesEditor
{
    Q_OBJECT

public:
    explicit SVXDensityMapViewAttributesEditor(QWidget* parent = nullptr);
    ~SVXDensityMapViewAttributesEditor() override;
};

#endif
