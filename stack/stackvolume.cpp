/*
 * Converts between a stack and a voxel volume in both directions. Loading runs through fillVolume,
 * which checks the slice sizes, resizes the volume and turns each loaded image into a plane with
 * planeFromImage; toVoxelMatrix then adds a calibration, while stackToVolume does not. Saving runs
 * through saveStack, which writes the plane images one by one, collects slices that refer to them
 * in a temporary stack, and writes the stack file last. The public templates pass the text of
 * their own signature down, so that an error names the function the caller used.
 */
#include "stack/stackvolume.h"

#include <cstdio>
#include <memory>

#include "foundation/exception.h"
#include "foundation/fileinfo.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "imaging/pixelcalibration.h"
#include "imaging/voxelcalibration.h"
#include "imaging/voxelmatrix.h"
#include "stack/stack.h"
#include "stack/stackslice.h"
#include "stack/stackwriter.h"

template <class T>
void planeFromImage(PixelMatrix<T>& plane, Image& image, ImageColorContent content)
{
    switch (content) {
    case COLOR_CONTENT_GRAY:
        image.make8bitsGrayscale();
        plane.convertFromImage(image);
        break;
    case COLOR_CONTENT_RED:
    case COLOR_CONTENT_GREEN:
    case COLOR_CONTENT_BLUE:
        // The subtraction relies on each colour content being exactly one above its ImageChannel,
        // so the two enumerations must change together.
        plane.convertFromImage(image, static_cast<ImageChannel>(static_cast<int>(content) - 1));
        break;
    default:
        plane.fill(T(0));
        break;
    }
}

namespace {

// Sizes are compared before the first image is loaded, so a mismatch found there leaves the volume
// as it was; an error while loading comes after the resize.
template <class T>
void fillVolume(const Stack& stack, VoxelMatrix<T>& volume, ImageColorContent content, const char* where)
{
    const int n = stack.getNumSlices();
    // Has to come before the size is taken from slice 0, which an empty stack does not have.
    if (n == 0) raise<SizeError>(where, "The stack has no slices");
    // Every plane takes the first slice's corrected size.
    const int rows = stack.getSlice(0)->height();
    const int cols = stack.getSlice(0)->width();
    for (int k = 1; k < n; ++k)
        if (stack.getSlice(k)->height() != rows || stack.getSlice(k)->width() != cols)
            raise<SizeError>(where, "The slices differ in size");
    volume.setSize(rows, cols, n);

    for (int k = 0; k < n; ++k) {
        Image image;
        stack.getSlice(k)->load(image);
        // The size the slice reported and the size of the image it loaded are two separate
        // answers; the plane is already rows by cols, and planeFromImage needs an image of that
        // size.
        if (image.getHeight() != rows || image.getWidth() != cols)
            raise<SizeError>(where, "The slices differ in size");
        planeFromImage(volume[k], image, content);
    }
}

template <class T>
void saveStack(const VoxelMatrix<T>& volume, const std::string& name, const std::string& imagesDirectory,
               const std::string& stackDirectory, const PixelCalibration& calibration, float spacing,
               const char* where)
{
    const std::string base = FileInfo::safeFileName(name);
    Stack stack;
    ImageWriter writer;
    for (int k = 0; k < volume.getSize3(); ++k) {
        char number[16];
        // Pads to three digits without cutting longer numbers: 7 gives "007" and 1234 gives
        // "1234". The 16 characters hold any int with its terminator.
        std::snprintf(number, sizeof(number), "%03d", k);
        const std::string path = imagesDirectory + base + "_" + number + ".tif";

        Image image;
        volume[k].convertToImage(image);
        writer.write(image, path, true);

        // The unique_ptr owns the slice while it is being filled, so an exception in a setter
        // frees it; release() gives it up when it goes to the stack.
        auto slice = std::make_unique<StackSlice>();
        slice->setName(number);
        slice->setStack(&stack);
        ImageSourceFile source;
        source.setFilename(path);
        slice->setImageSource(source);
        slice->setPixelCalibration(calibration);
        slice->setRelativePosition(spacing);
        stack.addSlice(slice.release());
    }
    // The stack keeps the name as given; the cleaned base is used for file names alone.
    stack.setName(name);
    stack.setDefaultPixelCalibration(calibration);
    stack.setDefaultSliceSpacing(spacing);
    stack.setImagesPath(imagesDirectory);

    const std::string stackFile = stackDirectory + base + ".sdf";
    StackWriter stackWriter;
    // write() answers false when the file could not be written, which becomes an exception here so
    // that callers of the save functions get image and stack file failures in the same way.
    if (!stackWriter.write(stack, stackFile))
        raiseFile<FileWriteError>(where, "Cannot open file for writing", stackFile);
}

}  // namespace

