#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxstackpropertieseditor.h"
#include "gui/shell/svxslicepropertiesdialog.h"
#include "stack/stackwriter.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/renamerefusal.h"
#include "tests/common/smalltmpfs.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/shell/rootwindowfixture.h"

// The library's renames pass through the refusal of the tests.
extern "C" int rename(const char* from, const char* to) noexcept
{
    return RenameRefusal::rename(from, to);
}

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxstackbackups_test {

// A save that writes nothing leaves every backup as it was; slice names are kept
// unique by the slice properties dialog, and the save's refusal names the slices
// that undo brought together; the close question's Save shows the reason of a
// refusal or a failed write.

namespace {

using namespace roottest;

struct Shown {
    QString title;
    QString text;
};

// Answers every message box shown while it lives with the button given for its
// title (Escape's button for any other title) and keeps what each box said. seen
// runs first, with the box.
class Boxes
{
public:
    explicit Boxes(std::map<QString, QMessageBox::StandardButton> answers,
                   std::function<void(QMessageBox&)> seen = {})
        : state_(std::make_shared<State>())
    {
        state_->answers = std::move(answers);
        state_->seen = std::move(seen);
        poll(state_);
    }
    ~Boxes() { state_->armed = false; }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;

    const std::vector<Shown>& shown() const { return state_->shown; }

private:
    struct State {
        bool armed = true;
        std::map<QString, QMessageBox::StandardButton> answers;
        std::function<void(QMessageBox&)> seen;
        std::vector<Shown> shown;
    };
    static void poll(std::shared_ptr<State> state)
    {
        QTimer::singleShot(10, [state] {
            if (!state->armed) return;
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                state->shown.push_back({box->windowTitle(), box->text()});
                if (state->seen) state->seen(*box);
                const auto answer = state->answers.find(box->windowTitle());
                QAbstractButton* button = answer != state->answers.end() ? box->button(answer->second) : nullptr;
                if (!button) button = box->escapeButton() ? box->escapeButton() : box->buttons().front();
                button->click();
            }
            poll(state);
        });
    }
    std::shared_ptr<State> state_;
};

void retype(QLineEdit& field, const QString& text)
{
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, text);
}

const QString duplicate = QStringLiteral("Error: duplicate identifier.\n\n   A slice named %1 already exists in this "
                                         "stack.\n   Please enter another slice name.");

class SavingCommands : public RootWindowTest
{
protected:
    void SetUp() override
    {
        RootWindowTest::SetUp();
        SVXPreferences::setMaxNumBackups(5);
        a = writeStack(QStringLiteral("a"), 3);
        f = a;
        window = &open();
        m().openStack(a);
        ASSERT_EQ(numStacks(), 1);
        stack = &stackAt(0);
    }
    SVXRootMediator& m() { return window->getMediator(); }
    void command(const char* name) { m().getAction(QString::fromLatin1(name))->trigger(); }

    // Renames the slice through "Slice properties..."; the boxes the dialog showed.
    std::vector<Shown> rename(StackSlice& slice, const QString& name, const QString& screenshot = {})
    {
        m().setSlice(slice);
        Boxes boxes({}, [screenshot](QMessageBox& box) {
            if (!screenshot.isEmpty()) windowtest::screenshot(box, screenshot);
        });
        bool ran = false;
        windowtest::answerModal<SVXSlicePropertiesDialog>([&](SVXSlicePropertiesDialog& d) {
            ran = true;
            retype(d.editor().nameField(), name);
            QTest::mouseClick(&d.applyButton(), Qt::LeftButton);
            d.closeButton().click();
        });
        command("Slice properties...");
        EXPECT_TRUE(ran);
        return boxes.shown();
    }
    // Slices 2 and 3 both named s2, as undo can leave them: s2 deleted, s3 renamed s2,
    // the deletion undone.
    void makeTwins()
    {
        StackSlice* second = stack->getSlice(1);
        StackSlice* third = stack->getSlice(2);
        m().setSlice(*second);
        command("Delete slice");
        ASSERT_EQ(stack->getNumSlices(), 2);
        EXPECT_TRUE(rename(*third, QStringLiteral("s2")).empty());
        command("Undo");
        ASSERT_EQ(stack->getNumSlices(), 3);
        ASSERT_EQ(stack->getSlice(1)->getName(), "s2");
        ASSERT_EQ(stack->getSlice(2)->getName(), "s2");
    }
    // The slice to rename is one of the two.
    void parTwins()
    {
        EXPECT_TRUE(rename(*stack->getSlice(2), QStringLiteral("s3")).empty());
        ASSERT_EQ(stack->getSlice(2)->getName(), "s3");
    }

