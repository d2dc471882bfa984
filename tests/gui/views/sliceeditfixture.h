#ifndef TESTS_GUI_VIEWS_SLICEEDITFIXTURE_H
#define TESTS_GUI_VIEWS_SLICEEDITFIXTURE_H

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svximageserver.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxmenu.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxstack.h"
#include "gui/views/svxsliceeditwidget.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "gui/views/svxsliceeditwidgetmediator.h"
#include "gui/views/svxsliceeditwidgetmediatorcreationdelegate.h"
#include "gui/views/svxsliceeditwidgetmediatoreditiondelegate.h"
#include "gui/views/svxsliceeditwidgetmediatorselectiondelegate.h"
#include "gui/views/svxsliceeditwidgetstatusbar.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stackslice.h"
#include "stack/stacksliceselectioninfo.h"
#include "tests/gui/views/viewfixture.h"
#include "tests/gui/windowtest.h"
#include "tests/stack/stackfixture.h"

namespace sliceedit {

using stackfixture::Points;
using EditHost = viewfixture::Host<SVXSliceEditWidget, SVXSliceEditWidgetStatusBar>;

// The item's vertices as (x, y) pairs.
inline Points pointsOf(const ModelItem& item)
{
    Points points;
    for (int i = 0; i < item.getSize(); ++i) {
        const Vector<int>& v = item.getVertices().vertex(i);
        points.emplace_back(v[0], v[1]);
    }
    return points;
}

// What a message box said, answered with OK.
struct Message {
    QString title;
    QString text;
    int count = 0;
};

// Answers every message box shown while it lives with OK, recording the last one.
class MessageAnswerer : public QObject
{
public:
    MessageAnswerer()
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                last.title = box->windowTitle();
                last.text = box->text();
                ++last.count;
                EXPECT_EQ(box->textFormat(), Qt::PlainText);
                box->accept();
            }
        });
        timer.start();
    }
    QTimer timer;
    Message last;
};

// A slice of value 200 with a disc of value 40 of radius r around (cx, cy); 16-bit
// images hold the values times 256.
inline StackSlice* addDiscSlice(Stack& stack, const QTemporaryDir& dir, int& files, int depth, int cx, int cy, int r)
{
    const int width = 200, height = 200;
    Image image(width, height, depth);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int value = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r ? 40 : 200;
            if (depth == 16)
                reinterpret_cast<unsigned short*>(image.getData())[y * width + x] =
                    static_cast<unsigned short>(value * 256);
            else
                image.getData()[y * width + x] = static_cast<unsigned char>(value);
        }
    return viewfixture::addImageSlice(stack, dir, files, image);
}

