// The slice views' server (auto-delete on) keeps the served images its views show:
// stepping through a stack with two views on each slice leaves the current slice's
// image and those still winding down, whatever the number of slices.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include "gui/framework/svximageproxy.h"
#include "gui/framework/svximageserver.h"
#include "gui/framework/svximageserverdata.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "tests/common/tempdir.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svximageserverbound_test {

namespace {

int live = 0;

class CountedServedImage : public SVXImageServerData
{
public:
    explicit CountedServedImage(SVXImageServer& server) : SVXImageServerData(server) { ++live; }
    ~CountedServedImage() override { --live; }
};

class CountingServer : public SVXImageServer
{
protected:
    SVXImageServerData* newData(SVXImageProxy& proxy) override
    {
        auto* data = new CountedServedImage(*this);
        data->setImageSource(proxy.getImageSource());
        data->attachProxy(proxy);
        return data;
    }
};

bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

TEST(SliceViewsServer, KeepsTheImagesItsViewsShow)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::vector<std::unique_ptr<ImageSourceFile>> sources;
    for (int i = 0; i < 20; ++i) {
        Image image(300, 200, 16);
        image.clear();
        const std::string file = dir.file("s" + std::to_string(i) + ".tif");
        ImageWriter().write(image, file, true);
        sources.push_back(std::make_unique<ImageSourceFile>());
        sources.back()->setFilename(file);
    }
    {
        CountingServer server;
        // The editor and the overview of a main window.
        SVXImageProxy editor;
        SVXImageProxy overview;
        for (int i = 0; i < 20; ++i) {
            for (SVXImageProxy* proxy : {&editor, &overview}) {
                proxy->clear();
                proxy->setImageServer(server);
                proxy->setImageSource(*sources[static_cast<std::size_t>(i)]);
            }
            // Steps taken before a slice has loaded, and after.
            if (i % 3 != 0) {
                ASSERT_TRUE(runUntil([&] { return editor.hasImage() && overview.hasImage(); })) << i;
                // The current slice's, and those left behind still winding down.
                EXPECT_LE(live, 3) << i;
            }
        }
        ASSERT_TRUE(runUntil([&] { return live == 1; }));
        EXPECT_TRUE(runUntil([&] { return editor.hasImage(); }));
        editor.clear();
        overview.clear();
        EXPECT_TRUE(runUntil([&] { return live == 0; }));
    }
    EXPECT_EQ(live, 0);
}

}  // namespace

}  // namespace svximageserverbound_test
