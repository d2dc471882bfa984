// Memory of the panorama of a large stack: what stays resident once every thumbnail
// has loaded, and thumbnails shared by the panoramas of one stack.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "gui/framework/svximageproxy.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxstack.h"
#include "gui/shell/svxpanorama.h"
#include "gui/shell/svxpanoramacanvas.h"
#include "gui/shell/svxpanoramaitem.h"
#include "gui/views/svxslicewidget.h"
#include "gui/views/svxslicewidgetcanvas.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "stack/stackslice.h"
#include "tests/stack/stackfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxpanoramamemory_test {

namespace {

// Resident bytes of this process.
long long residentBytes()
{
    long long pages = 0;
    long long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

// A 16-bit grey TIFF of side x side pixels, deflated, whose sample at (r, c) is
// 64 (r + c) + k.
bool writeSlice(const std::string& name, int side, int k)
{
    TIFF* tif = TIFFOpen(name.c_str(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<std::uint16_t> row(static_cast<std::size_t>(side));
    bool ok = true;
    for (int r = 0; r < side && ok; ++r) {
        for (int c = 0; c < side; ++c) row[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(64 * (r + c) + k);
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(r), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

class PanoramaMemoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SVXPreferences::setPanoramaLabelEnabled(true);
    }

    void makeStack(SVXStack& into, int slices, int side)
    {
        for (int i = 0; i < slices; ++i) {
            const std::string file = dir.filePath(QStringLiteral("s%1.tif").arg(files++)).toStdString();
            ASSERT_TRUE(writeSlice(file, side, i));
            StackSlice* slice = stackfixture::addSliceAt(into, static_cast<float>(i));
            ImageSourceFile source;
            source.setFilename(file);
            slice->setImageSource(source);
        }
    }

    static SVXImageProxy* proxyOf(SVXPanoramaItem& item)
    {
        if (!item.isBuilt() || !item.getCanvas().isLoaded()) return nullptr;
        return &item.getCanvas().getSliceWidget()->getCanvas().getImageProxy();
    }

    // Scrolls the panorama from top to bottom, waiting at each step for the
    // thumbnails on screen to get their image; the number of items that showed
    // one, each no larger than the base size.
    static int loadEveryThumbnail(SVXPanorama& panorama)
    {
        std::set<SVXPanoramaItem*> shown;
        QScrollBar* bar = panorama.verticalScrollBar();
        for (int value = 0;; value += bar->pageStep()) {
            bar->setValue(std::min(value, bar->maximum()));
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Only the thumbnails on screen keep a view: three columns of at most three rows.
            EXPECT_LE(panorama.findChildren<SVXSliceWidget*>().size(), 9);
            for (SVXPanoramaItem* item : panorama.getItems()) {
                SVXImageProxy* proxy = proxyOf(*item);
                if (!item->isVisible() || !proxy) continue;
                if (!QTest::qWaitFor([proxy] { return proxy->hasImage(); }, 20000)) return -1;
                const Image& image = proxy->getImage();
                EXPECT_LE(image.getWidth(), 256);
                EXPECT_LE(image.getHeight(), 256);
                shown.insert(item);
            }
            if (value >= bar->maximum()) break;
        }
        return static_cast<int>(shown.size());
    }

    QTemporaryDir dir;
    int files = 0;
    SVXStack stack;
};

// 100 slices of 1024 x 1024 16-bit pixels (2 MiB each): the thumbnails draw reduced
// images of 256 x 256 (128 KiB each), and that is about what the panorama keeps.
TEST_F(PanoramaMemoryTest, ResidentMemoryFollowsTheThumbnails)
{
    makeStack(stack, 100, 1024);
    // Declared before the window, so that the view leaves its server first.
    SVXStack other;
    QWidget window;
    window.resize(1200, 600);
    auto* panorama = new SVXPanorama(&window);
    panorama->setGeometry(0, 0, 900, 600);
    // A window that already draws an image view, as the main window does.
    makeStack(other, 1, 64);
    auto* view = new SVXSliceWidget(&window);
    view->initialize();
    view->setGeometry(910, 0, 280, 280);
    view->setImageServer(other.getPanoramaImageServer());
    view->setSlice(*other.getSlice(0));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->getCanvas().getImageProxy().hasImage(); }, 20000));
    panorama->show();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    const long long before = residentBytes();
    panorama->setStack(stack);
    ASSERT_EQ(loadEveryThumbnail(*panorama), 100);
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    const long long growth = residentBytes() - before;
    std::printf("resident memory growth with every thumbnail loaded: %.1f MB\n", static_cast<double>(growth) / 1e6);
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed blocks quarantined: only the plain build is measured.
    EXPECT_LT(growth, 150LL * 1000 * 1000);
#endif
    panorama->clear();
    delete panorama;
}

// Two panoramas of one stack share its thumbnails: each slice is read once, and a
// thumbnail that left the screen and came back shows the image read before.
TEST_F(PanoramaMemoryTest, ThumbnailsAreReadOncePerSliceForEveryPanorama)
{
    makeStack(stack, 12, 1024);
    QWidget window;
    window.resize(1820, 600);
    SVXPanorama* panoramas[2] = {new SVXPanorama(&window), new SVXPanorama(&window)};
    panoramas[0]->setGeometry(0, 0, 900, 600);
    panoramas[1]->setGeometry(910, 0, 900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto imageOf = [](SVXPanorama* panorama, int i) -> const Image* {
        SVXImageProxy* proxy = proxyOf(*panorama->getItems().at(static_cast<std::size_t>(i)));
        if (!proxy || !QTest::qWaitFor([proxy] { return proxy->hasImage(); }, 20000)) return nullptr;
        return &proxy->getImage();
    };
    for (SVXPanorama* panorama : panoramas) {
        panorama->show();
        panorama->setStack(stack);
        QApplication::processEvents();
    }
    std::vector<const Image*> first;
    for (int i = 0; i < 6; ++i) {
        first.push_back(imageOf(panoramas[0], i));
        ASSERT_NE(first.back(), nullptr) << i;
        EXPECT_EQ(imageOf(panoramas[1], i), first.back()) << i;
    }
    // Off screen and back.
    QScrollBar* bar = panoramas[0]->verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(panoramas[0]->getItems().front()->getCanvas().isLoaded());
    const Image* last = imageOf(panoramas[0], 11);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(imageOf(panoramas[1], 11), nullptr) << "not yet on screen in the second panorama";
    bar->setValue(0);
    QApplication::processEvents();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(imageOf(panoramas[0], i), first[static_cast<std::size_t>(i)]) << i;
    panoramas[1]->verticalScrollBar()->setValue(panoramas[1]->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(imageOf(panoramas[1], 11), last);
    for (SVXPanorama* panorama : panoramas) {
        panorama->clear();
        delete panorama;
    }
}

}  // namespace

}  // namespace svxpanoramamemory_test
