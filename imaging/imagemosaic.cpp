/*
 * Builds one picture from a grid of image files, reading only their headers until load().
 * setItemFilename() checks a tile's header against the tiles already there and records the height
 * of its grid row and the width of its grid column, from which the picture's size and the paste
 * positions are summed. Depth and colormap are asked of the first tile found row by row, which
 * speaks for the others because all must agree. The grid owns its tiles through raw pointers,
 * nullptr marking a position not set.
 */
#include "imaging/imagemosaic.h"

#include <climits>
#include <memory>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "imaging/colormap.h"
#include "imaging/colormaperror.h"
#include "imaging/deptherror.h"
#include "imaging/image.h"
#include "imaging/imagemosaicitem.h"

ImageMosaic::ImageMosaic(int rows, int cols)
{
    // Tested before the casts, which would turn -1 into the largest std::size_t.
    if (rows < 0 || cols < 0) raise<ValueError>("ImageMosaic::ImageMosaic(int, int)", "Negative mosaic dimensions");
    items.assign(static_cast<std::size_t>(rows), std::vector<ImageMosaicItem*>(static_cast<std::size_t>(cols), nullptr));
    // A height or width of 0 stands for a row or column that no tile has sized yet.
    heights.setZeros(rows);
    widths.setZeros(cols);
}

ImageMosaic::ImageMosaic(const ImageMosaic& m)
{
    *this = m;
}

ImageMosaic& ImageMosaic::operator=(const ImageMosaic& m)
{
    if (this == &m) return *this;
    clear();
    std::vector<std::vector<ImageMosaicItem*>> copy(m.items.size());
    try {
        for (std::size_t r = 0; r < m.items.size(); ++r) {
            copy[r].assign(m.items[r].size(), nullptr);
            for (std::size_t c = 0; c < m.items[r].size(); ++c)
                if (m.items[r][c]) copy[r][c] = new ImageMosaicItem(*m.items[r][c]);
        }
    } catch (...) {
        for (auto& row : copy)
            for (ImageMosaicItem* t : row) delete t;
        throw;
    }
    // clear() has already deleted this mosaic's tiles, so the old grid that passes into copy holds
    // only null pointers and nothing leaks when it goes.
    items.swap(copy);
    heights = m.heights;
    widths = m.widths;
    return *this;
}

ImageMosaic::~ImageMosaic()
{
    for (auto& row : items)
        for (ImageMosaicItem* t : row) delete t;
}

void ImageMosaic::clear()
{
    for (auto& row : items)
        for (ImageMosaicItem*& t : row) {
            delete t;
            t = nullptr;
        }
    // Back to 0, so the next tiles may give the rows and columns other sizes; the grid keeps its
    // shape.
    heights.setZeros();
    widths.setZeros();
}

const ImageMosaicItem* ImageMosaic::item(int row, int col) const
{
    if (row < 0 || row >= getRows() || col < 0 || col >= getCols()) return nullptr;
    return items[row][col];
}

const ImageMosaicItem* ImageMosaic::firstItem() const
{
    for (const auto& row : items)
        for (const ImageMosaicItem* t : row)
            if (t) return t;
    return nullptr;
}

void ImageMosaic::setItemFilename(int row, int col, const std::string& fileName, const std::string& pathName)
{
    const char* where = "void ImageMosaic::setItemFileName(...)";
    if (row < 0 || row >= getRows() || col < 0 || col >= getCols())
        raise<RangeError>(where, "Mosaic position outside the grid");
    if (items[row][col]) raise<ValueError>(where, "Mosaic position already set");
    auto tile = std::make_unique<ImageMosaicItem>();
    try {
        tile->setFilename(fileName, pathName);
    } catch (Exception& e) {
        e.addWhere("void ImageMosaic::setItemFilename(...)");
        throw;
    }
    // The first tile is taken with its own depth and colormap; a later one must match them, with
    // an equal colormap or with none on both sides.
    if (!isEmpty()) {
        if (tile->getDepth() != getDepth()) raise<DepthError>(where, "Incompatible image depths");
        const Colormap* c = tile->getColormap();
        const Colormap* m = getColormap();
        if ((c && !m) || (m && !c) || (c && m && *c != *m)) raise<ColormapError>(where, "Incompatible colormaps");
    }
    // The first tile in a row or column sizes it. After a tile 200 wide and 100 high at (0, 0),
    // one at (0, 1) must also be 100 high but may set the width of column 1.
    if (heights[row] == 0) heights[row] = tile->getHeight();
    if (widths[col] == 0) widths[col] = tile->getWidth();
    if (tile->getHeight() != heights[row] || tile->getWidth() != widths[col])
        raise<SizeError>(where, "Incompatible image dimensions");
    // The grid takes ownership only after the checks; until then a raised error lets the
    // unique_ptr delete the tile.
    items[row][col] = tile.release();
}

std::string ImageMosaic::getItemFilename(int row, int col) const
{
    const ImageMosaicItem* t = item(row, col);
    return t ? t->getFilename() : std::string();
}

std::string ImageMosaic::getItemPathname(int row, int col) const
{
    const ImageMosaicItem* t = item(row, col);
    return t ? t->getPathname() : std::string();
}

bool ImageMosaic::isEmpty() const
{
    return firstItem() == nullptr;
}

int ImageMosaic::getHeight() const
{
    return heights.sum();
}

int ImageMosaic::getWidth() const
{
    return widths.sum();
}

int ImageMosaic::getDepth() const
{
    const ImageMosaicItem* t = firstItem();
    return t ? t->getDepth() : 0;
}

const Colormap* ImageMosaic::getColormap() const
{
    const ImageMosaicItem* t = firstItem();
    return t ? t->getColormap() : nullptr;
}

std::string ImageMosaic::getImageDirName() const
{
    for (const auto& row : items)
        for (const ImageMosaicItem* t : row)
            if (t && !t->getFilename().empty()) return t->getPathname();
    return std::string();
}

void ImageMosaic::load(Image& image)
{
    if (getRows() == 1 && getCols() == 1) {
        if (!items[0][0]) raise<ProgramError>("void ImageMosaic::load(Image&)", "Mosaic tile not set");
        try {
            items[0][0]->load(image);
        } catch (Exception& e) {
            e.addWhere("void ImageMosaic::load(Image&)");
            throw;
        }
        return;
    }
    image.init(getWidth(), getHeight(), getDepth());
    if (const Colormap* c = getColormap()) image.setColormap(*c);
    image.clear();
    Image scratch;
    long long y = 0;
    for (int r = 0; r < getRows(); ++r) {
        long long x = 0;
        for (int c = 0; c < getCols(); ++c) {
            if (items[r][c]) {
                if (x > INT_MAX || y > INT_MAX)
                    raise<SizeError>("void Image::paste(...)", "Incompatible size and position");
                items[r][c]->load(scratch);
                image.paste(scratch, static_cast<int>(x), static_cast<int>(y));
            }
            // Positions without a tile are not pasted but still advance x: with columns 200, 150
            // and 100 wide, column 2 starts at x = 350.
            x += widths[c];
        }
        y += heights[r];
    }
}

BoundingBox<int> ImageMosaic::boundingBox() const
{
    Vector<int> lower(2u);
    lower.setZeros();
    Vector<int> upper(2u);
    // Both corners belong to the box: a picture 350 wide and 100 high has its upper corner at
    // (349, 99).
    upper[0] = getWidth() - 1;
    upper[1] = getHeight() - 1;
    return BoundingBox<int>(lower, upper);
}
