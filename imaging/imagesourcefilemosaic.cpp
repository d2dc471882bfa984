/*
 * Lays image files on a sparse grid and answers for the whole as one image. setFilename() does the
 * work: it reads a tile's header, checks it against the tiles already there and records the row
 * height or column width the tile fixes. The sums height and width change together with the maps
 * behind them, so the size queries need no walk over the grid. Depth and colormap come from the
 * first tile in the map.
 */
#include "imaging/imagesourcefilemosaic.h"

#include <climits>

#include "foundation/exception.h"
#include "imaging/colormap.h"
#include "imaging/colormaperror.h"
#include "imaging/deptherror.h"
#include "imaging/imagesourcefile.h"

namespace {

// The grid's sizes as dense vectors: one entry per row or column.
Vector<int> dense(int count, const std::map<int, int>& sizes)
{
    Vector<int> v(static_cast<unsigned int>(count));
    v.setZeros();
    // Indexes without an entry keep the 0 from setZeros(): 3 rows with only row 1 fixed at 40 give
    // (0, 40, 0).
    for (const auto& [index, size] : sizes) v[index] = size;
    return v;
}

// The sum of a grid's sizes, with the error of a vector's sum for a grid of none.
int sum(int count, long long total)
{
    // Tests the grid's dimension, not the total: a grid that has rows but no tiles sums to 0
    // without an error.
    if (count <= 0) raise<SizeError>("T Vector<T>::sum() const", "This vector is empty.");
    // The cast loses nothing, because setFilename() refuses a tile that would take a sum above
    // INT_MAX.
    return static_cast<int>(total);
}

}  // namespace

ImageSourceFileMosaic::ImageSourceFileMosaic(int rows, int cols) : rows(rows), cols(cols), height(0), width(0)
{
    if (rows < 0 || cols < 0)
        raise<ValueError>("ImageSourceFileMosaic::ImageSourceFileMosaic(int, int)", "Negative mosaic dimensions");
}

// Starts as an empty 0 by 0 grid, so that the assignment works on initialised members.
ImageSourceFileMosaic::ImageSourceFileMosaic(const ImageSourceFileMosaic& m)
    : ImageSource(m), rows(0), cols(0), height(0), width(0)
{
    *this = m;
}

ImageSourceFileMosaic& ImageSourceFileMosaic::operator=(const ImageSourceFileMosaic& m)
{
    if (this == &m) return *this;
    // The tiles are owned, so each is cloned. The clones are complete before a member changes: if
    // one fails, this mosaic stays as it was.
    std::map<Position, std::unique_ptr<ImageSourceFile>> copy;
    for (const auto& [position, tile] : m.tiles) copy.emplace(position, std::make_unique<ImageSourceFile>(*tile));
    tiles.swap(copy);
    rows = m.rows;
    cols = m.cols;
    heights = m.heights;
    widths = m.widths;
    height = m.height;
    width = m.width;
    return *this;
}

// Defined here because destroying the unique_ptr tiles needs the complete ImageSourceFile, which
// the header only declares.
ImageSourceFileMosaic::~ImageSourceFileMosaic() = default;

ImageSourceFileMosaic* ImageSourceFileMosaic::clone() const
{
    return new ImageSourceFileMosaic(*this);
}

int ImageSourceFileMosaic::getSize1() const
{
    return sum(rows, height);
}

int ImageSourceFileMosaic::getSize2() const
{
    return sum(cols, width);
}

int ImageSourceFileMosaic::getDepth() const
{
    return tiles.empty() ? 0 : tiles.begin()->second->getDepth();
}

const Colormap* ImageSourceFileMosaic::getColormap() const
{
    return tiles.empty() ? nullptr : tiles.begin()->second->getColormap();
}

void ImageSourceFileMosaic::setFilename(int row, int col, const std::string& fileName)
{
    const char* where = "void ImageSourceFileMosaic::setFilename(...)";
    if (row < 0 || row >= rows || col < 0 || col >= cols) raise<RangeError>(where, "Mosaic position outside the grid");
    const Position position(row, col);
    // A set position cannot be replaced; clear() is the way to free it, together with the others.
    if (tiles.count(position)) raise<ValueError>(where, "Mosaic position already set");
    // The tile is built outside the map, so a header that cannot be read leaves no entry behind.
    auto tile = std::make_unique<ImageSourceFile>();
    try {
        tile->setFilename(fileName);
    } catch (Exception& e) {
        e.addWhere(where);
        throw;
    }
    // The first tile sets the reference for the later ones. Colormaps agree when both are absent
    // or both are present and equal.
    if (isDefined()) {
        if (tile->getDepth() != getDepth()) raise<DepthError>(where, "Incompatible image depths");
        const Colormap* c = tile->getColormap();
        const Colormap* m = getColormap();
        if ((c && !m) || (m && !c) || (c && m && *c != *m)) raise<ColormapError>(where, "Incompatible colormaps");
    }
    const int tileHeight = tile->getSize1();
    const int tileWidth = tile->getSize2();
    // A row or column takes the size of its first tile; the sums stay int counts.
    auto h = heights.find(row);
    auto w = widths.find(col);
    // Only a row or column without a size yet adds to a sum: a second tile in a row fixed at 100
    // leaves height alone. The sums are long long, so the additions cannot overflow before the
    // comparison.
    if ((h == heights.end() && height + tileHeight > INT_MAX) || (w == widths.end() && width + tileWidth > INT_MAX))
        raise<SizeError>(where, "Mosaic size out of range");
    // A size of 0 is not stored, so a missing key means 0 here and in dense().
    if (h == heights.end() && tileHeight != 0) {
        h = heights.emplace(row, tileHeight).first;
        height += tileHeight;
    }
    if (w == widths.end() && tileWidth != 0) {
        w = widths.emplace(col, tileWidth).first;
        width += tileWidth;
    }
    const int rowHeight = h == heights.end() ? 0 : h->second;
    const int colWidth = w == widths.end() ? 0 : w->second;
    if (tileHeight != rowHeight || tileWidth != colWidth) raise<SizeError>(where, "Incompatible image dimensions");
    tiles.emplace(position, std::move(tile));
}

std::string ImageSourceFileMosaic::getFilename(int row, int col) const
{
    const auto t = tiles.find(Position(row, col));
    return t == tiles.end() ? std::string() : t->second->getFilename();
}

Vector<int> ImageSourceFileMosaic::rowHeights() const
{
    return dense(rows, heights);
}

Vector<int> ImageSourceFileMosaic::colWidths() const
{
    return dense(cols, widths);
}

std::vector<std::pair<int, int>> ImageSourceFileMosaic::tilePositions() const
{
    std::vector<Position> positions;
    positions.reserve(tiles.size());
    // The map orders its pair keys by row, then by column, which gives the promised order.
    for (const auto& entry : tiles) positions.push_back(entry.first);
    return positions;
}

// Keeps rows and cols, so the same positions can be set again.
void ImageSourceFileMosaic::clear()
{
    tiles.clear();
    heights.clear();
    widths.clear();
    height = 0;
    width = 0;
}
