/*
 * Checks that a rendering mediator keeps its painters in step with the stack it shows, and that
 * its tool bar, menu and STL export act on that stack. Most tests change the stack first and then
 * send the event that tells of the change, because the mediator learns of it only from there. Two
 * measures recur: painter addresses, which tell replaced painters from kept ones, and the canvas's
 * refit count, which tells how often the view was set up anew. Modal boxes and dialogs block their
 * caller, so their answers are arranged before the call that opens them.
 */
#include "tests/gui/rendering/renderingfixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

#include "gui/framework/svxeventbatchguard.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodelitemevent.h"
#include "gui/framework/svxsliceinsertiondeletionaction.h"
#include "gui/framework/svxstackevent.h"
#include "gui/rendering/svxmodelitempaintergl.h"
#include "gui/rendering/svxmodelpaintergl.h"
#include "render/viewerrandommotion.h"
#include "stack/modelitem.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxrenderingmediator_test {

using namespace renderingtest;

namespace {

// The painters of the mediator, to tell rebuilt ones from kept ones.
std::vector<const SVXRenderingPainterGL*> painters(const SVXRenderingMediator& m)
{
    // The addresses are in painter order, so comparing two lists also shows an added or dropped
    // painter. A painter that rebuilds its content in place keeps its address and does not show up
    // here.
    std::vector<const SVXRenderingPainterGL*> list;
    for (int i = 0; i < m.numPainters(); ++i) list.push_back(&m.painter(i));
    return list;
}

// Answers the next message box with Ok, keeping its title and text.
void answerBox(QString& title, QString& text)
{
    // To be called before the step that opens the box. Both strings are held by reference and have
    // to outlive the answer. The check for plain text matters because the texts carry paths and
    // model names, which Qt could otherwise take for markup.
    windowtest::answerModal<QMessageBox>([&title, &text](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        box.accept();
    });
}

// Chooses the directory in the next directory dialog, or cancels with an empty one.
void answerDirectory(const QString& directory, QString* title = nullptr)
{
    // The directory is copied into the handler, as the caller's string may be a temporary by the
    // time the dialog opens; title is optional and has to live until then.
    windowtest::answerModal<QFileDialog>([directory, title](QFileDialog& dialog) {
        if (title) *title = dialog.windowTitle();
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
        if (directory.isEmpty()) {
            dialog.reject();
            return;
        }
        dialog.setDirectory(directory);
        windowtest::chooseFile(dialog, directory);
        // QFileDialog narrows accept to protected, while QDialog has it public. The call through
        // the base is virtual and still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
}

} // namespace

// Adds nothing to its base; it gives these tests a suite name of their own.
class SVXRenderingMediatorTest : public RenderingTest
{
};

TEST_F(SVXRenderingMediatorTest, SetStackBuildsOnePainterPerModelTitlesAndRefits)
{
    Viewer v;
    auto stack = newStack("brain", 3);
    contourModel(*stack, "cortex", 100, 20);
    pointModel(*stack, "cells", {{5, 5}});
    // A model without items still gets its painter, which makes three below.
    stackfixture::addModel(*stack, "empty", Polyline);
    const int refits = v.canvas->refits;
    v.mediator->setStack(*stack);
    EXPECT_EQ(v.mediator->getStack(), stack.get());
    ASSERT_EQ(v.mediator->numPainters(), 3);
    EXPECT_EQ(v.painter(0).getModel(), stack->getModel(0));
    EXPECT_EQ(v.painter(2).getModel(), stack->getModel(2));
    EXPECT_EQ(v.window.windowTitle(), QStringLiteral("brain"));
    EXPECT_EQ(v.canvas->refits, refits + 1);

    // The same stack again: the painters stay, the view is refitted.
    const auto before = painters(*v.mediator);
    // Setting the stack already shown is the cheap path: the view is reset but no geometry is
    // built again, hence equal addresses and a second refit.
    v.mediator->setStack(*stack);
    EXPECT_EQ(painters(*v.mediator), before);
    EXPECT_EQ(v.canvas->refits, refits + 2);
}

TEST_F(SVXRenderingMediatorTest, StackEventsRebuildEveryPainterOfTheCurrentStackOnly)
{
    Viewer v;
    auto stack = newStack("a", 3);
    auto other = newStack("b", 2);
    contourModel(*stack, "m", 100, 20);
    contourModel(*stack, "n", 300, 20);
    v.mediator->setStack(*stack);

    // Measures one delivery and returns whether the painters were replaced and how many refits it
    // caused. A full rebuild gives (true, 1), an ignored event (false, 0).
    const auto count = [&](auto&& deliver) {
        const int refits = v.canvas->refits;
        const auto before = painters(*v.mediator);
        deliver();
        const bool rebuilt = painters(*v.mediator) != before;
        return std::make_pair(rebuilt, v.canvas->refits - refits);
    };
    EXPECT_EQ(count([&] { send(SVXStackRegistrationEvent(*stack)); }), std::make_pair(true, 1));
    EXPECT_EQ(count([&] { send(SVXStackSliceSpacingEvent(*stack)); }), std::make_pair(true, 1));
    EXPECT_EQ(count([&] { send(SVXStackImageCalibrationEvent(*stack)); }), std::make_pair(true, 1));
    EXPECT_EQ(count([&] {
                  // Slice insertion and deletion travel as an action through notifyAction, a
                  // different path from the events above, and must end in the same rebuild.
                  SVXSliceInsertionDeletionAction action(*stack->getSlice(1));
                  sender.notifyAction(action);
              }),
              std::make_pair(true, 1));
    // The unary plus turns each lambda without captures into a plain function pointer. Without it
    // the four would have four types and the braced list could not be deduced.
    for (auto&& deliver : {+[](SVXEventClient& c, SVXStack& s) {
                               SVXStackRegistrationEvent e(s);
                               c.notifyEvent(e);
                           },
                           +[](SVXEventClient& c, SVXStack& s) {
                               SVXStackSliceSpacingEvent e(s);
                               c.notifyEvent(e);
                           },
                           +[](SVXEventClient& c, SVXStack& s) {
                               SVXStackImageCalibrationEvent e(s);
                               c.notifyEvent(e);
                           },
                           +[](SVXEventClient& c, SVXStack& s) {
                               SVXSliceInsertionDeletionAction action(*s.getSlice(0));
                               c.notifyAction(action);
                           }})
        EXPECT_EQ(count([&] { deliver(sender, *other); }), std::make_pair(false, 0));
    // After four deliveries for the other stack the shown one still has its two models.
    EXPECT_EQ(v.mediator->numPainters(), 2);
}

TEST_F(SVXRenderingMediatorTest, ModelEventsAddRemoveAndRebuildTheirPainter)
{
    Viewer v;
    auto stack = newStack("a", 3);
    Model* kept = contourModel(*stack, "kept", 100, 20);
    v.mediator->setStack(*stack);
    ASSERT_EQ(v.mediator->numPainters(), 1);

    // Created: a painter at the end, one refit.
    Model* added = contourModel(*stack, "added", 300, 20);
    int refits = v.canvas->refits;
    // The model is already in the stack when its event goes out, so the mediator can find it
    // there.
    send(SVXModelCreateEvent(*added));
    ASSERT_EQ(v.mediator->numPainters(), 2);
    EXPECT_EQ(v.painter(1).getModel(), added);
    EXPECT_EQ(v.canvas->refits, refits + 1);
    // A model of another stack is not shown.
    auto other = newStack("b", 1);
    send(SVXModelCreateEvent(*contourModel(*other, "elsewhere", 0, 5)));
    EXPECT_EQ(v.mediator->numPainters(), 2);

    // Properties: the painter rebuilt in its new mode, no refit.
    refits = v.canvas->refits;
    // The address is kept to show that a change of properties refills the same painter and does
    // not put a new one in its place.
    const SVXRenderingPainterGL* first = &v.painter(0);
    kept->getProperties().setRenderingMode(CurveRendering);
    send(SVXModelPropertiesEvent(*kept));
    EXPECT_EQ(&v.painter(0), first);
    // In curve mode each contour has its own item painter, one per slice here, and the painter for
    // the whole model is gone.
    EXPECT_EQ(v.painter(0).numItemPainters(), 3);
    EXPECT_EQ(v.painter(0).modelPainter(), nullptr);
    EXPECT_EQ(v.canvas->refits, refits);

    // Deleted: withdrawn and gone, one refit.
    refits = v.canvas->refits;
    // The order matters: the model leaves the stack, the event is delivered while the model still
    // exists, and only then is it deleted. The event refers to the model, so deleting it earlier
    // would leave the receivers a dangling reference.
    stack->removeModel(added);
    send(SVXModelDeleteEvent(*added));
    delete added;
    ASSERT_EQ(v.mediator->numPainters(), 1);
    EXPECT_EQ(v.painter(0).getModel(), kept);
    EXPECT_EQ(v.canvas->refits, refits + 1);
}

TEST_F(SVXRenderingMediatorTest, ItemEventsTouchOnlyThePainterOfTheirModel)
{
    Viewer v;
    auto stack = newStack("a", 3);
    Model* curves = contourModel(*stack, "curves", 100, 20);
    curves->getProperties().setRenderingMode(CurveRendering);
    Model* surface = contourModel(*stack, "surface", 300, 20);
    v.mediator->setStack(*stack);
    // The second model is drawn as a whole by one model painter. Its unchanged address after the
    // events of the first model shows that it was left alone.
    const SVXModelPainterGL* surfacePainter = v.painter(1).modelPainter();
    ASSERT_NE(surfacePainter, nullptr);

    int refits = v.canvas->refits;
    ModelItem* item = stackfixture::addItem(curves, stack->getSlice(0), polygon(100, 100, 5));
    send(SVXModelItemCreateEvent(*item));
    // Three contours from contourModel and the new one make four.
    EXPECT_EQ(v.painter(0).numItemPainters(), 4);
    EXPECT_EQ(v.painter(1).modelPainter(), surfacePainter);
    // The increment inside the check moves the expected count along, so each event has to cause
    // exactly one refit.
    EXPECT_EQ(v.canvas->refits, ++refits);

    send(SVXModelItemVertexEvent(*curves->getItem(0)));
    // The painter of a changed item is made anew at the end of the list. With items 0, 1, 2 and
    // the new one, a change of item 0 leaves the order 1, 2, new, 0; the change of item 1 below
    // then leaves 2, new, 0, 1.
    EXPECT_EQ(v.painter(0).itemPainter(3).getItem(), curves->getItem(0));
    EXPECT_EQ(v.canvas->refits, ++refits);
    send(SVXModelItemAttributeEvent(*curves->getItem(1)));
    EXPECT_EQ(v.painter(0).itemPainter(3).getItem(), curves->getItem(1));
    EXPECT_EQ(v.canvas->refits, ++refits);
    EXPECT_EQ(v.painter(1).modelPainter(), surfacePainter);

    // The item is detached before the event and deleted only at the end of the test, so it is
    // valid throughout the delivery.
    item->detach();
    send(SVXModelItemDeleteEvent(*item));
    EXPECT_EQ(v.painter(0).numItemPainters(), 3);
    EXPECT_EQ(v.canvas->refits, ++refits);

    // Moved from the curves to the surface: both painters, one refit.
    ModelItem* moved = curves->getItem(0);
    // The item changes its model between detach and attach, so that neither model lists it while
    // its owner changes. The event then names both models, since the item itself knows only the
    // new one.
    moved->detach();
    moved->setModel(surface);
    moved->attach();
    SVXModelItemConvertEvent convert(*moved);
    convert.setSourceModel(*curves);
    convert.setDestinationModel(*surface);
    send(convert);
    // Three contours, one added, one deleted and one moved away leave two.
    EXPECT_EQ(v.painter(0).numItemPainters(), 2);
    ASSERT_NE(v.painter(1).modelPainter(), nullptr);
    // Two contours on slice 0 now: the surface model falls back to its contours.
    EXPECT_EQ(v.painter(1).modelPainter()->getShape()->getNumVertices(), 4 * 12);
    EXPECT_EQ(v.canvas->refits, ++refits);
    delete item;
}

TEST_F(SVXRenderingMediatorTest, BatchFoldsCreationDeletionAndCalibrationIntoOneRefresh)
{
    Viewer v;
    auto stack = newStack("a", 3);
    contourModel(*stack, "m", 100, 20);
    Model* doomed = contourModel(*stack, "doomed", 300, 20);
    v.mediator->setStack(*stack);
    const int refits = v.canvas->refits;
    {
        // The guard holds the refresh back until its destructor runs at the end of this block,
        // which is why the final checks stand after the brace.
        SVXEventBatchGuard batch;
        Model* added = contourModel(*stack, "added", 200, 10);
        send(SVXModelCreateEvent(*added));
        send(SVXStackImageCalibrationEvent(*stack));
        stack->removeModel(doomed);
        send(SVXModelDeleteEvent(*doomed));
        delete doomed;
        EXPECT_TRUE(v.mediator->refreshPending());
        // Still the painters of "m" and "doomed": "added" has none yet, and the painter of the
        // deleted model has not been removed.
        EXPECT_EQ(v.mediator->numPainters(), 2);
        EXPECT_EQ(v.canvas->refits, refits);
        // Drawn in between: the painter of the deleted model reads nothing of it.
        v.canvas->repaint();
        QApplication::processEvents();
        EXPECT_FALSE(v.canvas->grabFramebuffer().isNull());
    }
    EXPECT_FALSE(v.mediator->refreshPending());
    ASSERT_EQ(v.mediator->numPainters(), 2);
    EXPECT_EQ(v.painter(0).getModel()->getName(), "m");
    // Three events, each worth a refit on its own, end in one refit and in the painters of the
    // models now in the stack.
    EXPECT_EQ(v.painter(1).getModel()->getName(), "added");
    EXPECT_EQ(v.canvas->refits, refits + 1);
}

TEST_F(SVXRenderingMediatorTest, UnknownRenderingModeIsShownOnceAndDrawsNothing)
{
    Viewer v;
    auto stack = newStack("a", 2);
    // Two models with a mode the painter does not handle, so that a single box shows the message
    // is not repeated for each model.
    for (const char* name : {"bad", "worse"})
        contourModel(*stack, name, 100, 20)->getProperties().setRenderingMode(static_cast<RenderingMode>(7));
    contourModel(*stack, "good", 300, 20);
    // Every box answered and counted while the test runs.
    int boxes = 0;
    QString text;
    QTimer answerer;
    // setStack does not return while a box is open, but the timer still fires in the box's own
    // event loop. It repeats, so a second box would be answered and counted too and not hang the
    // test.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            text = box->text();
            box->accept();
        }
    });
    answerer.start(5);
    v.mediator->setStack(*stack);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(text, QStringLiteral("Unexpected model rendering mode"));
    ASSERT_EQ(v.mediator->numPainters(), 3);
    // The painter exists but is empty, which keeps painter indices in line with the models; the
    // valid model after the two bad ones is still built.
    EXPECT_EQ(v.painter(0).modelPainter(), nullptr);
    EXPECT_TRUE(emptyBox(v.painter(0).boundingBox()));
    EXPECT_NE(v.painter(2).modelPainter(), nullptr);
    v.canvas->repaint();
    EXPECT_FALSE(v.canvas->grabFramebuffer().isNull());
}

