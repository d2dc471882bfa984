#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include <QtGui/QAction>

#include "gui/framework/svxpreferences.h"
#include "imaging/colormap.h"
#include "imaging/pixelcalibration.h"
#include "tests/gui/views/viewfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svximagewidgetframes_test {

// Frames of the image canvas against a rendering on the CPU of the pixel-zoom
// mapping: with the drawn image img of width w (the original has width W),
// sx = w / W, the pixel zoom zx = z βw / sx and skip = trunc(origin.x sx), canvas
// column u shows img column skip + floor((u + 0.5) / zx) while that is below
// skip + trunc(view width sx), and the background beyond (rows alike). A centre
// that falls on a pixel border may show either neighbour.

namespace {

using namespace viewfixture;

// A canvas that tiles its textures at a small size.
class SmallTileCanvas : public SVXImageWidgetCanvas
{
public:
    using SVXImageWidgetCanvas::SVXImageWidgetCanvas;

protected:
    int textureSizeLimit() const override { return 64; }
};

class SmallTileWidget : public SVXImageWidget
{
public:
    using SVXImageWidget::SVXImageWidget;
    SVXImageWidgetCanvas* newCanvas() override { return new SmallTileCanvas(this); }
};

// Distinct neighbouring values in every channel.
std::unique_ptr<Image> pattern(int width, int height, int depth, unsigned seed)
{
    auto image = std::make_unique<Image>(width, height, depth);
    const int channels = depth == 16 ? 1 : depth / 8;
    auto* bytes = image->getData();
    auto* samples = reinterpret_cast<std::uint16_t*>(image->getData());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const unsigned v = (x * 37u + y * 101u + c * 59u + seed) * 2654435761u;
                const long long k = (static_cast<long long>(y) * width + x) * channels + c;
                if (depth == 16)
                    samples[k] = static_cast<std::uint16_t>(v >> 16);
                else
                    bytes[k] = static_cast<unsigned char>(v >> 24);
            }
        }
    }
    return image;
}

// The colour the levels give to pixel (x, y) of the image.
QColor expectedColour(const Image& img, int x, int y, float black, float white)
{
    const long long k = static_cast<long long>(y) * img.getWidth() + x;
    const Colormap* map = img.getColormap();
    if (img.isIndexed() && map && !map->isIdentity()) {
        // The colour tables have a power-of-two size, padded with black; indexes wrap.
        int padded = 1;
        while (padded < map->getSize()) padded *= 2;
        const int i = img.getData()[k] & (padded - 1);
        if (i >= map->getSize()) return QColor(0, 0, 0);
        return QColor(map->getRed()[i], map->getGreen()[i], map->getBlue()[i]);
    }
    const float scale = 1.0f / (white - black);
    const float bias = -black / (white - black);
    auto level = [&](float value) {
        return static_cast<int>(std::lround(std::clamp(value * scale + bias, 0.0f, 1.0f) * 255.0f));
    };
    const unsigned char* bytes = img.getData();
    switch (img.getDepth()) {
    case 16: {
        const int l = level(reinterpret_cast<const std::uint16_t*>(bytes)[k] / 65535.0f);
        return QColor(l, l, l);
    }
    case 24:
        return QColor(level(bytes[3 * k] / 255.0f), level(bytes[3 * k + 1] / 255.0f), level(bytes[3 * k + 2] / 255.0f));
    case 32:
        return QColor(level(bytes[4 * k] / 255.0f), level(bytes[4 * k + 1] / 255.0f), level(bytes[4 * k + 2] / 255.0f));
    default: {
        const int l = level(bytes[k] / 255.0f);
        return QColor(l, l, l);
    }
    }
}

// The columns (or rows) of the drawn image a canvas pixel may show along one axis,
// -1 for the background.
std::vector<int> sources(int u, double zoom, int skip, int drawn)
{
    const double t = (u + 0.5) / zoom;
    const double tolerance = 1e-3;
    std::vector<int> found;
    for (double s : {t - tolerance, t + tolerance}) {
        const int i = static_cast<int>(std::floor(s));
        const int at = i < drawn ? skip + i : -1;
        if (std::find(found.begin(), found.end(), at) == found.end()) found.push_back(at);
    }
    return found;
}

