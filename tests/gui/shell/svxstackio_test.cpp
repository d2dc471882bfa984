/*
 * Exercises the stack commands of SVXStackIO the way a user meets them: saving with numbered
 * backups, save as, open, close, new stack and slice insertion. A test puts a stack on the global
 * stack server or a file in the fixture's directory, queues the answers to the dialogs it expects,
 * and only then calls the command, because the command waits inside the dialog until the answer
 * arrives. Where one dialog leads to another, the handler of the first queues the answer to the
 * second. The outcome is read from the return value, the number of stacks on the server, the
 * modified flag and the files on disk.
 */
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxpixelcalibrationeditor.h"
#include "gui/framework/svxsettings.h"
#include "gui/framework/svxsliceinsertiondeletionaction.h"
#include "gui/framework/svxstatusbar.h"
#include "gui/framework/svxstackpropertieseditor.h"
#include "gui/shell/svxnewstackdialog.h"
#include "gui/shell/svxstackerrordialog.h"
#include "gui/shell/svxstackimagelisteditor.h"
#include "gui/shell/svxstackio.h"
#include "imaging/imagesourcefile.h"
#include "imaging/voxelcalibration.h"
#include "imaging/voxelmatrix.h"
#include "stack/stackslice.h"
#include "stack/stackwriter.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/questionkeys.h"
#include "tests/gui/shell/shellfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxstackio_test {

using namespace shelltest;

namespace {

SVXStackServer& server()
{
    return SVXStackServer::stackServer;
}

// A registered stack of one slice on an image of the directory.
SVXStack& registeredStack(const QString& image, const std::string& name)
{
    writeImage(image);
    // The stack is allocated here and handed to the server as a reference. Tests get rid of it
    // through closeStack or removeStack, and the returned reference is not to be used after that.
    auto* stack = new SVXStack;
    stack->setName(name);
    auto* slice = new StackSlice;
    slice->setName("s0");
    stack->addSlice(slice);
    auto source = std::make_unique<ImageSourceFile>();
    source->setFilename(SVXStackIO::toFileName(image));
    slice->setImageSource(std::move(source));
    server().addStack(*stack);
    return *stack;
}

} // namespace

class StackCommands : public ShellTest
{
protected:
    SVXStackIO io{nullptr};
};

// ---------------------------------------------------------------- backups

class Backups : public StackCommands
{
protected:
    // Saves the stack, its slice named "ver<k>x", to F.
    void save(SVXStack& stack, int k)
    {
        // The closing "x" ends the number, so that a search for "ver1x" does not also match a file
        // that holds "ver10x".
        stack.getSlice(0)->setName("ver" + std::to_string(k) + "x");
        // A failed ASSERT in a helper returns from the helper only; the calling test goes on to
        // its own checks.
        ASSERT_TRUE(io.writeStack(stack, file("F.sdf")));
    }
    // The k of the stack saved in F~i; 0 when there is no such file.
    int version(int i) const
    {
        // Index 0 stands for the stack file itself, so one loop can check F.sdf together with its
        // backups.
        const QString name = i == 0 ? path("F.sdf") : path(QString::asprintf("F.sdf~%d", i));
        if (!QFileInfo::exists(name)) return 0;
        const std::string text = readText(name);
        // Tries the markers in rising order and returns the first one found in the text, so a file
        // is expected to hold just one. Numbers from 100 up are not recognized.
        for (int k = 1; k < 100; ++k)
            if (text.find("ver" + std::to_string(k) + "x") != std::string::npos) return k;
        // A file that exists without a known marker gives -1, which no test expects, rather than
        // the 0 of a missing file.
        return -1;
    }
};

TEST_F(Backups, SevenSavesWithFiveBackupsDropTheOldest)
{
    SVXPreferences::setMaxNumBackups(5);
    SVXStack& stack = registeredStack(path("a.tif"), "v0");
    // The first save finds no earlier F.sdf, so there is nothing to turn into F~1.
    save(stack, 1);
    EXPECT_EQ(version(0), 1);
    EXPECT_EQ(version(1), 0);
    for (int k = 2; k <= 7; ++k) save(stack, k);
    // F holds 7, F~1 the previous 6, ..., F~5 holds 2: the first version is gone.
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(version(i), 7 - i) << i;
    // Seven saves leave six older versions for five places; the limit shows in that no sixth
    // backup appears.
    EXPECT_FALSE(QFileInfo::exists(path("F.sdf~6")));
    // A successful write also clears the modified flag and makes the written file the stack's own.
    EXPECT_FALSE(stack.isModified());
    EXPECT_EQ(stack.getFilename(), file("F.sdf"));
}