TEST_F(SVXRenderingMediatorTest, PreviousAndNextStack)
{
    Viewer v;
    auto* one = new SVXStack;
    one->setName("one");
    stackfixture::addSliceAt(*one, 0);
    contourModel(*one, "m", 100, 20);
    one->updateReconstruction();
    // The test does not delete the stacks it hands to the server; TearDown removes them from it.
    SVXStackServer::stackServer.addStack(*one);
    v.mediator->setStack(*one);

    // Alone: kept, only the title and the refit.
    const auto before = painters(*v.mediator);
    // Cleared so that the title found after the click can only come from that click.
    v.window.setWindowTitle(QString());
    int refits = v.canvas->refits;
    // Button 4 is "P" for the previous stack and button 5 "N" for the next, in the order that the
    // tool bar test below checks.
    QTest::mouseClick(v.toolbar->findChildren<QToolButton*>()[4], Qt::LeftButton);
    EXPECT_EQ(painters(*v.mediator), before);
    EXPECT_EQ(v.window.windowTitle(), QStringLiteral("one"));
    EXPECT_EQ(v.canvas->refits, refits + 1);
    v.mediator->setNextStack();
    EXPECT_EQ(v.mediator->getStack(), one);

    auto* two = new SVXStack;
    two->setName("two");
    stackfixture::addSliceAt(*two, 0);
    SVXStackServer::stackServer.addStack(*two);
    QTest::mouseClick(v.toolbar->findChildren<QToolButton*>()[5], Qt::LeftButton);
    EXPECT_EQ(v.mediator->getStack(), two);
    // The second stack has no models, so every painter of the first must be gone; going back
    // builds its one painter again.
    EXPECT_EQ(v.mediator->numPainters(), 0);
    EXPECT_EQ(v.window.windowTitle(), QStringLiteral("two"));
    v.mediator->setPreviousStack();
    EXPECT_EQ(v.mediator->getStack(), one);
    EXPECT_EQ(v.mediator->numPainters(), 1);
    // Wraps around.
    v.mediator->setPreviousStack();
    EXPECT_EQ(v.mediator->getStack(), two);
}

