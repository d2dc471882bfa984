/*
 * Drives the analysis window from outside, through its accessors, key presses and settings, and
 * compares what it shows, copies and saves with figures worked out by hand from the small stack
 * that fill() builds. A window deletes itself after closing, but only once the deferred deletion
 * is delivered. The tests therefore watch windows through QPointer and send the posted
 * DeferredDelete events before they expect null. The later tests tie the windows to their stacks:
 * closing a stack empties and removes its own windows alone, and the main window's "Run" opens one
 * more window each time.
 */
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtGui/QAction>
#include <QtGui/QScreen>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabWidget>

#include "gui/analysis/svxanalysiswindow.h"
#include "gui/analysis/svxanalysiswindowmediator.h"
#include "gui/analysis/svxmodelanalysistable.h"
#include "gui/analysis/svxmodelanalysiswidget.h"
#include "gui/analysis/svxmodelitemanalysistable.h"
#include "gui/analysis/svxmodelitemanalysiswidget.h"
#include "gui/analysis/svxsliceanalysistable.h"
#include "gui/framework/svxmodeldeletionaction.h"
#include "gui/framework/svxmodellistwidget.h"
#include "tests/gui/analysis/analysisfixture.h"
#include "tests/gui/shell/rootwindowfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxanalysiswindow_test {

using namespace analysistest;

namespace {

using Window = AnalysisTest;

// Reads in binary mode, so that line ends and single-byte characters reach the comparison
// unchanged. A file that cannot be opened gives an empty string, which then fails the comparison
// instead of stopping the test.
std::string readBytes(const QString& path)
{
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two closed-contour models and a point model over two slices.
void fill(StackBuilder& b)
{
    b.slice(0);
    b.slice(1);
    // The order of creation fixes the model indices that tests rely on: A is 0, P is 1 and C is 2.
    Model* a = b.model("A", Polygon);
    Model* p = b.model("P", Polypoint);
    Model* c = b.model("C", Polygon);
    b.item(a, 0, square(0, 0, 4));
    b.item(a, 1, square(2, 2, 4));
    // One item of three points on the second slice alone: three rows "s2" in the item sheet, and
    // "P" with 3 vertices in the model sheet.
    b.item(p, 1, {{1, 1}, {2, 2}, {3, 3}});
    b.item(c, 1, square(10, 10, 2));
}

// Two filled stacks, "first" and "second", with an analysis window each.
struct TwoStacks {
    // Both stacks are filled before their windows open, so each window starts with the complete
    // data.
    TwoStacks()
    {
        fill(first);
        fill(second);
        a = SVXAnalysisWindow::open(*first.stack);
        b = SVXAnalysisWindow::open(*second.stack);
    }
    StackBuilder first{"first"};
    StackBuilder second{"second"};
    // These pointers own nothing. They turn null when a window deletes itself, and tests copy them
    // to follow that.
    QPointer<SVXAnalysisWindow> a, b;
};

// A closed window stays among the top-level widgets until its deferred deletion runs, so the
// visibility check keeps such windows out of the result. The result is a separate vector, which
// lets a caller close windows while looping over it.
std::vector<SVXAnalysisWindow*> analysisWindows()
{
    std::vector<SVXAnalysisWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<SVXAnalysisWindow*>(w); a && a->isVisible()) found.push_back(a);
    return found;
}

QString clipboard() { return QGuiApplication::clipboard()->text(); }

} // namespace