TEST_F(Backups, OnlyExistingNumbersMove)
{
    SVXPreferences::setMaxNumBackups(5);
    SVXStack& stack = registeredStack(path("a.tif"), "v0");
    // Sets up F, F~1 and F~3 with a gap at 2. The save moves each of them up by one: 3 to 4, 1 to
    // 2 and F to 1. The gap is not closed, it ends up at 3.
    writeText(path("F.sdf"), "slice ver9x;\n");
    writeText(path("F.sdf~1"), "slice ver1x;\n");
    writeText(path("F.sdf~3"), "slice ver3x;\n");
    // Saves version 10, whose marker "ver10x" must stay distinct from the "ver1x" that ends up in
    // F~2.
    save(stack, 10);
    EXPECT_EQ(version(1), 9);
    EXPECT_EQ(version(2), 1);
    EXPECT_EQ(version(3), 0);
    EXPECT_EQ(version(4), 3);
    EXPECT_EQ(version(0), 10);
}

TEST_F(Backups, ZeroOrOneBackups)
{
    SVXStack& stack = registeredStack(path("a.tif"), "v0");
    // With a limit of zero the second save replaces F and leaves no F~1 behind.
    SVXPreferences::setMaxNumBackups(0);
    save(stack, 1);
    save(stack, 2);
    EXPECT_EQ(version(1), 0);
    // A negative limit behaves like zero.
    SVXPreferences::setMaxNumBackups(-3);
    save(stack, 3);
    EXPECT_EQ(version(1), 0);
    // With a limit of one, save 4 puts version 3 in F~1, and save 5 overwrites that with version 4
    // instead of moving it on to F~2.
    SVXPreferences::setMaxNumBackups(1);
    save(stack, 4);
    EXPECT_EQ(version(1), 3);
    save(stack, 5);
    EXPECT_EQ(version(1), 4);
    EXPECT_EQ(version(2), 0);
    EXPECT_EQ(version(0), 5);
}

// Every save makes the backups, "Save" in the close prompt included.
TEST_F(Backups, TheCloseQuestionSavesWithBackups)
{
    SVXPreferences::setMaxNumBackups(5);
    SVXStack& stack = registeredStack(path("a.tif"), "v0");
    save(stack, 1);
    save(stack, 2);
    stack.getSlice(0)->setName("ver3x");
    // The flag is set by hand because closeStack asks its question only about a modified stack.
    stack.setModified(true);
    answerBox(QMessageBox::Save);
    EXPECT_TRUE(io.closeStack(stack));
    EXPECT_EQ(version(0), 3);
    EXPECT_EQ(version(1), 2);
    EXPECT_EQ(version(2), 1);
    // The stack was saved and closed in one go, so the reference is dead from here on and only
    // files and the server are checked.
    EXPECT_EQ(server().getNumStacks(), 0);
}

// A backup that cannot be made (the stack file is a link whose name leaves no room for
// "~1") is asked about before the file is replaced, through Save and through the close
// question's Save. Cancel, the default, leaves the file as it was and the stack
// modified and open; Save replaces it. Nothing is said in the status bar alone.
TEST_F(Backups, ABackupThatCannotBeMadeIsAskedAbout)
{
    SVXPreferences::setMaxNumBackups(5);
    SVXStatusBar bar(nullptr);
    // Listens to the messages of io, so that a backup failure reported in the status bar would be
    // noticed below.
    io.addMonitor(bar);
    // One character short of the longest file name allowed. With NAME_MAX at 255 the link has 254
    // characters and is valid, while adding "~1" would make 256, which the system refuses with
    // ENAMETOOLONG.
    const QString link = path(QString(NAME_MAX - 1, QLatin1Char('n')));
    // The target is relative and so resolves beside the link: writing through the link changes
    // F.sdf, which version(0) reads.
    ASSERT_TRUE(QFile::link(QStringLiteral("F.sdf"), link));
    const QString question = QStringLiteral("Could not back up ") + link + QStringLiteral(": ") +
                             QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)) + QStringLiteral(". Save anyway?");
    // Runs all four combinations of route and answer. Each pass registers its own stack and resets
    // F.sdf to version 8, so that 8 or 9 afterwards tells whether the file was replaced.
    for (const bool closing : {false, true})
        for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Save}) {
            const bool saves = answer == QMessageBox::Save;
            SCOPED_TRACE(std::string(closing ? "close question, " : "save, ") + (saves ? "save anyway" : "cancel"));
            SVXStack& stack = registeredStack(path("a.tif"), "v0");
            // With a file name already set, neither route asks for one, and the backup question is
            // the first thing to come after Save.
            stack.setFilename(SVXStackIO::toFileName(link));
            writeText(path("F.sdf"), "slice ver8x;\n");
            // Taken after F.sdf is written and before the save. An equal list afterwards means
            // that neither a backup nor a temporary file was left behind; QDir::System makes the
            // listing include dangling links too.
            const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
            stack.getSlice(0)->setName("ver9x");
            stack.setModified(true);
            std::vector<QString> titles;
            // Kept as a named handler because it answers the only box of a plain save but the
            // second box of a close.
            const std::function<void(QMessageBox&)> answerQuestion = [&](QMessageBox& box) {
                titles.push_back(box.windowTitle());
                EXPECT_EQ(box.text(), question);
                // Return and Escape must both land on Cancel, so that a careless key press does
                // not replace a file that has no backup.
                EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Cancel));
                EXPECT_EQ(box.escapeButton(), box.button(QMessageBox::Cancel));
                windowtest::screenshot(box, QStringLiteral("stack-save-backup-question"));
                box.button(answer)->click();
            };
            windowtest::answerModal<QMessageBox>([&](QMessageBox& box) {
                // A plain save shows the backup question at once. A close shows its own prompt
                // first, and the handler for that prompt presses Save and then queues the answer
                // to the backup question.
                if (!closing) return answerQuestion(box);
                titles.push_back(box.windowTitle());
                box.button(QMessageBox::Save)->click();
                windowtest::answerModal<QMessageBox>(answerQuestion);
            });
            if (closing) {
                EXPECT_EQ(io.closeStack(stack), saves);
                // The order of the titles also proves that each question came exactly once.
                EXPECT_EQ(titles, (std::vector<QString>{"Closing stack...", "Backup error"}));
            } else {
                io.saveStack(stack);
                EXPECT_EQ(titles, std::vector<QString>{"Backup error"});
            }
            // A stack closed by the save is gone.
            if (!(closing && saves)) {
                // Cancel keeps the changes pending, and saving without a backup clears the flag
                // like any other save.
                EXPECT_EQ(stack.isModified(), !saves);
            }
            EXPECT_EQ(server().getNumStacks(), closing && saves ? 0 : 1);
            EXPECT_EQ(version(0), saves ? 9 : 8);
            // The write must go through the link to its target; replacing the link itself by a
            // regular file would break this.
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), entries);
            EXPECT_FALSE(bar.messageArea().currentMessage().contains(QStringLiteral("back up")));
            while (server().getNumStacks() > 0) server().removeStack(*server().getStack(0));
        }
    // The bar is local to the test while io belongs to the fixture and lives longer, so the bar is
    // detached before it is destroyed.
    io.removeMonitor(bar);
}

