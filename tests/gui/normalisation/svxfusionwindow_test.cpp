/*
 * Drives the normalisation window through its runs and checks what it shows when a run is ready,
 * running, completed, failed, cancelled or closed around. A test opens stacks into the global
 * stack server, creates a window and starts a run with a callback that fills in the modal dialog;
 * it then waits for the display or for an error box. Two helpers filter the application's events
 * to catch the worker as it changes threads, and hook its progress signal to hold the run at a
 * known point. The stack server, the run counter and the stored settings are shared by the
 * windows, so names and counts are compared with values read just before a run.
 */
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QColor>
#include <QtGui/QAction>
#include <QtGui/QTextDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "foundation/lengthunit.h"
#include "geometry/boundingbox.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"
#include "gui/framework/svxstatusbar.h"
#include "gui/normalisation/svxdensitymappingwidget.h"
#include "imaging/colormap.h"
#include "render/shapepaintergl.h"
#include "gui/normalisation/svxfusion.h"
#include "gui/normalisation/svxfusionconfigdialogstructurepanel.h"
#include "gui/normalisation/svxfusionshapeviewerpaintergl.h"
#include "gui/normalisation/svxfusionstrategypanel.h"
#include "gui/normalisation/svxfusionstructuretable.h"
#include "gui/normalisation/svxfusionsummarydialog.h"
#include "gui/normalisation/svxfusionwindowshapetable.h"
#include "render/shapeviewerattributeseditor.h"
#include "render/viewercanvasgl.h"
#include "render/viewerposepanel.h"
#include "stack/model.h"
#include "stack/modelproperties.h"
#include "tests/gui/normalisation/configdialogtest.h"
#include "tests/gui/normalisation/fusionwindowfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionwindow_test {

using fusionwindowtest::Answer;
using fusionwindowtest::FusionWindowTest;

