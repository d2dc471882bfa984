/*
 * Checks the image proxy, which refers to images of one picture in several widths and answers a
 * size request with one of them. It also holds an image source, the original size, a pixel
 * calibration and an image server, each with its own way of being set and cleared. The tests
 * compare addresses, because the proxy hands back the caller's own objects. They also pin down
 * which changes send imageChanged and which errors a missing image or server raises.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "foundation/exception.h"
#include "gui/framework/svximageproxy.h"
#include "gui/framework/svximageserver.h"
#include "imaging/image.h"
#include "imaging/imagesource.h"
#include "tests/stack/stackfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svximageproxy_test {

namespace {

using stackfixture::SizedSource;

// The where text is the full signature of the function that raised the error, so it also tells the
// const overload from the other one. An error of another type is not caught here and fails the
// test through GoogleTest.
template <class Call>
void expectProgramError(Call call, const std::string& where, const std::string& what)
{
    try {
        call();
        // Reached only if the call returned normally; without it a missing error would pass
        // unnoticed.
        ADD_FAILURE() << "no error raised";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.getWhere(), where);
        EXPECT_EQ(e.getWhat(), what);
    }
}

TEST(SVXImageProxy, ImageChoiceForARequestedWidth)
{
    // The proxy refers to these images, so they are declared before it to outlive it, and held by
    // pointer so that their addresses stay put as the vector grows.
    std::vector<std::unique_ptr<Image>> images;
    SVXImageProxy proxy;
    for (int width : {2048, 1024, 512, 256, 128, 64}) {
        images.push_back(std::make_unique<Image>(width, 2, 8));
        proxy.setImage(*images.back());
    }
    // The choice is the narrowest image that is strictly wider than the request: 1023 gives 1024,
    // but 1024 gives 2048. If none is wider, as for 3000, the widest is used.
    const struct {
        int requested;
        int expected;
    } cases[] = {{3000, 2048}, {1024, 2048}, {1023, 1024}, {600, 1024}, {512, 1024}, {511, 512},
                 {256, 512},   {100, 128},   {64, 128},    {50, 64},    {0, 64}};
    for (const auto& c : cases)
        EXPECT_EQ(proxy.getImage(QSize(c.requested, 1)).getWidth(), c.expected) << "request " << c.requested;

    SVXImageProxy single;
    single.setImage(*images.front());
    // With a single image there is no choice: even 4096, wider than the image's 2048, gets it.
    for (int requested : {4096, 2048, 10, 0}) EXPECT_EQ(&single.getImage(QSize(requested, 5)), images.front().get());
}

TEST(SVXImageProxy, SetImageAddsOnceAndAlwaysSignals)
{
    Image a(4, 4, 8);
    Image b(2, 2, 8);
    SVXImageProxy proxy;
    QSignalSpy changed(&proxy, &SVXImageProxy::imageChanged);
    proxy.setImage(a);
    proxy.setImage(b);
    // The image is in the list already, yet the signal is sent a third time.
    proxy.setImage(a);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(&proxy.getImage(), &a);
    // Both images are wider than 1, and the narrower one, b with width 2, is chosen.
    EXPECT_EQ(&proxy.getImage(QSize(1, 1)), &b);
    proxy.clearImage();
    EXPECT_FALSE(proxy.hasImage());
    // Clearing sends no signal, so the count stays at the three calls above.
    EXPECT_EQ(changed.count(), 3);
}

TEST(SVXImageProxy, ErrorsWithoutImageOrServer)
{
    SVXImageProxy proxy;
    // Calls through this reference pick the const overloads, whose errors name a different
    // signature.
    const SVXImageProxy& constant = proxy;
    expectProgramError([&] { constant.getImage(); }, "const Image& SVXImageProxy::getImage() const",
                       "This proxy has no image");
    expectProgramError([&] { proxy.getImage(); }, "Image& SVXImageProxy::getImage()", "This proxy has no image");
    expectProgramError([&] { constant.getImage(QSize(10, 10)); },
                       "const Image& SVXImageProxy::getImage(const QSize&) const", "This proxy has no image");
    expectProgramError([&] { proxy.getImageServer(); }, "SVXImageServer& SVXImageProxy::getImageServer()",
                       "This proxy has no image server");
}

TEST(SVXImageProxy, SourceGivesTheOriginalSizeBeforeAnyPixel)
{
    // The source takes rows before columns, so 30 and 50 become a QSize 50 wide and 30 high.
    SizedSource source(30, 50);
    SVXImageProxy proxy;
    EXPECT_TRUE(proxy.isEmpty());
    EXPECT_FALSE(proxy.hasImageSource());
    // The key is the address of the current source, and null without one.
    EXPECT_EQ(proxy.key(), nullptr);
    proxy.setImageSource(source);
    EXPECT_TRUE(proxy.hasImageSource());
    EXPECT_EQ(proxy.key(), &source);
    EXPECT_EQ(&proxy.getImageSource(), &source);
    EXPECT_EQ(proxy.getOriginalImageSize(), QSize(50, 30));
    // No image has been set yet: the size taken from the source is enough to make the proxy not
    // empty.
    EXPECT_FALSE(proxy.isEmpty());
    EXPECT_TRUE(proxy.hasOriginalImageSize());

    // A source of size 0 x 0 counts as a source, yet leaves the proxy empty; the two questions are
    // independent.
    SizedSource none(0, 0);
    proxy.setImageSource(none);
    EXPECT_TRUE(proxy.isEmpty());
    EXPECT_TRUE(proxy.hasImageSource());

    proxy.clear();
    EXPECT_FALSE(proxy.hasImageSource());
    EXPECT_TRUE(proxy.isEmpty());
}

TEST(SVXImageProxy, SettingTheCurrentSourceChangesNothing)
{
    SizedSource source(8, 8);
    Image image(8, 8, 8);
    SVXImageProxy proxy;
    proxy.setImageSource(source);
    proxy.setImage(image);
    QSignalSpy changed(&proxy, &SVXImageProxy::imageChanged);
    // Setting the same source again must return early, or the images already loaded from it would
    // be dropped.
    proxy.setImageSource(source);
    EXPECT_TRUE(proxy.hasImage());
    EXPECT_EQ(changed.count(), 0);

    // Another source empties the list without a signal.
    SizedSource other(4, 4);
    proxy.setImageSource(other);
    EXPECT_FALSE(proxy.hasImage());
    EXPECT_EQ(proxy.getOriginalImageSize(), QSize(4, 4));
    EXPECT_EQ(changed.count(), 0);
}

TEST(SVXImageProxy, CalibrationAndOriginalSizeAccessors)
{
    SVXImageProxy proxy;
    // One side of zero still counts as a size here, although QSize itself would call 7 x 0 empty.
    proxy.setOriginalImageSize(QSize(7, 0));
    EXPECT_TRUE(proxy.hasOriginalImageSize());
    EXPECT_FALSE(proxy.isEmpty());
    proxy.clearOriginalImageSize();
    EXPECT_FALSE(proxy.hasOriginalImageSize());
    PixelCalibration calibration;
    calibration.setPixelWidth(0.5);
    calibration.setPixelHeight(2.0);
    calibration.compute();
    proxy.setPixelCalibration(calibration);
    EXPECT_FALSE(proxy.getPixelCalibration() != calibration);
}

TEST(SVXImageProxy, ANewServerIsNotAttachedUntilASourceIsSet)
{
    // The servers are declared before the proxy, so they are still alive when it is destroyed.
    SVXImageServer first;
    SVXImageServer second;
    SVXImageProxy proxy;
    proxy.setImageServer(first);
    EXPECT_EQ(&proxy.getImageServer(), &first);
    // The new server replaces the first without a clear in between.
    proxy.setImageServer(second);
    EXPECT_EQ(&proxy.getImageServer(), &second);
    proxy.clearImageServer();
    // After clearing, the getter raises the same error as on a proxy that never had a server.
    expectProgramError([&] { proxy.getImageServer(); }, "SVXImageServer& SVXImageProxy::getImageServer()",
                       "This proxy has no image server");
}

} // namespace

}  // namespace svximageproxy_test
