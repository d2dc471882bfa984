#ifndef IMAGING_IMAGESOURCEFILEMOSAIC_H
#define IMAGING_IMAGESOURCEFILEMOSAIC_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "imaging/imagesource.h"

class ImageSourceFile;

// A grid of image files laid edge to edge. All tiles share one depth and one
// colormap (or none); the tile at (r, c) is rowHeights[r] high and colWidths[c]
// wide, both fixed by the first tile of that row or column. A row or column
// without a tile takes no room. Only the tiles that are set, and the heights and
// widths they fixed, take memory: an empty grid of any dimensions costs nothing.
class ImageSourceFileMosaic : public ImageSource
{
public:
    // Negative counts raise ValueError.
    ImageSourceFileMosaic(int rows, int cols);
    ImageSourceFileMosaic(const ImageSourceFileMosaic& m);
    ImageSourceFileMosaic& operator=(const ImageSourceFileMosaic& m);
    ~ImageSourceFileMosaic() override;

    ImageSourceFileMosaic* clone() const override;
    int getType() const override { return 1; }
    bool isDefined() const override { return !tiles.empty(); }
    // Sums of the row heights and of the column widths (SizeError for a grid of
    // no rows or no columns).
    int getSize1() const override;
    int getSize2() const override;
    // Those of the first tile in row order; 0 and none without tiles.
    int getDepth() const override;
    const Colormap* getColormap() const override;

    // Sets the tile at (row, col), reading its header; positions outside the grid
    // raise RangeError, and a tile that would make the picture higher or wider than
    // an int counts raises SizeError.
    void setFilename(int row, int col, const std::string& fileName);
    // The empty text for a position without a tile or outside the grid.
    std::string getFilename(int row, int col) const;
    int getRows() const { return rows; }
    int getCols() const { return cols; }
    Vector<int> rowHeights() const;
    Vector<int> colWidths() const;
    // The positions (row, column) of the set tiles, in row order, then column order.
    std::vector<std::pair<int, int>> tilePositions() const;
    void clear();

private:
    using Position = std::pair<int, int>;

    int rows;
    int cols;
    std::map<Position, std::unique_ptr<ImageSourceFile>> tiles;
    // The heights and widths that are not 0, and their sums.
    std::map<int, int> heights;
    std::map<int, int> widths;
    long long height;
    long long width;
};

#endif
