/*
 * Builds stacks on the global stack server and drives dialogs for tests of the analysis windows. A
 * StackBuilder registers a stack, writes a picture for a slice that is asked for, and adds models
 * and items through the stackfixture helpers. The free functions turn table cells and saved files
 * into plain lists and strings to compare. AnalysisTest brackets a test with clean window settings
 * and afterwards empties the server, so state shared through SVXStackServer and QSettings does not
 * reach the next test. A save dialog's answer must be armed with answerSave before the dialog
 * opens.
 */
#ifndef TESTS_GUI_ANALYSIS_ANALYSISFIXTURE_H
#define TESTS_GUI_ANALYSIS_ANALYSISFIXTURE_H

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableWidget>

#include "foundation/lengthunit.h"
#include "gui/framework/svxeventclient.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/framework/svxstackserver.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "imaging/pixelcalibration.h"
#include "tests/gui/windowtest.h"
#include "tests/stack/stackfixture.h"

namespace analysistest {

using stackfixture::Points;

// A stack of the stack server whose slices show small TIFF files of a temporary
// directory; closed, as the main window closes it, when the builder goes.
struct StackBuilder {
    // Members go after the destructor body has run, so the pictures stay on disk until the stack
    // has left the server.
    QTemporaryDir dir;
    SVXStack* stack = new SVXStack;

    explicit StackBuilder(const std::string& name = "cells", int lengthScale = -6)
    {
        stack->setName(name);
        LengthUnit unit;
        unit.setScale(lengthScale);
        stack->setLengthUnit(unit);
        SVXStackServer::stackServer.addStack(*stack);
    }
    ~StackBuilder()
    {
        // A test may already have called close(); removing the stack a second time would pass the
        // server one it no longer holds.
        if (open()) SVXStackServer::stackServer.removeStack(*stack);
        // Objects given to deleteLater() wait for an event loop, which is not running here, so
        // their deletion is forced now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    StackBuilder(const StackBuilder&) = delete;
    StackBuilder& operator=(const StackBuilder&) = delete;

    // Compares addresses without touching the stack, so it can be asked after close().
    bool open() const
    {
        for (int i = 0; i < SVXStackServer::stackServer.getNumStacks(); ++i)
            if (SVXStackServer::stackServer.getStack(i) == stack) return true;
        return false;
    }
    void close() { SVXStackServer::stackServer.removeStack(*stack); }

    // A slice "s<k>" at depth z with the pixel size, showing a grey picture.
    StackSlice* slice(float z, float pixelWidth = 1.0f, float pixelHeight = 1.0f, int side = 64)
    {
        // Numbers start at 1: the first slice is "s1", shown from s1.tif, although getSlice()
        // counts from 0.
        const int k = stack->getNumSlices() + 1;
        Image image(side, side, 8);
        // The grey value wraps at 256: pixel (10, 2) gets 50 + 6 = 56, pixel (63, 63) gets 504 -
        // 256 = 248.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) image.getPixels()[y][x] = static_cast<unsigned char>((x * 5 + y * 3) % 256);
        const std::string file = dir.filePath(QStringLiteral("s%1.tif").arg(k)).toStdString();
        // The file is written before the slice is given it as image source.
        ImageWriter().write(image, file, true);
        stackfixture::SliceSpec spec;
        spec.width = side;
        spec.height = side;
        spec.pixelWidth = pixelWidth;
        spec.pixelHeight = pixelHeight;
        spec.z = z;
        StackSlice* s = stackfixture::addSlice(*stack, spec, "s" + std::to_string(k));
        ImageSourceFile source;
        source.setFilename(file);
        s->setImageSource(source);
        return s;
    }

    Model* model(const std::string& name, MPrimitive geometry)
    {
        return stackfixture::addModel(*stack, name, geometry);
    }
    // The slice is an index for getSlice(), not the number in the slice's name.
    ModelItem* item(Model* model, int slice, const Points& points)
    {
        return stackfixture::addItem(model, stack->getSlice(slice), points);
    }
};

// The axis-aligned square of the side with its top left corner at (x, y), clockwise
// on the screen (rows downwards), or counter-clockwise.
inline Points square(int x, int y, int side, bool clockwise = true)
{
    // square(0, 0, 10) gives (0,0), (10,0), (10,10), (0,10). Swapping the second and fourth
    // corners reverses the direction and keeps the starting corner.
    Points p{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    if (!clockwise) std::swap(p[1], p[3]);
    return p;
}

// A column without a header item gives an empty string, so positions in the list stay column
// numbers.
inline QStringList headers(const QTableWidget& table)
{
    QStringList titles;
    for (int c = 0; c < table.columnCount(); ++c) {
        const QTableWidgetItem* item = table.horizontalHeaderItem(c);
        titles << (item ? item->text() : QString());
    }
    return titles;
}

inline QStringList row(const QTableWidget& table, int r)
{
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c) {
        const QTableWidgetItem* item = table.item(r, c);
        cells << (item ? item->text() : QString());
    }
    return cells;
}

inline QStringList column(const QTableWidget& table, int c)
{
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r) {
        const QTableWidgetItem* item = table.item(r, c);
        cells << (item ? item->text() : QString());
    }
    return cells;
}

// Whether rows 0, 2, 4 ... are shaded light grey and the others not.
inline bool shadedEveryOtherRow(const QTableWidget& table)
{
    // A table without rows passes; a cell without an item fails, as its background can't be read.
    const QColor grey(245, 245, 245);
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c) {
            const QTableWidgetItem* item = table.item(r, c);
            if (!item) return false;
            // The style is tested as well as the colour, because a brush that paints nothing still
            // reports a colour.
            const bool shaded = item->background().style() != Qt::NoBrush && item->background().color() == grey;
            if (shaded != (r % 2 == 0)) return false;
        }
    return true;
}