TEST_F(SVXRenderingMediatorTest, ToolbarButtonsAndRenderingMenu)
{
    Viewer v;
    const QList<QToolButton*> buttons = v.toolbar->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 6);
    const QStringList tips{"Reset transformations", "Start/stop random rotation", "Snapshot", "Video start", "", ""};
    const QStringList texts{"", "", "", "", "P", "N"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(buttons[i]->toolTip(), tips[i]) << i;
        EXPECT_EQ(buttons[i]->text(), texts[i]) << i;
        // The first four are icon buttons that raise on hover and carry tool tips; the two stack
        // buttons have a letter instead.
        EXPECT_EQ(buttons[i]->autoRaise(), i < 4) << i;
        EXPECT_EQ(buttons[i]->iconSize(), QSize(24, 24)) << i;
        EXPECT_FALSE(buttons[i]->icon().isNull()) << i;
    }
    EXPECT_EQ(&v.toolbar->videoButton(), buttons[3]);

    ViewerMotion& random = v.mediator->randomMotion();
    // The same button starts the motion and stops it, so the state is checked after each click.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_TRUE(random.isActive());
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_FALSE(random.isActive());

    QMenu menu;
    v.mediator->initRenderingMenu(menu);
    QStringList entries;
    for (QAction* a : menu.actions()) entries << a->text();
    EXPECT_EQ(entries, (QStringList{"Snapshot", "Export to STL...", "Close"}));
    EXPECT_EQ(menu.actions()[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(menu.actions()[1], v.mediator->exportAction());
    // Closing only hides the window, which is a member of the viewer and can still be asked for
    // its visibility.
    menu.actions()[2]->trigger();
    EXPECT_FALSE(v.window.isVisible());
}

TEST(SVXRenderingToolbar, VideoButtonStaysAPlainButton)
{
    SVXRenderingToolbar toolbar(nullptr);
    QSignalSpy video(&toolbar, &SVXRenderingToolbar::videoStartClicked);
    QSignalSpy home(&toolbar, &SVXRenderingToolbar::homeClicked);
    // A checkable button would stay pressed after a click. The click must emit its signal once and
    // leave the button plain again.
    toolbar.videoButton().setCheckable(true);
    QTest::mouseClick(&toolbar.videoButton(), Qt::LeftButton);
    EXPECT_EQ(video.count(), 1);
    EXPECT_EQ(home.count(), 0);
    EXPECT_FALSE(toolbar.videoButton().isCheckable());
    EXPECT_EQ(toolbar.minimumSize(), toolbar.minimumSizeHint());
    windowtest::screenshot(toolbar, QStringLiteral("rendering-toolbar"));
}

TEST_F(SVXRenderingMediatorTest, ExportRefusesAnExistingFileAndWarnsAboutPoints)
{
    Viewer v;
    auto stack = newStack("st", 3);
    contourModel(*stack, "first", 100, 20);
    contourModel(*stack, "second", 300, 20);
    v.mediator->setStack(*stack);
    QTemporaryDir dir;
    // Files are named after the stack and the model, so this one stands in the way of the first
    // model's export.
    const QString existing = dir.filePath(QStringLiteral("st-first.stl"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QString dialogTitle;
    QString title;
    QString text;
    // Directory dialog first, then the message box: both answers are prepared before the trigger,
    // which returns only after the export has ended.
    answerDirectory(dir.path(), &dialogTitle);
    answerBox(title, text);
    v.mediator->exportAction()->trigger();
    EXPECT_EQ(dialogTitle, QStringLiteral("Select export directory"));
    EXPECT_EQ(title, QStringLiteral("STL export: write error"));
    EXPECT_EQ(text, existing + QStringLiteral(":\n\nfile already exists.\n\nExport to STL interrupted."));
    // The export stops at the first conflict, so the second model is not written either, although
    // its name was free.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"st-first.stl"});
    // The chosen directory is remembered even though the export failed.
    EXPECT_EQ(QSettings().value(QStringLiteral("exportDirectory")).toString(), dir.path());

    // Into a fresh folder, with point items: both files written, then the warning.
    pointModel(*stack, "cells", {{3, 4}});
    QTemporaryDir fresh;
    answerDirectory(fresh.path());
    // Emptied so that the title of the first box cannot pass for that of the second.
    title.clear();
    answerBox(title, text);
    v.mediator->export2AsciiSTL();
    EXPECT_EQ(title, QStringLiteral("STL export"));
    EXPECT_EQ(text, QStringLiteral("STL supports only surface objects\n Point models could not be saved"));
    EXPECT_TRUE(QFileInfo::exists(fresh.filePath(QStringLiteral("st-first.stl"))));
    EXPECT_TRUE(QFileInfo::exists(fresh.filePath(QStringLiteral("st-second.stl"))));
    EXPECT_TRUE(QFileInfo::exists(fresh.filePath(QStringLiteral("st-second.qm"))));
    EXPECT_FALSE(QFileInfo::exists(fresh.filePath(QStringLiteral("st-cells.stl"))));

    // Cancelled: nothing written, the stored directory kept.
    QTemporaryDir third;
    // The empty name makes the handler reject the dialog, so the directory of the previous export
    // must still be the stored one.
    answerDirectory(QString());
    v.mediator->export2AsciiSTL();
    EXPECT_EQ(QSettings().value(QStringLiteral("exportDirectory")).toString(), fresh.path());
    EXPECT_TRUE(QDir(third.path()).entryList(QDir::Files).isEmpty());
}

// The box names each model left out with its own reason.
TEST_F(SVXRenderingMediatorTest, ExportNamesTheModelsItLeavesOut)
{
    Viewer v;
    auto stack = newStack("st", 3);
    contourModel(*stack, "whole", 100, 20);
    Model* twice = stackfixture::addModel(*stack, "two on one slice", Polygon);
    twice->getItemProperties().setDefaults();
    // Two contours on slice 0, of radius 20 and 40, leave no single outline at that depth; the one
    // on slice 1 is in order.
    stackfixture::addItem(twice, stack->getSlice(0), polygon(300, 100, 20));
    stackfixture::addItem(twice, stack->getSlice(0), polygon(300, 100, 40));
    stackfixture::addItem(twice, stack->getSlice(1), polygon(300, 100, 30));
    Model* eight = stackfixture::addModel(*stack, "eight", Polygon);
    eight->getItemProperties().setDefaults();
    stackfixture::addItem(eight, stack->getSlice(0), polygon(200, 100, 30));
    // The first edge, (170, 80) to (230, 120), and the third, (230, 80) to (170, 120), cross at
    // (200, 100). The slices before and after hold proper outlines, so only this contour is at
    // fault.
    stackfixture::addItem(eight, stack->getSlice(1), {{170, 80}, {230, 120}, {230, 80}, {170, 120}});
    stackfixture::addItem(eight, stack->getSlice(2), polygon(200, 100, 30));
    Model* single = stackfixture::addModel(*stack, "single", Polygon);
    single->getItemProperties().setDefaults();
    // With a contour on one slice only there is no second one to span a surface to.
    stackfixture::addItem(single, stack->getSlice(2), polygon(400, 100, 20));
    v.mediator->setStack(*stack);
    QTemporaryDir dir;
    QString text;
    answerDirectory(dir.path());
    windowtest::answerModal<QMessageBox>([&text](QMessageBox& box) {
        text = box.text();
        EXPECT_EQ(box.windowTitle(), QStringLiteral("STL export"));
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        windowtest::screenshot(box, QStringLiteral("rendering-stl-export-left-out"));
        box.accept();
    });
    v.mediator->export2AsciiSTL();
    // The lines follow the order of the models in the stack, and the model that was saved is not
    // listed. The message counts slices from one, so index 1 appears as slice 2.
    EXPECT_EQ(text, QStringLiteral("These models were not saved:\n"
                                   "two on one slice: two contours at one depth\n"
                                   "eight: contour of slice 2 crosses itself\n"
                                   "single: one contour"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("st-whole.stl"))));
    // A model left out must leave no file behind, neither the surface nor the .qm file that can
    // accompany it.
    for (const char* name : {"st-two on one slice.stl", "st-eight.stl", "st-eight.qm", "st-single.stl"})
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromLatin1(name)))) << name;
}

}  // namespace svxrenderingmediator_test