    // The bytes of F and of F~1 ... F~6 (empty when absent, so a missing ~6 is "").
    std::vector<std::string> files() const
    {
        std::vector<std::string> bytes;
        for (int i = 0; i <= 6; ++i) {
            const QString name = i == 0 ? f : f + QStringLiteral("~%1").arg(i);
            bytes.push_back(QFileInfo::exists(name) ? shelltest::readText(name) : std::string());
        }
        return bytes;
    }
    // What a successful save leaves, from what was there before it: the previous F
    // becomes F~1 and the others move up, F~5 dropped; a first save makes no backup.
    std::vector<std::string> saved(std::vector<std::string> before) const
    {
        if (!before[0].empty()) {
            before.insert(before.begin() + 1, before[0]);
            before.resize(6);
            before.push_back(std::string());
        }
        before[0] = shelltest::readText(f);
        return before;
    }
    // No temporary file stays beside the stack file.
    void expectNoTemporaryFile() const
    {
        for (const QString& name : QFileInfo(f).dir().entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(QStringLiteral(".tmp"))) << name.toStdString();
    }
    // The size of the stack's text as the next save writes it.
    std::uint64_t textSize() const
    {
        const QString scratch = QFileInfo(f).dir().filePath(QStringLiteral("scratch.sdf"));
        EXPECT_TRUE(StackWriter().write(*stack, QFile::encodeName(scratch).toStdString()));
        const std::uint64_t size = std::uint64_t(QFileInfo(scratch).size());
        QFile::remove(scratch);
        return size;
    }

    enum Kind { RefusedSave, FailedSave, RefusedClose, FailedClose, Saved, FullSave, UnrenamedSave, UnrenamedClose };
    // Six saves that make F~1 to F~5, then the steps in order through Save and the close
    // question's Save; after each, F and every backup hold what the successful saves
    // alone leave there. roomForOnly(bytes) leaves room for a new file of that size and
    // no more until its result goes.
    void saveInTurn(const std::vector<Kind>& steps,
                    const std::function<std::shared_ptr<void>(std::uint64_t bytes)>& roomForOnly)
    {
        std::vector<std::string> expected = files();
        for (int k = 1; k <= 6; ++k) {
            stack->setAnnotation("version " + std::to_string(k));
            stack->setModified(true);
            command("Save stack");
            expected = saved(expected);
            ASSERT_FALSE(stack->isModified());
        }
        ASSERT_EQ(files(), expected);
        for (int i = 1; i <= 5; ++i) ASSERT_FALSE(expected[i].empty()) << i;

        const QString refusal = QStringLiteral("Slice names must be unique: s2 (slices 2 and 3)");
        const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
        const QString notPermitted = QString::fromLocal8Bit(std::strerror(EPERM));
        const char* const kinds[] = {"refused save", "failed save", "refused close", "failed close",
                                     "saved",        "nearly full", "rename refused", "rename refused at close"};
        std::mt19937 random(84);
        bool twins = false;
        int step = 0;
        for (Kind kind : steps) {
            SCOPED_TRACE(std::to_string(step++) + ": " + kinds[kind]);
            const bool refused = kind == RefusedSave || kind == RefusedClose;
            if (refused && !twins) makeTwins();
            if (!refused && twins) parTwins();
            twins = refused;
            // Most versions are longer than the one saved on a nearly full disk, so that
            // no copy of them fits where the new file just fits.
            const bool failing = kind == FailedSave || kind == FailedClose;
            stack->setAnnotation("step " + std::to_string(step) +
                                 (kind == FullSave || failing ? std::string() : std::string(1000 + random() % 1000, 'p')));
            stack->setModified(true);
            std::optional<FileSizeLimit> limit;
            std::shared_ptr<void> full;
            std::optional<RenameRefusal> refusedRename;
            // The text of the stack is over 1 kB: its write fails past 256 bytes.
            if (failing) limit.emplace(256);
            if (kind == FullSave) full = roomForOnly(textSize());
            if (kind == UnrenamedSave || kind == UnrenamedClose) refusedRename.emplace(QFile::encodeName(f).toStdString());
            const bool closing = kind == RefusedClose || kind == FailedClose || kind == UnrenamedClose;
            Boxes boxes({{QStringLiteral("Closing stack..."), QMessageBox::Save},
                         {QStringLiteral("Write error"), QMessageBox::Cancel},
                         {QStringLiteral("Error"), QMessageBox::Ok}},
                        [&limit, step](QMessageBox& box) {
                            if (box.windowTitle() == "Closing stack...") return;
                            // The screenshot is written with the limit lifted.
                            limit.reset();
                            if ((step == 5 || step == 7) && box.windowTitle() == "Write error")
                                windowtest::screenshot(box, QStringLiteral("stack-close-write-error-%1").arg(step));
                        });
            command(closing ? "Close stack" : "Save stack");
            limit.reset();
            full.reset();
            refusedRename.reset();
            const QString reason = refused ? refusal : kind == UnrenamedSave || kind == UnrenamedClose ? notPermitted : tooLarge;
            std::vector<QString> titles, texts;
            for (const Shown& s : boxes.shown()) {
                titles.push_back(s.title);
                texts.push_back(s.text);
            }
            if (kind == Saved || kind == FullSave) {
                EXPECT_EQ(titles, std::vector<QString>{});
                expected = saved(expected);
                EXPECT_FALSE(stack->isModified());
            } else if (closing) {
                ASSERT_EQ(titles, (std::vector<QString>{"Closing stack...", "Write error"}));
                EXPECT_EQ(texts[1], "Stack a:\nCould not write file " + f + "\n\n" + reason);
                ASSERT_EQ(numStacks(), 1);
                EXPECT_TRUE(stack->isModified());
            } else {
                ASSERT_EQ(titles, std::vector<QString>{"Error"});
                EXPECT_EQ(texts[0], (refused ? "Error: cannot save to " : "Error: cannot write to ") + f + "\n\n" + reason);
                EXPECT_TRUE(stack->isModified());
            }
            EXPECT_EQ(files(), expected);
            expectNoTemporaryFile();
        }
        if (twins) parTwins();
        expectRetriedCloseRotatesOnce(expected);
    }

