/*
 * Triggers the main window's tool and plugin commands and checks which dialogs, text windows or
 * plugin calls follow. For modal dialogs, modalsOf sets up a watcher that answers or rejects them
 * while the command still runs, and returns the class names seen. The plugin tests fill a folder,
 * load it and read the calls that the test plugins note in their properties. The plugin server and
 * the line numbering belong to the process, so tests empty the first again and count relative to
 * the second.
 */
#include <filesystem>
#include <functional>
#include <set>

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxplugininterface.h"
#include "gui/framework/svxpluginserver.h"
#include "gui/framework/svxpreferencesdialog.h"
#include "gui/framework/svxsliceplugininterface.h"
#include "gui/framework/svxslicelistwidget.h"
#include "gui/framework/svxstackannotationdialog.h"
#include "gui/framework/svxstacklistwidget.h"
#include "gui/framework/svxstackplugininterface.h"
#include "gui/shell/svxmodeldialog.h"
#include "gui/shell/svxmodelexchangedialog.h"
#include "gui/shell/svxmodelfilterdialog.h"
#include "gui/shell/svxrootbrowser.h"
#include "gui/shell/svxslicepropertiesdialog.h"
#include "gui/shell/svxstackpropertiesdialog.h"
#include "gui/shell/svxtesmalaction1.h"
#include "tests/gui/shell/modelfixture.h"
#include "tests/gui/shell/rootwindowfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxroottoolcommands_test {

namespace fs = std::filesystem;

namespace {

using roottest::RootWindowTest;

// The class names of the modal widgets that the command showed, each given to the
// answer, or rejected when there is none.
QStringList modalsOf(const std::function<void()>& command, const std::function<void(QWidget&)>& answer = {})
{
    QStringList seen;
    modeltest::ModalWatcher watcher;
    // Has to be set before command() runs, because a modal dialog holds the command until it is
    // closed. With no answer given, a modal that is not a QDialog is recorded but left as it is.
    watcher.handler = [&](QWidget& modal) {
        seen << QString::fromLatin1(modal.metaObject()->className());
        if (answer)
            answer(modal);
        else if (auto* dialog = qobject_cast<QDialog*>(&modal))
            dialog->reject();
    };
    command();
    return seen;
}

// invokeMethod returns false for an unknown slot name, so a mistyped name fails instead of passing
// as a command that did nothing.
void invoke(SVXRootMediator& m, const char* slot) { ASSERT_TRUE(QMetaObject::invokeMethod(&m, slot)); }

// The top-level text windows now shown.
std::set<QTextEdit*> textWindows()
{
    std::set<QTextEdit*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* text = qobject_cast<QTextEdit*>(w); text && text->isVisible()) found.insert(text);
    return found;
}

} // namespace

// An empty list from modalsOf means that the command opened nothing. The guards are tried with no
// stack at all, with nothing selected, and with two stacks and three slices selected.
TEST_F(RootWindowTest, ToolCommandsDoNothingWhenTheirGuardFails)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    // No current stack or slice.
    for (const char* slot : {"runStackModelsDialog", "runModelFilterDialog", "runStackPropertiesDialog",
                             "runSlicePropertiesDialog", "runStackAnnotationDialog", "runSliceAnnotationDialog",
                             "renderCurrentStack"})
        EXPECT_TRUE(modalsOf([&] { invoke(m, slot); }).isEmpty()) << slot;

    // Two stacks: the lists with no entry selected, then with two.
    m.openStack(writeStack(QStringLiteral("one"), 2));
    m.openStack(writeStack(QStringLiteral("two"), 3));
    SVXStackListWidget& stacks = window.browser().getStackListWidget();
    SVXSliceListWidget& slices = window.browser().getSliceListWidget();
    const char* selectionGuarded[] = {"runStackPropertiesDialog", "runSlicePropertiesDialog",
                                      "runStackAnnotationDialog", "runSliceAnnotationDialog"};
    stacks.clearSelected();
    slices.list().clearSelection();
    for (const char* slot : selectionGuarded)
        EXPECT_TRUE(modalsOf([&] { invoke(m, slot); }).isEmpty()) << "none selected: " << slot;
    // Lists limited to single selection could not hold several entries. The size checks below
    // prove that selectAll worked, as the commands would also stay quiet with nothing selected.
    stacks.list().setSelectionMode(QAbstractItemView::ExtendedSelection);
    slices.list().setSelectionMode(QAbstractItemView::ExtendedSelection);
    stacks.list().selectAll();
    slices.list().selectAll();
    ASSERT_EQ(stacks.selectedStacks().size(), 2u);
    ASSERT_EQ(slices.selectedSlices().size(), 3u);
    for (const char* slot : selectionGuarded)
        EXPECT_TRUE(modalsOf([&] { invoke(m, slot); }).isEmpty()) << "two selected: " << slot;
    // Without an opener "Reconstruct" stays disabled and does nothing.
    EXPECT_FALSE(m.getAction(QStringLiteral("Reconstruct"))->isEnabled());
    // Called directly, because triggering a disabled action would not reach the command at all.
    EXPECT_TRUE(modalsOf([&] { m.renderCurrentStack(); }).isEmpty());
}