namespace {

// Separators become "|", so one list comparison covers the order of the entries and their grouping
// together.
QStringList texts(const QMenu& menu)
{
    QStringList out;
    for (const QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

// What the three states show: the panels' enabled state, the actions, the title.
struct State {
    // The shape table, the canvas and the pose panel, which switch together. The attribute editor
    // is not tied to this flag alone, see expectState.
    bool panels;
    bool fusion;
    bool summaryAndExport;
};

void expectState(SVXFusionWindow& w, const State& s, const QString& title, const char* where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(w.shapeTable().isEnabled(), s.panels);
    EXPECT_EQ(w.canvas().isEnabled(), s.panels);
    EXPECT_EQ(w.posePanel().isEnabled(), s.panels);
    // Checked in one direction only: with results shown the editor still stays disabled until a
    // row of the table is selected, so enabled panels say nothing about it.
    if (!s.panels) {
        EXPECT_FALSE(w.attributeEditor().isEnabled());
    }
    EXPECT_EQ(w.mediator().fusionAction().isEnabled(), s.fusion);
    EXPECT_EQ(w.mediator().summaryAction().isEnabled(), s.summaryAndExport);
    EXPECT_EQ(w.mediator().exportAction().isEnabled(), s.summaryAndExport);
    // Opening another window and closing this one are possible in each of the three states, also
    // while a run goes on.
    EXPECT_TRUE(w.mediator().newWindowAction().isEnabled());
    EXPECT_TRUE(w.mediator().closeWindowAction().isEnabled());
    EXPECT_EQ(w.windowTitle(), title);
}

// The values stand in the order panels, fusion, summaryAndExport. Ready allows just the start of a
// run, running allows none of the three, and shown allows all, so a further run can start from
// displayed results.
const State ready{false, true, false};
const State running{false, false, false};
const State shown{true, true, true};

// The message box a failed run shows, answered with "OK": its title and text, which
// it shows as plain text.
struct ShownError {
    QString title;
    QString text;

    // Answers the next message box.
    void answerNext()
    {
        // Has to be called before the run is started, as the box is modal and would otherwise wait
        // for an answer. The callback writes into this object, which therefore has to outlive the
        // box. Title and text are read before the click, because the click closes the box.
        windowtest::answerModal<QMessageBox>([this](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            box.button(QMessageBox::Ok)->click();
        });
    }
    // Whether the box was answered and the window's run thread has ended in time.
    bool shownAfterRun(const SVXFusionWindow& w) const
    {
        // The text doubles as the sign that the box was answered. The thread is waited for as
        // well, since the answer alone does not tell that the run has been wound up. After 60 s
        // the result is false and no failure is recorded here, so callers assert on it.
        return QTest::qWaitFor([&] { return !text.isEmpty() && !w.mediator().runThread(); }, 60000);
    }
};

// The name offered to the run that lies offset starts ahead: with 4 runs counted, proposal(1) is
// "normalization5". The prefix has 13 characters, which is why the tests read the number with
// mid(13). The counter is read at the call, so a name to compare with later has to be taken before
// its run starts.
QString proposal(int offset) { return QStringLiteral("normalization") + QString::number(SVXFusionWindowMediator::numFusions() + offset); }

// Blocks the worker's thread at its first progress report there until the worker is
// cancelled. The worker is caught when it moves to its thread, before the thread starts.
class RunBlocker : public QObject
{
public:
    // A filter on the application sees the events of objects living in the main thread, so the
    // worker can be caught without access to the place that creates it. The blocker has to exist
    // before the run is started, or the move to the thread passes unseen.
    RunBlocker() { qApp->installEventFilter(this); }
    ~RunBlocker() override { qApp->removeEventFilter(this); }
    // Written by the run's thread and polled by the test in the main thread, hence atomic. The
    // connected lambda keeps a pointer to it, so the blocker has to outlive the worker's reports.
    std::atomic<bool> blocked{false};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends ThreadChange to an object while it still belongs to its old thread, so this
        // runs in the main thread, before the worker can report anything from the new one.
        auto* worker = qobject_cast<SVXFusion*>(watched);
        if (!worker || event->type() != QEvent::ThreadChange) return false;
        std::atomic<bool>* flag = &blocked;
        connect(
            worker, qOverload<QString>(&SVXProgressProxy::progressed), worker,
            [worker, flag](const QString&) {
                // The direct connection runs this in the thread that emits. Reports from the main
                // thread are passed over first, without touching the flag; then exchange lets just
                // the first report of the run's thread go on to the wait, and later ones return at
                // once.
                if (QThread::currentThread() == qApp->thread() || flag->exchange(true)) return;
                // Sleeps in steps of 100 microseconds, 600000 times at most, so a run that is not
                // cancelled goes on after about 60 s instead of hanging the test.
                for (int i = 0; i < 600000 && !worker->isCanceled(); ++i) QThread::usleep(100);
            },
            Qt::DirectConnection);
        // False lets the event travel on to the worker: the filter only listens.
        return false;
    }
};

// When a stack of a run closes: as the run's thread is about to start (the sets just
// built), while the thread runs (at its alignment), once the thread has ended (its
// completion not yet shown), or with the results shown.
enum class Moment { BeforeThread, DuringRun, AfterThread, AfterDisplay };

const char* nameOf(Moment moment)
{
    switch (moment) {
    case Moment::BeforeThread: return "before the thread";
    case Moment::DuringRun: return "during the run";
    case Moment::AfterThread: return "after the thread";
    case Moment::AfterDisplay: return "after the display";
    }
    return "";
}

// Closes a stack as the main window's "Close" does. Before the thread, when the worker
// moves to it; during the run, once the run's thread has reached its alignment, which
// waits there until released.
class StackCloser : public QObject
{
public:
    StackCloser(SVXStack& stack, Moment moment) : stack_(stack), moment_(moment) { qApp->installEventFilter(this); }
    ~StackCloser() override
    {
        released = true;
        qApp->removeEventFilter(this);
    }
    void close()
    {
        // Both the event filter and the test body may call this; the guard hands the stack to the
        // server for removal just once.
        if (closed) return;
        closed = true;
        SVXStackServer::stackServer.removeStack(stack_);
    }
    // The two flags form a handshake. The run's thread sets reached and waits for released; the
    // test waits for reached, closes the stack and then sets released. They are atomic because
    // each is written in one thread and read in the other.
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
    // Needs no atomic: close() is called from the test body and from the filter, which acts only
    // in the main thread.
    bool closed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* worker = qobject_cast<SVXFusion*>(watched);
        if (!worker || event->type() != QEvent::ThreadChange || QThread::currentThread() != qApp->thread())
            return false;
        if (moment_ == Moment::BeforeThread) close();
        // For AfterThread and AfterDisplay the filter does nothing, and the test calls close()
        // itself at the right moment.
        if (moment_ == Moment::DuringRun)
            connect(
                worker, qOverload<QString>(&SVXProgressProxy::progressed), worker,
                [this](const QString& text) {
                    // The stage is recognised by its progress text, so DuringRun works only for a
                    // run that aligns its shapes; without that stage reached would stay false and
                    // the test's wait would run out.
                    if (QThread::currentThread() == qApp->thread() || text != QLatin1String("Aligning shapes..."))
                        return;
                    // Set before the wait begins, since the test closes the stack and releases the
                    // thread only after it has seen this.
                    reached = true;
                    for (int i = 0; i < 600000 && !released; ++i) QThread::usleep(100);
                },
                Qt::DirectConnection);
        return false;
    }

private:
    SVXStack& stack_;
    Moment moment_;
};

// What a window shows of its run: the log, and per painter its stack and shape names and
// the shape's coordinates.
struct Shown {
    QString log;
    std::vector<std::string> rows;
    std::vector<std::vector<float>> coordinates;
};

Shown shownBy(const SVXFusionWindow& w)
{
    // Everything is copied out of the window, so the result can still be compared after the window
    // and its stacks are gone.
    Shown shown;
    if (const SVXFusion* fusion = w.mediator().getFusion()) shown.log = fusion->getLog();
    for (const SVXFusionShapeViewerPainterGL* painter : w.mediator().getPainters()) {
        const Shape<float>* shape = painter->getProxy() ? painter->getProxy()->getShape() : nullptr;
        // A painter without a shape is left out of both lists, which keeps rows and coordinates
        // parallel: entry i of one belongs to entry i of the other.
        if (!shape) continue;
        shown.rows.push_back(painter->getStackName() + " " + shape->getName());
        std::vector<float> coordinates;
        // Flattens the shape vertex by vertex, so two vertices of three components give six
        // floats. A change in the number or order of the vertices shows up as well as a moved one.
        for (ConstVertexIterator<float> it(*shape); it.current(); it++)
            for (int k = 0; k < it.current()->getSize(); ++k) coordinates.push_back((*it.current())[k]);
        shown.coordinates.push_back(std::move(coordinates));
    }
    return shown;
}

} // namespace

