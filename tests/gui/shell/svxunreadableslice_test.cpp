// A slice view moved from a readable slice to one whose image cannot be read: the
// canvas shows its background, not the previous picture, and its status bar the
// reason; a panorama thumbnail of such a slice likewise.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "gui/framework/svximageproxy.h"
#include "gui/framework/svximageserver.h"
#include "gui/framework/svxpreferences.h"
#include "gui/views/svxsliceeditwidget.h"
#include "gui/views/svxsliceeditwidgetstatusbar.h"
#include "imaging/image.h"
#include "stack/stack.h"
#include "stack/stackslice.h"
#include "tests/gui/views/viewfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxunreadableslice_test {

namespace {

using SliceHost = viewfixture::Host<SVXSliceEditWidget, SVXSliceEditWidgetStatusBar>;

TEST(UnreadableSlice, TheViewShowsNoImageAndTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Stack stack;
    int files = 0;
    // A bright slice, then two whose files fail once their headers are read: one cut
    // short, one gone.
    Image bright(300, 200, 8);
    std::fill(bright.getData(), bright.getData() + bright.dataLength(), static_cast<unsigned char>(230));
    StackSlice* good = viewfixture::addImageSlice(stack, dir, files, bright);
    StackSlice* cut = viewfixture::addImageSlice(stack, dir, files, bright);
    StackSlice* gone = viewfixture::addImageSlice(stack, dir, files, bright);
    const std::string cutFile = dir.filePath(QStringLiteral("s2.tif")).toStdString();
    const std::string goneFile = dir.filePath(QStringLiteral("s3.tif")).toStdString();
    std::filesystem::resize_file(cutFile, std::filesystem::file_size(cutFile) / 3);
    std::filesystem::remove(goneFile);

    SVXImageServer server;
    SliceHost host;
    host.view->setImageServer(server);
    SVXImageProxy& proxy = host.canvas().getImageProxy();
    const QColor background = SVXPreferences::getImageCanvasBackgroundColor();
    // What the last frame put on screen was drawn from: whether the proxy had an
    // image, and of which source.
    bool drewImage = false;
    const ImageSource* drewSource = nullptr;
    QObject::connect(&host.canvas(), &QOpenGLWidget::frameSwapped, &host.canvas(), [&] {
        drewImage = proxy.hasImage();
        drewSource = proxy.hasImageSource() ? &proxy.getImageSource() : nullptr;
    });
    const struct
    {
        StackSlice* slice;
        std::string file;
        const char* reason;
    } cases[] = {{cut, cutFile, "Cannot read TIFF"}, {gone, goneFile, "Cannot open file for reading"}};
    for (const auto& c : cases) {
        host.view->setSlice(*good);
        ASSERT_TRUE(QTest::qWaitFor([&] { return proxy.hasImage(); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return windowtest::near(host.frame(), 200, 200, QColor(230, 230, 230), 2); },
                                    10000));
        EXPECT_TRUE(host.statusBar->currentMessage().isEmpty());

        host.view->setSlice(*c.slice);
        ASSERT_TRUE(QTest::qWaitFor([&] { return proxy.hasImageFailure(); }, 10000)) << c.file;
        // The picture on screen is the new slice's: no image.
        EXPECT_TRUE(QTest::qWaitFor([&] { return drewSource == &c.slice->getImageSource() && !drewImage; }, 3000))
            << c.file;
        EXPECT_FALSE(proxy.hasImage());
        EXPECT_TRUE(proxy.getImageFailure().contains(QString::fromLatin1(c.reason))) << c.file;
        // The canvas's background where the previous picture was.
        EXPECT_TRUE(windowtest::near(host.frame(), 200, 200, background, 2)) << c.file;
        const QString message = host.statusBar->currentMessage();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.reason))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromStdString(c.file))) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1Char('\n')));
        // A proxy that comes later to the same source learns of the failure at once.
        SVXImageProxy late;
        late.setImageServer(server);
        late.setImageSource(c.slice->getImageSource());
        EXPECT_TRUE(late.hasImageFailure());
        EXPECT_EQ(late.getImageFailure(), proxy.getImageFailure());
        late.clear();
        if (c.slice == cut) windowtest::screenshot(host.window, QStringLiteral("unreadable-slice"), 2);
    }
    // Back to the readable slice: its picture, and the message gone.
    host.view->setSlice(*good);
    ASSERT_TRUE(QTest::qWaitFor([&] { return proxy.hasImage(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowtest::near(host.frame(), 200, 200, QColor(230, 230, 230), 2); },
                                10000));
    EXPECT_TRUE(host.statusBar->currentMessage().isEmpty());
    host.view->clear();
}

}  // namespace

}  // namespace svxunreadableslice_test