// Makes the third slice of the second stack current, then runs each action in turn. The first
// stack stays open beside it, so that an annotation put on the wrong stack would show.
TEST_F(RootWindowTest, ToolCommandsOpenTheirDialogsWithoutParentOnTheSelection)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    m.openStack(writeStack(QStringLiteral("first"), 2));
    m.openStack(writeStack(QStringLiteral("second"), 3));
    SVXStack& stack = stackAt(1);
    StackSlice& slice = *stack.getSlice(2);
    m.setSlice(slice);
    ASSERT_EQ(m.getStack(), &stack);

    // Builds an answer that fills in the text and presses OK. The inner lambda copies the text, as
    // it is stored in the table below and outlives the call.
    const auto annotate = [](const QString& text) {
        return [text](QWidget& modal) {
            auto& dialog = static_cast<SVXStackAnnotationDialog&>(modal);
            dialog.textField().setPlainText(text);
            dialog.okButton().click();
        };
    };
    // An empty answer means that the dialog is simply rejected. Both annotation rows open the same
    // class, so only the texts checked at the end show which object each one wrote to.
    const struct {
        const char* action;
        const char* dialog;
        std::function<void(QWidget&)> answer;
    } cases[] = {
        {"Edit models...", "SVXModelDialog",
         [](QWidget& modal) {
             EXPECT_EQ(modeltest::rows(static_cast<SVXModelDialog&>(modal).modelList()), QStringList{"cell"});
             static_cast<QDialog&>(modal).reject();
         }},
        {"Filter models...", "SVXModelFilterDialog", {}},
        {"Transfer models...", "SVXModelExchangeDialog", {}},
        {"Stack properties...", "SVXStackPropertiesDialog", {}},
        {"Slice properties...", "SVXSlicePropertiesDialog", {}},
        {"Annotate stack...", "SVXStackAnnotationDialog", annotate(QStringLiteral("stack <b>note</b>"))},
        {"Annotate slice...", "SVXStackAnnotationDialog", annotate(QStringLiteral("slice note"))},
        {"Preferences...", "SVXPreferencesDialog", {}},
    };
    for (const auto& c : cases) {
        QAction* action = m.getAction(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr) << c.action;
        ASSERT_TRUE(action->isEnabled()) << c.action;
        const QStringList seen = modalsOf([&] { action->trigger(); }, [&](QWidget& modal) {
            EXPECT_EQ(modal.parentWidget(), nullptr) << c.action;
            if (c.answer)
                c.answer(modal);
            else
                static_cast<QDialog&>(modal).reject();
        });
        EXPECT_EQ(seen, QStringList{QString::fromLatin1(c.dialog)}) << c.action;
    }
    EXPECT_EQ(stack.getAnnotation(), "stack <b>note</b>");
    EXPECT_EQ(slice.getAnnotation(), "slice note");
    EXPECT_TRUE(stackAt(0).getAnnotation().empty());
}

