/*
 * Shows the slices of a stack as a scrollable grid of thumbnails and keeps image views loaded only
 * for those on screen. A new stack builds or reuses the items, sizes the inner widget, places the
 * items and then assigns their slices; scrolling, resizing and showing lead to loadVisibleItems(),
 * which loads and unloads views. While the widget is hidden, a new stack or slice is only noted
 * and applied when it is shown. Item signals come in through selectItem(), activateItem() and
 * deactivateItem() and go out again as slice signals.
 */
#include "gui/shell/svxpanorama.h"

#include <algorithm>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QScrollBar>

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/shell/svxpanoramacanvas.h"
#include "gui/shell/svxpanoramaitem.h"
#include "stack/stackslice.h"

// The scroll area takes ownership of main_, the parent of all items. Starting hidden means that a
// stack set before the first show is deferred.
SVXPanorama::SVXPanorama(QWidget* parent)
    : QScrollArea(parent), selected_(nullptr), main_(new QWidget), spacing_(10), size_(256), mode_(AllgroundMode),
      stack_(nullptr), slice_(nullptr), stackChangePending_(false), sliceChangePending_(false)
{
    setWidget(main_);
    QScrollArea::setVisible(false);
}

SVXPanorama::~SVXPanorama()
{
    SVXEventServer::detach(*this);
    destroyItems();
}

// The smaller of both counts, because items_ can be longer than the stack, as spare items are
// kept, or shorter while a stack change is pending. With 40 slices and 25 items it is 25.
int SVXPanorama::numSlices() const
{
    if (!stack_) return 0;
    return std::min(stack_->getNumSlices(), static_cast<int>(items_.size()));
}

// Pending changes are applied before the widget appears. No view is loaded at that point, since
// loadVisibleItems() does nothing while invisible; showEvent() makes up for it.
void SVXPanorama::setVisible(bool visible)
{
    if (visible) applyPendingChanges();
    QScrollArea::setVisible(visible);
}

void SVXPanorama::show() { QScrollArea::show(); }

// The stack goes first: the slice is searched among the items, which must already hold the slices
// of the new stack. Each flag is cleared before its change is applied.
void SVXPanorama::applyPendingChanges()
{
    if (stackChangePending_) {
        stackChangePending_ = false;
        applyStackChange();
    }
    if (sliceChangePending_) {
        sliceChangePending_ = false;
        applySliceChange();
    }
}

void SVXPanorama::setStack(SVXStack& stack)
{
    if (&stack == stack_) return;
    stack_ = &stack;
    if (isHidden()) {
        stackChangePending_ = true;
        return;
    }
    stackChangePending_ = false;
    applyStackChange();
}

void SVXPanorama::setSlice(Slice& slice)
{
    if (&slice == slice_) return;
    slice_ = &slice;
    if (isHidden()) {
        sliceChangePending_ = true;
        return;
    }
    sliceChangePending_ = false;
    applySliceChange();
}

// Forgets stack, slice and pending changes, but keeps the emptied, hidden items for the next
// stack.
void SVXPanorama::clear()
{
    stack_ = nullptr;
    slice_ = nullptr;
    stackChangePending_ = false;
    sliceChangePending_ = false;
    if (selected_) selected_->setSelected(false);
    selected_ = nullptr;
    unloadItems();
    for (SVXPanoramaItem* item : items_) {
        item->clear();
        item->hide();
    }
    resizeMainWidget();
}

void SVXPanorama::setCanvasMode(CanvasMode mode)
{
    if (mode == mode_) return;
    mode_ = mode;
    for (SVXPanoramaItem* item : items_) item->setCanvasMode(mode);
}

// The inner widget must have its new width before the items are placed, because the placing wraps
// at that width.
void SVXPanorama::setThumbnailSize(int size)
{
    size_ = size;
    for (SVXPanoramaItem* item : items_) item->setThumbnailSize(QSize(size, size));
    resizeMainWidget();
    placeItems();
}

// Steps of 64: from the initial 256, four steps up reach 512 and three steps down reach 64. The
// limits hold only for these steps, not for a direct setThumbnailSize().
void SVXPanorama::increaseThumbnailSize()
{
    if (size_ < 512) setThumbnailSize(size_ + 64);
}

void SVXPanorama::decreaseThumbnailSize()
{
    if (size_ > 64) setThumbnailSize(size_ - 64);
}

void SVXPanorama::applyStackChange()
{
    buildItems();
    resizeMainWidget();
    placeItems();
    assignItems();
}

