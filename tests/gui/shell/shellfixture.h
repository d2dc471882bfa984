/*
 * Supplies file helpers, scripted answers to modal dialogs and the base fixture for shell tests.
 * An answer has to be set up before the action that opens the dialog, because that action blocks
 * until the dialog closes. The fixture hands out paths inside a temporary directory of its own,
 * and undoes changes to the state shared by the whole process: the backups preference and the list
 * of open stacks.
 */
#ifndef TESTS_GUI_SHELL_SHELLFIXTURE_H
#define TESTS_GUI_SHELL_SHELLFIXTURE_H

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackserver.h"
#include "imaging/image.h"
#include "imaging/imagewriter.h"
#include "tests/gui/windowtest.h"

namespace shelltest {

inline std::string readText(const QString& path)
{
    // Binary mode keeps the bytes as they are, for exact comparison. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeText(const QString& path, const std::string& text)
{
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
    out << text;
}

// An 8-bit grey TIFF.
inline void writeImage(const QString& path, int width = 8, int height = 6)
{
    // Pixel values wrap at 256: in a 64 by 48 image the last pixel is 63 * 7 + 47 = 488, stored as
    // 232.
    Image image(width, height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.getPixels()[y][x] = static_cast<unsigned char>(x * 7 + y);
    ImageWriter().write(image, QFile::encodeName(path).toStdString(), true);
}

// Chooses the files (full paths) in the next file dialog and accepts it; an empty
// list rejects it.
inline void answerFiles(const QStringList& files, std::function<void(QFileDialog&)> seen = {})
{
    // The list and the callback are captured by value, since the dialog appears after this
    // function has returned.
    windowtest::answerModal<QFileDialog>([files, seen](QFileDialog& dialog) {
        if (seen) seen(dialog);
        if (files.isEmpty()) {
            dialog.reject();
            return;
        }
        // Only bare names are typed below, so all files must lie in the directory of the first.
        dialog.setDirectory(QFileInfo(files.front()).absolutePath());
        QStringList names;
        for (const QString& f : files) names << QStringLiteral("\"") + QFileInfo(f).fileName() + QStringLiteral("\"");
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // Several names go in quoted and separated by spaces, as "a.tif" "b.tif", which the dialog
        // splits again; a single name needs no quotes.
        edit->setText(files.size() == 1 ? QFileInfo(files.front()).fileName() : names.join(QLatin1Char(' ')));
        // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
        // still reaches the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
}

// Presses the standard button of the next message box, its text kept.
inline void answerBox(QMessageBox::StandardButton button, QString* text = nullptr, QString* title = nullptr,
                      std::function<void()> then = {})
{
    // The pointers are copied, not what they point to, so the caller's strings must live until the
    // box is answered. The box must have the given button.
    windowtest::answerModal<QMessageBox>([=](QMessageBox& box) {
        if (text) *text = box.text();
        if (title) *title = box.windowTitle();
        if (then) then();
        box.button(button)->click();
    });
}

// Presses the button of the next message box whose text is given.
inline void answerBoxButton(const QString& label, QString* text = nullptr)
{
    windowtest::answerModal<QMessageBox>([=](QMessageBox& box) {
        if (text) *text = box.text();
        // The label must match exactly, including any '&' of a shortcut. Without a match the box
        // is rejected, so that the test fails instead of hanging in it.
        for (QAbstractButton* b : box.buttons())
            if (b->text() == label) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << label.toStdString();
        box.reject();
    });
}

// A fresh directory, the backups preference and an empty list of open stacks.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        backups = SVXPreferences::getMaxNumBackups();
    }
    void TearDown() override
    {
        SVXPreferences::setMaxNumBackups(backups);
        // Removing a stack moves the others up, so the first is taken until none is left.
        while (SVXStackServer::stackServer.getNumStacks() > 0)
            SVXStackServer::stackServer.removeStack(*SVXStackServer::stackServer.getStack(0));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    std::string file(const QString& name) const { return QFile::encodeName(path(name)).toStdString(); }

    QTemporaryDir dir;
    // The value restored if setup stops before reading the preference.
    int backups = 5;
};

} // namespace shelltest

#endif
