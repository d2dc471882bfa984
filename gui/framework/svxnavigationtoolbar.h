#ifndef GUI_FRAMEWORK_SVXNAVIGATIONTOOLBAR_H
#define GUI_FRAMEWORK_SVXNAVIGATIONTOOLBAR_H

#include <QtWidgets/QFrame>

// Four buttons moving to the last, upper, lower and first slice; they only emit
// their signals, whatever the current slice.
class SVXNavigationToolBar : public QFrame
{
    Q_OBJECT

public:
    explicit SVXNavigationToolBar(QWidget* parent = nullptr);
    ~SVXNavigationToolBar() override;

signals:
    void firstClicked();
    void nextClicked();
    void previousClicked();
    void lastClicked();
};

#endif
