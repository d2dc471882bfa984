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
// Escape deactivates it.
class SVXPanoramaItem : public QFrame
{
    Q_OBJECT

public:
    explicit SVXPanoramaItem(QWidget* parent = nullptr);

    void setSelected(bool on);
    bool isSelected() const { return selected_; }
    // The slice kept for the view, the label and the tool tip refreshed.
    void setSlice(StackSlice& slice);
    // Null when the item shows no slice.
    StackSlice* getSlice() const;
    void clear();

    SVXPanoramaCanvas& getCanvas() const { return *canvas_; }
    SVXPanoramaLabel& getLabel() const { return *label_; }

    // The tool tip text of a slice, in plain text.
    static QString toolTipText(const StackSlice& slice);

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
    SVXPanoramaCanvas* canvas_;
    SVXPanoramaLabel* label_;
    bool selected_;
};

#endif