TEST_F(FusionWindowTest, BuiltWithItsMenusTabsAndPanelsInTheReadyState)
{
    SVXFusionWindow& w = newWindow();
    EXPECT_EQ(w.parentWidget(), nullptr);
    EXPECT_TRUE(w.testAttribute(Qt::WA_DeleteOnClose));
    expectState(w, ready, QStringLiteral("Normalization"), "new window");
    EXPECT_TRUE(w.attributeEditor().isImmediate());
    EXPECT_EQ(w.pos(), QPoint(0, 0));

    QStringList menus;
    for (const QAction* a : w.menuBar().actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"Normalize", "Pose", "View"}));
    EXPECT_EQ(texts(w.fusionMenu()), (QStringList{"Normalization...", "Summary", "Export results...", "Snapshot",
                                                  "Snapshot (cropped)", "Record", "|", "New window", "Close window"}));
    EXPECT_EQ(w.mediator().closeWindowAction().shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    EXPECT_FALSE(w.poseMenu().actions().isEmpty());
    EXPECT_EQ(texts(w.viewMenu()), (QStringList{"Pose panel", "Shape table", "Attribute panel"}));
    for (QAction* a : w.viewMenu().actions()) {
        EXPECT_TRUE(a->isCheckable());
        EXPECT_TRUE(a->isChecked());
    }
    ASSERT_EQ(w.tabWidget().count(), 2);
    EXPECT_EQ(w.tabWidget().tabText(0), "Shapes");
    EXPECT_EQ(w.tabWidget().tabText(1), "Density maps");
    EXPECT_TRUE(w.tabWidget().widget(0)->isAncestorOf(&w.shapeTable()));
    EXPECT_TRUE(w.tabWidget().widget(0)->isAncestorOf(&w.attributeEditor()));
    EXPECT_EQ(w.densityMapsLayout().parentWidget(), w.tabWidget().widget(1));

    // Each "View" entry hides its panel and shows it again.
    const std::vector<QWidget*> panels = {&w.posePanel(), &w.shapeTable(), &w.attributeEditor()};
    // The panels are listed in the order of the menu entries, pose panel, shape table, attribute
    // panel, so index i means the same in both.
    for (std::size_t i = 0; i < panels.size(); ++i) {
        QAction* toggle = w.viewMenu().actions()[static_cast<int>(i)];
        toggle->trigger();
        // isHidden tells whether the widget itself was hidden, whereas isVisible would also depend
        // on its ancestors and on the tab that happens to be in front.
        EXPECT_TRUE(panels[i]->isHidden()) << i;
        EXPECT_FALSE(toggle->isChecked());
        toggle->trigger();
        EXPECT_FALSE(panels[i]->isHidden()) << i;
    }

    // Position and size are kept.
    w.resize(700, 500);
    // The window stores its geometry when the resize and move events arrive, hence the
    // processEvents before the settings are read. The stored values are compared with the window's
    // actual ones, as a minimum size may keep it from taking exactly 700 by 500.
    w.move(30, 40);
    QApplication::processEvents();
    EXPECT_EQ(QSettings().value(QStringLiteral("fusionWindow/size")).toSize(), w.size());
    EXPECT_EQ(QSettings().value(QStringLiteral("fusionWindow/pos")).toPoint(), w.pos());
    // "Summary" cannot be triggered before a completed run.
    w.mediator().summaryAction().trigger();
    EXPECT_TRUE(w.findChildren<SVXFusionSummaryDialog*>().isEmpty());
}

