/*
 * Runs exports from a fusion window and checks which files land on disk and, by their bytes, whose
 * shape they hold. The fixture opens two stacks whose files share names, starts a run, waits for
 * its display and saves each painter's shape once. shapes_ then holds these bytes by painter
 * index, and the tests compare exported files with them. An export blocks in modal questions, so
 * whatever answers them, the polling BoxAnswerer or a key or dialog helper, has to be armed before
 * the call.
 */
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "geometry/shape.h"
#include "gui/framework/svxsettings.h"
#include "gui/normalisation/svxfusionshapeviewerpaintergl.h"
#include "render/shapepaintergl.h"
#include "tests/gui/normalisation/fusionwindowfixture.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/questionkeys.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionexport_test {

using fusionwindowtest::FusionWindowTest;

namespace {

using Button = QMessageBox::StandardButton;

// Answers every message box opened while it lives with the next planned button, No
// (or OK) once they have run out, and records what each box said.
class BoxAnswerer : public QObject
{
public:
    struct Box {
        QString title, text, informative;
        QMessageBox::StandardButtons buttons;
    };

    explicit BoxAnswerer(std::vector<Button> answers) : answers_(std::move(answers))
    {
        // A modal box runs its own event loop inside the call under test, and the timer keeps
        // firing there. That is how a box gets answered while the test itself is blocked.
        connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::poll);
        timer_.start(5);
    }
    std::vector<Box> boxes;

private:
    void poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A clicked box can still be the active modal widget at the next tick; the property keeps
        // it from being recorded twice and using up a second answer.
        if (!box || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        // Recorded before the click, which ends the box's loop and may end its life.
        boxes.push_back({box->windowTitle(), box->text(), box->informativeText(), box->standardButtons()});
        // A planned answer is used up even if the box lacks that button and gets Ok instead.
        Button answer = next_ < answers_.size() ? answers_[next_++] : Button::No;
        if (!box->button(answer)) answer = Button::Ok;
        box->button(answer)->click();
    }

    std::vector<Button> answers_;
    std::size_t next_ = 0;
    QTimer timer_;
};

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened distinct from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entriesOf(const QString& path)
{
    QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // QDir sorts by name ignoring case by default, QStringList::sort by character code. Only the
    // latter puts e-P.vs before e-___x.qm, as sorted() does for the expected names.
    names.sort();
    return names;
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Two stacks of one name, each with the contour model "../x" and the points "P":
// their files are named alike, and the model's name tries to leave the directory.
class FusionExportTest : public FusionWindowTest
{
protected:
    void SetUp() override
    {
        FusionWindowTest::SetUp();
        using fusionfixture::makeStack;
        open(makeStack("e", {{"../x", Polygon}, {"P", Polypoint}}));
        // Differs from the first stack in its last arguments. If both stacks' shapes were saved as
        // the same bytes, a replaced file could not be told from a kept one.
        open(makeStack("e", {{"../x", Polygon}, {"P", Polypoint}}, 1.2, 7, 4));
        window_ = &newWindow();
        startRun(*window_, chooseAllAndAccept());
        waitDisplaying(*window_);
        ASSERT_TRUE(root_.isValid());
        // What each painter's shape is as a file of its own.
        QTemporaryDir reference;
        const std::vector<SVXFusionShapeViewerPainterGL*>& painters = window_->mediator().getPainters();
        for (std::size_t i = 0; i < painters.size(); ++i) {
            const QString path = reference.filePath(QStringLiteral("p%1").arg(i));
            painters[i]->getProxy()->getShape()->save(QFile::encodeName(path).toStdString(), false);
            // save() adds the extension itself, so the file is found by pattern. The dot after the
            // number keeps p1 from matching p10 as well.
            const QStringList written = QDir(reference.path()).entryList({QStringLiteral("p%1.*").arg(i)});
            ASSERT_EQ(written.size(), 1);
            shapes_.push_back(contentOf(reference.filePath(written.front())));
        }
    }

    // A fresh export directory inside the test's root.
    QDir exportDirectory(const QString& name)
    {
        // The name must be new within a test: mkdir leaves an existing directory as it is, with
        // its files.
        QDir(root_.path()).mkdir(name);
        return QDir(root_.filePath(name));
    }

    SVXFusionWindow* window_ = nullptr;
    QTemporaryDir root_;
    // Indexed like getPainters(): 0 and 1 are the first stack's mesh and points, 2 and 3 the
    // second stack's, 4 the mean mesh.
    std::vector<QByteArray> shapes_;
};

// Stack name, hyphen, shape name, with each of the three characters of "../" turned into an
// underscore. Both stacks map to this one name, which is what raises the overwrite question.
const QString meshFile = QStringLiteral("e-___x.qm");
const QString pointsFile = QStringLiteral("e-P.vs");
const QString meanFile = QStringLiteral("mean-___x.qm");

} // namespace