TEST_F(Window, TabsMenusTitleAndDefaultGeometry)
{
    StackBuilder b;
    fill(b);
    QPointer<SVXAnalysisWindow> window = SVXAnalysisWindow::open(*b.stack);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle(), "Serivo - Analysis");
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    QTabWidget& tabs = window->tabs();
    ASSERT_EQ(tabs.count(), 3);
    const QStringList titles{"Items", "Slices", "Models"};
    const QStringList tips{"Displays analysis of 2D individual items", "Displays analysis of 2D slices contents",
                           "Displays analysis of 3D models"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs.tabText(i), titles[i]);
        EXPECT_EQ(tabs.tabToolTip(i), tips[i]);
    }
    // Compares addresses: the accessors must return the very pages of the tabs, because the other
    // tests act on the sheets through the accessors and on the tabs by index.
    EXPECT_EQ(tabs.widget(0), &window->itemSheet());
    EXPECT_EQ(tabs.widget(1), &window->sliceSheet());
    EXPECT_EQ(tabs.widget(2), &window->modelSheet());

    const QList<QAction*> menus = window->menuBar().actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "File");
    EXPECT_EQ(menus[1]->text(), "Edit");
    const QList<QAction*> file = menus[0]->menu()->actions();
    const QList<QAction*> edit = menus[1]->menu()->actions();
    ASSERT_EQ(file.size(), 2);
    ASSERT_EQ(edit.size(), 1);
    EXPECT_EQ(file[0]->text(), "Close");
    EXPECT_EQ(file[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(file[1]->text(), "Save ...");
    EXPECT_EQ(file[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(edit[0]->text(), "Copy");
    EXPECT_EQ(edit[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));

    // The sheets are filled from the stack.
    EXPECT_EQ(window->itemSheet().modelList().count(), 3);
    EXPECT_EQ(window->sliceSheet().rowCount(), 2);
    // Table 0 lists the closed-contour models only, hence 2 rows for A and C, while P is left to
    // another table.
    EXPECT_EQ(window->modelSheet().table(0).rowCount(), 2);

    // Two thirds of the desktop at the origin.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    EXPECT_EQ(window->size(), QSize(qRound(2.0 * desktop.width() / 3.0), qRound(2.0 * desktop.height() / 3.0)));
    // On this desktop size the formula is also checked against plain numbers: 1920 * 2 / 3 = 1280
    // and 1080 * 2 / 3 = 720.
    if (desktop.size() == QSize(1920, 1080)) {
        EXPECT_EQ(window->size(), QSize(1280, 720));
    }
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    windowtest::screenshot(*window, QStringLiteral("analysis-window"));
    tabs.setCurrentIndex(2);
    windowtest::screenshot(*window, QStringLiteral("analysis-window-models"));
    window->close();
    // Closing only schedules the deletion. No event loop runs here to carry it out, so it is
    // delivered by hand; without this line the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(Window, PositionAndSizeAreStoredAndRestored)
{
    StackBuilder b;
    fill(b);
    {
        SVXAnalysisWindow* window = SVXAnalysisWindow::open(*b.stack);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->move(40, 30);
        window->resize(700, 500);
        QSettings settings;
        // Read while the window is still open, so the values must have been stored by the move and
        // the resize, not by closing. The position is compared with the window's own and not with
        // (40, 30), since a window manager may place it elsewhere.
        EXPECT_EQ(settings.value("analysisWindow/pos").toPoint(), window->pos());
        EXPECT_EQ(settings.value("analysisWindow/size").toSize(), QSize(700, 500));
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The first window is deleted by now, so the geometry of this one can only come from the
    // settings.
    QPointer<SVXAnalysisWindow> again = SVXAnalysisWindow::open(*b.stack);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again));
    EXPECT_EQ(again->size(), QSize(700, 500));
    EXPECT_EQ(again->pos(), QSettings().value("analysisWindow/pos").toPoint());
    again->close();
}

TEST_F(Window, KeysCopyTheCurrentSheetSaveItAndClose)
{
    StackBuilder b;
    fill(b);
    QPointer<SVXAnalysisWindow> window = SVXAnalysisWindow::open(*b.stack);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // A shortcut fires only in the active window, so the key presses below would do nothing
    // without this.
    ASSERT_TRUE(activate(*window));
    window->tabs().setCurrentIndex(1);
    SVXSliceAnalysisTable& slices = window->sliceSheet();

    // Nothing selected: an empty text.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The clipboard was given a text beforehand, so an empty one afterwards proves that the copy
    // replaced it and did not merely do nothing.
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), QString());

    // Of two separate ranges only the first, with its titles.
    slices.setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
    slices.setRangeSelected(QTableWidgetSelectionRange(0, 3, 1, 3), true);
    ASSERT_EQ(slices.selectedRanges().size(), 2);
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    // Titles are quoted, cells are separated by tabs and rows by line breaks, with none after the
    // last row. Column 3, the count of C, belongs to the second range and is missing.
    EXPECT_EQ(clipboard(), QStringLiteral("\"Slice\"\t\"A\"\ns1\t1\ns2\t1"));

    // The current sheet alone: the item sheet's titles keep their unit after a blank.
    window->tabs().setCurrentIndex(0);
    SVXModelItemAnalysisWidget& items = window->itemSheet();
    const QList<QListWidgetItem*> p = items.modelList().findItems(QStringLiteral("P"), Qt::MatchExactly);
    ASSERT_EQ(p.size(), 1);
    p.front()->setSelected(true);
    // Rows 1 and 2 with columns 0 and 1 are the points (2, 2) and (3, 3), of which only the slice
    // and X are copied.
    items.table().setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 1), true);
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), QStringLiteral("\"Slice\"\t\"X [\u00b5m]\"\ns2\t2\ns2\t3"));
    windowtest::screenshot(*window, QStringLiteral("analysis-window-items"));

    // Save writes the whole sheet, whatever the selection, one byte a character.
    const QString file = b.dir.filePath(QStringLiteral("items.txt"));
    QString title;
    // The answer is arranged before the key press, because the press itself brings up the dialog
    // and the file is read right after it.
    answerSave(file, &title);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(title, "Save table");
    // The micro sign is expected as the one byte b5, where UTF-8 would take two. The Z column
    // reads 1 because the second slice lies at depth 1.
    EXPECT_EQ(readBytes(file), "\"Slice\"\t\"X [\xb5m]\"\t\"Y [\xb5m]\"\t\"Z [\xb5m]\"\n"
                               "s2\t1\t1\t1\ns2\t2\t2\t1\ns2\t3\t3\t1");

    // The closed file dialog need not hand the activation back at once.
    ASSERT_TRUE(activate(*window));

    // On the model sheet the visible inner table.
    window->tabs().setCurrentIndex(2);
    // The outer tab picks the model sheet and this inner one its point table, so the saved file
    // must list P and not the closed models.
    window->modelSheet().tabs().setCurrentIndex(2);
    const QString points = b.dir.filePath(QStringLiteral("points.txt"));
    answerSave(points);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    // Ten characters cover the quoted "Model", the tab, and the opening quote and first letter of
    // the next title. The line below looks for P's row by the line break before it and its 3
    // vertices.
    EXPECT_EQ(readBytes(points).substr(0, 10), "\"Model\"\t\"V");
    EXPECT_NE(readBytes(points).find("\nP\t3\t"), std::string::npos);

    // A name typed without a suffix is saved as tab-separated text with ".tsv".
    ASSERT_TRUE(activate(*window));
    answerSave(b.dir.filePath(QStringLiteral("sheet")));
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(QFileInfo::exists(b.dir.filePath(QStringLiteral("sheet"))));
    // The same inner table is still current, so the text saved under the completed name must equal
    // the earlier file byte for byte.
    EXPECT_EQ(readBytes(b.dir.filePath(QStringLiteral("sheet.tsv"))), readBytes(points));

    ASSERT_TRUE(activate(*window));
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(Window, TheWindowClosesWithItsStackOnly)
{
    TwoStacks two;
    StackBuilder& first = two.first;
    StackBuilder& second = two.second;
    QPointer<SVXAnalysisWindow> a = two.a, b = two.b;
    // A second window on the first stack: open() makes a new one at each call, and both must go
    // when that stack closes.
    QPointer<SVXAnalysisWindow> c = SVXAnalysisWindow::open(*first.stack);
    first.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(c.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->stack(), second.stack);
    b->close();
}

