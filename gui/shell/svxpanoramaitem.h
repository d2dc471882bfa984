#ifndef GUI_SHELL_SVXPANORAMAITEM_H
#define GUI_SHELL_SVXPANORAMAITEM_H

#include <QtCore/QSize>
#include <QtWidgets/QFrame>

#include "gui/framework/canvasmode.h"

class StackSlice;
class SVXPanoramaCanvas;
class SVXPanoramaLabel;

// One thumbnail of the panorama: the slice's view above its label, with a tool tip
// describing the slice. A click selects it, a double click or Return activates it,
// Escape deactivates it; other keys go on to the panorama. The view and the label are made on first use (the panorama
// asks for them when the thumbnail first comes on screen); until then the item only
// keeps its settings and has the size it will have with them.
class SVXPanoramaItem : public QFrame
{
    Q_OBJECT

public:
    explicit SVXPanoramaItem(QWidget* parent = nullptr);

    void setSelected(bool on);
    bool isSelected() const { return selected_; }
    // The slice kept for the view, the label and the tool tip.
    void setSlice(StackSlice& slice);
    // Null when the item shows no slice.
    StackSlice* getSlice() const { return slice_; }
    void clear();

    // Made on first use.
    SVXPanoramaCanvas& getCanvas() const;
    SVXPanoramaLabel& getLabel() const;
    bool isBuilt() const { return canvas_ != nullptr; }
    // The view and the label made now, with the item's settings.
    void build();

    // The tool tip of the slice shown, made when asked (plain text).
    QString toolTip() const;
    // The tool tip text of a slice, in plain text.
    static QString toolTipText(const StackSlice& slice);

    QSize minimumSizeHint() const override;

signals:
    void selected(SVXPanoramaItem& item);
    void activated(SVXPanoramaItem& item);
    void deactivated(SVXPanoramaItem& item);

public slots:
    void setCanvasMode(CanvasMode mode);
    void setThumbnailSize(QSize size);
    void setLabelEnabled(bool on);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Built {};
    SVXPanoramaItem(QWidget* parent, Built);

    SVXPanoramaCanvas* canvas_;
    SVXPanoramaLabel* label_;
    StackSlice* slice_;
    QSize size_;
    CanvasMode mode_;
    bool labelEnabled_;
    bool selected_;
};

#endif