// Saving through a link replaces its target and keeps the backups beside the link,
// named after it.
TEST_F(Backups, BackupsOfALinkAreNamedAfterTheLink)
{
    SVXPreferences::setMaxNumBackups(5);
    ASSERT_TRUE(QDir(dir.path()).mkdir("data"));
    SVXStack& stack = registeredStack(path("a.tif"), "v0");
    stack.getSlice(0)->setName("ver1x");
    // Version 1 is written straight to the target, so that the first save through the link already
    // finds a file to back up.
    ASSERT_TRUE(io.writeStack(stack, file("data/real.sdf")));
    ASSERT_TRUE(QFile::link(QStringLiteral("data/real.sdf"), path("F.sdf")));
    // Two saves through the link: the first moves version 1 into F~1, the second pushes it on to
    // F~2 and puts version 2 into F~1.
    save(stack, 2);
    save(stack, 3);
    EXPECT_TRUE(QFileInfo(path("F.sdf")).isSymLink());
    EXPECT_EQ(version(0), 3);
    EXPECT_EQ(version(1), 2);
    EXPECT_EQ(version(2), 1);
    // The backup has to hold the old contents. A renamed link would still point to real.sdf and
    // show the newest version.
    EXPECT_FALSE(QFileInfo(path("F.sdf~1")).isSymLink());
    EXPECT_EQ(QDir(path("data")).entryList(QDir::Files), QStringList{"real.sdf"});
}

// Slice steps after a save leave the stack modified, so that closing asks and Save
// writes the document as it is.
TEST_F(StackCommands, SliceStepsAfterASaveAreSavedOnClose)
{
    SVXStack& stack = registeredStack(path("a.tif"), "st");
    auto* second = new StackSlice;
    second->setName("second");
    second->setImageSource(stack.getSlice(0)->getImageSource());
    second->setStack(&stack);
    stack.addSlice(second);
    stack.setFilename(file("S.sdf"));
    io.saveStack(stack);
    ASSERT_NE(readText(path("S.sdf")).find("second"), std::string::npos);

    // The deletion is applied by hand first and then pushed as the single entry of a history step,
    // so that one undo brings the slice back.
    auto* deletion = new SVXSliceInsertionDeletionAction(*second);
    deletion->setDeletionMode();
    deletion->setSlicePosition(1);
    deletion->apply();
    stack.history().openStep();
    stack.history().push(deletion, false);
    stack.history().closeStep();
    // Nothing calls setModified in this test: the flag has to come from the slice step itself.
    EXPECT_TRUE(stack.isModified());
    io.saveStack(stack);
    EXPECT_EQ(readText(path("S.sdf")).find("second"), std::string::npos);
    // The file was saved without the second slice, so undoing the deletion makes the document
    // differ from it again, and the flag must go up.
    stack.history().undo();
    EXPECT_TRUE(stack.isModified());
    QString asked;
    answerBox(QMessageBox::Save, &asked);
    EXPECT_TRUE(io.closeStack(stack));
    EXPECT_EQ(asked, "Stack \"st\" has been modified.");
    // The slice is back in the file, so Save on close wrote the state after the undo and not the
    // one saved last.
    EXPECT_NE(readText(path("S.sdf")).find("second"), std::string::npos);
}