// The number of items never shrinks here. Going from 25 slices to 10 hides 15 items, and a later
// stack of 30 creates only 5. Views are unloaded first, while loaded_ still tells which items have
// one.
void SVXPanorama::buildItems()
{
    notifyStarted("Building panorama items...");
    unloadItems();
    const int n = stack_ ? stack_->getNumSlices() : 0;
    for (std::size_t j = 0; j < items_.size(); ++j) {
        items_[j]->setVisible(static_cast<int>(j) < n);
        items_[j]->clear();
    }
    for (int i = static_cast<int>(items_.size()); i < n; ++i) {
        auto* item = new SVXPanoramaItem(main_);
        item->setThumbnailSize(QSize(size_, size_));
        item->setCanvasMode(mode_);
        items_.push_back(item);
        connect(item, &SVXPanoramaItem::selected, this, &SVXPanorama::selectItem);
        connect(item, &SVXPanoramaItem::activated, this, &SVXPanorama::activateItem);
        connect(item, &SVXPanoramaItem::deactivated, this, &SVXPanorama::deactivateItem);
        notifyProgressed(static_cast<unsigned int>(i), static_cast<unsigned int>(n));
    }
    notifyFinished(std::string());
}

void SVXPanorama::assignItems()
{
    const int n = numSlices();
    for (int i = 0; i < n; ++i) items_[static_cast<std::size_t>(i)]->setSlice(*stack_->getSlice(i));
    loadVisibleItems();
}

void SVXPanorama::resizeMainWidget()
{
    if (!stack_ || stack_->getNumSlices() == 0 || items_.empty()) {
        main_->resize(maximumViewportSize());
        return;
    }
    // All items have the same size, so the first one speaks for all.
    const int w = items_.front()->width();
    const int h = items_.front()->height();
    const int d = spacing_;
    const int f = w + d;
    // The outer width, frame and vertical scroll bar included.
    const int columns = std::max(1, (width() - 1) / f);
    // Rounded up. With items 256 wide, spacing 10 and an outer width of 1000, there are 999 / 266
    // = 3 columns, 40 slices need 14 rows, and the inner width becomes 808.
    const int rows = (stack_->getNumSlices() + columns - 1) / columns;
    main_->resize(d + columns * f, d + rows * (h + d));
}

void SVXPanorama::placeItems()
{
    if (stack_ && !items_.empty()) {
        int x = spacing_;
        int y = spacing_;
        const int n = numSlices();
        for (int i = 0; i < n; ++i) placeItem(i, x, y);
    }
    loadVisibleItems();
}

void SVXPanorama::placeItem(int index, int& x, int& y)
{
    SVXPanoramaItem* item = items_[static_cast<std::size_t>(index)];
    item->move(x, y);
    item->show();
    x += item->width() + spacing_;
    // Wraps when the next item would not fit. At inner width 808 the items start at 10, 276 and
    // 542; the next would start at 808 and goes to a new row. loadVisibleItems() counts columns by
    // the same rule, so both have to change together.
    if (x + item->width() > main_->width() - 1) {
        x = spacing_;
        y += item->height() + spacing_;
    }
}

// The grid's rows that meet the viewport are found from the placing rule, so the
// work follows the items on screen, not the stack.
void SVXPanorama::loadVisibleItems()
{
    const int n = numSlices();
    if (!isVisible() || n == 0) return;
    const int w = items_.front()->width();
    const int h = items_.front()->height();
    const int d = spacing_;
    int columns = 1;
    while (d + columns * (w + d) + w <= main_->width() - 1) ++columns;
    // Scrolling moves main_ to negative coordinates, so the negated position is the visible part
    // in the items' coordinates.
    const QRect visible(-main_->x(), -main_->y(), viewport()->width(), viewport()->height());
    if (visible.isEmpty()) return;
    // The views of the items that left the screen go first.
    std::vector<SVXPanoramaItem*> kept;
    for (SVXPanoramaItem* item : loaded_) {
        if (item->isVisible() && item->getSlice() && item->geometry().intersects(visible))
            kept.push_back(item);
        else if (item->isBuilt())
            item->getCanvas().unload();
    }
    loaded_.swap(kept);
    // With height 256 and spacing 10, a view scrolled to 500 starts at row 490 / 266 = 1, which
    // covers 276 to 531. A row touched only by its spacing is sorted out by the intersection test
    // below.
    const int first = std::max(0, (visible.top() - d) / (h + d));
    const int last = std::max(0, visible.bottom() - d) / (h + d);
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int i = row * columns + column;
            if (i >= n) return;
            SVXPanoramaItem* item = items_[static_cast<std::size_t>(i)];
            if (!item->geometry().intersects(visible)) continue;
            SVXPanoramaCanvas& canvas = item->getCanvas();
            if (canvas.isLoaded()) continue;
            canvas.load();
            // Only a view that reports itself loaded is recorded; another one is tried again at
            // the next call.
            if (canvas.isLoaded()) loaded_.push_back(item);
        }
    }
}