// Checks every pixel of the frame against the mapping; img is the image drawn.
void expectFrame(SVXImageWidgetCanvas& canvas, const Image& img, float black, float white, const char* label)
{
    QApplication::processEvents();
    const QImage frame = canvas.grabFramebuffer();
    ASSERT_EQ(frame.size(), canvas.size()) << label;
    const QSize original = canvas.getImageProxy().getOriginalImageSize();
    const float z = canvas.getZoomFactor();
    const float sx = static_cast<float>(img.getWidth()) / static_cast<float>(original.width());
    const float sy = static_cast<float>(img.getHeight()) / static_cast<float>(original.height());
    const float zx = z * canvas.betaWidth() / sx;
    const float zy = z * canvas.betaHeight() / sy;
    const QPoint origin = canvas.getViewOrigin();
    const QSize view = canvas.computeMaxViewSize();
    const int skipX = static_cast<int>(static_cast<float>(origin.x()) * sx);
    const int skipY = static_cast<int>(static_cast<float>(origin.y()) * sy);
    const int drawnW = std::min(img.getWidth(), static_cast<int>(static_cast<float>(view.width()) * sx));
    const int drawnH = std::min(img.getHeight(), static_cast<int>(static_cast<float>(view.height()) * sy));
    const QColor background = SVXPreferences::getImageCanvasBackgroundColor();
    int wrong = 0;
    std::ostringstream first;
    for (int v = 0; v < frame.height(); ++v) {
        const std::vector<int> rows = sources(v, zy, skipY, drawnH);
        for (int u = 0; u < frame.width(); ++u) {
            const std::vector<int> columns = sources(u, zx, skipX, drawnW);
            bool ok = false;
            for (int y : rows)
                for (int x : columns)
                    ok = ok || windowtest::near(frame, u, v,
                                                x < 0 || y < 0 ? background : expectedColour(img, x, y, black, white), 1);
            if (!ok && ++wrong <= 3) {
                first << " (" << u << ", " << v << ") is " << frame.pixelColor(u, v).name().toStdString() << " for ("
                      << columns.front() << ", " << rows.front() << ")";
            }
        }
    }
    EXPECT_EQ(wrong, 0) << label << " at zoom " << z << ":" << first.str();
}

// Leaves best fit and sets zoom and origin as the commands would.
template <class H>
void place(H& host, float zoom, const QPoint& origin)
{
    host.mediator().zoomInAction()->trigger();
    host.canvas().setZoomFactor(zoom);
    host.mediator().setViewOrigin(origin);
}

TEST(SVXImageWidgetFrames, EveryPixelFollowsThePixelZoom)
{
    const struct {
        int width, height, depth;
        float zoom;
        QPoint origin;
        float black, white;
    } cases[] = {
        {200, 100, 8, 3.0f, {17, 9}, 0.25f, 0.75f},
        {200, 100, 8, 2.5f, {33, 7}, 0.0f, 1.0f},
        {200, 100, 8, 1.3f, {5, 11}, 0.1f, 0.9f},
        {400, 300, 8, 0.75f, {1, 3}, 0.0f, 1.0f},
        {600, 400, 8, 0.4f, {13, 5}, 0.2f, 0.6f},
        {2048, 1536, 8, 0.0625f, {0, 0}, 0.0f, 1.0f},
        {300, 200, 16, 1.3f, {7, 13}, 0.1f, 0.6f},
        {300, 200, 16, 0.25f, {0, 0}, 0.0f, 0.5f},
        {200, 100, 24, 2.5f, {11, 3}, 0.2f, 0.8f},
        {400, 300, 32, 0.75f, {9, 21}, 0.0f, 1.0f},
        {120, 90, 8, 1.0f, {0, 0}, 0.3f, 0.7f},
    };
    for (const auto& c : cases) {
        ImageHost host(QSize(121, 91));
        auto image = pattern(c.width, c.height, c.depth, 7);
        host.show(*image);
        place(host, c.zoom, c.origin);
        host.canvas().setBlackAndWhite(c.black, c.white);
        std::ostringstream label;
        label << c.width << "x" << c.height << "x" << c.depth;
        expectFrame(host.canvas(), *image, c.black, c.white, label.str().c_str());
    }
}