// ---------------------------------------------------------------- save as

TEST_F(StackCommands, SaveAsNamesGetTheSuffixCaseSensitively)
{
    SVXStack& stack = registeredStack(path("a.tif"), "s");
    // The suffix is compared with case, so "caps.SDF" does not count as having it and becomes
    // "caps.SDF.sdf", while "kept.sdf" stays as chosen.
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"plain", "plain.sdf"}, {"kept.sdf", "kept.sdf"}, {"caps.SDF", "caps.SDF.sdf"}};
    for (const auto& c : cases) {
        QString title;
        answerFiles({path(c.chosen)}, [&](QFileDialog& d) { title = d.windowTitle(); });
        io.saveStackAs(stack);
        EXPECT_EQ(title, "Save stack as...");
        EXPECT_TRUE(QFileInfo::exists(path(c.written))) << c.chosen;
        EXPECT_EQ(stack.getFilename(), file(c.written));
    }
    // The suffix is added before the write; nothing is created under the bare name.
    EXPECT_FALSE(QFileInfo::exists(path("plain")));
}

TEST_F(StackCommands, OverwriteQuestionCancelWritesNothingButStoresTheDirectory)
{
    SVXStack& stack = registeredStack(path("a.tif"), "s");
    QDir(dir.path()).mkdir("out");
    writeText(path("out/x.sdf"), "old");
    // Starts from another directory, so that the check below can tell whether the chosen one was
    // stored.
    SVXSettings::settings.setOutputDirectory(QDir::root());
    QString text, title;
    // Two answers are queued in the order in which the dialogs come: the file dialog first, then
    // the overwrite question.
    answerFiles({path("out/x.sdf")});
    answerBox(QMessageBox::Cancel, &text, &title);
    io.saveStackAs(stack);
    EXPECT_EQ(title, "Confirm overwrite");
    EXPECT_EQ(text, path("out/x.sdf") + "\n\n already exists. Do you wish to overwrite it? ");
    EXPECT_EQ(readText(path("out/x.sdf")), "old");
    // The directory is remembered as soon as a file has been chosen, even though the overwrite was
    // then refused.
    EXPECT_EQ(SVXSettings::settings.getOutputDirectory().absolutePath(), QDir(path("out")).absolutePath());

    answerFiles({path("out/x.sdf")});
    answerBox(QMessageBox::Ok);
    io.saveStackAs(stack);
    EXPECT_NE(readText(path("out/x.sdf")), "old");
    // An agreed overwrite still makes a backup: the contents of the other file move to x.sdf~1.
    EXPECT_EQ(readText(path("out/x.sdf~1")), "old");
}

// Return and Escape on "Confirm overwrite" answer Cancel, from "Save stack as..." and
// from the close question's Save of a stack never saved: the other stack file stays,
// with no backup to fall back on.
TEST_F(StackCommands, ReturnOrEscapeOnTheOverwriteQuestionKeepsTheFile)
{
    SVXPreferences::setMaxNumBackups(0);
    writeText(path("x.sdf"), "old");
    const struct {
        const char* route;
        bool closing;
        Qt::Key key;
    } rows[] = {
        {"save as, Return", false, Qt::Key_Return},
        {"save as, Escape", false, Qt::Key_Escape},
        {"close, Save, Return", true, Qt::Key_Return},
        {"close, Save, Escape", true, Qt::Key_Escape},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.route);
        SVXStack& stack = registeredStack(path("a.tif"), "s");
        stack.setModified(true);
        // Shared between the handler that presses the key inside the box and the checks after the
        // command has returned.
        auto pressed = std::make_shared<questionkeys::Pressed>();
        pressed->screenshot = QStringLiteral("stack-confirm-overwrite");
        // Queues the file name and the key press together. For save as it runs right before the
        // command; for a close it is passed to answerBox and runs once the close prompt is being
        // answered, since the file dialog only follows that prompt.
        const auto askName = [&] {
            answerFiles({path("x.sdf")});
            questionkeys::pressOnNextBox(row.key, QMessageBox::Cancel, pressed);
        };
        if (row.closing) {
            answerBox(QMessageBox::Save, nullptr, nullptr, askName);
            EXPECT_FALSE(io.closeStack(stack));
        } else {
            askName();
            io.saveStackAs(stack);
        }
        EXPECT_TRUE(pressed->asked);
        EXPECT_EQ(pressed->title, "Confirm overwrite");
        EXPECT_EQ(pressed->button, QMessageBox::Cancel);
        EXPECT_EQ(readText(path("x.sdf")), "old");
        EXPECT_EQ(server().getNumStacks(), 1);
        EXPECT_TRUE(stack.isModified());
        // The chosen name must not stick to the stack after the refusal, or the next save would go
        // to the other file without asking.
        EXPECT_TRUE(stack.getFilename().empty());
        // The stack is still open after a refused save. It is taken off the server so that the
        // next row again counts exactly one.
        server().removeStack(stack);
    }
    EXPECT_FALSE(QFileInfo::exists(path("x.sdf~1")));
}

