/*
 * Spreads a colormap over three tables of 256 entries, so that any byte can index them. Positions
 * past its end repeat the first cell, or hold 0 if it is empty.
 */
#include "imaging/colormaptables.h"

#include "imaging/colormap.h"

ColormapTables::ColormapTables(const Colormap& c)
{
    const int n = c.getSize();
    const unsigned char r0 = n > 0 ? c.getRed()[0] : 0;
    const unsigned char g0 = n > 0 ? c.getGreen()[0] : 0;
    const unsigned char b0 = n > 0 ? c.getBlue()[0] : 0;
    for (int v = 0; v < 256; ++v) {
        const bool inside = v < n;
        red[v] = inside ? c.getRed()[v] : r0;
        green[v] = inside ? c.getGreen()[v] : g0;
        blue[v] = inside ? c.getBlue()[v] : b0;
    }
}