// Every "Tesmal action1" line continues the numbering of the process.
TEST_F(RootWindowTest, TesmalAction1ShowsOneNumberedLinePerSpotInATextWindow)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    // The expected number for a spot is the smaller of its coordinates: (20, 50) gives 20 and (50,
    // 25) gives 25. For these spots that is also the shortest way to an image edge.
    modeltest::addCell(modeltest::openStack("three spots", 3, 128, 128), {{20, 50}, {30, 50}, {50, 50}});
    modeltest::addCell(modeltest::openStack("two spots", 3, 128, 128), {{10, 50}, {50, 25}});
    QAction* action = m.getAction(QStringLiteral("Tesmal action1"));
    ASSERT_TRUE(action->isEnabled());
    // Other tests in the process may have used up numbers, so the expected lines count from here.
    // If first were 7, run 0 would show 7 to 11 and run 1 would show 12 to 16.
    const int first = SVXTesmalAction1::nextNumber();
    const auto lines = [first](int from, std::initializer_list<const char*> distances) {
        QStringList out;
        for (const char* d : distances) out << QString::number(first + from++) + QLatin1Char(' ') + QLatin1String(d);
        return out;
    };

    std::vector<QPointer<QTextEdit>> shown;
    for (int run = 0; run < 2; ++run) {
        // The window of run 0 is still open during run 1, so the new one is found by taking the
        // earlier windows out of the set.
        const std::set<QTextEdit*> before = textWindows();
        action->trigger();
        std::set<QTextEdit*> after = textWindows();
        for (QTextEdit* t : before) after.erase(t);
        ASSERT_EQ(after.size(), 1u) << "run " << run;
        QTextEdit* text = *after.begin();
        EXPECT_EQ(text->parentWidget(), nullptr);
        EXPECT_EQ(text->toPlainText().split('\n'), lines(5 * run, {"20", "30", "50", "10", "25"})) << "run " << run;
        shown.emplace_back(text);
    }
    windowtest::screenshot(*shown.front(), QStringLiteral("tesmalaction1"));
    // The windows go when closed.
    for (QTextEdit* text : shown) text->close();
    // Deferred deletions wait for an event loop to handle them; none runs here, so they are sent
    // by hand. Each QPointer turns null when its window is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QTextEdit>& text : shown) EXPECT_TRUE(text.isNull());
}

namespace {

// A main window on one stack with its third slice current, and the "plugins" folder
// beside the test executable holding the general-and-stack, slice and general test
// plugins, loaded; the folder is gone and the list empty afterwards.
class PluginCommandsTest : public RootWindowTest
{
protected:
    // The folder has to be emptied and filled before loadPlugins() looks at it. remove_all accepts
    // a folder that does not exist, so a first run works and leftovers of an aborted one are
    // cleared.
    void SetUp() override
    {
        RootWindowTest::SetUp();
        folder = fs::path(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()) / "plugins";
        fs::remove_all(folder);
        fs::create_directory(folder);
        // Set explicitly so that the modes do not depend on the umask or on the built libraries:
        // 755 for the folder and 644 for the files, writable by the owner alone.
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        for (const char* library : {SERIVO_TEST_GENERALSTACK_PLUGIN, SERIVO_TEST_SLICE_PLUGIN, SERIVO_TEST_PLAIN_PLUGIN}) {
            const fs::path target = folder / fs::path(library).filename();
            fs::copy_file(library, target, fs::copy_options::overwrite_existing);
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                        fs::perms::others_read);
        }
        window = &open();
        window->getMediator().openStack(writeStack(QStringLiteral("plugged"), 4));
        window->getMediator().setSlice(*stackAt(0).getSlice(2));
        SVXPluginServer::pluginServer.loadPlugins();
    }
    // Loading again after the folder is removed empties the static server's list, which would
    // otherwise carry these plugins into later tests. The base class goes last, undoing SetUp in
    // reverse.
    void TearDown() override
    {
        fs::remove_all(folder);
        SVXPluginServer::pluginServer.loadPlugins();
        RootWindowTest::TearDown();
    }
    // An invalid QVariant removes a dynamic property, so callsOf() then gives an empty list.
    static void clearCalls()
    {
        for (QObject* plugin : SVXPluginServer::pluginServer.getPlugins()) plugin->setProperty("calls", QVariant());
    }
    static QStringList callsOf(QObject* plugin) { return plugin->property("calls").toStringList(); }