// A graphical stack whose slices show uniform grey TIFF files, and an edit view.
class SliceEditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SVXPreferences::setClickTolerance(10);
        SVXPreferences::enableAutoDecimation(false);
    }
    void TearDown() override
    {
        if (host) host->view->clear();
        host.reset();
        stack.reset();
        server.reset();
        SVXPreferences::enableAutoDecimation(false);
    }

    StackSlice* addSlice(int width, int height) { return viewfixture::addGreySlice(*stack, dir, files, width, height); }
    void open(QSize canvasSize = QSize(200, 200))
    {
        host = std::make_unique<EditHost>(canvasSize);
        host->view->setImageServer(*server);
    }
    void show(StackSlice& slice)
    {
        host->view->setSlice(slice);
        ASSERT_TRUE(QTest::qWaitFor([this] { return host->canvas().getImageProxy().hasImage(); }, 10000));
        QApplication::processEvents();
    }
    // Zoom z with the image's top-left corner at the canvas's.
    void zoom(float z)
    {
        canvas().setBestFitMode(false, true);
        canvas().setZoomFactor(z);
        canvas().setViewOrigin(QPoint(0, 0));
        QApplication::processEvents();
    }
    SVXSliceEditWidgetCanvas& canvas() { return static_cast<SVXSliceEditWidgetCanvas&>(host->canvas()); }
    SVXSliceEditWidgetMediator& mediator() { return host->view->getMediator(); }
    SVXSliceEditWidgetMediatorSelectionDelegate& selection() { return *mediator().getSelectionDelegate(); }
    SVXSliceEditWidgetMediatorCreationDelegate& creation() { return *mediator().getCreationDelegate(); }
    SVXSliceEditWidgetMediatorEditionDelegate& edition() { return *mediator().getEditionDelegate(); }
    SVXActionHistory& history() { return stack->history(); }

    // The canvas position of an image point; the point must be one the canvas can hit.
    QPoint at(int x, int y)
    {
        const QPoint c = canvas().convertToCanvasPosition(QPoint(x, y));
        EXPECT_EQ(canvas().convertToImagePosition(c), QPoint(x, y));
        return c;
    }
    void press(QPoint c, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, c, button, button, modifiers);
    }
    void move(QPoint c, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        mouse(QEvent::MouseMove, c, Qt::NoButton, buttons, Qt::NoModifier);
    }
    void release(QPoint c, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonRelease, c, button, Qt::NoButton, Qt::NoModifier);
    }
    void click(QPoint c, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(c, modifiers);
        release(c);
    }
    void doubleClick(QPoint c)
    {
        click(c);
        mouse(QEvent::MouseButtonDblClick, c, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        release(c);
    }
    void mouse(QEvent::Type type, QPoint c, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
    {
        QWidget& target = canvas();
        QMouseEvent event(type, QPointF(c), QPointF(target.mapToGlobal(c)), button, buttons, modifiers);
        QApplication::sendEvent(&target, &event);
    }
    void key(int k) { QTest::keyClick(&canvas(), static_cast<Qt::Key>(k)); }
    // A selection made in the test announced, so that the actions follow it.
    void announce(StackSlice& slice)
    {
        StackSliceSelectionInfo info;
        info.setSlice(&slice);
        SVXSliceItemSelectionEvent event(slice);
        event.setSelectionInfo(info);
        SVXEventServer::notifyEvent(event);
    }
    QString editMode() const { return host->statusBar->editModeInfo(); }
    // The canvas's context menu opened and closed: its model menus filled from the stack.
    void fillContextMenu()
    {
        QTimer::singleShot(50, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50), canvas().mapToGlobal(QPoint(50, 50)));
        QApplication::sendEvent(&canvas(), &event);
    }
    // The entry of the menu with this text, chosen.
    void choose(QMenu& menu, const QString& text)
    {
        for (QAction* entry : menu.actions())
            if (entry->text() == text) return entry->trigger();
        ADD_FAILURE() << "no entry " << text.toStdString();
    }
    // The model (of a unique name) chosen in one of the model menus.
    void choose(QMenu& menu, const char* name)
    {
        const int index = stack->findModel(name);
        ASSERT_GE(index, 0) << name;
        SVXSliceEditWidgetMediator::addModelEntry(menu, QString::fromLatin1(name), *stack->getModel(index))->trigger();
    }
    // The item shown on its slice at zoom 1 in a 220 x 220 canvas, wholly selected, the
    // selection announced.
    ModelItem* showSelected(ModelItem* item)
    {
        StackSlice& slice = *item->getSlice();
        open(QSize(220, 220));
        show(slice);
        zoom(1.0f);
        item->selection.set(true);
        announce(slice);
        return item;
    }

    QTemporaryDir dir;
    int files = 0;
    std::unique_ptr<SVXImageServer> server = std::make_unique<SVXImageServer>();
    std::unique_ptr<SVXStack> stack = std::make_unique<SVXStack>();
    std::unique_ptr<EditHost> host;
};

// A selected contour of a new model "cells" on a new 200 x 200 slice.
class ContourTest : public SliceEditTest
{
protected:
    ModelItem* selectContour(const Points& points, MPrimitive geometry = Polygon)
    {
        slice = addSlice(200, 200);
        model = stackfixture::addModel(*stack, "cells", geometry);
        return showSelected(stackfixture::addItem(model, slice, points));
    }

    StackSlice* slice = nullptr;
    Model* model = nullptr;
};

} // namespace sliceedit

#endif
