#ifndef GUI_FRAMEWORK_COLORSELECTOR_H
#define GUI_FRAMEWORK_COLORSELECTOR_H

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QPushButton;

// A button that shows a colour, red at first, and opens the colour chooser when
// clicked; only a colour chosen there is emitted.
class ColorSelector : public QWidget
{
    Q_OBJECT

public:
    explicit ColorSelector(QWidget* parent);

    const QColor& value() const { return color_; }
    QPushButton& button() const { return *button_; }

public slots:
    // Shows the colour; emits nothing.
    void setValue(const QColor& color);
    void runColorDialog();

signals:
    void valueChanged(const QColor& color);

private:
    void updateDisplay();

    QColor color_;
    QPushButton* button_;
};

#endif
