/*
 * Drives the image server from request to delivered images: noise images are written as TIFF files
 * into a temporary directory, shown through proxies, and the event loop runs until the expected
 * reports have come in. CountedData counts the served images alive and the reads started, and can
 * put a Gate on a reader, so that a test detaches, drops or destroys things while a read is known
 * to be under way. Probe keeps what a proxy delivers and reports. The counters and gates are
 * shared by the tests of the fixture, which resets them before each one. The last tests call the
 * resizer and the reader directly, without a server.
 */
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include "gui/framework/svximageproxy.h"
#include "gui/framework/svximagereader.h"
#include "gui/framework/svximageresizer.h"
#include "gui/framework/svximageserver.h"
#include "gui/framework/svximageserverdata.h"
#include "imaging/image.h"
#include "imaging/imagereader.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagesourcefilemosaic.h"
#include "imaging/imagewriter.h"
#include "imaging/meanfilter.h"
#include "imaging/resizexform.h"
#include "tests/gui/framework/progressrecorder.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svximageserver_test {

namespace {

// Holds a read at its first row until opened or until the reader is cancelled.
struct Gate : ProgressMonitor {
    explicit Gate(SVXImageReader& r) : reader(&r) {}
    void subjectProgressed(unsigned int, unsigned int) override
    {
        // Set before the wait, so that the test can tell a read held here from one not yet begun.
        // The read runs on another thread than the test, which opens the gate only after seeing
        // this flag; hence both flags are atomic.
        reached = true;
        while (!open && !reader->isCanceled()) QThread::msleep(1);
    }
    // Not owned. It is polled for cancellation, so a cancelled read gets out of the wait although
    // nobody opens the gate.
    SVXImageReader* reader;
    std::atomic<bool> reached{false};
    std::atomic<bool> open{false};
};

// What the test served images count; the gates outlive every server.
int liveData = 0;
// Counted when a served image sets up its reader, so an image that is still pending has not been
// counted.
int readsStarted = 0;
// Holds for one read only: the next reader to be set up takes the gate and clears the flag, and
// the reads after it run freely.
bool gateNextRead = false;
// Readers keep referring to their gate as a monitor, so the gates are held by pointer: their
// addresses stay the same when the vector grows.
std::vector<std::unique_ptr<Gate>> gates;

// Served image that makes its own lifetime and the start of its read visible to the tests through
// the variables above.
class CountedData : public SVXImageServerData
{
public:
    explicit CountedData(SVXImageServer& server) : SVXImageServerData(server) { ++liveData; }
    ~CountedData() override { --liveData; }

protected:
    void initReader(SVXImageReader& reader) override
    {
        SVXImageServerData::initReader(reader);
        ++readsStarted;
        if (gateNextRead) {
            gateNextRead = false;
            gates.push_back(std::make_unique<Gate>(reader));
            reader.addMonitor(*gates.back());
        }
    }
};

// Makes the server create counted images and opens its protected lists as counts. A served image
// goes from pending to running to finished, and the tests check in which list it is.
class CountingServer : public SVXImageServer
{
public:
    int numPending() const { return static_cast<int>(pending_.size()); }
    int numRunning() const { return static_cast<int>(running_.size()); }
    int numFinished() const { return static_cast<int>(finished_.size()); }

protected:
    SVXImageServerData* newData(SVXImageProxy& proxy) override
    {
        // The source is taken from the proxy, so the proxy must already name one when the server
        // asks for new data. The object is handed over as a plain pointer; liveData shows whether
        // it is deleted later.
        auto* data = new CountedData(*this);
        data->setImageSource(proxy.getImageSource());
        data->attachProxy(proxy);
        return data;
    }
};

// A proxy with a progress recorder and the sizes of the images delivered, in order.
struct Probe {
    SVXImageProxy proxy;
    ProgressRecorder monitor;
    std::vector<QSize> delivered;