    // A failed write retried once the disk has room: the backups rotate once.
    void expectRetriedCloseRotatesOnce(const std::vector<std::string>& expected)
    {
        stack->setAnnotation("last");
        stack->setModified(true);
        std::optional<FileSizeLimit> limit(std::in_place, 256);
        int writeErrors = 0;
        Boxes boxes({{QStringLiteral("Closing stack..."), QMessageBox::Save},
                     {QStringLiteral("Write error"), QMessageBox::Retry}},
                    [&](QMessageBox& box) {
                        if (box.windowTitle() == "Write error" && ++writeErrors == 2) limit.reset();
                    });
        command("Close stack");
        limit.reset();
        EXPECT_EQ(writeErrors, 2);
        EXPECT_EQ(numStacks(), 0);
        const std::vector<std::string> now = files();
        EXPECT_NE(now[0].find("last"), std::string::npos);
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(now[i], expected[i - 1]) << i;
        EXPECT_EQ(now[6], "");
        expectNoTemporaryFile();
    }

    // Every kind twice in a row at least once, then a seeded random order.
    static std::vector<Kind> randomSteps(unsigned seed)
    {
        std::vector<Kind> steps{RefusedSave,  RefusedSave,   FailedSave,    FailedSave,     RefusedClose,
                                RefusedClose, FailedClose,   FailedClose,   FullSave,       FullSave,
                                Saved,        UnrenamedSave, UnrenamedSave, UnrenamedClose, UnrenamedClose};
        std::mt19937 random(seed);
        for (int i = 0; i < 24; ++i) steps.push_back(static_cast<Kind>(random() % 8));
        return steps;
    }

    // The stack file; a at first.
    QString f;
    QString a;
    SVXRootWindow* window = nullptr;
    SVXStack* stack = nullptr;
};

} // namespace

