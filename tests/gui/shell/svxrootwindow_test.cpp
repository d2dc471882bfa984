/*
 * Drives the application and its root windows as a user would and checks the outcome: start-up,
 * error reporting, menus, enabling of commands, slice navigation, undo, locking, dropped files and
 * quitting. Tests of start-up call SVXApplication::run(), which blocks in the event loop, so their
 * checks are queued beforehand with whenRunning(). The other tests take a window from open() and
 * trigger actions looked up by their text. A command that shows a modal box blocks as well, so its
 * answer has to be armed before the trigger. Open stacks, QSettings and the static members of
 * SVXRootWindow are shared between windows, which several tests rely on.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QProcess>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

#include "foundation/exception.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svximageproxy.h"
#include "gui/framework/svxmenu.h"
#include "gui/framework/svxsettings.h"
#include "gui/framework/svxslicelistwidget.h"
#include "gui/framework/svxsplitter.h"
#include "gui/framework/svxstacklistwidget.h"
#include "gui/shell/svxaboutwidget.h"
#include "gui/shell/svxpanorama.h"
#include "gui/shell/svxpanoramacanvas.h"
#include "gui/shell/svxpanoramaitem.h"
#include "gui/shell/svxrootbrowser.h"
#include "gui/shell/svxrootsliceeditwidget.h"
#include "gui/shell/svxrootsliceeditwidgetmediator.h"
#include "gui/shell/svxrootstatusbar.h"
#include "gui/views/svxoverviewwidget.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stackslice.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/shell/rootwindowfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxrootwindow_test {

namespace {

using roottest::RootWindowTest;

// Builds the same error on each call, because the reporting test needs it twice: once to throw it,
// and once to stream it and so compute the text that report() is expected to print.
FileReadError readError()
{
    FileReadError e;
    e.setWhere("StackReader::read");
    e.setWhat("Cannot open file");
    e.setFile("a.sdf");
    return e;
}

// Separators become "-", so a comparison with a list of names also fixes where the groups of a
// menu begin and end.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList list;
    for (QAction* a : actions) list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return list;
}

// The recent stacks entry is a submenu whose state sits on its menuAction(), so it is added by
// hand under the name the menu shows. Since the result is a set of texts, comparing it with an
// expected set reports a command wrongly enabled as well as one wrongly disabled.
std::set<QString> enabledActions(const SVXRootMediator& mediator)
{
    std::set<QString> on;
    for (QAction* a : mediator.getActions())
        if (a->isEnabled()) on.insert(a->text());
    if (mediator.getRecentMenu().menuAction()->isEnabled()) on.insert(QStringLiteral("Recent stacks..."));
    return on;
}

// Runs the check from the event loop once start-up is over (events also pass while
// a stack is read), then, unless told otherwise, quits with the window's "Quit".
void whenRunning(std::function<void()> check, bool quit = true)
{
    // Has to be called before run(), which returns only when the loop ends. If a stack is still
    // being read or a modal box is up, the closure queues a fresh timer with copies of the same
    // arguments and tries again. Checks that capture locals by reference rely on those locals
    // living until run() returns.
    QTimer::singleShot(0, [check, quit] {
        if (SVXRootWindow::longOperationRunning() || QApplication::activeModalWidget()) {
            whenRunning(check, quit);
            return;
        }
        // A failed ASSERT inside the check returns from the check only. The Quit below is still
        // triggered, so run() ends and the test reports its failure instead of hanging.
        check();
        if (!quit) return;
        // One Quit is enough for the whole program, however many windows are open. The loop
        // returns right after it, since the windows in this list may be closing by then.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<SVXRootWindow*>(w)) {
                r->getMediator().getAction(QStringLiteral("Quit"))->trigger();
                return;
            }
    });
}

// Presses OK on every message box shown until armed is cleared, keeping the title and
// text of each; the first one is grabbed.
void answerBoxesWhile(std::shared_ptr<bool> armed, std::shared_ptr<std::vector<std::pair<QString, QString>>> shown,
                      QString screenshot)
{
    // The timer fires inside the box's own event loop, which is how a box that blocks its caller
    // gets answered. Both armed and shown are shared pointers because one last timer may still be
    // pending when the test returns; it then reads false and the polling stops.
    QTimer::singleShot(10, [armed, shown, screenshot] {
        if (!*armed) return;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Title and text are taken before the click, which ends the box. The size test on the
            // next line follows the push, so it equals 1 for the first box only.
            shown->emplace_back(box->windowTitle(), box->text());
            if (shown->size() == 1) windowtest::screenshot(*box, screenshot);
            // A box without an OK button is rejected, so that its modal loop ends in this case
            // too.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        }
        // Queued again whether or not a box was found, so a series of boxes is answered one by
        // one, with about 10 ms between looks.
        answerBoxesWhile(armed, shown, screenshot);
    });
}

// Records the addresses handed to the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // QDesktopServices finds this slot by its name, "record", at run time. It therefore needs
    // Q_OBJECT and the moc file included at the end of this source.
    void record(const QUrl& url) { urls << url; }
};

// ---------------------------------------------------------------- start-up

TEST_F(RootWindowTest, StartsWithoutFilesOnOneEmptyWindow)
{
    // Starts at -1, so that the final comparison with 0 also proves the check has run; a check
    // that was skipped would not look like an empty stack list.
    int shown = -1;
    whenRunning([&] {
        ASSERT_EQ(windows().size(), 1u);
        shown = numStacks();
        EXPECT_EQ(windows().front()->windowTitle(), QStringLiteral("Serivo"));
        EXPECT_EQ(windows().front()->getMediator().getStack(), nullptr);
    });
    EXPECT_EQ(SVXApplication::run({}), 0);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(windows().empty());
    // The flag is still set after run() has returned, whereas a quit that was canceled leaves it
    // false.
    EXPECT_TRUE(SVXRootWindow::__uponQuitting);
}

// The order of the arguments is the order of the stacks, and the last one opened is current with
// its first slice. The "[*]" in the expected title is Qt's placeholder for the modified mark:
// windowTitle() returns it as written, and only the displayed title replaces it.
TEST_F(RootWindowTest, StartsOnTwoFilesInOrderTheSecondCurrent)
{
    const QString a = writeStack(QStringLiteral("a"), 3);
    const QString b = writeStack(QStringLiteral("b"), 2);
    whenRunning([&] {
        ASSERT_EQ(numStacks(), 2);
        EXPECT_EQ(stackAt(0).getFilename(), fileOf(a));
        EXPECT_EQ(stackAt(1).getFilename(), fileOf(b));
        // As written: slices, the model and one contour on each slice.
        EXPECT_EQ(stackAt(0).getNumSlices(), 3);
        EXPECT_EQ(stackAt(0).getSlice(2)->getName(), "s3");
        ASSERT_EQ(stackAt(0).getNumModels(), 1);
        EXPECT_EQ(stackAt(0).getModel(0)->getName(), "cell");
        EXPECT_EQ(stackAt(0).getSlice(1)->getNumItems(), 1);
        SVXRootMediator& m = windows().front()->getMediator();
        EXPECT_EQ(m.getStack(), &stackAt(1));
        EXPECT_EQ(m.getSlice(), stackAt(1).getSlice(0));
        EXPECT_EQ(windows().front()->windowTitle(), QStringLiteral("Serivo - ") + b + QStringLiteral("[*]"));
    });
    EXPECT_EQ(SVXApplication::run({fileOf(a), fileOf(b)}), 0);
    EXPECT_EQ(numStacks(), 0);
}

// The stack that ./run.sh opens without files, written by the build.
TEST_F(RootWindowTest, StartsOnTheSampleStackAsWritten)
{
    whenRunning([&] {
        ASSERT_EQ(numStacks(), 1);
        SVXStack& stack = stackAt(0);
        EXPECT_EQ(stack.getName(), "Sample cell");
        ASSERT_EQ(stack.getNumSlices(), 12);
        EXPECT_EQ(stack.getSlice(0)->getName(), "slice01");
        EXPECT_EQ(stack.getSlice(11)->getName(), "slice12");
        ASSERT_EQ(stack.getNumModels(), 2);
        // The models are looked up by name, so their order in the file does not matter. Both
        // results are asserted to be non-negative before they serve as indices.
        const int cell = stack.findModel("cell");
        const int spots = stack.findModel("spots");
        ASSERT_GE(cell, 0);
        ASSERT_GE(spots, 0);
        // One closed contour on every slice; the spots are the points of the point model.
        const Model& cells = *stack.getModel(cell);
        ASSERT_EQ(cells.getNumItems(), 12);
        // Collects the distinct slices of the contours. Twelve items on twelve different slices of
        // a stack with twelve slices leave exactly one contour for each; the item count alone
        // would also accept two on one slice and none on another.
        std::set<const StackSlice*> slices;
        for (int i = 0; i < cells.getNumItems(); ++i) {
            EXPECT_TRUE(cells.getItem(i)->isClosed());
            slices.insert(cells.getItem(i)->getSlice());
        }
        EXPECT_EQ(slices.size(), 12u);
        const Model& points = *stack.getModel(spots);
        // Adds up the points of the items, so the total of 24 holds however the spots are divided
        // among items.
        int numSpots = 0;
        for (int i = 0; i < points.getNumItems(); ++i) numSpots += points.getItem(i)->getSize();
        EXPECT_EQ(numSpots, 24);
        SVXRootMediator& m = windows().front()->getMediator();
        EXPECT_EQ(m.getStack(), &stack);
        EXPECT_NE(m.getSlice(), nullptr);
    });
    EXPECT_EQ(SVXApplication::run({std::string(SERIVO_SAMPLE_STACK)}), 0);
}

// A file named at start-up that cannot be opened is named in a message, with the
// reason; the name without extension is the one the reader tried.
TEST_F(RootWindowTest, StartUpGoesOnPastAMissingFile)
{
    const QString a = writeStack(QStringLiteral("a"), 1);
    // A directory with the extension of a stack file exists but cannot be read as a file, which
    // gives a second reason for failure, EISDIR, beside ENOENT.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.sdf")));
    int opened = -1;
    whenRunning([&] {
        opened = numStacks();
        ASSERT_EQ(numStacks(), 1);
        EXPECT_EQ(stackAt(0).getFilename(), fileOf(a));
        EXPECT_EQ(windows().front()->getMediator().getStack(), &stackAt(0));
    });
    auto armed = std::make_shared<bool>(true);
    auto shown = std::make_shared<std::vector<std::pair<QString, QString>>>();
    // Armed before run(), because the boxes come up during start-up, while whenRunning() is still
    // putting off its check.
    answerBoxesWhile(armed, shown, QStringLiteral("startup-missing-stack-file"));
    // Three of the four names fail, and the readable one stands third. So the test sees start-up
    // continue after a failure both before and after a success: three boxes in argument order, and
    // one open stack.
    EXPECT_EQ(SVXApplication::run({file(QStringLiteral("missing.sdf")), file(QStringLiteral("gone")), fileOf(a),
                                   file(QStringLiteral("folder.sdf"))}),
              0);
    *armed = false;
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(shown->size(), 3u);
    // The reason is taken from strerror() rather than spelled out, since its wording depends on
    // the system and the locale.
    const QString missing = QString::fromLocal8Bit(std::strerror(ENOENT));
    EXPECT_EQ((*shown)[0].first, "Error");
    EXPECT_EQ((*shown)[0].second, "Error: cannot open " + path(QStringLiteral("missing.sdf")) + "\n\n" + missing);
    EXPECT_EQ((*shown)[1].second, "Error: cannot open " + path(QStringLiteral("gone.sdf")) + "\n\n" + missing);
    EXPECT_EQ((*shown)[2].second, "Error: cannot open " + path(QStringLiteral("folder.sdf")) + "\n\n" +
                                      QString::fromLocal8Bit(std::strerror(EISDIR)));
}

// The start-up box about a missing file stays until it is answered: ended in any
// other way (here by code, as a focus change of the window manager or a left event
// loop would end it) it comes back, and start-up goes on only after OK.
TEST_F(RootWindowTest, TheStartUpBoxStaysUntilItIsAnswered)
{
    auto sightings = std::make_shared<std::vector<QString>>();
    // The function is declared first and assigned afterwards because it passes itself to the next
    // timer. The copies held by timers refer back to this local, so it must live until the polling
    // has ended, which happens once the second box gets its OK.
    std::function<void()> poll;
    poll = [sightings, &poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            sightings->push_back(box->text());
            // The first sighting ends the box by code, with no button pressed, and polling goes
            // on. The second sighting presses OK and stops. Two equal texts in sightings therefore
            // mean that the box came back exactly once and that OK was accepted.
            if (sightings->size() == 1) {
                EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
                box->done(QDialog::Rejected);
            } else {
                box->button(QMessageBox::Ok)->click();
                return;
            }
        }
        if (sightings->size() < 5) QTimer::singleShot(10, poll);
    };
    QTimer::singleShot(10, poll);
    int opened = -1;
    whenRunning([&] { opened = numStacks(); });
    EXPECT_EQ(SVXApplication::run({file(QStringLiteral("missing.sdf"))}), 0);
    EXPECT_EQ(opened, 0);
    const QString text = "Error: cannot open " + path(QStringLiteral("missing.sdf")) + "\n\n" +
                         QString::fromLocal8Bit(std::strerror(ENOENT));
    EXPECT_EQ(*sightings, (std::vector<QString>{text, text}));
}

// Runs the real executable as a child process, since the exit status and the standard output of a
// whole program are what is checked here.
TEST_F(RootWindowTest, AnErrorAtStartUpEndsTheProcessWithStatusOne)
{
    // The executable beside a plugins folder whose plugin fails while it loads.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("plugins")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SERIVO_EXECUTABLE), path(QStringLiteral("serivo"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SERIVO_TEST_THROWING_PLUGIN), path(QStringLiteral("plugins/throwing.so"))));
    QProcess process;
    // Starts from the inherited environment, so the child still finds its libraries, then points
    // the home and configuration folders into the test's directory to keep the user's settings out
    // of it. The offscreen platform needs no display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(path(QStringLiteral("serivo")), {});
    ASSERT_TRUE(process.waitForFinished(60000));
    // Checked before the exit code, which means something only after a normal exit. This separates
    // a reported error from a crash.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardOutput()),
              QStringLiteral("*** Exception ***\nplugin name unavailable\n"));
}

// The cases cover the program's own error type, a standard exception and a thrown value that is
// neither. An empty printed field marks the first kind, whose expected output is computed from the
// error's stream operator instead of being written in the table.
TEST_F(RootWindowTest, EscapedErrorsAreReportedInThreeClauses)
{
    struct Case {
        std::function<void()> raise;
        std::string printed;
        std::string shown;
    } cases[] = {
        {[] { throw readError(); }, "", "Cannot open file"},
        {[] { throw std::runtime_error("bad thing"); }, "*** Exception ***\nbad thing\n", "bad thing"},
        {[] { throw 3; }, "*** Exception ***\nNo details available\n", "No details available"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        std::string shown;
        try {
            c.raise();
        } catch (...) {
            // Called inside the handler, because std::current_exception() returns the thrown
            // object only while it is being handled.
            shown = SVXApplication::report(std::current_exception(), out);
        }
        EXPECT_EQ(shown, c.shown);
        if (!c.printed.empty()) {
            EXPECT_EQ(out.str(), c.printed);
        } else {
            // The error's own report follows the first line.
            std::ostringstream report;
            report << readError();
            EXPECT_EQ(out.str(), "*** Exception ***\n" + report.str() + "\n");
        }
    }
}

TEST_F(RootWindowTest, AnErrorInsideACommandIsShownAndTheWindowGoesOn)
{
    const QString a = writeStack(QStringLiteral("a"), 2);
    SVXRootWindow& window = open();
    window.getMediator().openStack(a);
    SVXStack& stack = stackAt(0);
    // A step left open makes the deletion's own step fail.
    stack.history().openStep();
    QString message;
    QString title;
    // Armed before the trigger, which does not return until the error box has been answered.
    shelltest::answerBox(QMessageBox::Ok, &message, &title);
    window.getMediator().getAction(QStringLiteral("Delete slice"))->trigger();
    EXPECT_EQ(title, QStringLiteral("Error"));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(stack.getNumSlices(), 2);
    // With the stray step closed the same command works, taking the stack from 2 slices to 1. This
    // shows that the failed attempt left neither the history nor the action unusable.
    stack.history().closeStep();
    window.getMediator().getAction(QStringLiteral("Delete slice"))->trigger();
    EXPECT_EQ(stack.getNumSlices(), 1);
    EXPECT_EQ(windows().size(), 1u);
}

// A slice deletion saved, then undone: the stack is modified again, Save stack is
// offered, and closing asks; its Save writes both slices and keeps the deletion in
// the backup.
TEST_F(RootWindowTest, AnUndoneSliceDeletionIsSavedOnClose)
{
    // Backups are switched on so that the last save moves the file it replaces to "a.sdf~1", which
    // is read at the end.
    SVXPreferences::setMaxNumBackups(5);
    const QString a = writeStack(QStringLiteral("a"), 2);
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    m.openStack(a);
    SVXStack& stack = stackAt(0);
    m.getAction(QStringLiteral("Delete slice"))->trigger();
    m.getAction(QStringLiteral("Save stack"))->trigger();
    EXPECT_FALSE(stack.isModified());
    EXPECT_FALSE(m.getAction(QStringLiteral("Save stack"))->isEnabled());
    m.getAction(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(stack.getNumSlices(), 2);
    EXPECT_TRUE(stack.isModified());
    EXPECT_TRUE(m.getAction(QStringLiteral("Save stack"))->isEnabled());
    // Redo and Save leave a file with one slice on disk, and the Undo after them puts the second
    // slice back in memory only. The close that follows then writes 2 slices, and the file it
    // replaces, with 1, becomes the backup.
    m.getAction(QStringLiteral("Redo"))->trigger();
    m.getAction(QStringLiteral("Save stack"))->trigger();
    m.getAction(QStringLiteral("Undo"))->trigger();
    EXPECT_TRUE(m.getAction(QStringLiteral("Save stack"))->isEnabled());

    // Counts the lines that begin with "SLICE ". The newline in the pattern keeps the word from
    // matching in the middle of a line, and each search resumes one character after the last
    // match.
    auto slices = [](const std::string& text) {
        int n = 0;
        for (std::size_t at = text.find("\nSLICE "); at != std::string::npos; at = text.find("\nSLICE ", at + 1)) ++n;
        return n;
    };
    QString asked;
    shelltest::answerBox(QMessageBox::Save, &asked);
    m.getAction(QStringLiteral("Close stack"))->trigger();
    EXPECT_EQ(asked, QStringLiteral("Stack \"a\" has been modified."));
    EXPECT_EQ(numStacks(), 0);
    EXPECT_EQ(slices(shelltest::readText(a)), 2);
    EXPECT_EQ(slices(shelltest::readText(a + QStringLiteral("~1"))), 1);
}

// ---------------------------------------------------------------- window

TEST_F(RootWindowTest, FirstWindowTakesTheDefaultsAndStoresItsKeys)
{
    SVXRootWindow& window = open();
    EXPECT_EQ(window.size(), QSize(1280, 720));
    EXPECT_EQ(window.pos(), QPoint(0, 0));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Serivo"));
    EXPECT_EQ(window.statusBar().messageArea().currentMessage(), QStringLiteral("Ready."));
    EXPECT_TRUE(window.windowFlags() & Qt::Window);
    EXPECT_TRUE(window.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(window.acceptDrops());
    // QList::value(0) yields an invalid size when the icon is empty, so a window without an icon
    // fails this comparison instead of indexing out of range.
    EXPECT_EQ(window.windowIcon().availableSizes().value(0), QSize(125, 100));
    for (QWidget* part : {static_cast<QWidget*>(&window.browser()), static_cast<QWidget*>(&window.toolBar()),
                          static_cast<QWidget*>(&window.statusBar())})
        EXPECT_TRUE(part->isVisible());
    for (QAction* entry : {window.toolBarAction(), window.browserAction(), window.statusBarAction()})
        EXPECT_TRUE(entry->isChecked());
    const QList<int> sizes = window.splitter().sizes();
    ASSERT_EQ(sizes.size(), 2);
    // The first pane gets a quarter of the width: 320 of 1280 gives 3 * 320 / 1280 = 0.75. The
    // tolerance of 0.02 applies to the tripled share, so it allows about 8 pixels, enough for the
    // splitter's handle and for rounding.
    EXPECT_NEAR(3.0 * sizes[0] / (sizes[0] + sizes[1]), 0.75, 0.02);
    EXPECT_EQ(QSettings().value(QStringLiteral("rootWindow/size")).toSize(), QSize(1280, 720));
    window.resize(900, 500);
    EXPECT_EQ(QSettings().value(QStringLiteral("rootWindow/size")).toSize(), QSize(900, 500));
    window.move(30, 40);
    // The new size is read back at once, but the position is polled for up to ten seconds, since a
    // move may reach the window through a later event.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return QSettings().value(QStringLiteral("rootWindow/pos")).toPoint() == QPoint(30, 40); }, 10000));

    QStringList menus;
    for (QAction* a : window.menuBar().actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"File", "Edit", "Process", "Analyze", "Plugins", "Show", "Help"}));
    auto menu = [&](int i) { return window.menuBar().actions()[i]->menu()->actions(); };
    EXPECT_EQ(texts(menu(0)), (QStringList{"New stack", "New stack from file", "Open stack", "Recent stacks...",
                                           "Save stack", "Save stack as...", "Close stack", "Close all", "-",
                                           "New window", "Close window", "-", "Quit"}));
    EXPECT_EQ(texts(menu(1)), (QStringList{"Undo", "Redo", "-", "Edit models...", "Insert slice...", "Delete slice",
                                           "Stack properties...", "Slice properties...", "Annotate stack...",
                                           "Annotate slice...", "-", "Preferences..."}));
    EXPECT_EQ(texts(menu(2)), (QStringList{"Register", "Reconstruct", "Transfer models...", "Find spots", "Normalize",
                                           "Filter models..."}));
    EXPECT_EQ(texts(menu(3)), (QStringList{"Run", "Tesmal action1", "Spatial analysis"}));
    EXPECT_EQ(texts(menu(4)), (QStringList{"-", "Refresh"}));
    EXPECT_EQ(texts(menu(5)), (QStringList{"Tool bar", "Browser", "Status bar"}));
    EXPECT_EQ(texts(menu(6)), (QStringList{"Serivo Homepage [web]", "Serivo Manual [web]",
                                           "Subscribe mailing list [web]", "-", "About Serivo"}));
    QStringList tools;
    // Keeps only the tool bar entries that are commands of the mediator, so separators and other
    // helper entries do not disturb the comparison.
    for (QAction* a : window.toolBar().actions())
        if (window.getMediator().getActions().contains(a)) tools << a->text();
    EXPECT_EQ(tools, (QStringList{"Open stack", "Save stack", "Close stack", "Display stack panorama",
                                  "Display single slice", "Register", "Reconstruct", "Undo", "Redo", "Display overview",
                                  "Select first slice", "Select previous slice", "Select next slice",
                                  "Select last slice"}));
}

TEST_F(RootWindowTest, ActionsCarryTheirShortcutsAndIcons)
{
    SVXRootWindow& window = open();
    const SVXRootMediator& m = window.getMediator();
    // Fixes the number of commands, so adding one fails here until its shortcut and icon have been
    // considered in the tables below.
    ASSERT_EQ(m.getActions().size(), 36);
    const std::map<QString, QString> shortcuts = {
        {"Close window", "Ctrl+W"}, {"Quit", "Ctrl+Q"}, {"New stack", "Ctrl+N"}, {"Open stack", "Ctrl+O"},
        {"Save stack", "Ctrl+S"},   {"Close stack", "Ctrl+C"}, {"Display overview", "V"}, {"Undo", "Ctrl+Z"},
        {"Redo", "Ctrl+R"},         {"Run", "Ctrl+M"}};
    const std::set<QString> icons = {"New stack", "Open stack", "Save stack", "Close stack", "Display stack panorama",
                                     "Display single slice", "Display overview", "Undo", "Redo", "Annotate stack...",
                                     "Annotate slice...", "Select first slice", "Select last slice",
                                     "Select next slice", "Select previous slice", "Register", "Reconstruct"};
    for (QAction* a : m.getActions()) {
        const auto s = shortcuts.find(a->text());
        // An action without an entry in the table must have no shortcut at all, so the test
        // notices an extra shortcut as well as a lost one. The icon check below works in both
        // directions in the same way.
        EXPECT_EQ(a->shortcut().toString(), s == shortcuts.end() ? QString() : s->second) << a->text().toStdString();
        EXPECT_EQ(!a->icon().isNull(), icons.count(a->text()) == 1) << a->text().toStdString();
    }
    EXPECT_EQ(m.getAction(QStringLiteral("New stack"))->icon().availableSizes().value(0), QSize(10, 14));
    EXPECT_EQ(m.getAction(QStringLiteral("Undo"))->icon().availableSizes().value(0), QSize(32, 32));
    EXPECT_TRUE(m.getAction(QStringLiteral("Display single slice"))->isChecked());
    EXPECT_FALSE(m.getAction(QStringLiteral("Display stack panorama"))->isChecked());
    EXPECT_FALSE(m.getAction(QStringLiteral("Display overview"))->isChecked());
    EXPECT_TRUE(window.sliceEditWidget().isVisible());
    EXPECT_FALSE(window.panorama().isVisible());
}

// The first window writes its toggles and its size to QSettings as they change, and the second
// reads them when it is created. The tool bar was not toggled and stays visible, so the entries
// are remembered separately.
TEST_F(RootWindowTest, VisibilityTogglesAreRememberedByTheNextWindow)
{
    SVXRootWindow& first = open();
    first.browserAction()->trigger();
    EXPECT_FALSE(first.browser().isVisible());
    EXPECT_FALSE(first.browserAction()->isChecked());
    EXPECT_FALSE(QSettings().value(QStringLiteral("rootWindow/browserVisible")).toBool());
    first.resize(1000, 600);
    first.getMediator().getAction(QStringLiteral("New window"))->trigger();
    ASSERT_EQ(windows().size(), 2u);
    // Picks the other window by address, because the test does not rely on the order in which
    // windows() lists them.
    SVXRootWindow* second = windows()[0] == &first ? windows()[1] : windows()[0];
    EXPECT_EQ(second->size(), QSize(1000, 600));
    EXPECT_FALSE(second->browser().isVisible());
    EXPECT_FALSE(second->browserAction()->isChecked());
    EXPECT_TRUE(second->toolBar().isVisible());
}

TEST_F(RootWindowTest, HelpEntriesHandTheReadmeToTheDesktop)
{
    UrlRecorder recorder;
    UrlRecorder web;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "record");
    // The web handlers catch any request for a web page. No browser is started, and the test can
    // assert that nothing was asked for.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &web, "record");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &web, "record");
    SVXRootWindow& window = open();
    QMenu* help = nullptr;
    for (QAction* a : window.menuBar().actions())
        if (a->text() == QStringLiteral("Help")) help = a->menu();
    ASSERT_NE(help, nullptr);
    // About is left out because it opens a modal dialog that nothing here would answer. That
    // leaves three entries, hence the three README addresses expected below.
    for (QAction* a : help->actions())
        if (!a->isSeparator() && a->text() != QStringLiteral("About Serivo")) a->trigger();
    // Qt keeps these handlers for the whole process, so they are removed before other tests run.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    // The README of the sources this program was built from, through a file URL.
    const QUrl readme = QUrl::fromLocalFile(QDir::cleanPath(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../README.md")));
    EXPECT_EQ(recorder.urls, (QList<QUrl>{readme, readme, readme}));
    EXPECT_TRUE(web.urls.isEmpty());
}

TEST_F(RootWindowTest, AboutBoxShowsTheVersionAndIsAcceptedByOk)
{
    SVXRootWindow& window = open();
    QString title;
    QString text;
    bool fixed = false;
    // The handler is set up first because about() blocks until the dialog is closed. It copies
    // title and text into locals, which are checked once the dialog has gone.
    windowtest::answerModal<QDialog>([&](QDialog& dialog) {
        title = dialog.windowTitle();
        auto* about = dialog.findChild<SVXAboutWidget*>();
        ASSERT_NE(about, nullptr);
        text = about->textLabel().text();
        // Equal minimum and maximum sizes are how a widget in Qt is fixed in size.
        fixed = about->minimumSize() == about->maximumSize();
        EXPECT_EQ(about->logoLabel().pixmap().size(), QSize(125, 100));
        windowtest::screenshot(dialog, QStringLiteral("about-box"), 16);
        for (auto* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral(" OK ")) b->click();
    });
    window.about();
    EXPECT_EQ(title, QStringLiteral("About Serivo"));
    EXPECT_TRUE(text.startsWith(QStringLiteral(" <b>Serivo Version 1.12 (2016.03.18)</b>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<p><b>Contact:</b><br>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<p><b>Reference:</b><br>") + SVXAboutWidget::referenceFirstLine));
    EXPECT_TRUE(fixed);
    // No web or mail address: the installation's README names where the documents are.
    for (const char* absent : {"http", "www.", "@", "example.org"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(absent))) << absent;
    EXPECT_TRUE(text.contains(QStringLiteral("Documentation: file://"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("README.md"))) << text.toStdString();
}

TEST_F(RootWindowTest, StatusBarShowsRoundedPercentages)
{
    SVXRootWindow& window = open();
    SVXRootStatusBar& bar = window.statusBar();
    const struct {
        unsigned done, total;
        int shown;
    } cases[] = {{1, 3, 33}, {2, 3, 67}, {1, 8, 13}, {0, 0, 13}, {3, 3, 100}};
    for (const auto& c : cases) {
        bar.subjectProgressed(c.done, c.total);
        EXPECT_EQ(bar.progressBar().value(), c.shown) << c.done << "/" << c.total;
    }
    bar.subjectFinished("Done");
    // A QProgressBar that has been reset holds one less than its minimum, so this value means that
    // no progress is shown.
    EXPECT_EQ(bar.progressBar().value(), bar.progressBar().minimum() - 1);
    EXPECT_EQ(bar.messageArea().currentMessage(), QStringLiteral("Done"));

    // A started task shows its progress only once it has run for 200 ms: a short
    // read leaves the bar, and the window, as they are.
    const int unset = bar.progressBar().minimum() - 1;
    // Counts the changes as well as comparing the value: a bar that jumped to 100 and was reset
    // would end with the right value but would still have flickered.
    int changes = 0;
    QObject::connect(&bar.progressBar(), &QProgressBar::valueChanged, [&changes] { ++changes; });
    bar.subjectStarted("");
    bar.subjectProgressed(1, 3);
    bar.subjectProgressed(3, 3);
    bar.subjectFinished("");
    EXPECT_EQ(bar.progressBar().value(), unset);
    EXPECT_EQ(changes, 0);
    bar.subjectStarted("");
    bar.subjectProgressed(1, 4);
    EXPECT_EQ(bar.progressBar().value(), unset);
    // 250 ms is past the 200 ms limit, so the next report is the first to show: 2 of 4 gives 50.
    // The report made just after the start, 1 of 4, left the bar unset.
    QTest::qWait(250);
    bar.subjectProgressed(2, 4);
    EXPECT_EQ(bar.progressBar().value(), 50);
    bar.subjectProgressed(3, 4);
    EXPECT_EQ(bar.progressBar().value(), 75);
    bar.subjectFinished("");
    EXPECT_EQ(bar.progressBar().value(), unset);
}

// ---------------------------------------------------------------- enabling

TEST_F(RootWindowTest, EnablingFollowsStackSliceAndHistory)
{
    const QString one = writeStack(QStringLiteral("one"), 1);
    const QString five = writeStack(QStringLiteral("five"), 5);
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    const std::set<QString> always = {"Recent stacks...", "New window", "Close window", "Quit", "New stack",
                                      "New stack from file", "Open stack", "Display stack panorama",
                                      "Display single slice", "Preferences...", "Tesmal action1"};
    // Takes its argument by value, so the named sets stay unchanged and can be reused for the next
    // state.
    auto with = [&](std::set<QString> more) {
        more.insert(always.begin(), always.end());
        return more;
    };
    const std::set<QString> current = {"Save stack as...", "Close stack", "Close all", "Display overview",
                                       "Edit models...", "Insert slice...", "Delete slice", "Stack properties...",
                                       "Slice properties...", "Annotate stack...", "Annotate slice...",
                                       "Filter models..."};
    EXPECT_EQ(enabledActions(m), always);

    m.openStack(one);
    // A stack with a single slice enables none of the four Select commands, since there is nowhere
    // else to go.
    EXPECT_EQ(enabledActions(m), with(current));

    m.openStack(five);
    std::set<QString> two = current;
    // Transferring models becomes available once a second stack is open.
    two.insert("Transfer models...");
    // Index 2 of 5 has neighbours on both sides, so all four Select commands are on. At either end
    // the two that lead further that way go off.
    m.setSlice(*stackAt(1).getSlice(2));
    auto middle = two;
    middle.insert({"Select first slice", "Select last slice", "Select previous slice", "Select next slice"});
    EXPECT_EQ(enabledActions(m), with(middle));
    m.setLastSlice();
    auto top = two;
    top.insert({"Select first slice", "Select previous slice"});
    EXPECT_EQ(enabledActions(m), with(top));
    m.setFirstSlice();
    auto bottom = two;
    bottom.insert({"Select last slice", "Select next slice"});
    EXPECT_EQ(enabledActions(m), with(bottom));

    // A deletion: the stack is modified and can undo, with the step's description.
    m.getAction(QStringLiteral("Delete slice"))->trigger();
    // After the deletion four slices remain and the current one is again the first, so the set for
    // the bottom still applies and only Save and Undo join it.
    bottom.insert({"Save stack", "Undo"});
    EXPECT_EQ(enabledActions(m), with(bottom));
    EXPECT_EQ(m.getAction(QStringLiteral("Undo"))->toolTip(), QStringLiteral("Undo Delete slice"));
    m.getAction(QStringLiteral("Undo"))->trigger();
    EXPECT_TRUE(m.getAction(QStringLiteral("Redo"))->isEnabled());
    EXPECT_FALSE(m.getAction(QStringLiteral("Undo"))->isEnabled());
    EXPECT_EQ(m.getAction(QStringLiteral("Redo"))->toolTip(), QStringLiteral("Redo Delete slice"));

    // The annotation icons follow the annotations.
    const QImage plain = m.getAction(QStringLiteral("Annotate stack..."))->icon().pixmap(32, 32).toImage();
    stackAt(1).setAnnotation("seen");
    m.updateActions();
    EXPECT_NE(m.getAction(QStringLiteral("Annotate stack..."))->icon().pixmap(32, 32).toImage(), plain);
}

// ---------------------------------------------------------------- navigation

TEST_F(RootWindowTest, OpeningStartsOnTheLastSegmentedSliceElseTheFirst)
{
    const struct {
        std::string lastSegmented;
        int current;
    } cases[] = {{"s4", 3}, {"", 0}, {"s1", 0}, {"nowhere", 0}};
    SVXRootWindow& window = open();
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a file of its own, st0, st1 and so on, and the stacks stay open side by
        // side. The one just opened is the last in the list.
        const QString file = writeStack(QStringLiteral("st%1").arg(n++), 6, c.lastSegmented);
        window.getMediator().openStack(file);
        SVXStack& stack = stackAt(numStacks() - 1);
        EXPECT_EQ(window.getMediator().getSlice(), stack.getSlice(c.current)) << c.lastSegmented;
        EXPECT_EQ(window.statusBar().sliceField().text().toStdString(), stack.getSlice(c.current)->getName());
    }
}

TEST_F(RootWindowTest, SliceCommandsAndListsNavigate)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    m.openStack(writeStack(QStringLiteral("nav"), 5));
    SVXStack& stack = stackAt(0);
    auto at = [&](int i) { return stack.getSlice(i); };
    const struct {
        const char* command;
        int expected;
    } steps[] = {{"Select next slice", 1},     {"Select next slice", 2}, {"Select last slice", 4},
                 {"Select next slice", 4},     {"Select previous slice", 3}, {"Select first slice", 0},
                 {"Select previous slice", 0}, {"Select next slice", 1}};
    for (const auto& s : steps) {
        QAction* a = m.getAction(QString::fromLatin1(s.command));
        // At either end of the stack the command is disabled, and a disabled action ignores
        // trigger(). Forcing it on tests that the command itself stops at the end: "Select next
        // slice" on index 4 stays on 4.
        a->setEnabled(true);
        a->trigger();
        EXPECT_EQ(m.getSlice(), at(s.expected)) << s.command;
        EXPECT_EQ(window.sliceEditWidget().getSlice().getName(), at(s.expected)->getName());
        EXPECT_EQ(window.browser().getSliceListWidget().selectedSlices(), std::vector<StackSlice*>{at(s.expected)});
    }
    // One selected slice in the list becomes current; two change nothing.
    QListWidget& list = window.browser().getSliceListWidget().list();
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.clearSelection();
    // The row is found by the slice pointer stored in the item, so the test does not depend on the
    // order in which the list shows the slices.
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->data(Qt::UserRole).value<StackSlice*>() == at(3)) list.item(row)->setSelected(true);
    EXPECT_EQ(m.getSlice(), at(3));
    // The row of index 3 is already selected, so the count grows from one straight to two and on
    // to five. It is not one again on the way, and the current slice does not move.
    for (int row = 0; row < list.count(); ++row) list.item(row)->setSelected(true);
    EXPECT_EQ(m.getSlice(), at(3));

    // A thumbnail activated: its slice in the single view, the display action checked.
    m.getAction(QStringLiteral("Display stack panorama"))->trigger();
    EXPECT_TRUE(window.panorama().isVisible());
    EXPECT_FALSE(window.sliceEditWidget().isVisible());
    // Emits the panorama's signal directly, which follows the same connection as activating a
    // thumbnail without having to aim at a position on the screen.
    emit window.panorama().sliceActivated(*at(1));
    EXPECT_EQ(m.getSlice(), at(1));
    EXPECT_TRUE(m.getAction(QStringLiteral("Display single slice"))->isChecked());
    EXPECT_FALSE(window.panorama().isVisible());
    EXPECT_TRUE(window.sliceEditWidget().isVisible());
}

TEST_F(RootWindowTest, DeletedSliceGivesWayToItsNeighbourAndOneUndoPutsItBack)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    m.openStack(writeStack(QStringLiteral("del"), 3));
    SVXStack& stack = stackAt(0);
    // The pointers are kept so that slices can be compared by identity. The checks after Undo
    // require the very same object back in its place, not an equal copy.
    StackSlice* first = stack.getSlice(0);
    StackSlice* second = stack.getSlice(1);
    StackSlice* third = stack.getSlice(2);
    m.setSlice(*second);
    QAction* remove = m.getAction(QStringLiteral("Delete slice"));
    remove->trigger();
    EXPECT_EQ(stack.getNumSlices(), 2);
    EXPECT_EQ(m.getSlice(), third);
    EXPECT_EQ(&window.sliceEditWidget().getSlice(), third);
    EXPECT_EQ(window.browser().getSliceListWidget().list().count(), 2);
    EXPECT_TRUE(stack.isModified());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Serivo - ") + path(QStringLiteral("del.sdf")) + QStringLiteral("[*]"));
    EXPECT_TRUE(window.isWindowModified());

    m.getAction(QStringLiteral("Undo"))->trigger();
    ASSERT_EQ(stack.getNumSlices(), 3);
    EXPECT_EQ(stack.getSlice(1), second);
    EXPECT_EQ(window.browser().getSliceListWidget().list().count(), 3);
    // Undo puts the slice back but does not return to it: the current slice stays the third, which
    // the deletion had chosen.
    EXPECT_EQ(m.getSlice(), third);

    // The last slice deleted: the new last one; the only one: none, views cleared.
    m.setLastSlice();
    remove->trigger();
    EXPECT_EQ(m.getSlice(), second);
    remove->trigger();
    remove->trigger();
    EXPECT_EQ(stack.getNumSlices(), 0);
    EXPECT_EQ(m.getSlice(), nullptr);
    EXPECT_FALSE(static_cast<SVXSliceEditWidgetCanvas&>(window.sliceEditWidget().getCanvas()).hasSlice());
    EXPECT_FALSE(remove->isEnabled());
    m.getAction(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(stack.getSlice(0), first);
}

TEST_F(RootWindowTest, UndoneInsertionMovesTheCurrentSliceToItsPlace)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    m.openStack(writeStack(QStringLiteral("ins"), 2));
    SVXStack& stack = stackAt(0);
    StackSlice* second = stack.getSlice(1);
    m.setSlice(*second);
    const QString image = path(QStringLiteral("new.tif"));
    shelltest::writeImage(image, 64, 48);
    // Sets the answer to the file dialog in advance, since the command asks for an image as soon
    // as it is triggered.
    shelltest::answerFiles({image});
    m.getAction(QStringLiteral("Insert slice..."))->trigger();
    ASSERT_EQ(stack.getNumSlices(), 3);
    // Inserted before the current slice, which stays current and selected.
    StackSlice* inserted = stack.getSlice(1);
    EXPECT_EQ(stack.getSlice(2), second);
    EXPECT_EQ(m.getSlice(), second);
    EXPECT_EQ(window.browser().getSliceListWidget().list().count(), 3);
    EXPECT_EQ(window.browser().getSliceListWidget().selectedSlices(), std::vector<StackSlice*>{second});
    // Makes the inserted slice current, so that Undo removes the very slice being shown. Index 1
    // then belongs to the second slice again, and window and mediator must both move to it.
    m.setSlice(*inserted);
    m.getAction(QStringLiteral("Undo"))->trigger();
    ASSERT_EQ(stack.getNumSlices(), 2);
    EXPECT_EQ(m.getSlice(), second);
    EXPECT_EQ(&window.sliceEditWidget().getSlice(), second);
}

TEST_F(RootWindowTest, ClosingTheCurrentStackClearsTheViews)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    m.openStack(writeStack(QStringLiteral("keep"), 2));
    m.openStack(writeStack(QStringLiteral("gone"), 2));
    m.getAction(QStringLiteral("Close stack"))->trigger();
    EXPECT_EQ(numStacks(), 1);
    // Another stack is still open, but it does not become current by itself. That is why Close all
    // stays enabled while Close stack does not.
    EXPECT_EQ(m.getStack(), nullptr);
    EXPECT_EQ(m.getSlice(), nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Serivo"));
    EXPECT_EQ(window.browser().getStackListWidget().list().count(), 1);
    EXPECT_EQ(window.browser().getSliceListWidget().list().count(), 0);
    EXPECT_TRUE(window.statusBar().stackField().text().isEmpty());
    EXPECT_TRUE(m.getAction(QStringLiteral("Close all"))->isEnabled());
    EXPECT_FALSE(m.getAction(QStringLiteral("Close stack"))->isEnabled());
}

TEST_F(RootWindowTest, RecentStacksListNewestFirstAndOpen)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    const QString a = writeStack(QStringLiteral("ra"), 1);
    const QString b = writeStack(QStringLiteral("rb"), 1);
    // The list of recent files outlasts a single window, so it is emptied to make the two stacks
    // opened next its only entries.
    SVXSettings::getRecentFilesList().clear();
    m.openStack(a);
    m.openStack(b);
    m.getAction(QStringLiteral("Close all"))->trigger();
    ASSERT_EQ(numStacks(), 0);
    // The entries are filled in when the menu is about to show. Emitting the signal does this
    // without a popup, which would block the test.
    emit m.getRecentMenu().aboutToShow();
    EXPECT_EQ(texts(m.getRecentMenu().actions()), (QStringList{b, a}));
    m.getRecentMenu().actions()[1]->trigger();
    ASSERT_EQ(numStacks(), 1);
    EXPECT_EQ(m.getStack(), &stackAt(0));
    EXPECT_EQ(stackAt(0).getFilename(), fileOf(a));
}

// ---------------------------------------------------------------- windows and lock

TEST_F(RootWindowTest, LockSpreadsOverEveryWindowAndRefusesClosing)
{
    SVXRootWindow& a = open();
    SVXRootWindow& b = open();
    // The window deletes itself after closing, which would leave the reference b dangling. The
    // QPointer turns null instead, so it can be tested at any time.
    QPointer<SVXRootWindow> second(&b);
    a.getMediator().openStack(writeStack(QStringLiteral("lock"), 2));
    // Opened in one window: listed in both, current only where it was opened.
    EXPECT_EQ(b.browser().getStackListWidget().list().count(), 1);
    EXPECT_EQ(b.getMediator().getStack(), nullptr);
    EXPECT_EQ(a.getMediator().getStack(), &stackAt(0));

    // A lock asked for by the slice editor disables the other window as a whole. In its own window
    // it disables only the lists and commands, so the editor that holds the lock can still be
    // used.
    a.sliceEditWidget().getMediator().requestLock(true);
    EXPECT_TRUE(a.isEnabled());
    EXPECT_FALSE(b.isEnabled());
    EXPECT_FALSE(a.browser().getStackListWidget().isEnabled());
    EXPECT_FALSE(a.browser().getSliceListWidget().isEnabled());
    EXPECT_EQ(enabledActions(a.getMediator()), (std::set<QString>{"Tesmal action1"}));
    // Nothing, not even the enabling rule, opens a command while locked.
    a.getMediator().updateActions();
    EXPECT_FALSE(a.getMediator().getAction(QStringLiteral("Delete slice"))->isEnabled());
    EXPECT_FALSE(b.close());
    EXPECT_FALSE(a.close());
    a.quit();
    EXPECT_EQ(numStacks(), 1);
    ASSERT_FALSE(second.isNull());

    // Giving up the lock must restore all of this without a further call to updateActions().
    a.sliceEditWidget().getMediator().requestLock(false);
    EXPECT_TRUE(b.isEnabled());
    EXPECT_TRUE(a.browser().getStackListWidget().isEnabled());
    EXPECT_TRUE(a.getMediator().getAction(QStringLiteral("Delete slice"))->isEnabled());
    EXPECT_TRUE(a.getMediator().getAction(QStringLiteral("Close stack"))->isEnabled());

    // One of two windows closes at once and leaves the stacks open.
    EXPECT_TRUE(b.close());
    // Closing only schedules the deletion of the window, so the event loop has to run before the
    // pointer becomes null and the window count drops.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 10000));
    EXPECT_EQ(numStacks(), 1);
    EXPECT_EQ(SVXRootWindow::__numRootWindows, 1);
    a.getMediator().openStack(writeStack(QStringLiteral("after"), 1));
    a.getMediator().getAction(QStringLiteral("Close all"))->trigger();
    EXPECT_EQ(numStacks(), 0);
    EXPECT_EQ(a.windowTitle(), QStringLiteral("Serivo"));
}

TEST_F(RootWindowTest, ClosingIsRefusedWhileAStackIsRead)
{
    SVXRootWindow& window = open();
    bool asked = false;
    bool refused = false;
    // The reader's progress lets events through: a close request arrives meanwhile.
    QTimer::singleShot(0, &window, [&] {
        asked = true;
        refused = !window.close();
    });
    {
        // The window refuses to close as long as this object exists. The block ends its life
        // before the checks below, and the timer queued above fires while the loop inside it is
        // waiting.
        const SVXRootWindow::LongOperation running;
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked; }, 10000));
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(windows().size(), 1u);
}

TEST_F(RootWindowTest, DropsOpenLocalFilesOnly)
{
    SVXRootWindow& window = open();
    const QString a = writeStack(QStringLiteral("da"), 1);
    const QString b = writeStack(QStringLiteral("db"), 1);
    QMimeData data;
    // The web address stands between the two local files, so the test shows that it is skipped
    // without stopping the ones after it.
    data.setUrls({QUrl::fromLocalFile(a), QUrl(QStringLiteral("https://example.org/x.sdf")), QUrl::fromLocalFile(b)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    ASSERT_EQ(numStacks(), 2);
    EXPECT_EQ(stackAt(0).getFilename(), fileOf(a));
    EXPECT_EQ(stackAt(1).getFilename(), fileOf(b));
    EXPECT_EQ(window.getMediator().getStack(), &stackAt(1));

    QMimeData text;
    text.setText(QStringLiteral("plain words"));
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Puts the event in the refused state first, so that isAccepted() afterwards tells only
    // whether the window accepted it.
    refused.ignore();
    QApplication::sendEvent(&window, &refused);
    EXPECT_FALSE(refused.isAccepted());
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/y.sdf"))});
    QDropEvent webDrop(QPointF(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &webDrop);
    EXPECT_EQ(numStacks(), 2);
}

// ---------------------------------------------------------------- quitting

class Quitting : public RootWindowTest
{
protected:
    // Two modified stacks, a opened before b.
    void openModified(SVXRootWindow& window)
    {
        // The order gives "qa" index 0 and "qb" index 1. The tests below depend on it, because
        // quitting asks about the stacks from the last opened to the first.
        window.getMediator().openStack(writeStack(QStringLiteral("qa"), 1));
        window.getMediator().openStack(writeStack(QStringLiteral("qb"), 1));
        // Setting the flag directly is enough to make quitting ask, with no edit needed.
        stackAt(0).setModified(true);
        stackAt(1).setModified(true);
    }
};

// "qb" is asked about first, so canceling there stops before any stack has been closed. The
// quitting flag must be false again, or the window would go on as if it were shutting down.
TEST_F(Quitting, CancelAtTheLaterStackClosesNothing)
{
    SVXRootWindow& window = open();
    openModified(window);
    QString prompt;
    shelltest::answerBox(QMessageBox::Cancel, &prompt);
    window.quit();
    EXPECT_EQ(prompt, QStringLiteral("Stack \"qb\" has been modified."));
    EXPECT_EQ(numStacks(), 2);
    EXPECT_FALSE(SVXRootWindow::__uponQuitting);
    EXPECT_EQ(window.statusBar().messageArea().currentMessage(), QStringLiteral("Exit canceled"));
}

TEST_F(Quitting, CancelAtTheEarlierStackLeavesItOpen)
{
    SVXRootWindow& window = open();
    openModified(window);
    QString second;
    // The second answer is armed only after the first box has been dealt with, so the two boxes
    // get different answers: Ignore for "qb", then Cancel for "qa". The stack discarded in the
    // first step stays closed, which leaves one.
    shelltest::answerBox(QMessageBox::Ignore, nullptr, nullptr,
                         [&] { shelltest::answerBox(QMessageBox::Cancel, &second); });
    // The last window's close request runs the quit sequence.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(second, QStringLiteral("Stack \"qa\" has been modified."));
    ASSERT_EQ(numStacks(), 1);
    EXPECT_EQ(stackAt(0).getName(), "qa");
    EXPECT_EQ(windows().size(), 1u);
}

TEST_F(Quitting, DiscardingBothEndsTheLoopWithEveryWindow)
{
    const QString a = writeStack(QStringLiteral("qa"), 1);
    const QString b = writeStack(QStringLiteral("qb"), 1);
    // Passes false because the check triggers Quit itself, after opening a second window and
    // arming both answers. A single Quit must close both windows and let run() return 0.
    whenRunning([&] {
        SVXRootWindow& first = *windows().front();
        first.getMediator().getAction(QStringLiteral("New window"))->trigger();
        stackAt(0).setModified(true);
        stackAt(1).setModified(true);
        shelltest::answerBox(QMessageBox::Ignore, nullptr, nullptr,
                             [] { shelltest::answerBox(QMessageBox::Ignore); });
        first.getMediator().getAction(QStringLiteral("Quit"))->trigger();
    }, false);
    EXPECT_EQ(SVXApplication::run({fileOf(a), fileOf(b)}), 0);
    EXPECT_TRUE(SVXRootWindow::__uponQuitting);
    EXPECT_EQ(numStacks(), 0);
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(SVXRootWindow::__numRootWindows, 0);
}

// ---------------------------------------------------------------- screenshots

TEST_F(RootWindowTest, MainWindowWithAStackInTheEditorAndThePanorama)
{
    SVXRootWindow& window = open();
    window.getMediator().openStack(writeStack(QStringLiteral("shot"), 4));
    SVXImageWidgetCanvas& canvas = window.sliceEditWidget().getCanvas();
    // The image arrives some time after the stack is opened, so the screenshot waits for it;
    // otherwise the picture could show an empty editor.
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas.getImageProxy().hasImage(); }, 10000));
    windowtest::screenshot(window, QStringLiteral("main-window-editor"), 16);
    window.getMediator().getAction(QStringLiteral("Display stack panorama"))->trigger();
    const auto& items = window.panorama().getItems();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The test for an empty list is needed because all_of() is true for no items and would
            // end the wait at once. In the next line isLoaded() comes first, so the slice widget
            // of an item is used only once the item has been loaded.
            return !items.empty() && std::all_of(items.begin(), items.end(), [](auto* i) {
                return i->getCanvas().isLoaded() && i->getCanvas().getSliceWidget()->getCanvas().getImageProxy().hasImage();
            });
        },
        10000));
    windowtest::screenshot(window, QStringLiteral("main-window-panorama"), 16);
}

// The picture of the README: the sample stack in the slice editor.
TEST_F(RootWindowTest, MainWindowOnTheSampleStack)
{
    SVXRootWindow& window = open();
    window.getMediator().openStack(QStringLiteral(SERIVO_SAMPLE_STACK));
    ASSERT_EQ(numStacks(), 1);
    // Shows the sixth of the twelve slices, chosen explicitly so that the picture does not depend
    // on the slice the stack opens on.
    window.getMediator().setSlice(*stackAt(0).getSlice(5));
    SVXImageWidgetCanvas& canvas = window.sliceEditWidget().getCanvas();
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas.getImageProxy().hasImage(); }, 10000));
    windowtest::screenshot(window, QStringLiteral("main-window-sample"), 16);
}

} // namespace

}  // namespace svxrootwindow_test

#include "svxrootwindow_test.moc"
