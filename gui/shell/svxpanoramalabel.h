#ifndef GUI_SHELL_SVXPANORAMALABEL_H
#define GUI_SHELL_SVXPANORAMALABEL_H

#include <QtWidgets/QFrame>

class QLabel;
class StackSlice;

// The name and depth of a thumbnail's slice, in plain text, bold on a dark grey
// background while selected.
class SVXPanoramaLabel : public QFrame
{
    Q_OBJECT

public:
    explicit SVXPanoramaLabel(QWidget* parent = nullptr);

    void setSlice(const StackSlice& slice);
    void setSelected(bool on);

    QLabel& nameLabel() const { return *name_; }
    QLabel& depthLabel() const { return *depth_; }

private:
    QLabel* name_;
    QLabel* depth_;
};

#endif
