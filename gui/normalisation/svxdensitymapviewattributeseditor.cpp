/*
 * Leaves all behaviour to ShapeViewerAttributesEditor; the constructor just hands the parent
 * widget on.
 */
#include "gui/normalisation/svxdensitymapviewattributeseditor.h"

SVXDensityMapViewAttributesEditor::SVXDensityMapViewAttributesEditor(QWidget* parent)
    : ShapeViewerAttributesEditor(parent)
{
}

SVXDensityMapViewAttributesEditor::~SVXDensityMapViewAttributesEditor() = default;