// Refused and failing saves, saves on a nearly full disk and saves whose final rename
// is refused, through Save and through the close question's Save, in a random order
// with successful saves between them: after each, F and every backup hold exactly what
// the successful saves alone leave there.
TEST_F(SavingCommands, ASaveThatWritesNothingLeavesEveryBackupAsItWas)
{
    // A disk that is nearly full, as a limit on the size of every file.
    saveInTurn(randomSteps(84), [](std::uint64_t bytes) { return std::make_shared<FileSizeLimit>(rlim_t(bytes)); });
}

// The same on a small file system of its own, filled up to the new file's size.
TEST_F(SavingCommands, ASaveOnANearlyFullFileSystemKeepsThePreviousVersion)
{
    const QString mountPoint = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("small")));
    const SmallTmpfs tmpfs(QFile::encodeName(mountPoint).toStdString(), 256 * 1024);
    if (!tmpfs.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    f = mountPoint + QStringLiteral("/a.sdf");
    stack->setFilename(QFile::encodeName(f).toStdString());
    const std::string filler = QFile::encodeName(mountPoint + QStringLiteral("/filler")).toStdString();
    saveInTurn(randomSteps(89), [&tmpfs, filler](std::uint64_t bytes) {
        EXPECT_TRUE(tmpfs.leaveRoomFor(filler, bytes));
        return std::shared_ptr<void>(nullptr, [filler](void*) { ::unlink(filler.c_str()); });
    });
}

// The slice properties dialog refuses a name another slice has, names it and applies
// nothing; its own name and a free one are taken.
TEST_F(SavingCommands, TheSliceDialogRefusesANameInUse)
{
    StackSlice& third = *stack->getSlice(2);
    stack->setModified(false);
    std::vector<Shown> shown = rename(third, QStringLiteral("s1"), QStringLiteral("slice-properties-duplicate-name"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Serivo");
    EXPECT_EQ(shown[0].text, duplicate.arg(QStringLiteral("s1")));
    EXPECT_EQ(third.getName(), "s3");
    EXPECT_FALSE(stack->isModified());

    // Refused with a spacing typed too: nothing of it is applied.
    const float spacing = third.getRelativePosition();
    m().setSlice(third);
    Boxes boxes({});
    windowtest::answerModal<SVXSlicePropertiesDialog>([&](SVXSlicePropertiesDialog& d) {
        retype(d.editor().nameField(), QStringLiteral("s2"));
        retype(d.editor().sliceSpacingField(), QStringLiteral("7"));
        QTest::mouseClick(&d.applyButton(), Qt::LeftButton);
        // The fields stay for the correction.
        EXPECT_EQ(d.editor().nameField().text(), "s2");
        EXPECT_TRUE(d.applyButton().isEnabled());
        d.closeButton().click();
    });
    command("Slice properties...");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, duplicate.arg(QStringLiteral("s2")));
    EXPECT_EQ(third.getRelativePosition(), spacing);
    EXPECT_EQ(third.getName(), "s3");

    EXPECT_TRUE(rename(third, QStringLiteral("s3")).empty());
    EXPECT_TRUE(rename(third, QStringLiteral("free")).empty());
    EXPECT_EQ(third.getName(), "free");
    EXPECT_TRUE(stack->isModified());
}

// Undo brings two names together: the save's refusal names both slices, and renaming
// one of them through the dialog makes the stack savable.
TEST_F(SavingCommands, TwinsLeftByUndoAreNamedAndOneCanBeRenamed)
{
    makeTwins();
    {
        Boxes boxes({{QStringLiteral("Error"), QMessageBox::Ok}});
        command("Save stack");
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  "Error: cannot save to " + a + "\n\nSlice names must be unique: s2 (slices 2 and 3)");
    }
    EXPECT_TRUE(stack->isModified());
    // Either twin may be renamed: to a name in use it is refused, to a free one it is taken.
    std::vector<Shown> shown = rename(*stack->getSlice(1), QStringLiteral("s1"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, duplicate.arg(QStringLiteral("s1")));
    EXPECT_TRUE(rename(*stack->getSlice(1), QStringLiteral("again")).empty());
    Boxes none({});
    command("Save stack");
    EXPECT_TRUE(none.shown().empty());
    EXPECT_FALSE(stack->isModified());
    const std::string text = shelltest::readText(a);
    EXPECT_NE(text.find("\"again\""), std::string::npos);
    EXPECT_NE(text.find("\"s2\""), std::string::npos);
}

}  // namespace svxstackbackups_test