TEST(SVXImageWidgetFrames, NarrowPixelsAndIndexedColours)
{
    // Pixels twice as high as wide: columns are drawn at half the zoom.
    ImageHost narrow(QSize(121, 91));
    PixelCalibration calibration;
    calibration.setAspectRatio(2.0f);
    narrow.mediator().setPixelCalibration(calibration);
    auto image = pattern(300, 100, 8, 3);
    narrow.show(*image);
    place(narrow, 3.0f, QPoint(21, 5));
    expectFrame(narrow.canvas(), *image, 0.0f, 1.0f, "aspect 2");

    // Five colours padded to eight; indexes beyond wrap around the padded table.
    ImageHost indexed(QSize(121, 91));
    Colormap map(5);
    for (int i = 0; i < 5; ++i) {
        map.getRed()[i] = static_cast<unsigned char>(40 * i + 10);
        map.getGreen()[i] = static_cast<unsigned char>(255 - 50 * i);
        map.getBlue()[i] = static_cast<unsigned char>(i * 61 % 256);
    }
    auto mapped = pattern(200, 100, 8, 5);
    mapped->setColormap(map);
    indexed.show(*mapped);
    place(indexed, 1.3f, QPoint(3, 9));
    indexed.canvas().setBlackAndWhite(0.2f, 0.4f);
    expectFrame(indexed.canvas(), *mapped, 0.2f, 0.4f, "indexed");
}

TEST(SVXImageWidgetFrames, AReductionIsDrawnAtItsOwnScale)
{
    ImageHost host(QSize(121, 91));
    auto full = pattern(400, 300, 8, 1);
    auto half = pattern(200, 150, 8, 2);
    SVXImageProxy& proxy = host.canvas().getImageProxy();
    proxy.setOriginalImageSize(QSize(400, 300));
    proxy.setImage(*full);
    proxy.setImage(*half);
    QApplication::processEvents();
    // 0.4 asks for 160 columns: the reduction of 200 is the smallest wider.
    place(host, 0.4f, QPoint(7, 5));
    ASSERT_EQ(&proxy.getImage(QSize(160, 120)), half.get());
    expectFrame(host.canvas(), *half, 0.0f, 1.0f, "reduction");
    // Zoom 1 draws the full image.
    host.canvas().setZoomFactor(1.0f);
    host.mediator().setViewOrigin(QPoint(31, 17));
    expectFrame(host.canvas(), *full, 0.0f, 1.0f, "full");
}

TEST(SVXImageWidgetFrames, TiledTexturesJoinWithoutSeams)
{
    using TiledHost = Host<SmallTileWidget, SVXImageWidgetStatusBar>;
    const struct {
        int depth;
        float zoom;
        QPoint origin;
    } cases[] = {{8, 1.3f, {5, 7}}, {16, 0.4f, {3, 1}}, {24, 2.5f, {61, 63}}, {8, 1.0f, {64, 0}}};
    for (const auto& c : cases) {
        TiledHost host(QSize(121, 91));
        auto image = pattern(300, 200, c.depth, 9);
        host.show(*image);
        place(host, c.zoom, c.origin);
        host.canvas().setBlackAndWhite(0.1f, 0.9f);
        expectFrame(host.canvas(), *image, 0.1f, 0.9f, "tiled");
        if (c.depth == 16) windowtest::screenshot(host.window, QStringLiteral("views-image-tiled-16bit"));
    }
}

TEST(SVXImageWidgetFrames, NewPixelsAreShownAfterEveryHandOver)
{
    ImageHost host(QSize(121, 91));
    auto image = pattern(200, 100, 8, 1);
    host.show(*image);
    place(host, 1.3f, QPoint(3, 3));
    expectFrame(host.canvas(), *image, 0.0f, 1.0f, "first");
    // The same image object handed again with other pixels.
    auto other = pattern(200, 100, 8, 77);
    std::copy(other->getData(), other->getData() + other->dataLength(), image->getData());
    host.canvas().getImageProxy().setImage(*image);
    expectFrame(host.canvas(), *image, 0.0f, 1.0f, "handed again");
    // The images cleared, then the same object with new pixels.
    host.canvas().getImageProxy().clearImage();
    auto third = pattern(200, 100, 8, 1234);
    std::copy(third->getData(), third->getData() + third->dataLength(), image->getData());
    host.canvas().getImageProxy().setImage(*image);
    expectFrame(host.canvas(), *image, 0.0f, 1.0f, "after clearing");
    // Levels change the picture without a new image.
    host.canvas().setBlackAndWhite(0.4f, 0.5f);
    expectFrame(host.canvas(), *image, 0.4f, 0.5f, "levels");
}

} // namespace

}  // namespace svximagewidgetframes_test
