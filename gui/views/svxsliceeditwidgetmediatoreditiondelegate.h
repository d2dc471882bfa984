#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATOREDITIONDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATOREDITIONDELEGATE_H

#include <memory>

#include "gui/views/svxsliceeditwidgetmediatordelegate.h"

class ModelItem;
class QAction;
class QActionGroup;
class SVXAction;
class SVXMoveVertexAction;
class SVXVertexEditionToolBar;

// Moves, inserts and deletes the vertices of the one selected item of the shown
// slice, each edit one undo step; its modes and its end are offered in a floating
// tool window and in its own context menu.
class SVXSliceEditWidgetMediatorEditionDelegate : public SVXSliceEditWidgetMediatorDelegate
{
    Q_OBJECT

public:
    enum Mode { MoveMode = 0, InsertMode = 1, DeleteMode = 2 };

    explicit SVXSliceEditWidgetMediatorEditionDelegate(SVXSliceEditWidgetMediator& mediator);
    ~SVXSliceEditWidgetMediatorEditionDelegate() override;

    void setMode(const Mode& mode) { mode_ = mode; }
    Mode getMode() const { return mode_; }
    const ModelItem* getItem() const { return item_; }
    SVXVertexEditionToolBar& toolBar() const { return *toolBar_; }
    QAction* moveAction() const { return move_; }
    QAction* insertAction() const { return insert_; }
    QAction* deleteAction() const { return delete_; }
    QAction* endAction() const { return end_; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool worksOn(const Model& model) const override;

public slots:
    void activate() override;
    void deactivate() override;
    void cancel() override;

private slots:
    void setMoveMode();
    void setInsertMode();
    void setDeleteMode();

private:
    void createActions();
    void moveModePressEvent(const Vector<int>& p);
    void moveModeMoveEvent(const Vector<int>& p);
    void moveModeReleaseEvent();
    void insertModePressEvent(const Vector<int>& p);
    void deleteModePressEvent(const Vector<int>& p);
    // The action applied already, recorded as one step.
    void record(SVXAction* action);

    Mode mode_;
    ModelItem* item_;
    std::unique_ptr<SVXMoveVertexAction> pending_;
    bool moved_;
    QActionGroup* modes_;
    QAction* move_;
    QAction* insert_;
    QAction* delete_;
    QAction* end_;
    std::unique_ptr<SVXVertexEditionToolBar> toolBar_;
};

#endif
