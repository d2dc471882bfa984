// Stack file operations of the graphical layer beside the plain work they stand on:
// a stack made from a large voxel-matrix file against reading its header and making
// its plane sources, and a save with five numbered backups against five file copies
// and one plain write of the same bytes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackserver.h"
#include "gui/shell/svxstackio.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagesourcevoxelmatrixplane.h"
#include "imaging/imagewriter.h"
#include "imaging/voxelmatrix.h"
#include "stack/stackslice.h"
#include "bench/guibenchmain.h"

namespace {

// Works inside one temporary directory on two cached fixtures: a volume file for the import pair
// and a thousand-slice stack for the save pair. Each fixture is a function-local static, so the
// first call builds it and later calls reuse it. In both pairs the first benchmark goes through
// SVXStackIO and the second does the bare file or source work. copiesAndPlainWrite reads the
// saved.sdf that saveWithBackups leaves behind, so the two must run in that order in one process,
// which the order of registration gives.
constexpr int Planes = 1000;
constexpr int Side = 512;

QTemporaryDir& directory()
{
    // Built on the first call and removed with its contents when statics are destroyed at exit.
    static QTemporaryDir dir;
    return dir;
}

// A 1000-plane 512 x 512 float volume file: its header and sparse elements.
const std::string& volumeFile()
{
    static const std::string name = [] {
        const std::string file = QFile::encodeName(directory().filePath("volume.vm")).toStdString();
        // Nine 4-byte words take 36 bytes and the three voxel floats 12, which fills the 48-byte
        // header. The type id is asked of VoxelMatrix<float> so that it matches the 4-byte
        // elements sized below.
        const int words[9] = {0, 0, 0, 1, VoxelMatrix<float>().dataTypeId(), Side, Side, Planes, -6};
        const float voxel[3] = {0.5f, 0.5f, 2.0f};
        char header[48];
        std::memcpy(header, words, 36);
        std::memcpy(header + 36, voxel, 12);
        {
            // The inner scope closes the stream, so the header has reached the file before it is
            // resized.
            std::ofstream out(file, std::ios::binary);
            out.write(header, sizeof header);
        }
        // Extends the file to 48 + 4 x 512 x 512 x 1000 = 1,048,576,048 bytes without writing the
        // elements; they read back as zeros.
        std::filesystem::resize_file(file, 48 + std::uintmax_t(4) * Side * Side * Planes);
        return file;
    }();
    return name;
}

void importVolume(benchmark::State& state)
{
    SVXStackIO io(nullptr);
    for (auto _ : state) {
        SVXStack* stack = io.newStackFromFile(volumeFile());
        benchmark::DoNotOptimize(stack);
        // Removal is inside the timed loop, so the figure covers it, and stacks do not pile up in
        // the server from one iteration to the next.
        SVXStackServer::stackServer.removeStack(*stack);
    }
}
BENCHMARK(importVolume)->Unit(benchmark::kMillisecond);

void headerAndPlaneSources(benchmark::State& state)
{
    for (auto _ : state) {
        char header[48];
        FILE* in = std::fopen(volumeFile().c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(header, 1, sizeof header, in));
        std::fclose(in);
        // One source serves as the pattern: the file name is set once, then each plane number is
        // set and the source copied, giving 1000 separate objects.
        ImageSourceVoxelMatrixPlane source;
        source.setVoxelMatrixFilename(volumeFile());
        std::vector<std::unique_ptr<ImageSourceVoxelMatrixPlane>> sources;
        for (int p = 0; p < Planes; ++p) {
            source.setPlane(p);
            sources.push_back(std::make_unique<ImageSourceVoxelMatrixPlane>(source));
        }
        benchmark::DoNotOptimize(sources.data());
    }
}
BENCHMARK(headerAndPlaneSources)->Unit(benchmark::kMillisecond);

// A stack of 10^3 slices on one small image.
SVXStack& bigStack()
{
    static SVXStack* stack = [] {
        const QString image = directory().filePath("slice.tif");
        Image pixels(16, 16, 8);
        ImageWriter().write(pixels, QFile::encodeName(image).toStdString(), true);
        auto* s = new SVXStack;
        ImageSourceFile source;
        source.setFilename(QFile::encodeName(image).toStdString());
        // The slices are named slice0 to slice999 and share one source setting, so a single 16 x
        // 16 image file is enough.
        for (int i = 0; i < 1000; ++i) {
            auto* slice = new StackSlice;
            slice->setName("slice" + std::to_string(i));
            slice->setImageSource(source);
            s->addSlice(slice);
        }
        return s;
    }();
    return *stack;
}

void saveWithBackups(benchmark::State& state)
{
    SVXPreferences::setMaxNumBackups(5);
    SVXStackIO io(nullptr);
    // The first of the six untimed saves finds no earlier file to back up; the next five fill the
    // backups.
    const std::string file = QFile::encodeName(directory().filePath("saved.sdf")).toStdString();
    // Five saves first, so that every measured one rotates all five backups.
    for (int i = 0; i < 6; ++i) io.writeStack(bigStack(), file);
    for (auto _ : state) benchmark::DoNotOptimize(io.writeStack(bigStack(), file));
}
BENCHMARK(saveWithBackups)->Unit(benchmark::kMillisecond);

void copiesAndPlainWrite(benchmark::State& state)
{
    const QString saved = directory().filePath("saved.sdf");
    // The saved bytes are read into memory before the loop, so the plain write is timed without
    // any reading.
    std::string bytes;
    {
        std::ifstream in(QFile::encodeName(saved).toStdString(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const QString plain = directory().filePath("plain.sdf");
    for (auto _ : state) {
        for (int i = 1; i <= 5; ++i) {
            const QString copy = plain + QString::asprintf("~%d", i);
            // QFile::copy does not overwrite an existing file, so from the second iteration on the
            // copy would fail without this removal.
            QFile::remove(copy);
            QFile::copy(saved, copy);
        }
        // Opening truncates the last iteration's file, and the stream closes at the end of the
        // loop body, so the flush is timed too.
        std::ofstream out(QFile::encodeName(plain).toStdString(), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}
BENCHMARK(copiesAndPlainWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runGuiBenchmarks(argc, argv); }
