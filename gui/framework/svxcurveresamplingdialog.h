#ifndef GUI_FRAMEWORK_SVXCURVERESAMPLINGDIALOG_H
#define GUI_FRAMEWORK_SVXCURVERESAMPLINGDIALOG_H

#include <QtWidgets/QDialog>

class QCheckBox;
class QInputBox;

// A one-value dialog of the contour tools (a vertex count, a tolerance, an origin
// index), with an optional "apply to all" check box. A value changed by the user is
// re-emitted; the setters emit nothing.
class SVXCurveResamplingDialog : public QDialog
{
    Q_OBJECT

public:
    // The parent, the window title, the value's label, and whether the check box
    // is shown.
    SVXCurveResamplingDialog(QWidget* parent, const QString& title, const QString& label, bool showApplyToAll);

    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setValue(int value);
    int getValue() const;
    bool applyToAll() const;

    QInputBox& valueBox() const { return *value_; }
    QCheckBox& applyToAllBox() const { return *applyToAll_; }

signals:
    void numVerticesChanged(int value);

private:
    QInputBox* value_;
    QCheckBox* applyToAll_;
};

#endif
