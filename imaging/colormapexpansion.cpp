/*
 * Turns the index pixels of a colormapped image into colour values, row by row through lookup
 * tables. Both forms of apply check that the expansion is possible, provide an image of the target
 * depth and leave the pixels to expand, which checks sizes and depth again. If the first check
 * fails, the image or destination stays as it was.
 */
#include "imaging/colormapexpansion.h"

#include <climits>

#include "imaging/colormap.h"
#include "imaging/colormaptables.h"
#include "imaging/image.h"

ColormapExpansion::ColormapExpansion() : targetDepth(24)
{
}

ColormapExpansion::~ColormapExpansion() = default;

namespace {

bool expandable(const Image& image, unsigned int depth)
{
    if (!image.isIndexed()) return false;
    // One byte per pixel can stand for the colour only where red, green and blue agree.
    if (depth == 8 && !image.getColormap()->isGrayscale()) return false;
    return true;
}

int depthAsInt(unsigned int depth)
{
    // A depth too large for int becomes -1, so that the cast never has to wrap.
    return depth > static_cast<unsigned int>(INT_MAX) ? -1 : static_cast<int>(depth);
}

}  // namespace

void ColormapExpansion::apply(Image& image) const
{
    if (!expandable(image, targetDepth)) return;
    // A second image is needed because the indices are still being read while the new pixels are
    // written.
    Image expanded(image.getWidth(), image.getHeight(), depthAsInt(targetDepth));
    expand(expanded, image);
    image.swap(expanded);
}

void ColormapExpansion::apply(Image& destination, const Image& source) const
{
    // With one object in both roles, init would act on the source before its pixels are read.
    if (&destination == &source) {
        apply(destination);
        return;
    }
    if (!expandable(source, targetDepth)) return;
    destination.init(source.getWidth(), source.getHeight(), depthAsInt(targetDepth));
    expand(destination, source);
}

void ColormapExpansion::expand(Image& target, const Image& source) const
{
    if (!source.isIndexed() || !target.getData() || target.getWidth() != source.getWidth() ||
        target.getHeight() != source.getHeight())
        return;
    // The tables cover every byte value, so the loops need no range check even for a short
    // colormap.
    const ColormapTables t(*source.getColormap());
    const int w = source.getWidth();
    const int h = source.getHeight();
    const int depth = static_cast<int>(targetDepth);
    if (depth != target.getDepth()) return;
    if (depth == 16) {
        // No expansion at this depth: defined zeros rather than unset bytes.
        target.clear();
        return;
    }
    for (int r = 0; r < h; ++r) {
        const unsigned char* s = source.getPixels()[r];
        unsigned char* d = target.getPixels()[r];
        if (depth == 8) {
            for (int c = 0; c < w; ++c) d[c] = t.red[s[c]];
        } else if (depth == 24) {
            for (int c = 0; c < w; ++c, d += 3) {
                d[0] = t.red[s[c]];
                d[1] = t.green[s[c]];
                d[2] = t.blue[s[c]];
            }
        } else if (depth == 32) {
            for (int c = 0; c < w; ++c, d += 4) {
                d[0] = t.red[s[c]];
                d[1] = t.green[s[c]];
                d[2] = t.blue[s[c]];
                d[3] = 0;
            }
        }
    }
}
