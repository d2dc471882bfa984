/*
 * Gives tests real main windows, and stack files on disk for those windows to open. Setup builds
 * on the shell fixture's temporary directory and then clears the settings, so a window made by a
 * test starts without values stored earlier. A test typically writes a stack file, opens a window,
 * lets the window load the file and looks at the result in the shared stack server. Teardown shuts
 * the application down first and leaves the base fixture to remove the stacks that remain.
 */
#ifndef TESTS_GUI_SHELL_ROOTWINDOWFIXTURE_H
#define TESTS_GUI_SHELL_ROOTWINDOWFIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackserver.h"
#include "gui/shell/svxapplication.h"
#include "gui/shell/svxrootmediator.h"
#include "gui/shell/svxrootwindow.h"
#include "imaging/imagesourcefile.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stack.h"
#include "stack/stackslice.h"
#include "stack/stackwriter.h"
#include "tests/gui/shell/shellfixture.h"

namespace roottest {

// Main windows on a fresh settings store; every window, stack and the shared image
// server gone after each test.
class RootWindowTest : public shelltest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        QSettings().clear();
        SVXRootWindow::__uponQuitting = false;
    }
    void TearDown() override
    {
        SVXApplication::shutDown();
        // The flag is static and outlives the test, so it is reset after the shutdown as well as
        // before each test.
        SVXRootWindow::__uponQuitting = false;
        ShellTest::TearDown();
    }

    static std::vector<SVXRootWindow*> windows()
    {
        // Hidden windows are found too, and the order is whatever Qt returns, so tests should not
        // take the first for the oldest.
        std::vector<SVXRootWindow*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<SVXRootWindow*>(w)) found.push_back(r);
        return found;
    }
    SVXRootWindow& open()
    {
        // The window has no parent and is not deleted here; the reference stays good until
        // something else closes and destroys it.
        auto* window = new SVXRootWindow;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return *window;
    }

    // A stack file of grey slices "s1" ... "sN" beside their TIFFs, with a "cell"
    // model of one contour on each slice.
    QString writeStack(const QString& name, int slices, const std::string& lastSegmented = std::string())
    {
        Stack stack;
        stack.setName(name.toStdString());
        stack.setLastSegmentedSlice(lastSegmented);
        auto* model = new Model;
        model->setName("cell");
        model->getProperties().setGeometry(Polygon);
        stack.addModel(model);
        for (int i = 1; i <= slices; ++i) {
            // Counting starts at 1: for "gap" with 3 slices, slice "s2" is at index 1 and reads
            // gap-2.tif.
            const QString image = path(name + QStringLiteral("-%1.tif").arg(i));
            shelltest::writeImage(image, 64, 48);
            auto* slice = new StackSlice;
            slice->setName("s" + std::to_string(i));
            ImageSourceFile source;
            source.setFilename(QFile::encodeName(image).toStdString());
            slice->setImageSource(source);
            stack.addSlice(slice);
            auto* item = new ModelItem;
            item->setModel(model);
            item->setSlice(slice);
            Vertices<int> vertices(2, 0, 4, 4);
            Vector<int> p(2);
            for (auto [x, y] : {std::pair{10, 10}, {50, 12}, {40, 38}, {14, 30}}) {
                // Each contour moves one pixel right per slice, so the slices can be told apart:
                // the first corner is (11, 10) on "s1" and (13, 10) on "s3". The rightmost corner,
                // 50 + i, stays inside the 64 pixel width up to slice 13.
                p[0] = x + i;
                p[1] = y;
                vertices.append(p);
            }
            item->setVertices(vertices);
            item->attach();
        }
        const QString file = path(name + QStringLiteral(".sdf"));
        // A failed write marks the test as failed, but the path is still returned.
        EXPECT_TRUE(StackWriter().write(stack, QFile::encodeName(file).toStdString()));
        return file;
    }

    // The index must be below numStacks(), as the result is dereferenced unchecked.
    static SVXStack& stackAt(int i) { return *SVXStackServer::stackServer.getStack(i); }
    static int numStacks() { return SVXStackServer::stackServer.getNumStacks(); }
    static std::string fileOf(const QString& path) { return QFile::encodeName(path).toStdString(); }
};

} // namespace roottest

#endif