TEST_F(StackCommands, AFailedWriteSaysSoAndKeepsTheStackModified)
{
    SVXStack& stack = registeredStack(path("a.tif"), "s");
    stack.setModified(true);
    QString text, title;
    // The error only informs: there is a single OK button and nothing to choose.
    windowtest::answerModal<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        title = box.windowTitle();
        ASSERT_EQ(box.buttons().size(), 1);
        EXPECT_EQ(box.buttons().front()->text(), "OK");
        box.buttons().front()->click();
    });
    EXPECT_FALSE(io.writeStack(stack, file("missing/dir/x.sdf")));
    EXPECT_EQ(title, "Error");
    // The system's reason follows the file.
    EXPECT_EQ(text, "Error: cannot write to " + path("missing/dir/x.sdf") + "\n\nNo such file or directory");
    EXPECT_TRUE(stack.isModified());
    // The failed target is not taken over as the stack's file name.
    EXPECT_TRUE(stack.getFilename().empty());
    // A cursor set for the duration of the write must be restored on the failure path as well.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---------------------------------------------------------------- open

class Open : public StackCommands
{
protected:
    // A stack file of one slice on an image, the extra text appended.
    void writeStackFile(const QString& name, const std::string& extra = std::string())
    {
        SVXStack& stack = registeredStack(path(name + ".tif"), name.toStdString());
        // Writes with StackWriter directly, so that the file exists without any command of io
        // having run, and thus without dialogs or backups.
        ASSERT_TRUE(StackWriter().write(stack, file(name + ".sdf")));
        // Takes the stack off the server again, so that tests count only the stacks they open.
        server().removeStack(stack);
        if (!extra.empty()) writeText(path(name + ".sdf"), readText(path(name + ".sdf")) + extra);
    }
};

TEST_F(Open, FooIsReadAndSavedAsFooSdf)
{
    writeStackFile("foo");
    // There is no file "foo"; the open command finds "foo.sdf" and from then on uses the full name
    // for the stack, the recent files and later saves.
    SVXStack* stack = io.openStack(file("foo"));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->getFilename(), file("foo.sdf"));
    EXPECT_EQ(SVXSettings::getRecentFilesList().front(), QFileInfo(path("foo.sdf")).absoluteFilePath());
    stack->setName("changed");
    io.saveStack(*stack);
    EXPECT_FALSE(QFileInfo::exists(path("foo")));
    EXPECT_NE(readText(path("foo.sdf")).find("changed"), std::string::npos);
    EXPECT_TRUE(QFileInfo::exists(path("foo.sdf~1")));
}

TEST_F(Open, NonFatalLogShowsTheDialogThenOpens)
{
    // An unknown keyword is worth a log entry but does not stop the reading, so the stack still
    // opens once the dialog is dismissed.
    writeStackFile("n", "nonsenseKeyword 1;\n");
    QString banner, log;
    windowtest::answerModal<SVXStackErrorDialog>([&](SVXStackErrorDialog& d) {
        banner = d.bannerLabel().text();
        log = d.logView().toPlainText();
        windowtest::screenshot(d, "stack-error-dialog-open");
        d.okButton().click();
    });
    SVXStack* stack = io.openStack(file("n.sdf"));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(banner, "In " + path("n.sdf") + ":");
    EXPECT_FALSE(log.isEmpty());
    EXPECT_EQ(server().getNumStacks(), 1);
}

