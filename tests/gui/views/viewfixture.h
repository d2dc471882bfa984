#ifndef TESTS_GUI_VIEWS_VIEWFIXTURE_H
#define TESTS_GUI_VIEWS_VIEWFIXTURE_H

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QtCore/QEvent>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svximageproxy.h"
#include "tests/gui/windowtest.h"
#include "gui/views/svximagewidget.h"
#include "gui/views/svximagewidgetcanvas.h"
#include "gui/views/svximagewidgetmediator.h"
#include "gui/views/svximagewidgetstatusbar.h"
#include "foundation/exception.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "linalg/vorlavector.h"
#include "tests/stack/stackfixture.h"

namespace viewfixture {

using windowtest::PaintCounter;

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

// A grey ramp: pixel (x, y) holds (x + 3 y) modulo 256.
inline std::unique_ptr<Image> ramp(int width, int height)
{
    auto image = std::make_unique<Image>(width, height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->getData()[y * width + x] = static_cast<unsigned char>((x + 3 * y) % 256);
    return image;
}

using ImageHost = Host<SVXImageWidget, SVXImageWidgetStatusBar>;

// A view of a 1000 x 500 ramp at zoom 2 from (100, 100), out of best fit: 200 x 200
// image pixels visible.
struct ZoomedHost : ImageHost {
    std::unique_ptr<Image> image = ramp(1000, 500);
    ZoomedHost()
    {
        show(*image);
        canvas().setZoomFactor(1.3f);
        mediator().zoomInAction()->trigger();
        mediator().setViewOrigin(QPoint(100, 100));
    }
};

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

// A new slice of the stack, at depth files + 1, showing the image written to a new
// TIFF file of the directory; files counts the files written.
inline StackSlice* addImageSlice(Stack& stack, const QTemporaryDir& dir, int& files, const Image& image)
{
    const std::string file = dir.filePath(QStringLiteral("s%1.tif").arg(++files)).toStdString();
    ImageWriter().write(image, file, true);
    StackSlice* slice = stackfixture::addSliceAt(stack, static_cast<float>(files));
    ImageSourceFile source;
    source.setFilename(file);
    slice->setImageSource(source);
    return slice;
}

// The same with a uniform grey (100) image.
inline StackSlice* addGreySlice(Stack& stack, const QTemporaryDir& dir, int& files, int width, int height)
{
    Image image(width, height, 8);
    std::fill(image.getData(), image.getData() + image.dataLength(), static_cast<unsigned char>(100));
    return addImageSlice(stack, dir, files, image);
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
