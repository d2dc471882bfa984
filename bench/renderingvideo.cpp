// One tick of a video recording: the PNG write of a canvas frame by the recorder's
// frame writer (a thread run that saves the frame), beside libpng writing the same
// pixels at the same zlib level. The frame is what the canvas gives, RGB32: a shaded
// background with a few lit spheres. Sizes from 640 x 480 to 3840 x 2160; one tick
// of 30 frames per second lasts 33.3 ms.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include <benchmark/benchmark.h>

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtWidgets/QApplication>

#ifdef SERIVO_HAVE_LIBPNG
#include <png.h>
#include <zlib.h>
#endif

#include "render/svxrenderingvideo.h"
#include "bench/guibenchmain.h"

namespace {

const QImage& frame(int width, int height)
{
    static std::map<std::pair<int, int>, QImage> frames;
    QImage& f = frames[{width, height}];
    if (f.isNull()) {
        f = QImage(width, height, QImage::Format_RGB32);
        QPainter painter(&f);
        QLinearGradient sky(0, 0, 0, height);
        sky.setColorAt(0, QColor(20, 30, 60));
        sky.setColorAt(1, QColor(90, 110, 150));
        painter.fillRect(f.rect(), sky);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor colours[] = {QColor(200, 60, 30), QColor(60, 180, 80), QColor(230, 200, 90)};
        for (int i = 0; i < 3; ++i) {
            const QPointF centre(width * (0.25 + 0.25 * i), height * (0.4 + 0.1 * i));
            const qreal radius = height * 0.2;
            QRadialGradient light(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
            light.setColorAt(0, Qt::white);
            light.setColorAt(0.3, colours[i]);
            light.setColorAt(1, colours[i].darker(400));
            painter.setBrush(light);
            painter.drawEllipse(centre, radius, radius);
        }
    }
    return f;
}

void frameSizes(benchmark::internal::Benchmark* b)
{
    for (const auto& [w, h] : {std::pair{640, 480}, {1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}})
        b->Args({w, h});
    // The writer works on its own thread: wall-clock time on every side.
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_RecorderFrameWrite(benchmark::State& state)
{
    QImage image = frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QTemporaryDir dir;
    QString path = dir.path();
    SVXRenderingVideoThread writer;
    writer.setTmpDir(path);
    writer.setImage(image);
    writer.setFrameIndex(0);
    for (auto _ : state) {
        writer.start();
        writer.wait();
    }
    const QFileInfo written(videoFramePath(path, 0));
    if (!written.exists()) state.SkipWithError("no frame written");
    state.counters["bytes"] = static_cast<double>(written.size());
}
BENCHMARK(BM_RecorderFrameWrite)->Apply(frameSizes);

// The same save on the calling thread: the writer's cost without the thread's start.
void BM_FrameSaveInPlace(benchmark::State& state)
{
    const QImage& image = frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QTemporaryDir dir;
    const QString path = videoFramePath(dir.path(), 0);
    for (auto _ : state)
        if (!image.save(path, "PNG")) state.SkipWithError("not saved");
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_FrameSaveInPlace)->Apply(frameSizes);

#ifdef SERIVO_HAVE_LIBPNG
// 8-bit RGB from the BGRX words of the frame, at zlib's default level, as the
// recorder's writer stores it.
bool writeLibpng(const QImage& image, const char* path)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_compression_level(png, Z_DEFAULT_COMPRESSION);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        for (int y = 0; y < image.height(); ++y) png_write_row(png, image.constScanLine(y));
        png_write_end(png, info);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(file) == 0 && ok;
}

void BM_LibpngFrameWrite(benchmark::State& state)
{
    const QImage& image = frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QTemporaryDir dir;
    const QString path = videoFramePath(dir.path(), 0);
    const QByteArray name = path.toLocal8Bit();
    for (auto _ : state)
        if (!writeLibpng(image, name.constData())) state.SkipWithError("libpng failed");
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_LibpngFrameWrite)->Apply(frameSizes);
#endif

} // namespace

int main(int argc, char** argv) { return runGuiBenchmarks(argc, argv); }
