#ifndef GUI_SHELL_SVXPANORAMA_H
#define GUI_SHELL_SVXPANORAMA_H

#include <vector>

#include <QtWidgets/QScrollArea>

#include "foundation/progresssubject.h"
#include "gui/framework/canvasmode.h"
#include "gui/framework/svxeventclient.h"

class Slice;
class StackSlice;
class SVXPanoramaItem;
class SVXStack;

// The thumbnails of every slice of a stack in a scrolling grid, in slice order.
// Changes made while it is hidden are recorded and applied when it is shown, and a
// thumbnail's image is asked for only once the thumbnail is on screen. Only the
// thumbnails on screen keep a view; items are reused from stack to stack and live
// as long as the panorama.
class SVXPanorama : public QScrollArea, public SVXEventClient, public ProgressSubject
{
    Q_OBJECT

public:
    explicit SVXPanorama(QWidget* parent = nullptr);
    ~SVXPanorama() override;

    void stackSliceSpacingEvent(SVXStackSliceSpacingEvent& event) override;
    void sliceNameEvent(SVXSliceNameEvent& event) override;
    void preferencesEvent(SVXPreferencesEvent& event) override;

    // Pending changes applied first when the panorama becomes visible.
    void setVisible(bool visible) override;

    SVXStack* getStack() const { return stack_; }
    Slice* getSlice() const { return slice_; }
    CanvasMode getCanvasMode() const { return mode_; }
    int getThumbnailSize() const { return size_; }
    const std::vector<SVXPanoramaItem*>& getItems() const { return items_; }
    SVXPanoramaItem* getSelectedItem() const { return selected_; }
    QWidget& getMainWidget() const { return *main_; }

signals:
    void sliceSelected(StackSlice& slice);
    void sliceActivated(StackSlice& slice);
    void sliceDeactivated(StackSlice& slice);

public slots:
    void show();
    void clear();
    void setStack(SVXStack& stack);
    void setSlice(Slice& slice);
    void setCanvasMode(CanvasMode mode);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private slots:
    void selectItem(SVXPanoramaItem& item);
    void activateItem(SVXPanoramaItem& item);
    void deactivateItem(SVXPanoramaItem& item);
    void ensureItemVisible(SVXPanoramaItem* item);
    void increaseThumbnailSize();
    void decreaseThumbnailSize();
    void setThumbnailSize(int size);

private:
    int numSlices() const;
    void applyPendingChanges();
    void buildItems();
    void assignItems();
    void resizeMainWidget();
    void placeItems();
    void placeItem(int index, int& x, int& y);
    void applyStackChange();
    void applySliceChange();
    void destroyItems();
    // The items on screen given their slice's view and image; the views of the
    // items no longer on screen released.
    void loadVisibleItems();
    void unloadItems();

    std::vector<SVXPanoramaItem*> items_;
    // The items whose canvas has a view.
    std::vector<SVXPanoramaItem*> loaded_;
    SVXPanoramaItem* selected_;
    QWidget* main_;
    const int spacing_;
    int size_;
    CanvasMode mode_;
    SVXStack* stack_;
    Slice* slice_;
    bool stackChangePending_;
    bool sliceChangePending_;
};

#endif
