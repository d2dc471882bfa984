#ifndef GUI_FRAMEWORK_QINPUTBOX_H
#define GUI_FRAMEWORK_QINPUTBOX_H

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QSlider;
class QSpinBox;

// A labelled integer input: a slider and a spin box over one range that stay in
// step. A change by the user emits valueChanged once; the setters emit nothing.
class QInputBox : public QWidget
{
    Q_OBJECT

public:
    // The label, the parent, the range, and a text shown after the controls (a unit).
    QInputBox(const QString& label, QWidget* parent, int minimum, int maximum, const QString& suffix);

    int getValue() const;

    QSlider& slider() const { return *slider_; }
    QSpinBox& spinBox() const { return *spinBox_; }

public slots:
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setValue(int value);

signals:
    void valueChanged(int value);

private:
    QSlider* slider_;
    QSpinBox* spinBox_;
};

#endif