    Probe()
    {
        proxy.addMonitor(monitor);
        // The slot keeps a pointer to this probe, so a probe must stay where it was made; the
        // fixture therefore holds probes by pointer.
        QObject::connect(&proxy, &SVXImageProxy::imageChanged, [this] {
            // Asking for size 0 x 0 gives the smallest image the proxy has so far. As each halving
            // is smaller than the one before, every delivery appends its own size: 129 x 65 first,
            // then 64 x 32.
            const Image& smallest = proxy.getImage(QSize(0, 0));
            delivered.emplace_back(smallest.getWidth(), smallest.getHeight());
        });
    }
    // Clearing first detaches the proxy from whatever it showed. The server is set before the
    // source, so that the proxy has both once the source is named.
    void show(SVXImageServer& server, const ImageSource& source)
    {
        proxy.clear();
        proxy.setImageServer(server);
        proxy.setImageSource(source);
    }
    // Stays true after the first load, as the recorder keeps its reports. A test that loads a
    // second source through the same probe has to wait for a count of two instead.
    bool finished() const { return monitor.count("finished:") > 0; }
};

// Fills the image with noise from a seeded generator whose sequence the C++ standard fixes, so
// equal arguments give equal bytes on every platform. Noise also makes a shifted row or a swapped
// tile show up in a comparison, which a flat image would hide.
Image patterned(int width, int height, int depth, unsigned seed)
{
    Image image(width, height, depth);
    std::mt19937 random(seed);
    unsigned char* data = image.getData();
    for (int i = 0; i < image.dataLength(); ++i) data[i] = static_cast<unsigned char>(random());
    return image;
}

// Shape, depth and kind are compared before the bytes. std::equal is given only the start of b's
// data and relies on both having the same length, so it must not run when the sizes differ.
bool samePixels(const Image& a, const Image& b)
{
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() && a.getDepth() == b.getDepth() &&
           a.isIndexed() == b.isIndexed() &&
           std::equal(a.getData(), a.getData() + a.dataLength(), b.getData());
}

// Gives each test an empty directory, a fresh server and owners for its sources and probes. The
// helpers hand out references that stay valid while the test adds more, since the vectors hold
// pointers.
class ImageServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The counters are variables of the whole file and would otherwise carry over from the
        // test before.
        liveData = 0;
        readsStarted = 0;
        gateNextRead = false;
        server = std::make_unique<CountingServer>();
    }
    void TearDown() override
    {
        // The order matters. Proxies go first, while the server they are attached to still exists;
        // then the server, which has to end a read still held at its gate; the gates last, since a
        // reader may be waiting inside one until then.
        probes.clear();
        server.reset();
        // Holds for every test, whatever it left pending, running or finished: the server frees
        // all it served.
        EXPECT_EQ(liveData, 0);
        gates.clear();
        runEvents(2);
    }

    std::string path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

    std::string writeTiff(const std::string& name, int width, int height, int depth = 8, unsigned seed = 1)
    {
        ImageWriter().write(patterned(width, height, depth, seed), path(name), true);
        return path(name);
    }
    // Each call makes a new source object, even for a file named before. Sharing goes by object,
    // so a test that wants two proxies on one served image must pass the same reference twice.
    const ImageSource& source(const std::string& file)
    {
        auto s = std::make_unique<ImageSourceFile>();
        s->setFilename(file);
        sources.push_back(std::move(s));
        return *sources.back();
    }
    Probe& probe()
    {
        probes.push_back(std::make_unique<Probe>());
        return *probes.back();
    }

    // A proxy showing the source, whose read holds at its first row until its gate opens.
    Probe& showHeld(const ImageSource& s)
    {
        // Set before the source is shown, since the reader may be set up as soon as the proxy asks
        // for the image.
        gateNextRead = true;
        Probe& p = probe();
        p.show(*server, s);
        // The gate exists only once the reader has been set up, hence the test for an empty list.
        // An EXPECT is used because a failing ASSERT returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(runEventsUntil([&] { return !gates.empty() && gates.back()->reached; }));
        return p;
    }

    // Members are destroyed in reverse order, so the directory with the files goes last and the
    // sources outlive the server and the probes.
    QTemporaryDir dir;
    std::vector<std::unique_ptr<ImageSource>> sources;
    std::unique_ptr<CountingServer> server;
    std::vector<std::unique_ptr<Probe>> probes;
};