TEST_F(FusionWindowTest, RunGoesFromReadyThroughRunningToDisplayingItsShapes)
{
    const std::vector<SVXStack*> stacks = openTwo();
    SVXFusionWindow& w = newWindow();
    // Connected before the run starts, so that the reports made while the shape sets are being
    // built are recorded too.
    QSignalSpy progress(&w.mediator().progressRelay(), qOverload<QString>(&SVXProgressProxy::progressed));
    const QString name = proposal(1);
    bool asked = false;
    startRun(w, [&](SVXFusionConfigDialog& dialog) {
        asked = true;
        expectState(w, ready, QStringLiteral("Serivo - Normalization"), "dialog open");
        EXPECT_EQ(dialog.nameLineEdit().text(), name);
        EXPECT_EQ(dialog.parentWidget(), nullptr);
        chooseAllAndAccept()(dialog);
    });
    // Guards the checks inside the callback: had no dialog opened, they would have been skipped
    // without a failure.
    ASSERT_TRUE(asked);
    expectState(w, running, name, "after the dialog");
    // Accepting the dialog counts the run, so the counter now equals the number in its name:
    // "normalization5" goes with a count of 5.
    EXPECT_EQ(SVXFusionWindowMediator::numFusions(), name.mid(13).toInt());
    waitDisplaying(w);
    expectState(w, shown, name, "completed");
    EXPECT_FALSE(w.attributeEditor().isEnabled());
    EXPECT_TRUE(w.statusBar().messageArea().currentMessage().isEmpty());
    EXPECT_TRUE(progress.contains(QVariantList{QStringLiteral("Initializing shape sets...")}));
    EXPECT_TRUE(progress.contains(QVariantList{QStringLiteral("Averaging shapes...")}));

    // One row per non-empty shape of each stack, then the mean meshes; P has no mean.
    SVXFusionWindowShapeTable& table = w.shapeTable();
    ASSERT_EQ(table.rowCount(), 7);
    // Keyed by stack name, so the order of the stacks in the table does not matter. Equal keys
    // keep their order of insertion, though, so within one stack the shapes still have to come as
    // A, B, P.
    std::multimap<std::string, std::string> rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows.emplace(table.item(r, 1)->text().toStdString(), table.item(r, 0)->text().toStdString());
    const std::multimap<std::string, std::string> expected = {{"mean", "A"}, {"mean", "B"}, {"s1", "A"}, {"s1", "B"},
                                                             {"s2", "A"}, {"s2", "B"}, {"s2", "P"}};
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(table.isSortingEnabled());
    const std::vector<SVXFusionShapeViewerPainterGL*>& painters = w.mediator().getPainters();
    ASSERT_EQ(painters.size(), 7u);
    // The painters come stack by stack with the means at the end. The colour check below relies on
    // this: indices 0 to 4 are shapes of the stacks, 5 and 6 are means.
    const std::vector<std::string> order = {"s1", "s1", "s2", "s2", "s2", "mean", "mean"};
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(painters[i]->getStackName(), order[i]) << i;
    // The models' own colour; the mean shapes take the flag table's entries by position.
    const Colormap flag = Colormap::flag();
    for (std::size_t i = 0; i < painters.size(); ++i) {
        const Vector<int>& c = painters[i]->getProxy()->getAttributes().getColor();
        if (i < 5) {
            EXPECT_EQ(c, stacks[0]->getModel(0)->getItemProperties().getColor()) << i;
        } else {
            // The first mean, at index 5, takes entry 7 of the table and the second, at index 6,
            // entry 8.
            const auto entry = static_cast<int>(i) + 2;
            EXPECT_EQ(QColor(c[0], c[1], c[2]), QColor(flag.getRed()[entry], flag.getGreen()[entry], flag.getBlue()[entry]))
                << i;
        }
    }
    EXPECT_EQ(w.canvas().getPainters().size(), 7u);
    // The view is fitted to every shape shown.
    BoundingBox<float> all = painters[0]->getProxy()->getShape()->boundingBox();
    // The union of all the shapes' boxes; the canvas has to be centred on its midpoint, so an
    // extent from 200 to 400 along an axis would give 300. Starting from the first shape's own box
    // needs no empty box, and merging that one again changes nothing.
    for (const SVXFusionShapeViewerPainterGL* p : painters) all = all.merge(p->getProxy()->getShape()->boundingBox());
    ASSERT_EQ(w.canvas().getCenter().getSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(w.canvas().getCenter()[i], (all.getVertex1()[i] + all.getVertex2()[i]) / 2, 1e-3) << i;

    // Selecting a row enables the editor.
    table.selectRow(0);
    EXPECT_TRUE(w.attributeEditor().isEnabled());
    windowtest::screenshot(w, QStringLiteral("fusion-window"));

    // A new run's dialog leaves the finished run in place; Cancel keeps it whole.
    const SVXFusion* finished = w.mediator().getFusion();
    ASSERT_NE(finished, nullptr);
    startRun(w, [&](SVXFusionConfigDialog& dialog) {
        EXPECT_EQ(w.shapeTable().rowCount(), 7);
        EXPECT_EQ(w.mediator().getPainters().size(), 7u);
        EXPECT_EQ(dialog.nameLineEdit().text(), proposal(1));
        dialog.reject();
    });
    expectState(w, shown, name, "cancelled");
    EXPECT_EQ(w.shapeTable().rowCount(), 7);
    EXPECT_EQ(w.mediator().getPainters().size(), 7u);
    EXPECT_EQ(w.canvas().getPainters().size(), 7u);
    // The same object, not just an equal result: the rejected dialog has neither replaced the run
    // nor, as the next check shows, its configuration.
    EXPECT_EQ(w.mediator().getFusion(), finished);
    EXPECT_EQ(w.mediator().getFusionConfig().getName(), name);
    // The summary of the kept run still opens.
    w.mediator().summaryAction().trigger();
    QList<SVXFusionSummaryDialog*> summaries = w.findChildren<SVXFusionSummaryDialog*>();
    EXPECT_FALSE(summaries.isEmpty());
    for (SVXFusionSummaryDialog* d : summaries) d->close();
    QApplication::processEvents();

    // Only a new run started with OK clears the window.
    const QString next = proposal(1);
    startRun(w, chooseAllAndAccept());
    expectState(w, running, next, "second run");
    // Looked at before waitDisplaying lets the second run finish, so the empty table shows that
    // the old results went at the start and not when new ones replaced them.
    EXPECT_EQ(w.shapeTable().rowCount(), 0);
    EXPECT_TRUE(w.mediator().getPainters().empty());
    waitDisplaying(w);
    expectState(w, shown, next, "second run completed");
    EXPECT_EQ(w.shapeTable().rowCount(), 7);
}

TEST_F(FusionWindowTest, RunNamesCountRunsOfEveryWindowAndNewWindowIsPreset)
{
    openTwo();
    SVXFusionWindow& first = newWindow();
    const QString name = proposal(1);
    startRun(first, [&](SVXFusionConfigDialog& dialog) {
        EXPECT_EQ(dialog.nameLineEdit().text(), name);
        dialog.reject();
    });
    // A cancelled dialog starts nothing: the same number again.
    startRun(first, [&](SVXFusionConfigDialog& dialog) {
        EXPECT_EQ(dialog.nameLineEdit().text(), name);
        choose(dialog, {0, 1});
        configdialogtest::toggleCheck(dialog.structurePanel().table(), 0);
        dialog.strategyPanel().initializationGroup().setChecked(true);
        dialog.strategyPanel().alignmentCheckBox().setChecked(true);
        dialog.strategyPanel().registrationGroup().setChecked(true);
        ok(dialog);
    });
    waitDisplaying(first);
    EXPECT_EQ(first.windowTitle(), name);
    const SVXFusionStrategy& strategy = first.mediator().getFusionConfig().getStrategy();
    // Preconditions for the second window: unless the first run really used both steps, finding
    // them preset there would prove nothing.
    ASSERT_TRUE(strategy.isAlignment());
    ASSERT_TRUE(strategy.isRegistration());

    first.mediator().newWindowAction().trigger();
    std::vector<SVXFusionWindow*> all = windows();
    ASSERT_EQ(all.size(), 2u);
    // Picks the window that is not the first, whatever order the list has.
    SVXFusionWindow& second = *(all[0] == &first ? all[1] : all[0]);
    EXPECT_TRUE(second.isVisible());
    EXPECT_NE(&second.mediator(), &first.mediator());
    EXPECT_EQ(second.mediator().getFusion(), nullptr);
    startRun(second, [&](SVXFusionConfigDialog& dialog) {
        EXPECT_EQ(dialog.nameLineEdit().text(), proposal(1));
        // Of the two dialogs of the first window only the accepted one counted, so the second
        // window offers exactly the next number.
        EXPECT_EQ(dialog.nameLineEdit().text().mid(13).toInt(), name.mid(13).toInt() + 1);
        const SVXFusionStrategy preset = dialog.strategyPanel().getFusionStrategy();
        EXPECT_TRUE(preset.isAlignment());
        EXPECT_TRUE(preset.isRegistration());
        EXPECT_FALSE(preset.isWarping());
        dialog.reject();
    });
    // The first window's run is untouched by the second window.
    EXPECT_EQ(first.shapeTable().rowCount(), 7);
}

TEST_F(FusionWindowTest, SummaryShowsTheEscapedLogTitledByTheRunName)
{
    openTwo();
    SVXFusionWindow& w = newWindow();
    startRun(w, [](SVXFusionConfigDialog& dialog) {
        choose(dialog, {0, 1});
        QLineEdit& edit = dialog.nameLineEdit();
        edit.selectAll();
        // Typed over the selected proposal. The name holds characters that mean something in HTML:
        // if the summary took them as markup, the "<b>" would be missing from its plain text
        // below.
        QTest::keyClicks(&edit, QStringLiteral("run <b>&"));
        ok(dialog);
    });
    waitDisplaying(w);
    w.mediator().summaryAction().trigger();
    QList<SVXFusionSummaryDialog*> dialogs = w.findChildren<SVXFusionSummaryDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    SVXFusionSummaryDialog& summary = *dialogs.front();
    EXPECT_TRUE(summary.isVisible());
    EXPECT_FALSE(summary.isModal());
    EXPECT_EQ(summary.windowTitle(), "run <b>& - Summary");
    const QString text = summary.textView().toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Spatial normalization summary\nName: run <b>&\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Total 2 stacks"))) << text.toStdString();
    EXPECT_TRUE(summary.textView().isReadOnly());
    EXPECT_EQ(summary.textView().lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_EQ(summary.okButton().text(), "OK");
    windowtest::screenshot(summary, QStringLiteral("fusion-summary"));
    summary.move(20, 30);
    summary.resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(QSettings().value(QStringLiteral("fusionSummaryDialog/size")).toSize(), QSize(400, 300));
    QTest::mouseClick(&summary.okButton(), Qt::LeftButton);
    EXPECT_FALSE(summary.isVisible());

    // Each use makes a new dialog at the stored size; "Normalization..." closes them.
    w.mediator().summaryAction().trigger();
    dialogs = w.findChildren<SVXFusionSummaryDialog*>();
    // The dialog closed above is still a child of the window, so the new one is the second and
    // stands at the end of the list.
    ASSERT_EQ(dialogs.size(), 2);
    SVXFusionSummaryDialog& again = *dialogs.back();
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.size(), QSize(400, 300));
    startRun(w, [](SVXFusionConfigDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(again.isVisible());
}

TEST_F(FusionWindowTest, FailedBuildOrRunIsShownAndLeavesTheWindowReady)
{
    // A model of the reference structure drawn as open contours (the run's registration
    // refuses open meshes) or as points (the build refuses them).
    struct Case {
        MPrimitive geometry;
        const char* text;
    };
    const std::vector<Case> cases = {
        {Polyline, "At least some references are not quadrangular surfaces"},
        {Polypoint, "Non CurveStack shape passed as function argument"},
    };
    const std::vector<SVXStack*> stacks = openTwo();
    SVXFusionWindow& w = newWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::int32_t before = SVXFusionWindowMediator::numFusions();
        ShownError error;
        error.answerNext();
        startRun(w, [&](SVXFusionConfigDialog& dialog) {
            choose(dialog, {0, 1});
            configdialogtest::toggleCheck(dialog.structurePanel().table(), 0);
            dialog.strategyPanel().registrationGroup().setChecked(true);
            // The geometry changes while the dialog is open but after the stacks and the reference
            // were chosen, so the choice is made with closed contours and only the run meets the
            // changed model.
            Model* a = stacks[1]->getModel(stacks[1]->findModel("A"));
            a->getProperties().setGeometry(c.geometry);
            ok(dialog);
        });
        ASSERT_TRUE(error.shownAfterRun(w));
        EXPECT_EQ(error.title, "Error");
        EXPECT_TRUE(error.text.contains(QLatin1String(c.text))) << error.text.toStdString();
        expectState(w, ready, QStringLiteral("Serivo - Normalization"), c.text);
        EXPECT_EQ(w.mediator().getFusion(), nullptr);
        EXPECT_EQ(w.shapeTable().rowCount(), 0);
        // A run that fails still uses up its number, unlike a cancelled dialog.
        EXPECT_EQ(SVXFusionWindowMediator::numFusions(), before + 1);
        // Back to closed contours, so that the next case and the good run at the end start from an
        // intact model.
        stacks[1]->getModel(stacks[1]->findModel("A"))->getProperties().setGeometry(Polygon);
    }
    // Ready again: a good run completes.
    startRun(w, chooseAllAndAccept());
    waitDisplaying(w);
    EXPECT_EQ(w.shapeTable().rowCount(), 7);
}

// A stack whose model of the reference structure has no contour: the run stops with an
// error that names the model and the stack, shown as the window shows other run errors,
// and the window is ready for another run.
TEST_F(FusionWindowTest, AnEmptyReferenceModelIsNamedWithItsStack)
{
    open(fusionfixture::makeStack("s1", {{"A", Polygon, true}, {"B", Polygon}}));
    std::unique_ptr<SVXStack> empty = fusionfixture::makeStack("s2 <&>", {{"B", Polygon}});
    Model* a = stackfixture::addModel(*empty, "A", Polygon);
    // As the first stack's "A".
    a->getProperties().setQuadMeshHeight(6);
    a->getProperties().setQuadMeshWidth(10);
    a->getProperties().setBeginCapFlag(true);
    a->getProperties().setEndCapFlag(true);
    // Moving the pointer hands over ownership but leaves the stack where it is, so the model
    // pointer stays usable for the contours added further down.
    open(std::move(empty));
    SVXFusionWindow& w = newWindow();
    ShownError error;
    error.answerNext();
    startRun(w, [&](SVXFusionConfigDialog& dialog) {
        choose(dialog, {0, 1});
        // "A", the first stack's first model, is the table's first row.
        configdialogtest::toggleCheck(dialog.structurePanel().table(), 0);
        dialog.strategyPanel().initializationGroup().setChecked(true);
        ok(dialog);
    });
    ASSERT_TRUE(error.shownAfterRun(w));
    EXPECT_EQ(error.title, "Error");
    // The stack's name holds markup characters and has to appear unchanged, which fits the plain
    // text format checked when the box is answered.
    EXPECT_EQ(error.text.toStdString(), "Model A of stack s2 <&> has no contour to resample");
    expectState(w, ready, QStringLiteral("Serivo - Normalization"), "after the error");
    EXPECT_EQ(w.mediator().getFusion(), nullptr);
    EXPECT_EQ(w.shapeTable().rowCount(), 0);
    // Drawn, the model takes part in the next run.
    for (int k = 0; k < 4; ++k) {
        stackfixture::Points points;
        for (int p = 0; p < 16; ++p) {
            const double t = 2 * M_PI * p / 16;
            // Sixteen points on an ellipse around (300, 250) with half axes 25 and 12, rounded to
            // whole pixels: p = 0 gives (325, 250) and p = 4 gives (300, 262).
            points.push_back({static_cast<int>(std::lround(300 + 25 * std::cos(t))),
                              static_cast<int>(std::lround(250 + 12 * std::sin(t)))});
        }
        stackfixture::addItem(a, SVXStackServer::stackServer.getStack(1)->getSlice(k), points);
    }
    startRun(w, chooseAllAndAccept());
    waitDisplaying(w);
    EXPECT_GT(w.shapeTable().rowCount(), 0);
}

TEST_F(FusionWindowTest, ClosedDuringARunTheWindowGoesOnceTheThreadHasEnded)
{
    openTwo();
    RunBlocker blocker;
    // Guarded pointers, because the window and the thread go away on their own during the test and
    // their end is what is being observed.
    QPointer<SVXFusionWindow> w = &newWindow();
    startRun(*w, chooseAllAndAccept());
    QPointer<QThread> thread = w->mediator().runThread();
    ASSERT_FALSE(thread.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocker.blocked.load(); }, 60000));
    std::atomic<bool> finished{false};
    bool finishedFirst = false;
    // Direct, so the flag is set in the run's thread at the moment it finishes. A queued call
    // would wait for the main thread's event loop and could arrive after the window's destruction,
    // which would spoil the order being tested.
    QObject::connect(thread, &QThread::finished, thread, [&finished] { finished = true; }, Qt::DirectConnection);
    QObject::connect(w, &QObject::destroyed, [&] { finishedFirst = finished.load(); });

    w->mediator().summaryAction().trigger();
    w->mediator().closeWindowAction().trigger();
    // Closing cancels the worker, which ends the blocker's wait, but the window is only hidden so
    // far; it is destroyed during the event processing below.
    EXPECT_FALSE(w.isNull());
    EXPECT_FALSE(w->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 60000));
    EXPECT_TRUE(finishedFirst);
    EXPECT_TRUE(windows().empty());
}