TEST_F(Open, FatalLogDropsTheStackAfterTheDialog)
{
    writeStackFile("f");
    // Removes the image that the stack file refers to, which makes the log a fatal one.
    QFile::remove(path("f.tif"));
    // Remembered for comparison: a stack that failed to open must not enter the recent files.
    const QStringList recent = SVXSettings::getRecentFilesList();
    bool shown = false;
    windowtest::answerModal<SVXStackErrorDialog>([&](SVXStackErrorDialog& d) {
        shown = true;
        d.okButton().click();
    });
    EXPECT_EQ(io.openStack(file("f.sdf")), nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(server().getNumStacks(), 0);
    EXPECT_EQ(SVXSettings::getRecentFilesList(), recent);
}

TEST_F(Open, AMissingFileOpensNothingAndSaysNothing)
{
    writeStackFile("one");
    writeStackFile("two");
    QString title;
    answerFiles({path("one.sdf"), path("two.sdf")}, [&](QFileDialog& d) { title = d.windowTitle(); });
    SVXStack* last = io.openStack();
    EXPECT_EQ(title, "Open stack");
    ASSERT_EQ(server().getNumStacks(), 2);
    // With several files chosen, all are opened in order and the last one is returned.
    EXPECT_EQ(last, server().getStack(1));
    EXPECT_EQ(SVXSettings::settings.getInputDirectory().absolutePath(), QDir(dir.path()).absolutePath());
    // No box: a test left waiting on one would not end.
    EXPECT_EQ(io.openStack(file("missing.sdf")), nullptr);
    EXPECT_EQ(server().getNumStacks(), 2);
}

// ---------------------------------------------------------------- close

TEST_F(StackCommands, CloseAnswers)
{
    SVXStack& clean = registeredStack(path("a.tif"), "clean");
    // No answer is queued here, since an unmodified stack closes without a question.
    EXPECT_TRUE(io.closeStack(clean));
    EXPECT_EQ(server().getNumStacks(), 0);

    // Quotes and HTML tags in the name test that it reaches the message text unchanged.
    SVXStack& kept = registeredStack(path("a.tif"), "kept \"<b>x</b>\"");
    kept.setModified(true);
    QString text, title;
    answerBox(QMessageBox::Cancel, &text, &title);
    EXPECT_FALSE(io.closeStack(kept));
    EXPECT_EQ(title, "Closing stack...");
    EXPECT_EQ(text, "Stack \"kept \"<b>x</b>\"\" has been modified.");
    EXPECT_EQ(server().getNumStacks(), 1);
    EXPECT_TRUE(kept.isModified());

    // Ignore closes the stack without writing it.
    answerBox(QMessageBox::Ignore);
    EXPECT_TRUE(io.closeStack(kept));
    EXPECT_EQ(server().getNumStacks(), 0);

    SVXStack& saved = registeredStack(path("a.tif"), "saved");
    saved.setFilename(file("saved.sdf"));
    saved.setModified(true);
    answerBox(QMessageBox::Save);
    EXPECT_TRUE(io.closeStack(saved));
    EXPECT_TRUE(QFileInfo::exists(path("saved.sdf")));
    EXPECT_EQ(server().getNumStacks(), 0);
}

TEST_F(StackCommands, CloseRetriesAfterAWriteError)
{
    SVXStack& stack = registeredStack(path("a.tif"), "r");
    QDir(dir.path()).mkdir("later");
    stack.setFilename(file("later/none/r.sdf"));
    stack.setModified(true);
    QString error, errorTitle;
    // The last argument is a callback that runs while the box is being answered. Here it queues
    // the Retry for the error box, whose own callback creates the directory before the second
    // attempt.
    answerBox(QMessageBox::Save, nullptr, nullptr, [&] {
        answerBox(QMessageBox::Retry, &error, &errorTitle, [&] { QDir(path("later")).mkdir("none"); });
    });
    // Save fails, Retry: the directory now exists, the write succeeds.
    EXPECT_TRUE(io.closeStack(stack));
    EXPECT_EQ(errorTitle, "Write error");
    // The system's reason follows the file.
    EXPECT_EQ(error, "Stack r:\nCould not write file " + path("later/none/r.sdf") + "\n\nNo such file or directory");
    EXPECT_TRUE(QFileInfo::exists(path("later/none/r.sdf")));
    EXPECT_EQ(server().getNumStacks(), 0);
}

TEST_F(StackCommands, CloseWriteErrorCancelOrDiscard)
{
    SVXStack& stack = registeredStack(path("a.tif"), "d");
    // The directory "no" is never created, so each attempt to write fails and leads to the error
    // box.
    stack.setFilename(file("no/d.sdf"));
    stack.setModified(true);
    answerBox(QMessageBox::Save, nullptr, nullptr, [] { answerBox(QMessageBox::Cancel); });
    EXPECT_FALSE(io.closeStack(stack));
    EXPECT_EQ(server().getNumStacks(), 1);
    // The cancelled close left the stack modified, so the prompt comes again; Discard then gives
    // up the changes and closes.
    answerBox(QMessageBox::Save, nullptr, nullptr, [] { answerBox(QMessageBox::Discard); });
    EXPECT_TRUE(io.closeStack(stack));
    EXPECT_EQ(server().getNumStacks(), 0);
}

TEST_F(StackCommands, SaveOnANeverSavedStackAsksForAName)
{
    SVXStack& stack = registeredStack(path("a.tif"), "new");
    stack.setModified(true);
    // An empty list stands for a cancelled file dialog. Without a name nothing can be saved, so
    // the close is refused and the stack stays.
    answerBox(QMessageBox::Save, nullptr, nullptr, [] { answerFiles({}); });
    EXPECT_FALSE(io.closeStack(stack));
    EXPECT_EQ(server().getNumStacks(), 1);
    answerBox(QMessageBox::Save, nullptr, nullptr, [this] { answerFiles({path("named")}); });
    EXPECT_TRUE(io.closeStack(stack));
    EXPECT_TRUE(QFileInfo::exists(path("named.sdf")));
    EXPECT_EQ(server().getNumStacks(), 0);
}

TEST_F(StackCommands, CloseAllStopsAtTheFirstRefusal)
{
    SVXStack& first = registeredStack(path("a.tif"), "first");
    SVXStack& middle = registeredStack(path("a.tif"), "middle");
    SVXStack& last = registeredStack(path("a.tif"), "last");
    for (SVXStack* s : {&first, &middle, &last}) s->setModified(true);
    // Sized beforehand because the handlers write through pointers to the elements, which growing
    // the vector would invalidate.
    std::vector<QString> asked(2);
    // Stacks are closed from the last to the first. "last" is ignored and goes, "middle" is
    // cancelled and ends the run, so "first" is never asked about and two answers are enough.
    answerBox(QMessageBox::Ignore, &asked[0], nullptr, [&] { answerBox(QMessageBox::Cancel, &asked[1]); });
    EXPECT_FALSE(io.closeAllStacks());
    EXPECT_EQ(asked[0], "Stack \"last\" has been modified.");
    EXPECT_EQ(asked[1], "Stack \"middle\" has been modified.");
    ASSERT_EQ(server().getNumStacks(), 2);
    EXPECT_EQ(server().getStack(0), &first);
    EXPECT_EQ(server().getStack(1), &middle);
    // With both flags cleared the remaining stacks close without a question.
    first.setModified(false);
    middle.setModified(false);
    EXPECT_TRUE(io.closeAllStacks());
    EXPECT_EQ(server().getNumStacks(), 0);
}

// ---------------------------------------------------------------- new stacks

TEST_F(StackCommands, NewStackFromImageFilesInListOrder)
{
    writeImage(path("img2.tif"), 8, 6);
    writeImage(path("img10.tif"), 8, 6);
    windowtest::answerModal<SVXNewStackDialog>([this](SVXNewStackDialog& d) {
        d.propertiesEditor().nameField().setText("made");
        d.propertiesEditor().sliceSpacingField().setText("2.5");
        d.propertiesEditor().calibrationEditor().aspectRatioField().setText("2");
        d.propertiesEditor().calibrationEditor().pixelWidthField().setText("0.5");
        d.propertiesEditor().invertZAxisBox().setChecked(true);
        // Queued before the click on Add, because that click opens the file dialog and waits
        // there.
        answerFiles({path("img2.tif"), path("img10.tif")});
        d.imageListEditor().addButton().click();
        d.doneButton().click();
    });
    SVXStack* stack = io.newStack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(server().getNumStacks(), 1);
    EXPECT_TRUE(stack->isModified());
    EXPECT_EQ(stack->getName(), "made");
    EXPECT_TRUE(stack->hasInvertedZAxis());
    EXPECT_EQ(stack->getImagesPath(), SVXStackIO::toFileName(QDir(dir.path()).absolutePath() + "/"));
    ASSERT_EQ(stack->getNumSlices(), 2);
    EXPECT_EQ(stack->getSlice(0)->getName(), "img2");
    // The order is the one of the list. Sorting by characters would put "img10" before "img2".
    EXPECT_EQ(stack->getSlice(1)->getName(), "img10");
    EXPECT_EQ(stack->getSlice(0)->getRelativePosition(), 0.0f);
    // The first slice sits at 0 and the spacing of 2.5 applies to the one after it.
    EXPECT_EQ(stack->getSlice(1)->getRelativePosition(), 2.5f);
    // The pixel height follows from the other two fields: width 0.5 times aspect ratio 2 gives
    // 1.0.
    EXPECT_FLOAT_EQ(stack->getSlice(1)->getPixelCalibration().getPixelHeight(), 1.0f);
}

TEST_F(StackCommands, NewStackWithAnUnreadableImageIsAbandoned)
{
    writeText(path("bad.tif"), "not an image at all");
    QString text;
    windowtest::answerModal<SVXNewStackDialog>([this, &text](SVXNewStackDialog& d) {
        answerFiles({path("bad.tif")});
        // Adding the file succeeds although it is no image; the error comes only once the dialog
        // is confirmed, so its answer is queued just before Done.
        d.imageListEditor().addButton().click();
        answerBox(QMessageBox::Ok, &text);
        d.doneButton().click();
    });
    EXPECT_EQ(io.newStack(), nullptr);
    EXPECT_EQ(server().getNumStacks(), 0);
    EXPECT_TRUE(text.startsWith("File: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n\nError: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n\nStack creation canceled.")) << text.toStdString();
}

TEST_F(StackCommands, VoxelMatrixFileGivesOneSlicePerPlaneFromItsHeader)
{
    // Planes of 5 by 4 values, 120 of them. The three voxel sizes differ, so that a mix-up between
    // height, width and depth would show.
    VoxelMatrix<float> volume(5, 4, 120);
    VoxelCalibration calibration;
    calibration.setVoxelHeight(0.5f);
    calibration.setVoxelWidth(0.25f);
    calibration.setVoxelDepth(3.0f);
    volume.setVoxelCalibration(calibration);
    volume.save(file("planes.vm"), true);
    SVXStack* stack = io.newStackFromFile(file("planes.vm"));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->getName(), "planes");
    ASSERT_EQ(stack->getNumSlices(), 120);
    EXPECT_EQ(stack->getSlice(0)->getName(), "0000");
    EXPECT_EQ(stack->getSlice(119)->getName(), "0119");
    // The voxel depth of the file becomes the distance between slices.
    EXPECT_EQ(stack->getDefaultRelativePosition(), 3.0f);
    EXPECT_EQ(stack->getDefaultPixelCalibration().getPixelWidth(), 0.25f);
    EXPECT_EQ(stack->getDefaultPixelCalibration().getPixelHeight(), 0.5f);
    // Compares the product, 5 times 4, so the check does not depend on which of the two sizes is
    // which.
    EXPECT_EQ(stack->getSlice(7)->getImageSource().getSize1() * stack->getSlice(7)->getImageSource().getSize2(), 20);
    EXPECT_TRUE(stack->isModified());
}

