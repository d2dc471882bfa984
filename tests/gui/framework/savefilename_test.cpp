#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

#include "gui/framework/savefilename.h"
#include "tests/common/tempdir.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/questionkeys.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace savefilename_test {

namespace {

// Answers the save dialog and its questions as they come: each dialog gets the next
// typed name (an empty one cancels it), each question the next answer. Counts both
// and keeps the questions' texts.
class Answers
{
public:
    Answers(std::vector<QString> typed, std::vector<QMessageBox::StandardButton> replies)
        : state_(std::make_shared<State>())
    {
        state_->typed = std::move(typed);
        state_->replies = std::move(replies);
        poll(state_);
    }
    ~Answers() { state_->armed = false; }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    int dialogs() const { return state_->dialogs; }
    const std::vector<QString>& questions() const { return state_->questions; }

private:
    struct State {
        bool armed = true;
        std::vector<QString> typed;
        std::vector<QMessageBox::StandardButton> replies;
        int dialogs = 0;
        std::vector<QString> questions;
    };
    static void poll(std::shared_ptr<State> state)
    {
        QTimer::singleShot(10, [state] {
            if (!state->armed) return;
            // Armed again first: the dialog asks its own question inside accept().
            poll(state);
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
                const std::size_t k = state->questions.size();
                state->questions.push_back(box->text());
                if (k == 0) windowtest::screenshot(*box, QStringLiteral("save-name-replace-question"));
                const QMessageBox::StandardButton reply =
                    k < state->replies.size() ? state->replies[k] : QMessageBox::No;
                EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
                box->button(reply)->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog->isVisible()) {
                const std::size_t k = std::size_t(state->dialogs++);
                const QString typed = k < state->typed.size() ? state->typed[k] : QString();
                if (typed.isEmpty()) {
                    dialog->reject();
                } else {
                    windowtest::chooseFile(*dialog, typed);
                    static_cast<QDialog*>(dialog)->accept();
                }
            }
        });
    }
    std::shared_ptr<State> state_;
};

void writeFile(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

} // namespace

// A name that gets the suffix after the dialog has closed is confirmed as the dialog
// confirms the names it sees: "data." becomes "data..tsv", and an existing file of
// that name is handed back only after Yes; No shows the dialog again. Every existing
// name is asked about exactly once.
TEST(ChooseSaveFileName, EveryExistingNameReturnedWasConfirmed)
{
    TempDir dir;
    const auto full = [&dir](const char* name) { return QFile::decodeName(dir.file(name).c_str()); };
    writeFile(dir.file("data..tsv"), "old");
    writeFile(dir.file("data.tsv"), "old");
    writeFile(dir.file("data.txt"), "old");
    const QString replace = QStringLiteral("%1 already exists.\nDo you want to replace it?");
    using B = QMessageBox::StandardButton;
    const struct {
        const char* name;
        std::vector<QString> typed;
        std::vector<B> replies;
        QString result;
        int dialogs;
        std::vector<QString> questions;
    } cases[] = {
        {"new name ending in a dot", {full("fresh.")}, {}, full("fresh..tsv"), 1, {}},
        {"existing, replaced", {full("data.")}, {B::Yes}, full("data..tsv"), 1, {replace.arg("data..tsv")}},
        {"existing, refused then cancelled", {full("data."), QString()}, {B::No}, QString(), 2,
         {replace.arg("data..tsv")}},
        {"existing, refused then another name",
         {full("data."), full("other.")},
         {B::No},
         full("other..tsv"),
         2,
         {replace.arg("data..tsv")}},
        {"completed by the dialog", {full("data")}, {B::Yes}, full("data.tsv"), 1, {replace.arg("data.tsv")}},
        {"own suffix", {full("data.txt")}, {B::Yes}, full("data.txt"), 1, {replace.arg("data.txt")}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Answers answers(k.typed, k.replies);
        const QString chosen = chooseSaveFileName(nullptr, QStringLiteral("Save table"), QFile::decodeName(dir.path().c_str()),
                                                  QString(), QStringLiteral("tsv"));
        EXPECT_EQ(chosen, k.result);
        EXPECT_EQ(answers.dialogs(), k.dialogs);
        EXPECT_EQ(answers.questions(), k.questions);
    }
}

// Return and Escape on either question, the dialog's about the name it was given or
// the one about the name completed after it, answer No: no existing name is handed
// back, and the dialog that comes back is cancelled.
TEST(ChooseSaveFileName, ReturnOrEscapeOnTheReplaceQuestionKeepsTheFile)
{
    TempDir dir;
    const auto full = [&dir](const char* name) { return QFile::decodeName(dir.file(name).c_str()); };
    writeFile(dir.file("data..tsv"), "old");
    writeFile(dir.file("data.tsv"), "old");
    const struct {
        const char* question;
        const char* typed;
        const char* asked;
    } rows[] = {{"the dialog's", "data.tsv", "data.tsv"}, {"the completed name's", "data.", "data..tsv"}};
    for (const auto& row : rows)
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(row.question) + (key == Qt::Key_Return ? ", Return" : ", Escape"));
            auto pressed = std::make_shared<questionkeys::Pressed>();
            const QString typed = full(row.typed);
            // The first dialog is given the name and asks; any later one is cancelled.
            std::function<void(int)> answer = [&](int k) {
                windowtest::answerModal<QFileDialog>([&, k](QFileDialog& dialog) {
                    if (k > 0) {
                        dialog.reject();
                        return;
                    }
                    answer(1);
                    questionkeys::pressOnNextBox(key, QMessageBox::No, pressed);
                    windowtest::chooseFile(dialog, typed);
                    static_cast<QDialog&>(dialog).accept();
                });
            };
            answer(0);
            const QString chosen = chooseSaveFileName(nullptr, QStringLiteral("Save table"),
                                                      QFile::decodeName(dir.path().c_str()), QString(),
                                                      QStringLiteral("tsv"));
            EXPECT_TRUE(pressed->asked);
            EXPECT_EQ(pressed->text, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(row.asked));
            EXPECT_EQ(pressed->button, QMessageBox::No);
            EXPECT_EQ(chosen, QString());
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
}

} // namespace savefilename_test