// A stack closed in the main window while its run goes on, or after, takes nothing from
// the run: it goes on from the sets built at its start and shows, sums up and exports the
// same results as with the stack open, in the first stack's length unit.
TEST_F(FusionWindowTest, AStackClosedAroundItsRunLeavesTheRunWhole)
{
    const auto openStacks = [] {
        const std::vector<SVXStack*> stacks = openTwo();
        LengthUnit millimetre;
        millimetre.setScale(-3);
        // Only the first stack gets this unit. Finding a scale of -3 in the density maps after
        // that very stack was closed shows that the window does not depend on the stack for it.
        stacks[0]->setLengthUnit(millimetre);
        return stacks;
    };
    const auto closeAll = [] {
        // Deferred deletions are carried out first, so that objects waiting to be deleted are gone
        // before the stacks are. The stacks are then removed from the front, as the index of the
        // next one becomes 0 each time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SVXStackServer& server = SVXStackServer::stackServer;
        while (server.getNumStacks() > 0) server.removeStack(*server.getStack(0));
    };
    // Aligned, which weighs each stack's pixel side; with one name, so that the logs compare.
    const Answer aligned = [](SVXFusionConfigDialog& dialog) {
        choose(dialog, {0, 1});
        configdialogtest::toggleCheck(dialog.structurePanel().table(), 0);
        dialog.strategyPanel().initializationGroup().setChecked(true);
        dialog.nameLineEdit().setText(QStringLiteral("closing"));
        ok(dialog);
    };

    Shown expected;
    {
        openStacks();
        SVXFusionWindow& w = newWindow();
        startRun(w, aligned);
        waitDisplaying(w);
        expected = shownBy(w);
        delete &w;
        closeAll();
    }
    // Checks on the run that serves as the yardstick: it has to show all seven shapes and must
    // really have been aligned, or the comparisons below would hold for less than they claim.
    ASSERT_EQ(expected.rows.size(), 7u);
    ASSERT_TRUE(expected.log.contains(QLatin1String("Error after alignment")));

    for (const Moment moment : {Moment::BeforeThread, Moment::DuringRun, Moment::AfterThread, Moment::AfterDisplay})
        for (const int closing : {0, 1}) {
            SCOPED_TRACE(std::string(nameOf(moment)) + ", stack " + std::to_string(closing));
            const std::vector<SVXStack*> stacks = openStacks();
            QPointer<SVXFusionWindow> w = &newWindow();
            // Created before the run starts, as it has to see the worker change threads; for
            // BeforeThread the stack is closed inside startRun.
            StackCloser closer(*stacks[static_cast<std::size_t>(closing)], moment);
            startRun(*w, aligned);
            if (moment == Moment::DuringRun) {
                ASSERT_TRUE(QTest::qWaitFor([&closer] { return closer.reached.load(); }, 60000));
                // Close first, release second: the run's thread is still held at its alignment
                // while the stack goes, and does the rest of its work without it.
                closer.close();
                closer.released = true;
            } else if (moment == Moment::AfterThread) {
                QPointer<QThread> thread = w->mediator().runThread();
                ASSERT_FALSE(thread.isNull());
                // wait() blocks the main thread without processing events, so the thread is over
                // but the window has not yet been told when the stack is closed.
                ASSERT_TRUE(thread->wait(60000));
                closer.close();
            }
            waitDisplaying(*w);
            if (moment == Moment::AfterDisplay) closer.close();
            // Makes sure that the chosen moment really came, since a stack left open would make
            // the comparisons pass for nothing.
            ASSERT_TRUE(closer.closed);
            EXPECT_EQ(SVXStackServer::stackServer.getNumStacks(), 1);

            const Shown shown = shownBy(*w);
            EXPECT_EQ(shown.log, expected.log);
            EXPECT_EQ(shown.rows, expected.rows);
            // Compared exactly, without a tolerance: the run works from the sets built at its
            // start, so closing a stack must not change even the last bit of a coordinate.
            EXPECT_EQ(shown.coordinates, expected.coordinates);
            EXPECT_EQ(w->shapeTable().rowCount(), 7);
            EXPECT_EQ(w->densityMappingWidget().getLengthUnit().getScale(), -3);
            EXPECT_EQ(w->densityMappingWidget().getPainters().size(), 7u);

            w->mediator().summaryAction().trigger();
            const QList<SVXFusionSummaryDialog*> summaries = w->findChildren<SVXFusionSummaryDialog*>();
            ASSERT_EQ(summaries.size(), 1);
            const QString text = summaries.front()->textView().toPlainText();
            EXPECT_TRUE(text.contains(QStringLiteral("Stacks\ns1\ns2\nTotal 2 stacks"))) << text.toStdString();
            summaries.front()->close();

            QTemporaryDir out;
            ASSERT_TRUE(out.isValid());
            QDir directory(out.path());
            w->mediator().exportResults(directory);
            // The directory is new and empty, so the count covers this export alone: seven files,
            // as many as there are shapes shown.
            EXPECT_EQ(directory.entryList(QDir::Files).size(), 7);

            // The window goes before the remaining stack, and both are cleared so that the next
            // round opens its two stacks into an empty server.
            delete w.data();
            closeAll();
        }
}

