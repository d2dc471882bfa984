#include "imaging/imagesourcefilemosaic.h"

#include <memory>

#include "foundation/exception.h"
#include "imaging/colormap.h"
#include "imaging/colormaperror.h"
#include "imaging/deptherror.h"
#include "imaging/imagesourcefile.h"

ImageSourceFileMosaic::ImageSourceFileMosaic(int rows, int cols)
{
    if (rows < 0 || cols < 0)
        raise<ValueError>("ImageSourceFileMosaic::ImageSourceFileMosaic(int, int)", "Negative mosaic dimensions");
    tiles.assign(static_cast<std::size_t>(rows), std::vector<ImageSourceFile*>(static_cast<std::size_t>(cols), nullptr));
    heights.setZeros(rows);
    widths.setZeros(cols);
}

ImageSourceFileMosaic::ImageSourceFileMosaic(const ImageSourceFileMosaic& m) : ImageSource(m), heights(0u), widths(0u)
{
    *this = m;
}

ImageSourceFileMosaic& ImageSourceFileMosaic::operator=(const ImageSourceFileMosaic& m)
{
    if (this == &m) return *this;
    clear();
    std::vector<std::vector<ImageSourceFile*>> copy(m.tiles.size());
    try {
        for (std::size_t r = 0; r < m.tiles.size(); ++r) {
            copy[r].assign(m.tiles[r].size(), nullptr);
            for (std::size_t c = 0; c < m.tiles[r].size(); ++c)
                if (m.tiles[r][c]) copy[r][c] = new ImageSourceFile(*m.tiles[r][c]);
        }
    } catch (...) {
        for (auto& row : copy)
            for (ImageSourceFile* t : row) delete t;
        throw;
    }
    tiles.swap(copy);
    heights = m.heights;
    widths = m.widths;
    return *this;
}

ImageSourceFileMosaic::~ImageSourceFileMosaic()
{
    for (auto& row : tiles)
        for (ImageSourceFile* t : row) delete t;
}

ImageSourceFileMosaic* ImageSourceFileMosaic::clone() const
{
    return new ImageSourceFileMosaic(*this);
}

const ImageSourceFile* ImageSourceFileMosaic::firstTile() const
{
    for (const auto& row : tiles)
        for (const ImageSourceFile* t : row)
            if (t) return t;
    return nullptr;
}

bool ImageSourceFileMosaic::isDefined() const
{
    return firstTile() != nullptr;
}

int ImageSourceFileMosaic::getSize1() const
{
    return heights.sum();
}

int ImageSourceFileMosaic::getSize2() const
{
    return widths.sum();
}

int ImageSourceFileMosaic::getDepth() const
{
    const ImageSourceFile* t = firstTile();
    return t ? t->getDepth() : 0;
}

const Colormap* ImageSourceFileMosaic::getColormap() const
{
    const ImageSourceFile* t = firstTile();
    return t ? t->getColormap() : nullptr;
}

void ImageSourceFileMosaic::setFilename(int row, int col, const std::string& fileName)
{
    const char* where = "void ImageSourceFileMosaic::setFilename(...)";
    if (row < 0 || row >= getRows() || col < 0 || col >= getCols())
        raise<RangeError>(where, "Mosaic position outside the grid");
    if (tiles[row][col]) raise<ValueError>(where, "Mosaic position already set");
    auto tile = std::make_unique<ImageSourceFile>();
    try {
        tile->setFilename(fileName);
    } catch (Exception& e) {
        e.addWhere(where);
        throw;
    }
    if (isDefined()) {
        if (tile->getDepth() != getDepth()) raise<DepthError>(where, "Incompatible image depths");
        const Colormap* c = tile->getColormap();
        const Colormap* m = getColormap();
        if ((c && !m) || (m && !c) || (c && m && *c != *m)) raise<ColormapError>(where, "Incompatible colormaps");
    }
    if (heights[row] == 0) heights[row] = tile->getSize1();
    if (widths[col] == 0) widths[col] = tile->getSize2();
    if (tile->getSize1() != heights[row] || tile->getSize2() != widths[col])
        raise<SizeError>(where, "Incompatible image dimensions");
    tiles[row][col] = tile.release();
}

std::string ImageSourceFileMosaic::getFilename(int row, int col) const
{
    if (row < 0 || row >= getRows() || col < 0 || col >= getCols() || !tiles[row][col]) return std::string();
    return tiles[row][col]->getFilename();
}

void ImageSourceFileMosaic::clear()
{
    for (auto& row : tiles)
        for (ImageSourceFile*& t : row) {
            delete t;
            t = nullptr;
        }
    heights.setZeros();
    widths.setZeros();
}
