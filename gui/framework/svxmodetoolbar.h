#ifndef GUI_FRAMEWORK_SVXMODETOOLBAR_H
#define GUI_FRAMEWORK_SVXMODETOOLBAR_H

#include <QtWidgets/QFrame>

#include "gui/framework/canvasmode.h"

class QButtonGroup;
class QToolButton;

// Three exclusive buttons choosing what slice views show: images and items, images
// only, items only. Each click emits the button's mode, also a click on the
// button already down; nothing sets the buttons from outside.
class SVXModeToolBar : public QFrame
{
    Q_OBJECT

public:
    explicit SVXModeToolBar(QWidget* parent = nullptr);
    ~SVXModeToolBar() override;

signals:
    void modeClicked(CanvasMode mode);

public slots:
    void bgfgClicked();
    void bgClicked();
    void fgClicked();

private:
    QButtonGroup* group_;
};

#endif