TEST_F(StackCommands, WrongExtensionOrUnreadableVolumeIsShownNotThrown)
{
    writeText(path("x.raw"), "data");
    writeText(path("broken.vm"), "short");
    // One file has the wrong extension, the other the right one but too little data. Both must end
    // in a message box and a null result, not in an exception that reaches the caller.
    for (const char* name : {"x.raw", "broken.vm"}) {
        QString text, title;
        answerBox(QMessageBox::Ok, &text, &title);
        EXPECT_EQ(io.newStackFromFile(file(name)), nullptr);
        EXPECT_EQ(title, "Error");
        EXPECT_TRUE(text.startsWith("File: ")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << text.toStdString();
    }
    EXPECT_EQ(server().getNumStacks(), 0);
}

// ---------------------------------------------------------------- insert

TEST_F(StackCommands, ThreeFilesInsertedAtFourAreOneUndoStep)
{
    SVXStack& stack = registeredStack(path("a.tif"), "ins");
    // Adds s1 to s5, so that the stack has six slices and position 4 lies inside it.
    for (int i = 1; i < 6; ++i) {
        auto* slice = new StackSlice;
        slice->setName("s" + std::to_string(i));
        slice->setImageSource(stack.getSlice(0)->getImageSource());
        stack.addSlice(slice);
    }
    // Cleared so that the flag checked below can only come from the insertion.
    stack.setModified(false);
    for (const char* n : {"n1.tif", "n2.tif", "n3.tif"}) writeImage(path(n));
    answerFiles({path("n1.tif"), path("n2.tif"), path("n3.tif")});
    EXPECT_TRUE(io.insertSlice(stack, 4));
    ASSERT_EQ(stack.getNumSlices(), 9);
    std::vector<std::string> names;
    for (int i = 0; i < 9; ++i) names.push_back(stack.getSlice(i)->getName());
    // The new slices go in front of the old s4, in the order in which the files were chosen.
    EXPECT_EQ(names, (std::vector<std::string>{"s0", "s1", "s2", "s3", "n1", "n2", "n3", "s4", "s5"}));
    EXPECT_TRUE(stack.isModified());
    EXPECT_EQ(stack.history().getUndoDescription(false), "Insert slice");
    stack.history().undo();
    EXPECT_EQ(stack.getNumSlices(), 6);
    // One undo took back all three slices and left nothing more to undo, so they were a single
    // step.
    EXPECT_FALSE(stack.history().isUndoable());
}

TEST_F(StackCommands, AnUnreadableFileInsertsNothing)
{
    SVXStack& stack = registeredStack(path("a.tif"), "ins");
    stack.setModified(false);
    // The readable file comes first in the selection. It must not be inserted either when the
    // second one fails.
    writeImage(path("good.tif"));
    writeText(path("zbad.tif"), "garbage");
    answerFiles({path("good.tif"), path("zbad.tif")});
    QString text;
    answerBox(QMessageBox::Ok, &text);
    EXPECT_FALSE(io.insertSlice(stack));
    EXPECT_EQ(stack.getNumSlices(), 1);
    EXPECT_FALSE(stack.history().isUndoable());
    EXPECT_FALSE(stack.isModified());
    EXPECT_TRUE(text.contains("zbad.tif")) << text.toStdString();
    // No step was left open: a new one opens.
    stack.history().openStep();
    stack.history().closeStep();
    // A cancelled file dialog also reports that nothing was inserted.
    answerFiles({});
    EXPECT_FALSE(io.insertSlice(stack));
}

}  // namespace svxstackio_test