template <class T>
VoxelMatrix<T> Stack::toVoxelMatrix(ImageColorContent content) const
{
    VoxelMatrix<T> volume;
    fillVolume(*this, volume, content, "VoxelMatrix<T> Stack::toVoxelMatrix(ImageColorContent) const");
    // Calibrated from the stack's defaults, not from the slices; the height that the
    // defined values determine.
    PixelCalibration defaults = getDefaultPixelCalibration();
    // compute() works on the local copy, so the stack's own defaults do not change.
    defaults.compute();
    VoxelCalibration calibration;
    calibration.setLengthUnit(getLengthUnit());
    calibration.setVoxelWidth(defaults.getPixelWidth());
    calibration.setVoxelHeight(defaults.getPixelHeight());
    calibration.setVoxelDepth(getDefaultSliceSpacing());
    volume.setVoxelCalibration(calibration);
    return volume;
}

template <class T>
void stackToVolume(const Stack& stack, VoxelMatrix<T>& volume, ImageColorContent content)
{
    fillVolume(stack, volume, content, "void stackToVolume(const Stack&, VoxelMatrix<T>&, ImageColorContent)");
}

template <class T>
void saveVolumeAsStack(const VoxelMatrix<T>& volume, const std::string& name, const std::string& imagesDirectory,
                       const std::string& stackDirectory, const PixelCalibration& calibration, float spacing)
{
    saveStack(volume, name, imagesDirectory, stackDirectory, calibration, spacing,
              "void saveVolumeAsStack(const VoxelMatrix<T>&, const std::string&, const std::string&, "
              "const std::string&, const PixelCalibration&, float)");
}

template <class T>
void StackWriter::saveAsStack(const VoxelMatrix<T>& volume, const std::string& name,
                              const std::string& imagesDirectory, const std::string& stackDirectory,
                              const PixelCalibration& calibration, float spacing) const
{
    saveStack(volume, name, imagesDirectory, stackDirectory, calibration, spacing,
              "void StackWriter::saveAsStack(const VoxelMatrix<T>&, const std::string&, const std::string&, "
              "const std::string&, const PixelCalibration&, float) const");
}

// The template bodies are in this source file, so other sources can link only against the types
// instantiated here; a new value type needs its own line below.
#define STACK_VOLUME_ALL_TYPES(T)                                                                                 \
    template VoxelMatrix<T> Stack::toVoxelMatrix<T>(ImageColorContent) const;                                     \
    template void planeFromImage<T>(PixelMatrix<T>&, Image&, ImageColorContent);                                 \
    template void StackWriter::saveAsStack<T>(const VoxelMatrix<T>&, const std::string&, const std::string&,      \
                                              const std::string&, const PixelCalibration&, float) const;
// The free functions have a shorter type list: stackToVolume<int> compiles against the header but
// finds no definition when linking.
#define STACK_VOLUME_REAL_TYPES(T)                                                                               \
    template void stackToVolume<T>(const Stack&, VoxelMatrix<T>&, ImageColorContent);                            \
    template void saveVolumeAsStack<T>(const VoxelMatrix<T>&, const std::string&, const std::string&,            \
                                       const std::string&, const PixelCalibration&, float);

STACK_VOLUME_ALL_TYPES(int)
STACK_VOLUME_ALL_TYPES(float)
STACK_VOLUME_ALL_TYPES(double)
STACK_VOLUME_ALL_TYPES(long double)
STACK_VOLUME_REAL_TYPES(float)
STACK_VOLUME_REAL_TYPES(double)