    fs::path folder;
    SVXRootWindow* window = nullptr;
};

} // namespace

TEST_F(PluginCommandsTest, EachPluginRunsThroughItsInterface)
{
    SVXRootMediator& m = window->getMediator();
    const QList<QObject*> plugins = SVXPluginServer::pluginServer.getPlugins();
    const QList<QAction*> actions = m.getPluginActions();
    ASSERT_EQ(plugins.size(), 4);
    ASSERT_EQ(actions.size(), 4);
    int stackRuns = 0, sliceRuns = 0, plainRuns = 0;
    for (int i = 0; i < actions.size(); ++i) {
        // The action carries the plugin's index in the server's list, so the two lists need not be
        // in the same order.
        QObject* plugin = plugins[actions[i]->data().toInt()];
        clearCalls();
        ASSERT_TRUE(actions[i]->isEnabled()) << i;
        actions[i]->trigger();
        if (qobject_cast<SVXStackPluginInterface*>(plugin)) {
            ++stackRuns;
            // The setters have to come before run(), so that the plugin has its stack and mediator
            // by then. Addresses are compared below, so a copy of the stack would not pass.
            EXPECT_EQ(callsOf(plugin), (QStringList{"setStack", "setMediator", "run"}));
            EXPECT_EQ(plugin->property("stack").value<quintptr>(), reinterpret_cast<quintptr>(&stackAt(0)));
            EXPECT_EQ(plugin->property("mediator").value<quintptr>(), reinterpret_cast<quintptr>(&m));
        } else if (qobject_cast<SVXSlicePluginInterface*>(plugin)) {
            ++sliceRuns;
            EXPECT_EQ(callsOf(plugin), (QStringList{"setSlice", "run"}));
            EXPECT_EQ(plugin->property("slice").value<quintptr>(), reinterpret_cast<quintptr>(stackAt(0).getSlice(2)));
        } else {
            ++plainRuns;
            EXPECT_EQ(callsOf(plugin), QStringList{"run"});
        }
        // Compared by address, so both entries of a plugin listed twice count as the one that ran.
        for (QObject* other : plugins)
            EXPECT_TRUE(other == plugin || callsOf(other).isEmpty()) << i;
    }
    // The general-and-stack plugin is listed under both of its interfaces and runs
    // as a stack plugin from either.
    EXPECT_EQ(stackRuns, 2);
    EXPECT_EQ(sliceRuns, 1);
    EXPECT_EQ(plainRuns, 1);
}

TEST_F(PluginCommandsTest, MissingPluginIsIgnoredAndAFailedRunIsShown)
{
    SVXRootMediator& m = window->getMediator();
    const QList<QObject*> plugins = SVXPluginServer::pluginServer.getPlugins();
    QAction* plain = nullptr;
    for (QAction* action : m.getPluginActions())
        if (action->text() == QStringLiteral("Plain")) plain = action;
    ASSERT_NE(plain, nullptr);
    QObject* plugin = plugins[plain->data().toInt()];

    // An index past the list runs nothing.
    const QVariant index = plain->data();
    // Valid indexes run from 0 to 3 with these plugins, so the size, 4, is the first one past the
    // end. The old index is put back afterwards for the failing run.
    plain->setData(plugins.size());
    clearCalls();
    EXPECT_TRUE(modalsOf([&] { plain->trigger(); }).isEmpty());
    for (QObject* p : plugins) EXPECT_TRUE(callsOf(p).isEmpty());
    plain->setData(index);

    // A run that fails is shown in the error box; the window goes on.
    plugin->setProperty("fail", true);
    modeltest::ModalWatcher watcher;
    plain->trigger();
    plugin->setProperty("fail", QVariant());
    EXPECT_EQ(watcher.titles, QStringList{"Error"});
    EXPECT_EQ(watcher.texts, QStringList{"plain plugin failed"});
    // The calls were cleared before the ignored trigger, so this single entry comes from the
    // failing run alone.
    EXPECT_EQ(callsOf(plugin), QStringList{"run"});
    EXPECT_TRUE(window->isEnabled());
}

}  // namespace svxroottoolcommands_test