TEST_F(FusionExportTest, PaintersComeInRunOrderWithTheirStackNames)
{
    std::vector<std::pair<std::string, std::string>> painters;
    for (const SVXFusionShapeViewerPainterGL* p : window_->mediator().getPainters())
        painters.emplace_back(p->getStackName(), p->getProxy()->getShape()->getName());
    // The other tests' indices into shapes_ rest on this order. The points "P" have no mean, so
    // there are five painters, not six.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"e", "../x"}, {"e", "P"}, {"e", "../x"}, {"e", "P"}, {"mean", "../x"}};
    EXPECT_EQ(painters, expected);
}

TEST_F(FusionExportTest, OverwriteAnswersDecideWhichFilesAreReplaced)
{
    // The export meets the mesh file and the points file written by the first stack,
    // then an older mean file. "old" stands for that file's earlier content.
    struct Row {
        const char* name;
        std::vector<Button> answers;
        int questions;
        int mesh, points, mean;  // the painter whose shape each file holds; -1: "old"
    };
    // In "no, then yes to all", No keeps the first stack's mesh (0), yes to all replaces the
    // points (3), and the mean is then replaced (4) without a third question.
    const std::vector<Row> rows = {
        {"yes each time", {Button::Yes, Button::Yes, Button::Yes}, 3, 2, 3, 4},
        {"yes to all", {Button::YesToAll}, 1, 2, 3, 4},
        {"no each time", {Button::No, Button::No, Button::No}, 3, 0, 1, -1},
        {"no to all", {Button::NoToAll}, 1, 0, 1, -1},
        {"no, then yes to all", {Button::No, Button::YesToAll}, 2, 0, 3, 4},
        {"yes, then no to all", {Button::Yes, Button::NoToAll}, 2, 2, 1, -1},
    };
    const QByteArray old("old\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDir directory = exportDirectory(QString::fromLatin1(row.name));
        {
            // The inner block closes the file, so its content is on disk before the export looks
            // at it.
            QFile file(directory.filePath(meanFile));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        BoxAnswerer answerer(row.answers);
        window_->mediator().exportResults(directory);
        // Fatal on a mismatch, as the lines below index into boxes.
        ASSERT_EQ(static_cast<int>(answerer.boxes.size()), row.questions);
        const BoxAnswerer::Box& first = answerer.boxes.front();
        EXPECT_EQ(first.text, QStringLiteral("File ") + meshFile + QStringLiteral(" already exists."));
        EXPECT_EQ(first.informative, "Do you wish to overwrite this file?");
        EXPECT_EQ(first.buttons, QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll);
        if (row.questions > 1) {
            EXPECT_EQ(answerer.boxes[1].text, QStringLiteral("File ") + pointsFile + " already exists.");
        }
        if (row.questions > 2) {
            EXPECT_EQ(answerer.boxes[2].text, QStringLiteral("File ") + meanFile + " already exists.");
        }

        EXPECT_EQ(entriesOf(directory.path()), sorted({meshFile, pointsFile, meanFile}));
        auto expected = [&](int painter) { return painter < 0 ? old : shapes_[static_cast<std::size_t>(painter)]; };
        EXPECT_EQ(contentOf(directory.filePath(meshFile)), expected(row.mesh));
        EXPECT_EQ(contentOf(directory.filePath(pointsFile)), expected(row.points));
        EXPECT_EQ(contentOf(directory.filePath(meanFile)), expected(row.mean));
    }
    // Nothing left the export directories.
    QStringList names;
    for (const Row& row : rows) names << QString::fromLatin1(row.name);
    names.sort();
    // The export directories lie directly in root_, so a file that escaped through "../" would
    // show up here.
    EXPECT_EQ(entriesOf(root_.path()), names);
}

// Return and Escape on the overwrite question answer No: the export goes on with the
// next file and the earlier file stays. The first stack's files exist when the second
// stack's meet the question.
TEST_F(FusionExportTest, ReturnOrEscapeOnTheOverwriteQuestionKeepsTheFile)
{
    const QByteArray old("old\n");
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Escape");
        QDir directory = exportDirectory(key == Qt::Key_Return ? QStringLiteral("return") : QStringLiteral("escape"));
        {
            QFile file(directory.filePath(meanFile));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        // Three questions: the second stack's mesh and points, then the mean.
        std::vector<std::shared_ptr<questionkeys::Pressed>> pressed;
        for (int k = 0; k < 3; ++k) pressed.push_back(std::make_shared<questionkeys::Pressed>());
        pressed[0]->screenshot = QStringLiteral("fusion-export-overwrite-question");
        // Each call passes on the next one as a follow-up, up to ask(3), which does nothing. The
        // lambda refers to ask itself, so ask has to outlive the last question; it does, as the
        // export returns only after its boxes are closed.
        std::function<void(int)> ask = [&](int k) {
            if (k >= 3) return;
            questionkeys::pressOnNextBox(key, QMessageBox::No, pressed[static_cast<std::size_t>(k)],
                                         [&ask, k] { ask(k + 1); });
        };
        ask(0);
        window_->mediator().exportResults(directory);
        for (const auto& p : pressed) {
            EXPECT_TRUE(p->asked);
            EXPECT_EQ(p->button, QMessageBox::No);
        }
        EXPECT_EQ(pressed[0]->text, QStringLiteral("File ") + meshFile + QStringLiteral(" already exists."));
        EXPECT_EQ(contentOf(directory.filePath(meshFile)), shapes_[0]);
        EXPECT_EQ(contentOf(directory.filePath(pointsFile)), shapes_[1]);
        EXPECT_EQ(contentOf(directory.filePath(meanFile)), old);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(FusionExportTest, ADirectoryInAFilesPlaceIsListedInOneWriteErrorBox)
{
    QDir directory = exportDirectory(QStringLiteral("out"));
    // A directory of the mean file's name cannot be opened for writing, so this one write fails.
    ASSERT_TRUE(directory.mkdir(meanFile));
    // The single answer goes to the overwrite question. The error box finds the plan used up and
    // gets No, or Ok if it has no such button.
    BoxAnswerer answerer({Button::YesToAll});
    window_->mediator().exportResults(directory);
    // The mesh file of the second stack asks; yes to all then reaches the directory.
    ASSERT_EQ(answerer.boxes.size(), 2u);
    EXPECT_EQ(answerer.boxes[0].text, QStringLiteral("File ") + meshFile + " already exists.");
    EXPECT_EQ(answerer.boxes[1].title, "Write error");
    EXPECT_TRUE(answerer.boxes[1].text.contains(directory.filePath(meanFile))) << answerer.boxes[1].text.toStdString();
    EXPECT_FALSE(answerer.boxes[1].text.contains(meshFile + QLatin1Char('\n')));
    // Yes to all replaced both files of the first stack, and the later failure does not undo that.
    EXPECT_EQ(contentOf(directory.filePath(meshFile)), shapes_[2]);
    EXPECT_EQ(contentOf(directory.filePath(pointsFile)), shapes_[3]);
    EXPECT_TRUE(QFileInfo(directory.filePath(meanFile)).isDir());
}

TEST_F(FusionExportTest, DirectoryIsAskedForFromTheOutputDirectory)
{
    // The settings are shared by the whole process, so the old directory is put back at the end.
    // The checks here are EXPECTs, since a failing ASSERT would return before that.
    const QDir saved = SVXSettings::settings.getOutputDirectory();
    SVXSettings::settings.setOutputDirectory(QDir(root_.path()));
    QDir directory = exportDirectory(QStringLiteral("chosen"));

    // Rejected: nothing written.
    windowtest::answerModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    window_->mediator().exportAction().trigger();
    EXPECT_TRUE(entriesOf(directory.path()).isEmpty());

    QString start;
    // Starts as a mode other than the expected one, so the check below fails if the handler never
    // ran.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    windowtest::answerModal<QFileDialog>([&](QFileDialog& dialog) {
        start = dialog.directory().absolutePath();
        mode = dialog.fileMode();
        EXPECT_EQ(dialog.parentWidget(), nullptr);
        windowtest::chooseFile(dialog, directory.absolutePath());
        // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
    // With no planned answers, each question gets No. There is no earlier mean file here, so only
    // the mesh and the points ask.
    BoxAnswerer answerer({});
    window_->mediator().exportAction().trigger();
    EXPECT_EQ(start, QDir(root_.path()).absolutePath());
    EXPECT_EQ(mode, QFileDialog::Directory);
    // The second stack's files meet the first one's: answered No.
    EXPECT_EQ(answerer.boxes.size(), 2u);
    EXPECT_EQ(entriesOf(directory.path()), sorted({meshFile, pointsFile, meanFile}));
    // Exporting to "chosen" must not change the output directory setting, which still names the
    // root.
    EXPECT_EQ(SVXSettings::settings.getOutputDirectory().absolutePath(), QDir(root_.path()).absolutePath());
    SVXSettings::settings.setOutputDirectory(saved);
}

}  // namespace svxfusionexport_test
