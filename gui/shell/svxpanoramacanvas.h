#ifndef GUI_SHELL_SVXPANORAMACANVAS_H
#define GUI_SHELL_SVXPANORAMACANVAS_H

#include <QtWidgets/QFrame>

#include "gui/framework/canvasmode.h"

class QVBoxLayout;
class StackSlice;
class SVXSliceWidget;

// The framed view of a thumbnail: a slice view fed by the panorama server of the
// slice's stack. The view is made, and the slice's image asked for, only when the
// panorama finds the thumbnail on screen (load()), and it goes when the thumbnail
// leaves the screen (unload()); the server keeps the reduced image, so a thumbnail
// that comes back shows it at once. Without a view the canvas only keeps the slice.
class SVXPanoramaCanvas : public QFrame
{
    Q_OBJECT

public:
    explicit SVXPanoramaCanvas(QWidget* parent = nullptr);

    // Kept; the view shows it at the next load().
    void setSlice(StackSlice& slice);
    StackSlice* getSlice() const { return slice_; }
    void setCanvasMode(CanvasMode mode);
    CanvasMode getCanvasMode() const { return mode_; }
    // The slice forgotten, the view emptied and detached from its server.
    void clear();
    void setThumbnailSize(const QSize& size);

    // The view made if needed, given the slice's panorama server and the slice.
    void load();
    bool isLoaded() const { return loaded_; }
    // The view detached from its server and deleted (once control returns to the
    // event loop); the slice stays for the next load().
    void unload();
    // Null while not loaded.
    SVXSliceWidget* getSliceWidget() const { return view_; }

private:
    void emptyView();

    QVBoxLayout* layout_;
    SVXSliceWidget* view_;
    StackSlice* slice_;
    CanvasMode mode_;
    bool loaded_;
};

#endif
