#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORCREATIONDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORCREATIONDELEGATE_H

#include "gui/views/svxsliceeditwidgetmediatordelegate.h"

class ModelItem;
class QPoint;

// Draws a new item of a chosen model on the shown slice, vertex by vertex, with the
// mouse, a tablet pen or the keyboard; the drawing is the canvas's extra item until
// it is committed as one undo step.
class SVXSliceEditWidgetMediatorCreationDelegate : public SVXSliceEditWidgetMediatorDelegate
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetMediatorCreationDelegate(SVXSliceEditWidgetMediator& mediator);
    ~SVXSliceEditWidgetMediatorCreationDelegate() override;

    void deactivate() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void tabletPressEvent(QTabletEvent* event) override;
    void tabletMoveEvent(QTabletEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool worksOn(const Model& model) const override;

    const ModelItem* getItem() const { return item_; }

public slots:
    void activate(Model& model);
    // The stack's first model of the name; for callers that know their models by a
    // unique name (the menus pass the model itself).
    void activate(const QString& name);
    void cancel() override;

private slots:
    void apply();

private:
    using SVXSliceEditWidgetMediatorDelegate::activate;
    void appendVertex(const QPoint& p);
    void removeLastVertex();
    bool drawsPoints() const;

    ModelItem* item_;
};

#endif
