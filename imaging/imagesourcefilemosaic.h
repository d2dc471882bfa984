#ifndef IMAGING_IMAGESOURCEFILEMOSAIC_H
#define IMAGING_IMAGESOURCEFILEMOSAIC_H

#include <string>
#include <vector>

#include "imaging/imagesource.h"

class ImageSourceFile;

// A grid of image files laid edge to edge. All tiles share one depth and one
// colormap (or none); the tile at (r, c) is rowHeights[r] high and colWidths[c]
// wide, both fixed by the first tile of that row or column. A row or column
// without a tile takes no room.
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
    bool isDefined() const override;
    // Sums of the row heights and of the column widths (SizeError for a grid of
    // no rows or no columns).
    int getSize1() const override;
    int getSize2() const override;
    // Those of the first tile in row order; 0 and none without tiles.
    int getDepth() const override;
    const Colormap* getColormap() const override;

    // Sets the tile at (row, col), reading its header; positions outside the grid
    // raise RangeError.
    void setFilename(int row, int col, const std::string& fileName);
    // The empty text for a position without a tile or outside the grid.
    std::string getFilename(int row, int col) const;
    int getRows() const { return heights.getSize(); }
    int getCols() const { return widths.getSize(); }
    Vector<int> rowHeights() const { return heights; }
    Vector<int> colWidths() const { return widths; }
    void clear();

private:
    const ImageSourceFile* firstTile() const;

    std::vector<std::vector<ImageSourceFile*>> tiles;
    Vector<int> heights;
    Vector<int> widths;
};

#endif
