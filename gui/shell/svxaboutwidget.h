#ifndef GUI_SHELL_SVXABOUTWIDGET_H
#define GUI_SHELL_SVXABOUTWIDGET_H

#include <QtWidgets/QFrame>

class QLabel;

// The content of the about dialog: the logo beside the product's name, version and
// date, its origin, a contact and the reference to cite. Fixed to its size hint.
class SVXAboutWidget : public QFrame
{
    Q_OBJECT

public:
    explicit SVXAboutWidget(QWidget* parent);

    QLabel& logoLabel() const { return *logo_; }
    QLabel& textLabel() const { return *text_; }

    // The first line of the reference as stored, whose width the text label takes.
    static const QString referenceFirstLine;

private:
    QLabel* logo_;
    QLabel* text_;
};

#endif
