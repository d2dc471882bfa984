/*
 * Works out the size at which an image is shown with square pixels and reads it at that size. The
 * source's rows and columns and the calibration's aspect ratio go into width and height, and
 * boundingBox, sizeForSize and load build on those two, so all agree. Nothing is cached: a new
 * source or calibration counts from the next call. Sizes and loading need a source and raise
 * ProgramError without one, while isEmpty can be asked at any time.
 */
#include "stack/slice.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "imaging/image.h"
#include "imaging/imagereader.h"
#include "imaging/imagesource.h"
#include "imaging/resizexform.h"
#include "linalg/maths.h"
#include "linalg/vorlavector.h"

namespace {

// A usable aspect ratio corrects the size; anything else (0, negative, NaN,
// infinite) leaves the source's size.
bool usable(float a)
{
    return std::isfinite(a) && a > 0.0f;
}

// A side scaled in float and rounded half up, at least one pixel when the source
// has both rows and columns.
int corrected(float scaled, bool hasPixels)
{
    const int r = Maths::fround<float>(scaled);
    // With 3 rows and a ratio of 0.1, 0.3 rounds to 0 and is raised to 1.
    return (r < 1 && hasPixels) ? 1 : r;
}

// (p * q) / d with the product in 32-bit unsigned arithmetic and the quotient in
// float, rounded half up.
unsigned int proportional(unsigned int p, unsigned int q, unsigned int d)
{
    const std::uint32_t product = static_cast<std::uint32_t>(p) * static_cast<std::uint32_t>(q);
    return static_cast<unsigned int>(Maths::fround<float>(static_cast<float>(product) / static_cast<float>(d)));
}

}  // namespace

Slice::Slice() : name_("<slice>") {}

Slice::Slice(const Slice& s)
    : name_(s.name_), annotation_(s.annotation_), source_(s.source_ ? s.source_->clone() : nullptr),
      calibration_(s.calibration_)
{
}

Slice& Slice::operator=(const Slice& s)
{
    if (this == &s) return *this;
    // Cloned before any member changes, so a clone that throws leaves this slice as it was.
    std::unique_ptr<ImageSource> source(s.source_ ? s.source_->clone() : nullptr);
    name_ = s.name_;
    annotation_ = s.annotation_;
    calibration_ = s.calibration_;
    source_ = std::move(source);
    return *this;
}

// Defined here because unique_ptr needs the complete ImageSource to delete it, and the header only
// declares that class.
Slice::~Slice() = default;

void Slice::setImageSource(const ImageSource& source)
{
    // Cloned before the old source goes: it may be the one given.
    source_.reset(source.clone());
}

void Slice::setImageSource(std::unique_ptr<ImageSource> source)
{
    source_ = std::move(source);
}

const ImageSource& Slice::getImageSource() const
{
    if (!source_) raise<ProgramError>("const ImageSource& Slice::getImageSource() const", "This slice has no image source");
    return *source_;
}

bool Slice::isEmpty() const
{
    return !source_ || !source_->isDefined();
}

int Slice::width() const
{
    const ImageSource& s = getImageSource();
    const int columns = s.getSize2();
    const float a = calibration_.getAspectRatio();
    if (!usable(a) || a <= 1.0f) return columns;
    // 100 columns at a ratio of 2 become 50, while height leaves the rows alone.
    return corrected(static_cast<float>(columns) / a, columns > 0 && s.getSize1() > 0);
}

int Slice::height() const
{
    const ImageSource& s = getImageSource();
    const int rows = s.getSize1();
    const float a = calibration_.getAspectRatio();
    if (!usable(a) || a >= 1.0f) return rows;
    return corrected(static_cast<float>(rows) * a, rows > 0 && s.getSize2() > 0);
}

BoundingBox<int> Slice::boundingBox() const
{
    Vector<int> first(2u);
    first[0] = 0;
    first[1] = 0;
    Vector<int> second(2u);
    second[0] = width() - 1;
    second[1] = height() - 1;
    return BoundingBox<int>(first, second);
}

void Slice::sizeForSize(unsigned int& w, unsigned int& h) const
{
    const unsigned int W = static_cast<unsigned int>(width());
    const unsigned int H = static_cast<unsigned int>(height());
    if (W == 0 || H == 0 || w == 0 || h == 0) return;
    // Cross products compare W / H with w / h without dividing. A 200 x 100 slice asked for 100 x
    // 100 gives 20000 against 10000, so the height drops to 100 * 100 / 200 = 50; equal products
    // leave the box as it is.
    const std::uint32_t wide = static_cast<std::uint32_t>(W) * h;
    const std::uint32_t tall = static_cast<std::uint32_t>(H) * w;
    if (wide > tall)
        h = proportional(H, w, W);
    else if (wide < tall)
        w = proportional(W, h, H);
}

void Slice::load(Image& image) const
{
    const ImageSource& source = getImageSource();
    const int w = width();
    const int h = height();
    ImageReader reader;
    reader.read(image, source);
    // Nearest neighbour repeats or drops pixels and blends none, so no new pixel values appear.
    ResizeXForm resize(NearestNeighbour);
    resize.setSize(w, h);
    resize.apply(image);
}