// A closed stack's window, until it is deleted, keeps nothing of the stack: a model
// deleted in another stack in that time finds no rows of the closed one to read.
TEST_F(Window, TheRowsGoWithTheStackBeforeTheWindow)
{
    TwoStacks two;
    StackBuilder& first = two.first;
    StackBuilder& second = two.second;
    QPointer<SVXAnalysisWindow> a = two.a, b = two.b;
    // A shown in the item sheet: its two contours.
    SVXModelItemAnalysisWidget& items = a->itemSheet();
    ASSERT_EQ(items.modelList().count(), 3);
    // The list is sorted by name, so row 0 is A, which is also model 0 of the stack.
    items.modelList().item(0)->setSelected(true);
    ASSERT_EQ(items.table().getModel(), first.stack->getModel(0));
    EXPECT_EQ(items.table().rowCount(), 2);

    first.close();
    // The deferred deletion has not been delivered yet. The window and its sheets still exist, so
    // the reference to the item sheet taken above may be used to see that they are empty.
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a->stack(), nullptr);
    EXPECT_EQ(items.modelList().count(), 0);
    EXPECT_EQ(items.table().getModel(), nullptr);
    EXPECT_EQ(items.table().rowCount(), 0);

    // P deleted in the second stack while the first window waits for its deletion.
    {
        SVXModelDeletionAction deletion(*second.stack, *second.stack->getModel(1));
        deletion.apply();
    }
    QApplication::processEvents();
    ASSERT_FALSE(b.isNull());
    const SVXModelListWidget& left = b->itemSheet().modelList();
    ASSERT_EQ(left.count(), 2);
    EXPECT_EQ(left.item(0)->text(), "A");
    EXPECT_EQ(left.item(1)->text(), "C");
    // Delivers the pending deletion of the first window, now that the deletion in the other stack
    // has run beside it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    b->close();
}

