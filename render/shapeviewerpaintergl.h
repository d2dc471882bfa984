#ifndef RENDER_SHAPEVIEWERPAINTERGL_H
#define RENDER_SHAPEVIEWERPAINTERGL_H

#include <string>

#include "render/paintergl.h"

template <class T>
class ShapePainterGL;

// A painter that draws through another shape painter (its proxy, not owned) and
// carries what a viewer's list of shapes needs: a selected flag, a name counter and a
// description.
class ShapeViewerPainterGL : public PainterGL<float>
{
public:
    // No proxy, not selected, name counter 1, empty description.
    ShapeViewerPainterGL();
    ~ShapeViewerPainterGL() override;

    // The box of the proxy's shape; an empty box without proxy or shape.
    BoundingBox<float> boundingBox() const override;
    // The proxy's; opaque and nothing drawn without proxy.
    bool isOpaque() const override;
    void glDraw() const override;

    void setProxy(ShapePainterGL<float>* proxy) { proxy_ = proxy; }
    ShapePainterGL<float>* getProxy() const { return proxy_; }
    void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }
    void setNameCounter(int counter) { nameCounter_ = counter; }
    int getNameCounter() const { return nameCounter_; }
    void setDescription(const std::string& description) { description_ = description; }
    const std::string& getDescription() const { return description_; }

private:
    bool selected_;
    int nameCounter_;
    ShapePainterGL<float>* proxy_;
    std::string description_;
};

#endif
