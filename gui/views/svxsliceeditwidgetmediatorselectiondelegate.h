#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORSELECTIONDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORSELECTIONDELEGATE_H

#include <functional>
#include <optional>
#include <utility>

#include <QtCore/QPoint>

#include "gui/framework/svxeventclient.h"
#include "gui/views/svxsliceeditwidgetmediatordelegate.h"

template <class T>
class BoundingBox;
class Model;
class ModelItem;
class ModelItemSelection;
template <class T>
class Vector;

// Selects items and vertices of the shown slice by click or box, and runs the
// commands on the selection: all, by model, cancel, removal, conversion, decimation
// and the item properties dialog. Always active while a slice is shown; the one
// delegate that announces selection changes on the bus.
class SVXSliceEditWidgetMediatorSelectionDelegate : public SVXSliceEditWidgetMediatorDelegate, public SVXEventClient
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetMediatorSelectionDelegate(SVXSliceEditWidgetMediator& mediator);
    ~SVXSliceEditWidgetMediatorSelectionDelegate() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paint() override;

    void selectItemsNearPosition(const Vector<int>& v, bool shift);
    void selectItemsWithinBox(const BoundingBox<int>& box);

public slots:
    void selectAllModelItems();
    void selectModelItems(const Model& model);
    void convertSelection(Model& destination);
    void decimateSelection();
    void removeSelection();
    void cancelSelection();
    void editSelectionProperties();

private:
    // The item's selection replaced by the given flags, through a selection action
    // that is not recorded.
    static void select(ModelItem& item, const ModelItemSelection& selection);
    void announce();
    // Every flag of the slice's items that which() picks set to on; announced when an
    // item was picked, or always.
    void selectWhole(bool on, const std::function<bool(const ModelItem&)>& which, bool always);

    std::optional<std::pair<QPoint, QPoint>> box_;
};

#endif
