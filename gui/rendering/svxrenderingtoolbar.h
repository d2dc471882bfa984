#ifndef GUI_RENDERING_SVXRENDERINGTOOLBAR_H
#define GUI_RENDERING_SVXRENDERINGTOOLBAR_H

#include <QtWidgets/QFrame>

class QToolButton;

// The rendering window's row of six buttons: reset, random rotation, snapshot,
// video, previous and next stack.
class SVXRenderingToolbar : public QFrame
{
    Q_OBJECT

public:
    explicit SVXRenderingToolbar(QWidget* parent);

    QToolButton& videoButton() const { return *videoButton_; }

signals:
    void homeClicked();
    void snapshotClicked();
    void randClicked();
    void videoStartClicked();
    void previousStackClicked();
    void nextStackClicked();

public slots:
    void recClicked();

private:
    QToolButton* videoButton_;
};

#endif