// "Run" of the main window, as the application's entry point gives it.
class RunCommand : public roottest::RootWindowTest
{
protected:
    void TearDown() override
    {
        // The opener is static and would outlast the test, so it is taken back first. The windows
        // go before the base fixture is torn down, and the stored geometry is removed last so that
        // a later test starts from the default size.
        SVXRootMediator::setAnalysisOpener({});
        for (SVXAnalysisWindow* w : analysisWindows()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RootWindowTest::TearDown();
        QSettings().remove(QStringLiteral("analysisWindow"));
    }
};

TEST_F(RunCommand, OpensAFurtherWindowOnTheCurrentStackEachTime)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    QAction* run = m.getAction(QStringLiteral("Run"));
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->isEnabled());
    SVXRootMediator::setAnalysisOpener([](SVXStack& s) { SVXAnalysisWindow::open(s); });
    // Enabled by a current stack once the opener is given.
    EXPECT_FALSE(run->isEnabled());
    // Called directly, past the disabled action: without a current stack it must open nothing.
    m.runAnalysis();
    EXPECT_TRUE(analysisWindows().empty());
    m.openStack(writeStack(QStringLiteral("cells"), 3));
    ASSERT_EQ(m.getStack(), &stackAt(0));
    EXPECT_TRUE(run->isEnabled());

    run->trigger();
    // The window just opened may have taken the activation, which the shortcut below needs in the
    // main window.
    ASSERT_TRUE(activate(window));
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
    run->trigger();
    // One window from each of the two triggers and one from Ctrl+M between them.
    ASSERT_EQ(analysisWindows().size(), 3u);
    for (SVXAnalysisWindow* w : analysisWindows()) {
        EXPECT_EQ(w->stack(), &stackAt(0));
        EXPECT_EQ(w->sliceSheet().rowCount(), 3);
        EXPECT_EQ(headers(w->sliceSheet()), (QStringList{"Slice", "cell"}));
    }
    // Closing the stack closes them all.
    m.closeStack();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(analysisWindows().empty());
    EXPECT_FALSE(run->isEnabled());
}

}  // namespace svxanalysiswindow_test