TEST_F(FusionWindowTest, StoppingARunCancelsItAndWaitsForItsThread)
{
    openTwo();
    RunBlocker blocker;
    SVXFusionWindow& w = newWindow();
    startRun(w, chooseAllAndAccept());
    QPointer<QThread> thread = w.mediator().runThread();
    ASSERT_FALSE(thread.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocker.blocked.load(); }, 60000));
    // What the application's end does.
    w.mediator().stopRun();
    ASSERT_FALSE(thread.isNull());
    // Checked without any waiting or event processing after stopRun, so the call itself has to
    // cancel the worker and wait for the thread. Waiting without cancelling would sit out the
    // blocker's full minute.
    EXPECT_TRUE(thread->isFinished());
    // Cancelled: nothing is shown, and the worker holds nothing.
    QApplication::processEvents();
    // The events processed just before include whatever the ended thread had queued for the
    // window; a cancelled run must not turn that into a display.
    EXPECT_EQ(w.shapeTable().rowCount(), 0);
    ASSERT_NE(w.mediator().getFusion(), nullptr);
    EXPECT_TRUE(w.mediator().getFusion()->getShapeSets().empty());
    EXPECT_FALSE(w.mediator().summaryAction().isEnabled());
}

}  // namespace svxfusionwindow_test