// An image is halved as long as both its sides exceed 63, with odd sides rounded down. 128 x 96
// still gives 64 x 48, where 48 ends the series; 63 x 1000 is not halved at all; 129 x 65 gives 64
// x 32.
TEST_F(ImageServerTest, PyramidOfHalvings)
{
    const struct {
        int width;
        int height;
        std::vector<QSize> expected;
    } cases[] = {
        {1024, 768, {{1024, 768}, {512, 384}, {256, 192}, {128, 96}, {64, 48}}},
        {64, 64, {{64, 64}, {32, 32}}},
        {63, 1000, {{63, 1000}}},
        {1000, 63, {{1000, 63}}},
        {129, 65, {{129, 65}, {64, 32}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        Probe& p = probe();
        p.show(*server, source(writeTiff("p" + std::to_string(n++) + ".tif", c.width, c.height)));
        ASSERT_TRUE(runEventsUntil([&] { return p.finished(); }));
        // Compares the order as well as the sizes: the full image has to come first and the
        // halvings after it, largest to smallest.
        EXPECT_EQ(p.delivered, c.expected) << c.width << " x " << c.height;
        // Reading and resizing are two steps, yet the proxy hears of one end only, after the last
        // image.
        EXPECT_EQ(p.monitor.count("finished:"), 1);
        EXPECT_EQ(p.monitor.count("canceled:"), 0);
        // Started by the reading step and again by the resizing step; rows reported.
        EXPECT_GE(p.monitor.count("started:"), 2);
        EXPECT_EQ(p.monitor.count("progressed:" + std::to_string(c.height) + "/" + std::to_string(c.height)), 1);
    }
    // The probes are still attached, so no served image has been deleted and every case is found
    // in the finished list.
    EXPECT_EQ(server->numFinished(), static_cast<int>(std::size(cases)));
}

// The full image of a 16-bit slice and its first halving: truncated means of 2 x 2 blocks.
TEST_F(ImageServerTest, PyramidOfASixteenBitSlice)
{
    // 130 x 70 halves to 65 x 35, and 35 rows end the series there. The smallest image is
    // therefore the first halving, which can be checked against the full image directly.
    const std::string file = writeTiff("s.tif", 130, 70, 16, 5);
    Probe& p = probe();
    p.show(*server, source(file));
    ASSERT_TRUE(runEventsUntil([&] { return p.finished(); }));
    Image read;
    ImageReader().read(read, file);
    const Image& full = p.proxy.getImage();
    ASSERT_TRUE(samePixels(full, read));
    const Image& half = p.proxy.getImage(QSize(0, 0));
    ASSERT_EQ(half.getWidth(), 65);
    ASSERT_EQ(half.getHeight(), 35);
    // Puts a sample together from its two bytes, low byte first: 0x34 followed by 0x12 gives
    // 0x1234.
    auto sample = [](const Image& image, int x, int y) {
        const unsigned char* p = image.getPixels()[y] + 2 * x;
        return static_cast<unsigned int>(p[0] | (p[1] << 8));
    };
    for (int y = 0; y < 35; ++y)
        for (int x = 0; x < 65; ++x) {
            // Four 16-bit samples add up to at most 262140, which fits an unsigned int. The
            // division drops the remainder: 1, 2, 2 and 2 add up to 7 and give 1, not 2.
            const unsigned int sum = sample(full, 2 * x, 2 * y) + sample(full, 2 * x + 1, 2 * y) +
                                     sample(full, 2 * x, 2 * y + 1) + sample(full, 2 * x + 1, 2 * y + 1);
            ASSERT_EQ(sample(half, x, y), sum / 4) << x << ", " << y;
        }
}

// The served pyramid of grey and 16-bit slices of odd and even sides, made while the
// file is read, is the repeated plain halving of the full image, bit for bit.
TEST_F(ImageServerTest, PyramidIsTheRepeatedHalvingOfTheFullImage)
{
    const struct {
        int width;
        int height;
        int depth;
    } cases[] = {{1024, 768, 8}, {1031, 517, 8}, {129, 257, 8}, {640, 480, 16}, {515, 259, 16}, {131, 64, 16}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = writeTiff("q" + std::to_string(n) + ".tif", c.width, c.height, c.depth, 11 + n);
        ++n;
        Probe& p = probe();
        p.show(*server, source(file));
        ASSERT_TRUE(runEventsUntil([&] { return p.finished(); }));
        Image read;
        ImageReader().read(read, file);
        ASSERT_TRUE(samePixels(p.proxy.getImage(), read));
        // The proxy's images, largest first, are found through ever smaller widths.
        std::vector<const Image*> served;
        // Halving w follows the widths of the levels, for instance 1031, 515, 257, 128, 64. Asking
        // for one pixel less than w finds the level of that width; below the smallest level the
        // same image comes back and is not listed twice.
        for (int w = c.width; w > 0; w = w / 2) {
            const Image& image = p.proxy.getImage(QSize(w - 1, 0));
            if (served.empty() || served.back() != &image) served.push_back(&image);
        }
        const Image* current = &read;
        std::vector<std::unique_ptr<Image>> expected;
        // Builds the reference with the stop rule the server has to follow. 131 x 64 is halved
        // once, to 65 x 32. The images are held by pointer, so current stays valid when the vector
        // grows.
        while (current->getWidth() > 63 && current->getHeight() > 63) {
            expected.push_back(std::make_unique<Image>());
            ResizeXForm(NearestNeighbour).halve(*expected.back(), *current);
            current = expected.back().get();
        }
        // An ASSERT, because the loop below indexes the served images by the number of expected
        // ones.
        ASSERT_EQ(served.size(), expected.size() + 1) << c.width << " x " << c.height << " x " << c.depth;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(samePixels(*served[i + 1], *expected[i])) << c.width << " x " << c.height << " level " << i;
    }
}

// One reduction into the base size: the literal mean filter of the half size the
// reduction factor gives, then nearest sampling.
TEST_F(ImageServerTest, BaseSizeReduction)
{
    server->setBaseSize(QSize(256, 256));
    EXPECT_EQ(server->getBaseSize(), QSize(256, 256));
    const struct {
        int width;
        int height;
        QSize expected;
        // The fitted width is w, and the half size is width / (2 * w) in whole numbers: 513 / 512
        // gives 1, 2048 / 512 gives 4. Zero marks an image left whole: 512 is not more than twice
        // 256. The 1000 x 200 image keeps its proportions, 200 * 256 / 1000 = 51 rows.
        int halfSize;
    } cases[] = {
        {512, 512, {512, 512}, 0},
        {513, 513, {256, 256}, 1},
        {2048, 2048, {256, 256}, 4},
        {1000, 200, {256, 51}, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = writeTiff("b" + std::to_string(n++) + ".tif", c.width, c.height, 8, 3);
        Probe& p = probe();
        p.show(*server, source(file));
        ASSERT_TRUE(runEventsUntil([&] { return p.finished(); }));
        // With a base size the proxy gets exactly one image, reduced or whole. The 512 x 512 image
        // is not followed by the halvings it would have without one.
        ASSERT_EQ(p.delivered, std::vector<QSize>{c.expected}) << c.width << " x " << c.height;
        Image expected;
        ImageReader().read(expected, file);
        if (c.halfSize > 0) {
            MeanFilter filter;
            filter.setHalfSize(c.halfSize);
            filter.apply(expected);
            ResizeXForm xform(NearestNeighbour);
            xform.setAspectFriendly(true);
            xform.setSize(256, 256);
            xform.apply(expected);
        }
        EXPECT_TRUE(samePixels(p.proxy.getImage(), expected)) << c.width << " x " << c.height;
    }
}

// Two proxies on one source object share a read and its images, down to the address. A second
// object for the same file is served apart, with a read of its own, though the sizes delivered are
// the same.
TEST_F(ImageServerTest, SharingIsBySourceObject)
{
    const std::string file = writeTiff("a.tif", 100, 80);
    const ImageSource& one = source(file);
    const ImageSource& same = source(file);
    Probe& a = probe();
    Probe& b = probe();
    Probe& c = probe();
    a.show(*server, one);
    b.show(*server, one);
    c.show(*server, same);
    ASSERT_TRUE(runEventsUntil([&] { return a.finished() && b.finished() && c.finished(); }));
    EXPECT_EQ(readsStarted, 2);
    EXPECT_EQ(liveData, 2);
    EXPECT_EQ(&a.proxy.getImage(), &b.proxy.getImage());
    EXPECT_NE(&a.proxy.getImage(), &c.proxy.getImage());
    EXPECT_EQ(a.delivered, b.delivered);
    EXPECT_EQ(a.delivered, c.delivered);
}

TEST_F(ImageServerTest, AttachingToAFinishedImageGivesTheFullImageAtOnce)
{
    const ImageSource& s = source(writeTiff("a.tif", 256, 256));
    Probe& first = probe();
    first.show(*server, s);
    ASSERT_TRUE(runEventsUntil([&] { return first.finished(); }));
    // 256, 128, 64 and 32 pixels a side.
    ASSERT_EQ(first.delivered.size(), 4u);
    Probe& late = probe();
    late.show(*server, s);
    // Checked before any event is processed: a finished image is delivered while the source is
    // being set. The check is repeated after running events to show that no halvings follow.
    EXPECT_EQ(late.delivered, std::vector<QSize>{QSize(256, 256)});
    runEvents();
    EXPECT_EQ(late.delivered, std::vector<QSize>{QSize(256, 256)});
    // Even a request for 1 x 1 pixel gives the full image, as the late proxy holds no smaller one.
    EXPECT_EQ(&late.proxy.getImage(QSize(1, 1)), &first.proxy.getImage());
    EXPECT_EQ(readsStarted, 1);
}

TEST_F(ImageServerTest, BaseSizeGivesNoImageBeforeTheReduction)
{
    server->setBaseSize(QSize(64, 64));
    const ImageSource& s = source(writeTiff("a.tif", 300, 300));
    // The gate stops the read at its first row, so q is certain to attach while no reduced image
    // exists yet.
    Probe& p = showHeld(s);
    Probe& q = probe();
    q.show(*server, s);
    EXPECT_FALSE(q.proxy.hasImage());
    gates.back()->open = true;
    ASSERT_TRUE(runEventsUntil([&] { return p.finished() && q.finished(); }));
    EXPECT_EQ(p.delivered, std::vector<QSize>{QSize(64, 64)});
    EXPECT_EQ(q.delivered, std::vector<QSize>{QSize(64, 64)});
}

// Detaching the last proxy of a pending and of a running served image.
TEST_F(ImageServerTest, DetachingTheLastProxyWithAutoDelete)
{
    const ImageSource& first = source(writeTiff("a.tif", 200, 200));
    const ImageSource& second = source(writeTiff("b.tif", 100, 100));
    const ImageSource& third = source(writeTiff("c.tif", 90, 90));
    Probe& a = showHeld(first);
    Probe& b = probe();
    b.show(*server, second);
    // The server reads one source at a time, so the second waits while the first is held. It
    // already has its served image, which is why two are alive.
    EXPECT_EQ(server->numPending(), 1);
    EXPECT_EQ(liveData, 2);

    // Pending: deleted without reading.
    b.proxy.clear();
    // The image leaves the list at once but is deleted only when events are processed, so the next
    // line has to wait for the count to drop.
    EXPECT_EQ(server->numPending(), 0);
    ASSERT_TRUE(runEventsUntil([&] { return liveData == 1; }));
    EXPECT_EQ(readsStarted, 1);

    // Running: the read is cancelled and the served image deleted; nothing reaches the
    // proxy that left, and the next source loads.
    a.proxy.clear();
    // Already off the list, although its reader may still be leaving the gate. Nobody opened that
    // gate; the cancellation alone ends the wait.
    EXPECT_EQ(server->numRunning(), 0);
    Probe& c = probe();
    c.show(*server, third);
    // Waits for the cancelled image to be gone too, leaving the one that c shows.
    ASSERT_TRUE(runEventsUntil([&] { return c.finished() && liveData == 1; }));
    EXPECT_FALSE(a.proxy.hasImage());
    EXPECT_TRUE(a.delivered.empty());
    EXPECT_EQ(a.monitor.count("canceled:"), 0);
    EXPECT_EQ(c.delivered.front(), QSize(90, 90));
    EXPECT_EQ(server->numFinished(), 1);
}

// The cancelled read reports canceled, which starts the next pending source.
TEST_F(ImageServerTest, ACancelledReadStartsTheNextPendingSource)
{
    const ImageSource& first = source(writeTiff("a.tif", 200, 200));
    const ImageSource& second = source(writeTiff("b.tif", 100, 100));
    Probe& a = showHeld(first);
    // Kept pending by a second proxy of the running source.
    Probe& keep = probe();
    keep.show(*server, first);
    Probe& b = probe();
    b.show(*server, second);
    EXPECT_EQ(server->numPending(), 1);
    // One proxy leaving must not stop the read, since a still shows the source. Only the next line
    // detaches the last proxy and cancels.
    keep.proxy.clear();
    a.proxy.clear();
    ASSERT_TRUE(runEventsUntil([&] { return b.finished(); }));
    EXPECT_EQ(b.delivered.front(), QSize(100, 100));
    EXPECT_EQ(liveData, 1);
}

TEST_F(ImageServerTest, WithoutAutoDeleteDetachedImagesStayAndServeAgain)
{
    server->setAutoDelete(false);
    EXPECT_FALSE(server->isAutoDelete());
    const ImageSource& first = source(writeTiff("a.tif", 200, 100));
    const ImageSource& second = source(writeTiff("b.tif", 100, 100));
    Probe& a = showHeld(first);
    Probe& b = probe();
    b.show(*server, second);
    a.proxy.clear();
    b.proxy.clear();
    // With auto-delete off, losing the last proxy neither cancels the running read nor removes the
    // pending image.
    EXPECT_EQ(server->numRunning(), 1);
    EXPECT_EQ(server->numPending(), 1);
    gates.back()->open = true;
    // Both sources are read to the end with no proxy attached, the second starting after the
    // first.
    ASSERT_TRUE(runEventsUntil([&] { return server->numFinished() == 2; }));
    EXPECT_EQ(liveData, 2);
    EXPECT_EQ(readsStarted, 2);

    Probe& again = probe();
    again.show(*server, first);
    // Served from the finished image without another read, hence at once and only in full size.
    EXPECT_EQ(again.delivered, std::vector<QSize>{QSize(200, 100)});
    EXPECT_EQ(readsStarted, 2);
}

// Each tile of a mosaic reports finished: the first ends the reading step once every
// tile is read, the others end the resizing step or find no step to end.
TEST_F(ImageServerTest, MosaicWithSeveralFinishedReports)
{
    // Four tiles of 150 x 100 make 300 x 200, which is halved to 150 x 100 and 75 x 50. Each tile
    // has its own seed, so a tile put in the wrong place would differ.
    auto mosaic = std::make_unique<ImageSourceFileMosaic>(2, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            mosaic->setFilename(r, c, writeTiff("t" + std::to_string(r) + std::to_string(c) + ".tif", 150, 100, 8,
                                                static_cast<unsigned>(2 * r + c)));
    Probe& p = probe();
    p.show(*server, *mosaic);
    ASSERT_TRUE(runEventsUntil([&] { return p.finished() && p.delivered.size() == 3; }));
    // Gives further finished reports of the tiles the chance to arrive before the count of one is
    // checked.
    runEvents();
    EXPECT_EQ(p.delivered, (std::vector<QSize>{{300, 200}, {150, 100}, {75, 50}}));
    EXPECT_EQ(p.monitor.count("finished:"), 1);
    EXPECT_EQ(server->numFinished(), 1);
    EXPECT_EQ(server->numRunning(), 0);
    Image tile;
    ImageReader().read(tile, path("t11.tif"));
    const Image& full = p.proxy.getImage();
    // The tile in row 1, column 1 starts at pixel (150, 100) of the mosaic, so its row y is
    // compared with row 100 + y from column 150 on.
    for (int y = 0; y < 100; ++y)
        ASSERT_TRUE(std::equal(tile.getPixels()[y], tile.getPixels()[y] + 150, full.getPixels()[100 + y] + 150));
    // The proxy and server still refer to the mosaic. Handing it to the fixture keeps it until
    // both are gone; as a local it would die before TearDown.
    sources.push_back(std::move(mosaic));
}

// Leaves one served image finished, one held in its read and one pending, all without proxies. The
// gate is not opened, so destroying the server returns only if that cancels the read, and all
// three must be gone without running events.
TEST_F(ImageServerTest, DestroyingTheServerWhileItReadsStopsTheWorker)
{
    server->setAutoDelete(false);
    const ImageSource& first = source(writeTiff("a.tif", 200, 200));
    const ImageSource& second = source(writeTiff("b.tif", 100, 100));
    const ImageSource& third = source(writeTiff("c.tif", 100, 100));
    Probe& done = probe();
    done.show(*server, third);
    ASSERT_TRUE(runEventsUntil([&] { return done.finished(); }));
    showHeld(first);
    Probe& b = probe();
    b.show(*server, second);
    for (auto& p : probes) p->proxy.clear();
    EXPECT_EQ(liveData, 3);
    server.reset();
    EXPECT_EQ(liveData, 0);
}

TEST_F(ImageServerTest, DestroyingTheServerWhileACancelledReadWindsDown)
{
    const ImageSource& first = source(writeTiff("a.tif", 200, 200));
    Probe& a = showHeld(first);
    a.proxy.clear();
    // No events have run since the proxy left, so the cancelled image is still waiting to be
    // deleted. The server has to take it along.
    EXPECT_EQ(liveData, 1);
    server.reset();
    EXPECT_EQ(liveData, 0);
}

// A file gone since its header was read and a truncated TIFF end without an image,
// their error texts shown as progress; the next source still loads.
TEST_F(ImageServerTest, UnreadableSourcesEndWithoutAnImage)
{
    const std::string gone = writeTiff("gone.tif", 120, 90);
    const ImageSource& missing = source(gone);
    // Removed only after the source object was given the name, so the failure comes up during the
    // served read and not in setFilename.
    std::filesystem::remove(gone);
    const std::string cut = writeTiff("cut.tif", 300, 300);
    const ImageSource& truncated = source(cut);
    // Half the file is cut away after the source was set up.
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    const ImageSource& good = source(writeTiff("good.tif", 80, 70));

    Probe& m = probe();
    Probe& t = probe();
    Probe& g = probe();
    m.show(*server, missing);
    t.show(*server, truncated);
    g.show(*server, good);
    // A failed read ends with a finished report, not a canceled one. The server thus goes on to
    // the next source and puts the failed images in its finished list too, three in all.
    ASSERT_TRUE(runEventsUntil([&] { return m.finished() && t.finished() && g.finished(); }));
    EXPECT_FALSE(m.proxy.hasImage());
    EXPECT_FALSE(t.proxy.hasImage());
    EXPECT_TRUE(m.delivered.empty());
    EXPECT_TRUE(t.delivered.empty());
    EXPECT_EQ(m.monitor.count("progressed:Cannot open file for reading\nFile: " + gone), 1);
    EXPECT_EQ(t.monitor.count("progressed:Cannot read TIFF file\nFile: " + cut), 1);
    EXPECT_EQ(g.delivered.front(), QSize(80, 70));
    EXPECT_EQ(server->numFinished(), 3);

    // A later proxy of a failed source gets no image either.
    Probe& late = probe();
    late.show(*server, truncated);
    runEvents();
    EXPECT_FALSE(late.proxy.hasImage());
}

// The served image reads its own copy of the source: the slice's source may go.
TEST_F(ImageServerTest, ASourceDeletedDuringARead)
{
    // Otherwise clearing the only proxy would cancel the read, and nothing would be read after the
    // source is gone.
    server->setAutoDelete(false);
    auto slice = std::make_unique<ImageSourceFile>();
    slice->setFilename(writeTiff("a.tif", 200, 150));
    Probe& p = showHeld(*slice);
    p.proxy.clear();
    slice.reset();
    // The gate opens only after the source was destroyed, so everything after the first row is
    // read without it.
    gates.back()->open = true;
    ASSERT_TRUE(runEventsUntil([&] { return server->numFinished() == 1; }));
    EXPECT_EQ(liveData, 1);
}

// A dropped source is read again when a proxy names its address once more.
TEST_F(ImageServerTest, DroppedSourceIsNeverServedAgain)
{
    // With auto-delete off, only the drop itself can remove the served image.
    server->setAutoDelete(false);
    const ImageSource& s = source(writeTiff("a.tif", 120, 100));
    Probe& p = probe();
    p.show(*server, s);
    ASSERT_TRUE(runEventsUntil([&] { return p.finished(); }));
    EXPECT_TRUE(p.proxy.hasImage());
    server->dropImageSource(s);
    // The proxy loses its image and the finished list its entry during the call; the served image
    // is deleted later, through events.
    EXPECT_FALSE(p.proxy.hasImage());
    EXPECT_EQ(server->numFinished(), 0);
    ASSERT_TRUE(runEventsUntil([&] { return liveData == 0; }));
    Probe& q = probe();
    q.show(*server, s);
    ASSERT_TRUE(runEventsUntil([&] { return q.finished(); }));
    EXPECT_EQ(readsStarted, 2);

    // Dropping a source being read cancels the read; the pending one then starts.
    const ImageSource& other = source(writeTiff("b.tif", 100, 100));
    const ImageSource& next = source(writeTiff("c.tif", 60, 60));
    Probe& r = showHeld(other);
    Probe& n = probe();
    n.show(*server, next);
    server->dropImageSource(other);
    // The two left are the image read again for q and the one n shows; the dropped one has to be
    // gone.
    ASSERT_TRUE(runEventsUntil([&] { return n.finished() && liveData == 2; }));
    EXPECT_FALSE(r.proxy.hasImage());
    EXPECT_EQ(r.monitor.count("canceled:"), 0);
}

// A proxy that leaves its server holds none of the images it may delete.
TEST_F(ImageServerTest, LeavingTheServerForgetsTheImages)
{
    const ImageSource& s = source(writeTiff("a.tif", 100, 100));
    SVXImageServer other;
    Probe& p = probe();
    p.show(*server, s);
    ASSERT_TRUE(runEventsUntil([&] { return p.finished(); }));
    p.proxy.setImageServer(other);
    EXPECT_FALSE(p.proxy.hasImage());
    ASSERT_TRUE(runEventsUntil([&] { return liveData == 0; }));
    // The second server is a local and dies before TearDown clears the probes, so the proxy has to
    // leave it here.
    p.proxy.clear();
}

// A proxy given another source leaves the served image of the one it had.
TEST_F(ImageServerTest, AnotherSourceLeavesThePreviousServedImage)
{
    const ImageSource& first = source(writeTiff("a.tif", 100, 100));
    const ImageSource& second = source(writeTiff("b.tif", 70, 50));
    Probe& p = probe();
    p.show(*server, first);
    ASSERT_TRUE(runEventsUntil([&] { return p.finished(); }));
    // Forgets the sizes of the first source, so that the list compared below holds those of the
    // second only.
    p.delivered.clear();
    p.proxy.setImageSource(second);
    // The first load left one finished report, so the second is recognised by a count of two. A
    // single live image shows that the first was deleted when its only proxy moved on.
    ASSERT_TRUE(runEventsUntil([&] { return p.monitor.count("finished:") == 2 && liveData == 1; }));
    EXPECT_EQ(p.delivered, (std::vector<QSize>{{70, 50}}));
    EXPECT_EQ(p.proxy.getImage().getWidth(), 70);
}

// The sampled base-size reduction equals filtering the whole image, then sampling.
TEST(SVXImageResizer, BaseSizeReductionEqualsFilterThenSample)
{
    const struct {
        int width;
        int height;
        int depth;
        QSize target;
    } cases[] = {
        {513, 513, 8, {256, 256}},  {2048, 300, 16, {256, 256}}, {1000, 200, 24, {256, 256}},
        {700, 90, 32, {100, 100}},  {300, 40, 8, {64, 64}},      {40, 300, 16, {64, 64}},
        {1000, 3, 8, {100, 100}},   {999, 17, 16, {50, 10}},     {4000, 4000, 16, {3, 3}},
        {600, 600, 8, {1, 1}},
    };
    unsigned seed = 10;
    for (const auto& c : cases) {
        Image reduced = patterned(c.width, c.height, c.depth, seed++);
        // reduceImage works in place, so the image for the literal way is made before it runs.
        Image literal(reduced);
        SVXImageResizer resizer;
        resizer.setTargetSize(c.target);
        resizer.reduceImage(reduced);

        ResizeXForm xform(NearestNeighbour);
        xform.setAspectFriendly(true);
        xform.setSize(c.target.width(), c.target.height());
        int w = c.width;
        int h = c.height;
        xform.convertSize(w, h);
        // An image is reduced only if the fitted size has a row and a column and its width is more
        // than twice the fitted one. For 4000 x 4000 into 3 x 3 the half size is 4000 / 6 = 666.
        // Otherwise the literal image stays as it is, and the resizer must leave its own alone as
        // well.
        if (w >= 1 && h >= 1 && c.width > 2 * w) {
            MeanFilter filter;
            filter.setHalfSize(c.width / (2 * w));
            filter.apply(literal);
            xform.apply(literal);
        }
        EXPECT_TRUE(samePixels(reduced, literal)) << c.width << " x " << c.height << " depth " << c.depth;
    }
}

// A fitted size without rows leaves the image whole rather than empty.
TEST(SVXImageResizer, NoReductionToAnEmptyImage)
{
    // Fitted to a width of 256, the single row would shrink to 256 / 1000 of a row, that is none.
    Image image = patterned(1000, 1, 8, 4);
    const Image original(image);
    SVXImageResizer resizer;
    resizer.setTargetSize(QSize(256, 256));
    resizer.reduceImage(image);
    EXPECT_TRUE(samePixels(image, original));
}

TEST(SVXImageResizer, ImagesAreHeldUntilTaken)
{
    // 256 x 128 gives 128 x 64 and then 64 x 32, hence two images.
    Image image = patterned(256, 128, 8, 7);
    SVXImageResizer resizer;
    std::vector<Image*> made;
    QObject::connect(&resizer, qOverload<Image*>(&SVXImageResizer::imageAvailable),
                     [&](Image* reduced) { made.push_back(reduced); });
    resizer.computeReducedImages(image);
    ASSERT_EQ(made.size(), 2u);
    // Taking an image passes its ownership to the caller. A second take of it, or a take of an
    // image the resizer did not make, gives null, so nothing is freed twice.
    std::unique_ptr<Image> first(resizer.takeReducedImage(made[0]));
    EXPECT_EQ(first.get(), made[0]);
    EXPECT_EQ(resizer.takeReducedImage(made[0]), nullptr);
    EXPECT_EQ(resizer.takeReducedImage(&image), nullptr);
    // The second is freed with the resizer.
}

TEST(SVXImageReader, ColormapsAreRemoved)
{
    Image grey = patterned(4, 4, 8, 1);
    grey.setGrayscale(256);
    // Makes sure there is a colormap to remove; without it the checks below would prove nothing.
    ASSERT_TRUE(grey.isIndexed());
    SVXImageReader::removeImageColormap(grey);
    EXPECT_FALSE(grey.isIndexed());
    EXPECT_EQ(grey.getDepth(), 8);

    // An image without a colormap has to come through unchanged.
    Image plain = patterned(4, 4, 16, 1);
    const Image copy(plain);
    SVXImageReader::removeImageColormap(plain);
    EXPECT_TRUE(samePixels(plain, copy));
}

} // namespace

}  // namespace svximageserver_test
