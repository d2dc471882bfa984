#ifndef GUI_VIEWS_SVXIMAGEWIDGET_H
#define GUI_VIEWS_SVXIMAGEWIDGET_H

#include <QtCore/QRect>
#include <QtWidgets/QWidget>

class BlackWhiteDoubleSlider;
class QScrollBar;
class QToolBar;
class SVXImageServer;
class SVXImageWidgetCanvas;
class SVXImageWidgetMediator;
class SVXImageWidgetStatusBar;

// The frame of an image view: canvas, scroll bars and mediator, each made by a
// factory that a subclass replaces. The host registers its tool bar, status bar and
// level slider, then calls initialize() once.
class SVXImageWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SVXImageWidget(QWidget* parent = nullptr);
    ~SVXImageWidget() override;

    virtual void initialize();
    virtual SVXImageWidgetCanvas* newCanvas();
    virtual SVXImageWidgetMediator* newMediator();
    // For the host, which registers it; the widget never calls it.
    virtual SVXImageWidgetStatusBar* newStatusBar();

    void setToolBar(QToolBar& toolBar) { toolBar_ = &toolBar; }
    void setStatusBar(SVXImageWidgetStatusBar& statusBar) { statusBar_ = &statusBar; }
    void setBlackWhiteDoubleSlider(BlackWhiteDoubleSlider& slider) { slider_ = &slider; }

    SVXImageWidgetMediator& getMediator() { return *mediator_; }
    SVXImageWidgetCanvas& getCanvas() { return *canvas_; }
    QScrollBar& getHorizontalScrollBar() { return *horizontal_; }
    QScrollBar& getVerticalScrollBar() { return *vertical_; }

    void setActionsEnabled(bool on);
    void setScrollBarVisible(bool on);
    void setImageServer(SVXImageServer& server);
    SVXImageServer& getImageServer();
    void removeImageServer();
    void clear();
    void notifyViewChange(const QRect& view);

signals:
    void viewChanged(QRect view);

private:
    SVXImageWidgetMediator* mediator_;
    SVXImageWidgetCanvas* canvas_;
    QScrollBar* horizontal_;
    QScrollBar* vertical_;
    QToolBar* toolBar_;
    SVXImageWidgetStatusBar* statusBar_;
    BlackWhiteDoubleSlider* slider_;
};

#endif
