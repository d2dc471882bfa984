#ifndef IMAGING_COLORMAPTABLES_H
#define IMAGING_COLORMAPTABLES_H

class Colormap;

// The three tables of a colormap as 256-entry lookup tables for the pixel loops.
// An index at or past the colormap's size reads cell 0 (black when the colormap
// has no cell), never past the table.
struct ColormapTables
{
    explicit ColormapTables(const Colormap& c);

    unsigned char red[256];
    unsigned char green[256];
    unsigned char blue[256];
};

#endif
