#ifndef TESTS_GUI_VIEWS_VIEWFIXTURE_H
#define TESTS_GUI_VIEWS_VIEWFIXTURE_H

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svximageproxy.h"
#include "gui/views/svximagewidget.h"
#include "gui/views/svximagewidgetcanvas.h"
#include "gui/views/svximagewidgetmediator.h"
#include "gui/views/svximagewidgetstatusbar.h"
#include "foundation/exception.h"
#include "imaging/image.h"
#include "linalg/vorlavector.h"

namespace viewfixture {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// A host window with a tool bar, the view (canvas of a fixed size) and its status bar.
template <class Widget, class StatusBar>
struct Host {
    QWidget window;
    QToolBar* toolBar;
    Widget* view;
    StatusBar* statusBar;

    explicit Host(QSize canvasSize = QSize(400, 400))
    {
        auto* layout = new QVBoxLayout(&window);
        toolBar = new QToolBar(&window);
        view = new Widget(&window);
        statusBar = static_cast<StatusBar*>(view->newStatusBar());
        statusBar->setParent(&window);
        view->setToolBar(*toolBar);
        view->setStatusBar(*statusBar);
        view->initialize();
        view->getCanvas().setFixedSize(canvasSize);
        layout->addWidget(toolBar);
        layout->addWidget(view);
        layout->addWidget(statusBar);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
    }
    SVXImageWidgetCanvas& canvas() { return view->getCanvas(); }
    SVXImageWidgetMediator& mediator() { return view->SVXImageWidget::getMediator(); }
    // The image handed to the view's proxy as a server would.
    void show(Image& image)
    {
        SVXImageProxy& proxy = canvas().getImageProxy();
        proxy.setOriginalImageSize(QSize(image.getWidth(), image.getHeight()));
        proxy.setImage(image);
        QApplication::processEvents();
    }
    // A frame drawn now.
    QImage frame()
    {
        QApplication::processEvents();
        return canvas().grabFramebuffer();
    }
};

using ImageHost = Host<SVXImageWidget, SVXImageWidgetStatusBar>;

// Sends a key event to the canvas; answers whether a filter or the canvas accepted it.
inline bool sendKey(QWidget& target, QEvent::Type type, int key, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString(), autoRepeat);
    QApplication::sendEvent(&target, &event);
    return event.isAccepted();
}

inline bool sendMouse(QWidget& target, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
    return event.isAccepted();
}

// A grey ramp: pixel (x, y) holds (x + 3 y) modulo 256.
inline std::unique_ptr<Image> ramp(int width, int height)
{
    auto image = std::make_unique<Image>(width, height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->getData()[y * width + x] = static_cast<unsigned char>((x + 3 * y) % 256);
    return image;
}

// The call raises a ProgramError with these texts.
template <class Call>
void expectProgramError(Call call, const std::string& where, const std::string& what)
{
    try {
        call();
        ADD_FAILURE() << "no error raised";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.getWhere(), where);
        EXPECT_EQ(e.getWhat(), what);
    }
}

inline Vector<int> rgb(int r, int g, int b)
{
    Vector<int> colour(3);
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    return colour;
}

} // namespace viewfixture

#endif