// The file's bytes, as a sheet saved them.
inline std::string readBytes(const QString& path)
{
    // Binary mode keeps line ends as they were written. A file that can't be opened reads as an
    // empty string.
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Chooses the file in the next save dialog, an overwrite question answered yes.
inline void answerSave(const QString& file, QString* title = nullptr)
{
    // The lambda runs later, when the dialog is up: the file name is copied, but the string behind
    // title must still exist then.
    windowtest::answerModal<QFileDialog>([file, title](QFileDialog& dialog) {
        if (title) *title = dialog.windowTitle();
        // The answer to the overwrite question is armed before accept() can raise it, and just
        // when the file exists.
        if (QFileInfo::exists(file))
            windowtest::answerModal<QMessageBox>(
                [](QMessageBox& question) { question.button(QMessageBox::Yes)->click(); });
        windowtest::chooseFile(dialog, file);
        // QFileDialog declares accept() protected; through QDialog it is public, and the virtual
        // call still reaches the file dialog's own.
        static_cast<QDialog&>(dialog).accept();
    });
}

// Raises and activates the window until it is active, as shortcuts need.
inline bool activate(QWidget& window)
{
    bool active = false;
    // Waits up to a second per attempt, about 30 seconds in all, before giving up with false.
    for (int attempt = 0; attempt < 30 && !active; ++attempt) {
        window.raise();
        window.activateWindow();
        active = QTest::qWaitForWindowActive(&window, 1000);
    }
    return active;
}

// Fresh window settings, working files under the test's own data folder, and the
// stack server empty after each test.
class AnalysisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        clearSettings();
    }
    void TearDown() override
    {
        // Pending events and deferred deletions run first, while the stacks they may refer to are
        // still on the server.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clearSettings();
        // Index 0 is removed until the count is zero, since the indexes shift with each removal.
        while (SVXStackServer::stackServer.getNumStacks() > 0)
            SVXStackServer::stackServer.removeStack(*SVXStackServer::stackServer.getStack(0));
    }
    static void clearSettings()
    {
        QSettings settings;
        settings.remove(QStringLiteral("analysisWindow"));
        settings.remove(QStringLiteral("itemAnalysisWidgetSplitter"));
    }
};

} // namespace analysistest

#endif
