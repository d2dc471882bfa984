#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORPREVIEWDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORPREVIEWDELEGATE_H

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/vertices.h"
#include "gui/views/svxsliceeditwidgetmediatordelegate.h"

class ModelItem;
class QDialog;

// The common run of the contour tools with a modal dialog and a live preview: the
// transformed contour is the canvas's extra item while the dialog is open, and OK
// replaces vertex lists in one undo step.
class SVXSliceEditWidgetMediatorPreviewDelegate : public SVXSliceEditWidgetMediatorDelegate
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetMediatorPreviewDelegate(SVXSliceEditWidgetMediator& mediator);
    ~SVXSliceEditWidgetMediatorPreviewDelegate() override;

    bool worksOn(const Model& model) const override;
    const ModelItem* getItem() const { return item_; }
    const ModelItem* getPreview() const { return preview_; }
    // The open dialog, or null.
    QDialog* getDialog() const { return dialog_; }

public slots:
    void activate() override;
    // Rejects the open dialog.
    void cancel() override;

protected:
    // The dialog for the item, without parent, its value signals connected.
    virtual std::unique_ptr<QDialog> makeDialog() = 0;
    // The preview of the dialog's initial value.
    virtual void initPreview() = 0;
    // Whether the item leaves its slice's list while the dialog is open.
    virtual bool hidesItem() const { return true; }
    // What OK records.
    virtual void commit() { commitItem(); }
    // Frees what the tool built for one run.
    virtual void finish() {}

    // The preview takes the computed list (entirely selected when asked) and is drawn;
    // an error of the computation is shown and leaves the preview as it was.
    void updatePreview(const std::function<Vertices<int>()>& compute, bool selected);
    // The same for a computation that fills a list in place: it is given the storage
    // of the list the preview held before the last update (or an empty list), which
    // nothing else shares, and the preview takes what it fills.
    void updatePreview(const std::function<void(Vertices<int>&)>& fill, bool selected);
    // The item takes the preview's vertices.
    void commitItem();
    // Each item takes its list, all in one step.
    void changeVertices(std::vector<std::pair<ModelItem*, Vertices<int>>> changes);
    // A copy of the list with storage of its own.
    static Vertices<int> privateCopy(const Vertices<int>& vertices);

    ModelItem* item_;
    ModelItem* preview_;

private:
    using SVXSliceEditWidgetMediatorDelegate::deactivate;
    QDialog* dialog_;
    // The preview's previous list, for the next update to fill.
    Vertices<int> spare_;
};

#endif