void SVXPanorama::unloadItems()
{
    for (SVXPanoramaItem* item : loaded_)
        if (item->isBuilt()) item->getCanvas().unload();
    loaded_.clear();
}

// Selects the item that shows slice_. If none does, the selection stays as it was.
void SVXPanorama::applySliceChange()
{
    if (!stack_) return;
    const int n = numSlices();
    for (int i = 0; i < n; ++i) {
        SVXPanoramaItem* item = items_[static_cast<std::size_t>(i)];
        if (item->getSlice() && static_cast<Slice*>(item->getSlice()) == slice_) {
            selectItem(*item);
            return;
        }
    }
}

// Returns at once for the item already selected. This also ends the loop when a receiver of
// sliceSelected calls setSlice() with the same slice, as selected_ is set before the signal is
// sent.
void SVXPanorama::selectItem(SVXPanoramaItem& item)
{
    if (&item == selected_) return;
    if (selected_) selected_->setSelected(false);
    selected_ = &item;
    item.setSelected(true);
    ensureItemVisible(&item);
    if (StackSlice* slice = item.getSlice()) emit sliceSelected(*slice);
}

// Selects first, so for an item not yet selected sliceSelected precedes sliceActivated.
void SVXPanorama::activateItem(SVXPanoramaItem& item)
{
    selectItem(item);
    if (StackSlice* slice = item.getSlice()) emit sliceActivated(*slice);
}

void SVXPanorama::deactivateItem(SVXPanoramaItem& item)
{
    if (StackSlice* slice = item.getSlice()) emit sliceDeactivated(*slice);
}

void SVXPanorama::ensureItemVisible(SVXPanoramaItem* item)
{
    if (!item) return;
    const QPoint centre = item->geometry().center();
    // Brings the centre into view with a margin of 50 pixels, so a large thumbnail may remain
    // partly cut off.
    ensureVisible(centre.x(), centre.y(), 50, 50);
}

// L makes the thumbnails smaller, Shift+L larger. Every key, these included, is then ignored so
// that it goes on to the parent widget; the scroll area's own key handling is not called.
void SVXPanorama::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_L) {
        if (event->modifiers() & Qt::ShiftModifier)
            increaseThumbnailSize();
        else
            decreaseThumbnailSize();
    }
    event->ignore();
}

// The number of columns depends on the width, so the grid is laid out anew.
void SVXPanorama::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    resizeMainWidget();
    placeItems();
}

void SVXPanorama::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    loadVisibleItems();
}

void SVXPanorama::scrollContentsBy(int dx, int dy)
{
    // The base class moves main_ first; the visible part is computed from that position.
    QScrollArea::scrollContentsBy(dx, dy);
    loadVisibleItems();
}

void SVXPanorama::stackSliceSpacingEvent(SVXStackSliceSpacingEvent& event)
{
    // With a change pending the items do not belong to this stack yet, and applying it will assign
    // all slices anyway.
    if (stackChangePending_ || &event.getStack() != stack_) return;
    const int n = numSlices();
    for (int i = 0; i < n; ++i) items_[static_cast<std::size_t>(i)]->setSlice(*stack_->getSlice(i));
}

void SVXPanorama::sliceNameEvent(SVXSliceNameEvent& event)
{
    if (stackChangePending_ || !stack_) return;
    StackSlice& slice = event.getSlice();
    if (slice.getStack() != static_cast<Stack*>(stack_)) return;
    const int n = numSlices();
    for (int i = 0; i < n; ++i) {
        // Setting the same slice again makes the item take up the new name.
        SVXPanoramaItem* item = items_[static_cast<std::size_t>(i)];
        if (item->getSlice() == &slice) item->setSlice(slice);
    }
}

void SVXPanorama::preferencesEvent(SVXPreferencesEvent&)
{
    if (stackChangePending_) return;
    const bool labels = SVXPreferences::isPanoramaLabelEnabled();
    for (SVXPanoramaItem* item : items_) item->setLabelEnabled(labels);
    if (items_.empty()) return;
    placeItems();
    resizeMainWidget();
}

// The pointers in selected_ and loaded_ are dropped before the items they refer to are deleted. In
// the destructor this happens before main_ goes, and a deleted item leaves its parent, so none is
// deleted twice.
void SVXPanorama::destroyItems()
{
    selected_ = nullptr;
    loaded_.clear();
    for (SVXPanoramaItem* item : items_) delete item;
    items_.clear();
}
