#ifndef GUI_VIEWS_SVXIMAGEWIDGETCANVASEXTRAPAINTER_H
#define GUI_VIEWS_SVXIMAGEWIDGETCANVASEXTRAPAINTER_H

// Drawing over an image canvas, after the image (and a slice view's items).
class SVXImageWidgetCanvasExtraPainter
{
public:
    virtual ~SVXImageWidgetCanvasExtraPainter() = default;
    virtual void paint() {}
};

#endif
